#pragma once
#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/RunCommand.h"
#include "tests/support/Xvfb.h"

// A private sway for one test: headless, drawn by pixman, no XWayland, one output of the given mode
// and scale, with its own runtime directory. sway refuses to run as root, so under root it runs as
// nobody (its clients, the test's, are root and reach its sockets all the same).
class Sway {
 public:
  Sway() = default;
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;
  ~Sway() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    if (!FDir.empty()) Shell("rm -rf '" + FDir + "'");
  }

  // Empty when the compositor runs; else why it does not.
  std::string Start(int width, int height, const std::string& scale) {
    if (!OnPath("sway") || !OnPath("swaymsg")) return "sway is not installed";
    if (!OnPath("grim")) return "grim is not installed";
    char dir[] = "/tmp/quenlow-sway-XXXXXX";
    if (!mkdtemp(dir)) return "no runtime directory";
    FDir = dir;
    std::ofstream(FDir + "/config") << "xwayland disable\noutput HEADLESS-1 mode " << width << "x" << height
                                    << " scale " << scale << "\n";
    const bool root = geteuid() == 0;
    if (root && chown(FDir.c_str(), 65534, 65534) != 0) return "cannot hand the runtime directory to nobody";
    FPid = fork();
    if (FPid == 0) {
      const int log = open((FDir + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("HOME", FDir.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", FDir.c_str(), 1);
      setenv("WLR_BACKENDS", "headless", 1);
      setenv("WLR_RENDERER", "pixman", 1);
      setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
      execlp("sway", "sway", "-c", (FDir + "/config").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FPid = -1;
        return "sway ended at start: " + Log();
      }
      FindSockets();
      if (!FSocket.empty() && !FIpc.empty() && Message("-t get_outputs").find("HEADLESS-1") != std::string::npos)
        return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "sway did not start: " + Log();
  }

  // The environment a client of this compositor gets, with no X server.
  std::string Environment() const {
    return "env -u DISPLAY XDG_RUNTIME_DIR='" + FDir + "' WAYLAND_DISPLAY='" + FSocket + "' SWAYSOCK='" + FIpc + "' ";
  }
  const std::string& Dir() const { return FDir; }
  const std::string& Socket() const { return FSocket; }

  // What `swaymsg ARGS` prints.
  std::string Message(const std::string& args) const { return RunCommand(Environment() + "swaymsg " + args).output; }

  // The whole output as a PNG file; empty when none was made.
  std::string Screenshot() const {
    const std::string shot = FDir + "/shot.png";
    std::remove(shot.c_str());
    return RunCommand(Environment() + "grim '" + shot + "'").status == 0 ? shot : std::string();
  }

  std::string Log() const {
    std::ifstream in(FDir + "/sway.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void FindSockets() {
    DIR* d = opendir(FDir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) FSocket = name;
      if (name.starts_with("sway-ipc.") && name.ends_with(".sock")) FIpc = FDir + "/" + name;
    }
    closedir(d);
  }

  pid_t FPid = -1;
  std::string FDir;
  std::string FSocket;
  std::string FIpc;
};
