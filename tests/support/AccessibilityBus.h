#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/Xvfb.h"

// A private session bus and, on it, at-spi2-core's launcher of the accessibility bus, as a desktop
// session has them. The session bus's address is put into this process's environment, so that
// every program the test starts afterwards uses it.
class AccessibilityBus {
 public:
  static constexpr const char* Launcher = "/usr/libexec/at-spi-bus-launcher";

  AccessibilityBus() = default;
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;
  ~AccessibilityBus() {
    StopLauncher();
    if (FBusPid > 0) kill(FBusPid, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Why the machine cannot have these buses; empty when it can.
  static std::string Missing() {
    if (!OnPath("dbus-daemon")) return "dbus-daemon is not installed";
    if (!OnPath("dbus-send")) return "dbus-send is not installed";
    if (access(Launcher, X_OK) != 0) return "at-spi2-core's bus launcher is not installed";
    if (std::system("/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1") != 0) return "python3-pyatspi is missing";
    return {};
  }

  // Starts the session bus; empty when it runs, else why not. It starts no services of its own:
  // only what the test starts is on it.
  std::string StartSession() {
    char config[] = "/tmp/quenlow-session-XXXXXX";
    const int fd = mkstemp(config);
    if (fd < 0) return "cannot write the session bus's configuration";
    const std::string text =
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
        "<auth>EXTERNAL</auth><policy context='default'><allow send_destination='*' eavesdrop='true'/>"
        "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>\n";
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    FILE* out = written ? popen(("dbus-daemon --config-file=" + std::string(config) +
                                 " --fork --print-address=1 --print-pid=1").c_str(),
                                "r")
                        : nullptr;
    if (!out) {
      unlink(config);
      return "cannot run dbus-daemon";
    }
    char address[512] = {}, pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    pclose(out);
    unlink(config);
    if (!read) return "dbus-daemon did not start";
    FAddress = address;
    while (!FAddress.empty() && FAddress.back() == '\n') FAddress.pop_back();
    FBusPid = std::atoi(pid);
    setenv("DBUS_SESSION_BUS_ADDRESS", FAddress.c_str(), 1);
    return {};
  }

  void StopSession() {
    if (FBusPid > 0) kill(FBusPid, SIGTERM);
    FBusPid = -1;
  }

  // Starts the launcher for `display` with accessibility on or off, and waits until it answers.
  bool StartLauncher(const std::string& display, bool enabled) {
    FLauncher = fork();
    if (FLauncher == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("GSETTINGS_BACKEND", "memory", 1);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execl(Launcher, Launcher, "--launch-immediately", enabled ? "--a11y=1" : "--a11y=0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 1000; ++i) {
      if (Run("dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "
              "string:org.a11y.Bus")
                  .find("boolean true") != std::string::npos &&
          !AccessibilityAddress().empty())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void StopLauncher() {
    if (FLauncher <= 0) return;
    kill(FLauncher, SIGTERM);
    waitpid(FLauncher, nullptr, 0);
    FLauncher = -1;
  }

  // Turns accessibility on or off as a desktop's settings would.
  bool Enable(bool on) {
    return std::system((std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                                     "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                                     "variant:boolean:") +
                        (on ? "true" : "false") + " >/dev/null 2>&1")
                           .c_str()) == 0;
  }

  // The process that owns `name` on the accessibility bus; 0 when none does.
  int OwnerPid(const std::string& name) {
    const std::string address = AccessibilityAddress();
    if (address.empty()) return 0;
    const std::string reply = Run("dbus-send --bus='" + address +
                                  "' --print-reply --dest=org.freedesktop.DBus / "
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID string:" + name);
    const std::size_t at = reply.find("uint32 ");
    return at == std::string::npos ? 0 : std::atoi(reply.c_str() + at + 7);
  }
  // Whether process `pid` has a connection to the accessibility bus.
  bool OnAccessibilityBus(int pid) {
    const std::string address = AccessibilityAddress();
    if (address.empty()) return false;
    const std::string names = Run("dbus-send --bus='" + address +
                                  "' --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames");
    for (std::size_t at = 0; (at = names.find("string \":", at)) != std::string::npos;) {
      const std::size_t end = names.find('"', at + 8);
      if (OwnerPid(names.substr(at + 8, end - at - 8)) == pid) return true;
      at = end;
    }
    return false;
  }

  std::string AccessibilityAddress() {
    const std::string reply =
        Run("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress");
    const std::size_t at = reply.find("string \"");
    if (at == std::string::npos) return {};
    return reply.substr(at + 8, reply.find('"', at + 8) - at - 8);
  }

  // Standard output of a shell command.
  static std::string Run(const std::string& command) {
    std::string text;
    if (FILE* out = popen((command + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
      pclose(out);
    }
    return text;
  }

 private:
  std::string FAddress;
  pid_t FBusPid = -1;
  pid_t FLauncher = -1;
};
