#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/bus/DBusLibrary.h"

// One connection to a bus being made away from the window's thread: making it may mean a name
// lookup (tcp:host=) or starting a process (autolaunch:), which may take as long as they like.
// One worker, made on first use, makes the connections in turn; it lives as long as the program
// and never keeps it from exiting. A connection whose asker has let go is closed by the worker.
class DBusConnect {
 public:
  static std::shared_ptr<DBusConnect> Start(const std::string& address);
  ~DBusConnect();
  DBusConnect(const DBusConnect&) = delete;
  DBusConnect& operator=(const DBusConnect&) = delete;

  // Readable once the connection is made or has failed.
  int Fd() const { return FDone; }
  bool Done();
  // Once done, the connection, now the caller's; null when it could not be made.
  DBusConnection* Take();

 private:
  DBusConnect(std::string address, int done) : FAddress(std::move(address)), FDone(done) {}
  void Run();

  const std::string FAddress;
  const int FDone;  // an eventfd
  std::mutex FLock;
  bool FFinished = false;
  DBusConnection* FConnection = nullptr;  // made, not yet taken
};
