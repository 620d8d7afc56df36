#pragma once
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ui/TComponent.h"
#include "ui/TForm.h"
#include "ui/TTimer.h"
#include "ui/WindowBackend.h"

// The program's one application object: makes the main form, runs the message loop and the
// timers, and shows an error that escapes a handler in an error box, after which it carries on.
class TApplication : public TComponent {
 public:
  using Clock = std::chrono::steady_clock;

  // Sets the global Application (one at a time); the backend outlives the application.
  explicit TApplication(WindowBackend& backend);
  ~TApplication() override;

  void Initialize() {}

  // Makes a form owned by the application. `reference` is assigned before the form's
  // construction runs, so handlers that run inside the construction can use it. The first
  // form made becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
      T* form = new (memory) T(this);
      if (!FMainForm) FMainForm = form;
    } catch (...) {
      ::operator delete(memory);
      reference = nullptr;
      throw;
    }
  }

  // Shows the main form and handles messages until it is closed.
  void Run();
  // Waits at most `maxWaitMs` (negative: until the next timer) for one event, handles it, runs
  // the timers that are due and repaints. Returns false once the program should end.
  bool HandleMessage(int maxWaitMs = -1);
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

  // Runs a handler; an error that escapes it is shown in the error box.
  void Guard(const std::function<void()>& handler);
  void ShowException(const std::exception& e);

  // Runs every timer that is due at `now`.
  void ProcessTimers(Clock::time_point now);

  TForm* MainForm() const { return FMainForm; }
  WindowBackend& Backend() const { return FBackend; }
  // The title of the error box.
  std::string Title = "quenlow";

  // The time the timers run by; tests may replace it.
  std::function<Clock::time_point()> Now = [] { return Clock::now(); };

 private:
  friend class TTimer;
  void AddTimer(TTimer* timer) { FTimers.push_back(timer); }
  void RemoveTimer(TTimer* timer);

  WindowBackend& FBackend;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  std::vector<TTimer*> FTimers;
};

extern TApplication* Application;
