#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/RunCommand.h"
#include "tests/support/Xvfb.h"

// A private weston for one test: headless, drawn by pixman, no XWayland, with its own runtime
// directory and socket, and its debugging protocols (screenshots, the scene graph) open. Its
// desktop shell's animations are off, so that a window shows at once as it is.
class Weston {
 public:
  Weston() = default;
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  ~Weston() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    if (!FDir.empty()) Shell("rm -rf '" + FDir + "'");
  }

  // Empty when the compositor runs; else why it does not. `scale`: the output's.
  std::string Start(int width, int height, int scale = 1) {
    if (!OnPath("weston")) return "weston is not installed";
    char dir[] = "/tmp/quenlow-weston-XXXXXX";
    if (!mkdtemp(dir)) return "no runtime directory";
    FDir = dir;
    std::ofstream(FDir + "/weston.ini") << "[shell]\nanimation=none\nclose-animation=none\n"
                                           "startup-animation=none\nfocus-animation=none\n";
    const std::string size = "--width=" + std::to_string(width), high = "--height=" + std::to_string(height),
                      scaled = "--scale=" + std::to_string(scale), config = "--config=" + FDir + "/weston.ini";
    // weston 12 names the renderer with --renderer (Debian 13 has 14, Debian 12 has 10).
    const std::string version = RunCommand("weston --version").output;
    const std::size_t digits = version.find_first_of("0123456789");
    const char* pixman = digits != std::string::npos && std::atoi(version.c_str() + digits) >= 12 ? "--renderer=pixman"
                                                                                                   : "--use-pixman";
    FPid = fork();
    if (FPid == 0) {
      const int log = open((FDir + "/weston.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("XDG_RUNTIME_DIR", FDir.c_str(), 1);
      execlp("weston", "weston", "--backend=headless-backend.so", pixman, "--debug", "--socket=wayland-q",
             "--idle-time=0", config.c_str(), size.c_str(), high.c_str(), scaled.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once its desktop shell has drawn the panel: a screenshot then shows the desktop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FPid = -1;
        return "weston ended at start: " + Log();
      }
      struct stat st{};
      if (stat((FDir + "/wayland-q").c_str(), &st) == 0 && Run("weston-debug scene-graph").find("panel") != std::string::npos)
        return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "weston did not start: " + Log();
  }

  // The environment a client of this compositor gets, with no X server.
  std::string Environment() const {
    return "env -u DISPLAY XDG_RUNTIME_DIR='" + FDir + "' WAYLAND_DISPLAY=wayland-q ";
  }
  const std::string& Dir() const { return FDir; }

  // What `command` prints, run as a client of this compositor.
  std::string Run(const std::string& command) const {
    std::string out;
    if (FILE* p = popen((Environment() + command + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  // The whole output as a PNG file in the runtime directory; empty when none was made.
  std::string Screenshot() const {
    const std::string shots = FDir + "/shots";
    Shell("rm -rf '" + shots + "' && mkdir '" + shots + "'");
    Run("sh -c 'cd " + shots + " && weston-screenshooter'");
    const std::string found = Run("sh -c 'ls " + shots + "/*.png'");
    return found.empty() ? std::string() : found.substr(0, found.find('\n'));
  }

  std::string Log() const {
    std::ifstream in(FDir + "/weston.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t FPid = -1;
  std::string FDir;
};
