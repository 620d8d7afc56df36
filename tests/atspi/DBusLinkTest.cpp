// Opening a link never holds its caller, the window's thread: the connection is made by a worker
// and handed over once made, whatever the address asks for (a socket, a name to look up, a
// process to start) and even when the bus cannot take the connection yet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/bus/DBusLink.h"

namespace {

// Serves the link until `done` holds; false when it never did (after some 10 s).
bool Pump(DBusLink& link, const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    std::vector<pollfd> fds;
    link.Watch(fds);
    poll(fds.data(), nfds_t(fds.size()), 10);
    link.Dispatch();
  }
  return done();
}

// Whether `fd` becomes readable within some 10 s.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 10000) == 1;
}

// A bus that cannot take a connection yet: its socket listens with room for one waiting
// connection, and a connection of the test's own takes that room. A connect to it waits until
// the test accepts that one (Release).
class HeldBus {
 public:
  enum class Kind { UnixPath, UnixAbstract, TcpByName };

  explicit HeldBus(Kind kind) {
    const std::string tag = "quenlow-link-" + std::to_string(getpid());
    if (kind == Kind::TcpByName) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof a;
      FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (bind(FListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(FListener, 0) != 0 ||
          getsockname(FListener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return;
      address = "tcp:host=localhost,family=ipv4,port=" + std::to_string(ntohs(a.sin_port));
      FFiller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(FFiller, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) address.clear();
      return;
    }
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    socklen_t size = sizeof a;
    if (kind == Kind::UnixPath) {
      FPath = (std::filesystem::temp_directory_path() / tag).string();
      std::strncpy(a.sun_path, FPath.c_str(), sizeof a.sun_path - 1);
      unlink(FPath.c_str());
      address = "unix:path=" + FPath;
    } else {
      std::strncpy(a.sun_path + 1, tag.c_str(), sizeof a.sun_path - 2);
      size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + tag.size());
      address = "unix:abstract=" + tag;
    }
    FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FFiller = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto* to = reinterpret_cast<sockaddr*>(&a);
    // With the filler waiting, one more connect is refused for now: the bus is full.
    if (bind(FListener, to, size) != 0 || listen(FListener, 0) != 0 || connect(FFiller, to, size) != 0 ||
        connect(probe, to, size) == 0 || errno != EAGAIN)
      address.clear();
    close(probe);
  }
  ~HeldBus() {
    Release();
    for (int fd : {FListener, FFiller, FAccepted})
      if (fd >= 0) close(fd);
    if (!FPath.empty()) unlink(FPath.c_str());
  }

  // Makes room, then takes the connection that was waiting for it; false when none came.
  bool Release() {
    if (FReleased) return FAccepted >= 0;
    FReleased = true;
    const int filler = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (filler >= 0) close(filler);
    if (Readable(FListener)) FAccepted = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    return FAccepted >= 0;
  }
  // The bus's end of the connection that came.
  int Accepted() const { return FAccepted; }

  std::string address;  // empty: the machine would not let the test hold a bus

 private:
  int FListener = -1;
  int FFiller = -1;
  int FAccepted = -1;
  bool FReleased = false;
  std::string FPath;
};

// Sets an environment variable for the life of the object, or clears it.
class Environment {
 public:
  Environment(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Environment() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

const struct {
  const char* name;
  HeldBus::Kind kind;
} kHeldBuses[] = {
    {"unix:path=", HeldBus::Kind::UnixPath},
    {"unix:abstract=", HeldBus::Kind::UnixAbstract},
    {"tcp:host= with a name to look up", HeldBus::Kind::TcpByName},
};

}  // namespace

TEST(DBusLink, OpeningABusThatCannotTakeTheConnectionYetReturnsAtOnceAndTheLinkConnectsLater) {
  for (const auto& c : kHeldBuses) {
    SCOPED_TRACE(c.name);
    HeldBus bus(c.kind);
    ASSERT_FALSE(bus.address.empty()) << "the test could not make a bus that holds its callers";
    // A connect made here would wait for the test itself: Open returning proves it made none.
    std::unique_ptr<DBusLink> link = DBusLink::Open(bus.address);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->Connected()) << "a connection still being made is not a lost one";
    EXPECT_FALSE(link->Ready());
    bool answered = false;
    DBusMessage* ping = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_PEER, "Ping");
    link->Call(ping, [&answered](DBusMessage* reply) { answered = reply == nullptr; });
    dbus_message_unref(ping);
    EXPECT_TRUE(answered) << "a call before the connection is made fails at once";

    ASSERT_TRUE(bus.Release()) << "the worker's connect never came";
    pollfd said{bus.Accepted(), POLLIN, 0};
    EXPECT_TRUE(Pump(*link, [&] { return poll(&said, 1, 0) == 1; }))
        << "the link, handed the connection, starts talking to the bus";
    char first = 1;
    EXPECT_EQ(read(bus.Accepted(), &first, 1), 1);
    EXPECT_EQ(first, '\0') << "a D-Bus client opens with a nul byte";
    EXPECT_TRUE(link->Connected());
  }
}

TEST(DBusLink, AConnectionMadeAfterItsLinkWasDroppedIsClosed) {
  for (const auto& c : kHeldBuses) {
    SCOPED_TRACE(c.name);
    HeldBus bus(c.kind);
    ASSERT_FALSE(bus.address.empty()) << "the test could not make a bus that holds its callers";
    DBusLink::Open(bus.address).reset();
    ASSERT_TRUE(bus.Release());
    char byte;
    ssize_t n = 1;
    while (n > 0 && Readable(bus.Accepted())) n = read(bus.Accepted(), &byte, 1);
    EXPECT_EQ(n, 0) << "the bus sees the connection end";
  }
}

TEST(DBusLink, AnAddressThatLeadsNowhereEndsTheLinkWithoutHoldingTheCaller) {
  // Without a display dbus-launch cannot start a bus for autolaunch: (and where it is not
  // installed, nothing starts at all).
  const Environment noDisplay("DISPLAY", nullptr);
  const char* addresses[] = {"autolaunch:", "garbage", "unix:path=/nonexistent/quenlow/bus", "nosuch:key=value",
                             "tcp:host=localhost,family=ipv4,port=0"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    std::unique_ptr<DBusLink> link = DBusLink::Open(address);
    ASSERT_TRUE(link);
    EXPECT_TRUE(Pump(*link, [&] { return !link->Connected(); }));
    EXPECT_FALSE(link->Ready());
    std::vector<pollfd> fds;
    link->Watch(fds);
    EXPECT_TRUE(fds.empty()) << "an ended link waits for nothing";
    EXPECT_EQ(link->TimeLeftMs(), -1);
  }
}
