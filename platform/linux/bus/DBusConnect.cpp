/*
 * Makes bus connections on one detached worker thread, fed through a queue under its own mutex.
 * Start queues an object that the asker and the worker share; Run, on the worker, stores the
 * result under FLock and then signals the eventfd. The asker polls Fd(), checks Done() and
 * collects the result with Take(). Whichever side lets go last runs the destructor, which closes a
 * connection nobody took.
 */
#include "platform/linux/bus/DBusConnect.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <system_error>
#include <thread>

namespace {

struct Worker {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<DBusConnect>> queue;
  bool running = false;
};

// Never destroyed: the worker may still be making a connection when the program exits.
Worker& TheWorker() {
  static Worker* worker = new Worker;
  return *worker;
}

}  // namespace

std::shared_ptr<DBusConnect> DBusConnect::Start(const std::string& address) {
  const int done = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (done < 0) return nullptr;
  std::shared_ptr<DBusConnect> connect(new DBusConnect(address, done));
  Worker& worker = TheWorker();
  std::lock_guard<std::mutex> hold(worker.lock);
  // The lock is held until the entry is queued, so a new thread cannot look at the queue earlier.
  // `running` is set only after the thread has started, so a failed start is tried again by the
  // next call.
  if (!worker.running) {
    try {
      std::thread([&worker] {
        for (;;) {
          std::shared_ptr<DBusConnect> next;
          {
            std::unique_lock<std::mutex> wait(worker.lock);
            worker.wake.wait(wait, [&worker] { return !worker.queue.empty(); });
            next = std::move(worker.queue.front());
            worker.queue.pop_front();
          }
          // Runs without worker.lock, so that Start can queue more while a slow connection is
          // being made.
          next->Run();
        }
      }).detach();
    } catch (const std::system_error&) {
      return nullptr;
    }
    worker.running = true;
  }
  worker.queue.push_back(connect);
  worker.wake.notify_one();
  return connect;
}

DBusConnect::~DBusConnect() {
  if (FConnection) {
    DBus().connection_close(FConnection);
    DBus().connection_unref(FConnection);
  }
  ::close(FDone);
}

void DBusConnect::Run() {
  DBusError error;
  DBus().error_init(&error);
  DBusConnection* connection = DBus().connection_open_private(FAddress.c_str(), &error);
  DBus().error_free(&error);
  {
    std::lock_guard<std::mutex> hold(FLock);
    FConnection = connection;
    FFinished = true;
  }
  // Written after FFinished is set, so whoever wakes on Fd() finds Done() true.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(FDone, &one, sizeof one);
}

bool DBusConnect::Done() {
  std::lock_guard<std::mutex> hold(FLock);
  return FFinished;
}

DBusConnection* DBusConnect::Take() {
  std::lock_guard<std::mutex> hold(FLock);
  DBusConnection* connection = FConnection;
  FConnection = nullptr;
  return connection;
}
