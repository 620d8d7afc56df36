// The Windows program under Wine, beside the smallest Win32 window program built with the same
// toolchain (bench/win32/minimal.cpp), each started the same way in the same run: time from fork
// to the first frame on screen, and peak memory. scripts/bench-windows.sh builds both programs
// and runs this on the X server and in the Wine prefix that scripts/wine-env.sh makes.
//
// First frame, by the same rule as bench_process: the bench stands in for the window manager, so
// the program's map request comes to it. It creates an Xdamage object on the window and maps it;
// the first damage with a later serial than the map is the first picture the program put there.
// Wine's server and its own processes are started once before the runs, as on a desktop where
// Windows is already up.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "tests/support/XClient.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  std::string name;
  std::string exe;
};

std::string WindowsDir() {
  const char* dir = std::getenv("QUENLOW_WINDOWS_DIR");
  return dir ? dir : QUENLOW_WINDOWS_DIR;
}

// Runs `argv` to its end with stdout and stderr silenced; false when it cannot or fails.
bool RunQuietly(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The display and prefix that wine-env.sh gives, with the bench as their window manager.
class Screen {
 public:
  static Screen& Get() {
    static Screen screen;
    return screen;
  }
  const std::string& Error() const { return FError; }
  Display* display() const { return FDisplay; }
  int DamageEvent() const { return FDamageEvent; }

 private:
  Screen() {
    if (!std::getenv("WINEPREFIX")) {
      FError = "no WINEPREFIX: run through scripts/bench-windows.sh";
      return;
    }
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay) {
      FError = "cannot open the display";
      return;
    }
    int error = 0;
    if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &error)) {
      FError = "the X server has no DAMAGE extension";
      return;
    }
    // A window may go before its request is served, as under any window manager.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(FDisplay, False);
    if (!RunQuietly({"wineserver", "-p"})) FError = "wineserver did not start";
  }
  ~Screen() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  Display* FDisplay = nullptr;
  int FDamageEvent = 0;
  std::string FError;
};

// One start of a program under Wine: from fork to reaped child, acting as its window manager.
class Child {
 public:
  explicit Child(const Program& program) : S(Screen::Get()), D(S.display()) {
    Drain();
    FStart = Clock::now();
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      close_range(3, ~0U, 0);
      execlp("wine", "wine", program.exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    FReaped = FPid <= 0;  // never wait for or signal pid -1
  }
  ~Child() {
    if (!FReaped) Close();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Seconds from fork to the first frame, or nothing when none came within the timeout.
  std::optional<double> WaitFirstFrame(std::chrono::seconds timeout) {
    Serve(Clock::now() + timeout, true);
    if (!FFirstFrame) return std::nullopt;
    return std::chrono::duration<double>(*FFirstFrame - FStart).count();
  }

  // Asks the window to close as a window manager would, reaps the program and returns its usage.
  struct Exit {
    rusage usage{};
    bool clean = false;
  };
  Exit Close() {
    Exit out;
    if (FReaped) return out;
    if (FTop) {
      SendDeleteWindow(D, FTop);
    } else {
      kill(FPid, SIGTERM);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
      if (wait4(FPid, &status, WNOHANG, &out.usage) == FPid) break;
      if (Clock::now() > deadline) {
        kill(FPid, SIGKILL);
        wait4(FPid, &status, 0, &out.usage);
        break;
      }
      Serve(Clock::now() + std::chrono::milliseconds(5), false);
    }
    out.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    FReaped = true;
    Drain();
    return out;
  }

 private:
  void Serve(Clock::time_point until, bool toFirstFrame) {
    for (;;) {
      while (XPending(D) > 0) {
        XEvent e;
        XNextEvent(D, &e);
        Handle(e);
        if (toFirstFrame && FFirstFrame) return;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return;
      pollfd p{ConnectionNumber(D), POLLIN, 0};
      poll(&p, 1, int(std::min<long long>(left, 100)));
      if (toFirstFrame && !FReaped && waitpid(FPid, nullptr, WNOHANG) == FPid) {  // died before drawing
        FReaped = true;
        return;
      }
    }
  }

  // Wine names the Linux process that owns a window in _NET_WM_PID.
  bool Owned(Window w) const {
    const Atom pidAtom = XInternAtom(D, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(D, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
      owned = format == 32 && count == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == FPid;
      XFree(data);
    }
    return owned;
  }

  void Handle(XEvent& e) {
    if (e.type == S.DamageEvent() + XDamageNotify) {
      const auto& d = reinterpret_cast<XDamageNotifyEvent&>(e);
      if (d.drawable == FTop && d.serial > FMapSerial && !FFirstFrame) FFirstFrame = Clock::now();
      return;
    }
    switch (e.type) {
      case MapRequest: {
        const Window w = e.xmaprequest.window;
        if (!FTop && Owned(w)) {
          FTop = w;
          XDamageCreate(D, w, XDamageReportRawRectangles);
          FMapSerial = NextRequest(D);
        }
        XMapWindow(D, w);
        XNoOp(D);
        XFlush(D);
        break;
      }
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(D, r.window, unsigned(r.value_mask), &c);
        XFlush(D);
        break;
      }
      default: break;
    }
  }

  void Drain() {
    XSync(D, False);
    while (XPending(D) > 0) {
      XEvent e;
      XNextEvent(D, &e);
      Handle(e);  // later windows of Wine's own processes still get mapped
    }
  }

  Screen& S;
  Display* D;
  pid_t FPid = -1;
  bool FReaped = false;
  Clock::time_point FStart;
  Window FTop = 0;
  unsigned long FMapSerial = ~0UL;
  std::optional<Clock::time_point> FFirstFrame;
};

constexpr std::chrono::seconds kFirstFrameTimeout{20};

benchmark::Counter Kib(double kb) {
  return benchmark::Counter(kb * 1024, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// One repetition is one start; the repetitions give the median. The first start of each program
// only warms the page cache and Wine's font cache.
void FirstFrame(benchmark::State& state, const Program& program) {
  if (!Screen::Get().Error().empty()) {
    state.SkipWithError(Screen::Get().Error().c_str());
    return;
  }
  if (access(program.exe.c_str(), R_OK) != 0) {
    state.SkipWithError((program.exe + " is not built").c_str());
    return;
  }
  static std::map<std::string, bool> warmed;
  if (!warmed[program.name]) {
    Child warm(program);
    warm.WaitFirstFrame(kFirstFrameTimeout);
    warmed[program.name] = true;
  }
  for (auto _ : state) {
    Child run(program);
    const std::optional<double> t = run.WaitFirstFrame(kFirstFrameTimeout);
    if (!t) {
      state.SkipWithError("no frame within 20 s");
      break;
    }
    state.SetIterationTime(*t);
    const Child::Exit exit = run.Close();
    state.counters["maxrss"] = Kib(double(exit.usage.ru_maxrss));
    state.counters["clean_exit"] = exit.clean;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = WindowsDir();
  for (const Program& p : {Program{"quenlow", dir + "/quenlow.exe"}, Program{"minimal", dir + "/bench/minimal.exe"}})
    benchmark::RegisterBenchmark(("FirstFrame/" + p.name).c_str(), FirstFrame, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(20)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  return RunWithMedianRatios(
      argc, argv,
      {{"FirstFrame/quenlow", "FirstFrame/minimal", "first frame under Wine, quenlow.exe / minimal.exe (median)"}});
}
