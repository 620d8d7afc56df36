#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "ui/WindowBackend.h"

class DBusLink;

// Keys on their way through the registry, so that a screen reader's own commands reach it: each
// press and release goes to DeviceEventController.NotifyListenersSync in turn, without waiting
// for the answer; a key the screen reader consumed is dropped, any other is handed back to the
// program, in the order they came.
class AtspiKeyForwarder {
 public:
  using Deliver = std::function<void(const WindowEvent&)>;
  explicit AtspiKeyForwarder(Deliver deliver) : FDeliver(std::move(deliver)) {}

  // Takes a key to ask about over `link`.
  void Take(DBusLink& link, const WindowEvent& key);
  // Hands back every key still waiting, e.g. when the bus went away.
  void Flush();
  std::size_t Waiting() const { return FQueue.size(); }

  // The key as a screen reader matches it: what it types when that is printable, else its name;
  // and whether it was the typed text.
  static std::pair<std::string, bool> EventString(const WindowEvent& key);

  static constexpr std::size_t MaxWaiting = 64;
  static constexpr int AnswerTimeoutMs = 1000;

 private:
  void AskNext(DBusLink& link);

  Deliver FDeliver;
  std::deque<WindowEvent> FQueue;  // the first is being asked about while FAsking
  bool FAsking = false;
  unsigned FAsked = 0;  // which question an answer belongs to
};
