#pragma once
// Include after gtest, as XClient.h.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A program under test as a user starts it: `command`, its first word looked up on PATH, with
// `environment` set over the test's own. The variables that choose a scale are taken out of the
// test's own first, so that only the test chooses it.
class QuenlowProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  explicit QuenlowProcess(const std::vector<std::string>& command, const Environment& environment = {}) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      for (const char* name : {"QUENLOW_SCALE", "GDK_SCALE"}) unsetenv(name);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  // The built program `binary` on `display`.
  QuenlowProcess(const std::string& binary, const std::string& display, Environment environment = {})
      : QuenlowProcess(std::vector<std::string>{binary}, WithDisplay(display, std::move(environment))) {}
  ~QuenlowProcess() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  QuenlowProcess(const QuenlowProcess&) = delete;
  QuenlowProcess& operator=(const QuenlowProcess&) = delete;

  pid_t Pid() const { return FPid; }

  // The exit status once it has ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

 private:
  static Environment WithDisplay(const std::string& display, Environment environment) {
    environment.insert(environment.begin(), {"DISPLAY", display});
    return environment;
  }

  pid_t FPid = -1;
};

// The program's main window (WM_CLASS quenlow) once it is viewable; 0 before.
inline Window FindQuenlowWindow(Display* d) {
  // A window may go while it is looked at, when its program has just ended: the errors about it
  // are ignored, rather than ending the test through Xlib's default handler.
  XSync(d, False);
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XClassHint hint{};
      if (XGetClassHint(d, children[i], &hint)) {
        if (hint.res_name && std::string(hint.res_name) == "quenlow") found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
  }
  XWindowAttributes a;
  const bool viewable = found && XGetWindowAttributes(d, found, &a) && a.map_state == IsViewable;
  XSync(d, False);
  XSetErrorHandler(previous);
  return viewable ? found : 0;
}
