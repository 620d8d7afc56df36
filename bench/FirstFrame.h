#pragma once
// A program's start timed to its first frame on screen, with the bench standing in for the window
// manager (it holds SubstructureRedirect on the root), so that the program's map request comes to
// it. It creates an Xdamage object on the window, maps the window and sends a NoOp in the same
// flush. A window with a background pixel is filled by the server inside that MapWindow request,
// so its damage carries the map's serial; a window with background None gets no damage at all. The
// first damage with a later serial is the first picture the program drew itself: the same rule for
// both kinds of window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/XClient.h"

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How long each program idles in an idle-CPU bench: QUENLOW_BENCH_IDLE_SECONDS, default 30.
inline double IdleSeconds() {
  const char* v = std::getenv("QUENLOW_BENCH_IDLE_SECONDS");
  const double s = v ? std::atof(v) : 30;
  return s > 0 ? s : 30;
}

inline benchmark::Counter Kib(double kb) {
  return benchmark::Counter(kb * 1024, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// The bench's own connection to an X server, on which it is the window manager; a bench's screen
// adds what it needs before it connects.
class WindowManager {
 public:
  ~WindowManager() { Close(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Why it cannot serve, or empty.
  const std::string& Error() const { return FError; }
  Display* display() const { return FDisplay; }
  int DamageEvent() const { return FDamageEvent; }

 protected:
  WindowManager() = default;

  // Connects to `name` (nullptr: $DISPLAY), or sets the error.
  void Open(const char* name) {
    FDisplay = XOpenDisplay(name);
    if (!FDisplay) {
      FError = std::string("cannot open display ") + XDisplayName(name);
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
  }
  void Close() {
    if (FDisplay) XCloseDisplay(FDisplay);
    FDisplay = nullptr;
  }

  std::string FError;

 private:
  Display* FDisplay = nullptr;
  int FDamageEvent = 0;
};

inline long ProcStatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return -1;
}

// One start of a program: from fork to reaped child, acting as its window manager meanwhile. Its
// window is the first one mapped that names no other process in _NET_WM_PID (Wine's own processes
// map windows of their own).
class ProgramRun {
 public:
  // `exec` runs in the child, with stdout on /dev/null and no descriptors past stderr, and
  // replaces it with the program.
  ProgramRun(const WindowManager& wm, const std::function<void()>& exec) : W(wm), D(wm.display()) {
    Drain();
    FStart = Clock::now();
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      close_range(3, ~0U, 0);
      exec();
      _exit(127);
    }
    FReaped = FPid <= 0;  // never wait for or signal pid -1
  }
  ~ProgramRun() {
    if (!FReaped) Close();
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Seconds from fork to the first frame, or nothing when none came within the timeout.
  std::optional<double> WaitFirstFrame(double timeoutSeconds) {
    Serve(Clock::now() + Duration(timeoutSeconds), true);
    if (!FFirstFrame) return std::nullopt;
    return Seconds(*FFirstFrame - FStart);
  }

  // Lets the program run on its own for a while, answering its window-manager requests.
  void Idle(double seconds) { Serve(Clock::now() + Duration(seconds), false); }

  // CPU the child used so far (all threads), in seconds.
  double CpuSeconds() const {
    clockid_t id;
    timespec t{};
    if (FPid <= 0 || clock_getcpuclockid(FPid, &id) != 0 || clock_gettime(id, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
  long HighWaterKb() const { return FPid > 0 ? ProcStatusKb(FPid, "VmHWM") : -1; }
  long DamageAfterFirst() const { return FDamage > 0 ? FDamage - 1 : 0; }

  // Asks the program to close as a window manager would (or terminates it when it takes no such
  // request), reaps it and returns its usage and its whole life in seconds.
  struct Exit {
    rusage usage{};
    double life = 0;
    bool clean = false;
  };
  Exit Close() {
    Exit out;
    if (FReaped) return out;
    if (!(FTop && AskToClose())) kill(FPid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
      const pid_t got = wait4(FPid, &status, WNOHANG, &out.usage);
      if (got == FPid) break;
      if (Clock::now() > deadline) {
        kill(FPid, SIGKILL);
        wait4(FPid, &status, 0, &out.usage);
        break;
      }
      Serve(Clock::now() + std::chrono::milliseconds(5), false);
    }
    out.life = Seconds(Clock::now() - FStart);
    out.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    FReaped = true;
    WaitDestroyed();
    return out;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static Clock::duration Duration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  // Handles what the server sends until `until`, or until the first frame when asked to.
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

  bool OtherProcess(Window w) const {
    const Atom pidAtom = XInternAtom(D, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool other = false;
    if (XGetWindowProperty(D, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
      other = format == 32 && count == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) != FPid;
      XFree(data);
    }
    return other;
  }

  void Handle(XEvent& e) {
    if (e.type == W.DamageEvent() + XDamageNotify) {
      const auto& d = reinterpret_cast<XDamageNotifyEvent&>(e);
      if (d.drawable != FTop || d.serial <= FMapSerial) return;
      if (!FFirstFrame) FFirstFrame = Clock::now();
      if (!d.more) ++FDamage;
      return;
    }
    switch (e.type) {
      case MapRequest: {
        const Window w = e.xmaprequest.window;
        if (!FTop && FPid > 0 && !OtherProcess(w)) {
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
      case CirculateRequest:
        if (e.xcirculaterequest.place == PlaceOnTop)
          XRaiseWindow(D, e.xcirculaterequest.window);
        else
          XLowerWindow(D, e.xcirculaterequest.window);
        XFlush(D);
        break;
      case DestroyNotify:
        if (e.xdestroywindow.window == FTop) FTopGone = true;
        break;
      default: break;
    }
  }

  bool AskToClose() {
    const Atom del = XInternAtom(D, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(D, FTop, &list, &count)) {
      takes = std::find(list, list + count, del) != list + count;
      XFree(list);
    }
    if (takes) SendDeleteWindow(D, FTop);
    return takes;
  }

  // So that the next start finds an empty screen.
  void WaitDestroyed() {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (FTop && !FTopGone && Clock::now() < deadline) Serve(Clock::now() + std::chrono::milliseconds(5), false);
    Drain();
  }

  // Windows that other processes map meanwhile still get mapped.
  void Drain() {
    XSync(D, False);
    while (XPending(D) > 0) {
      XEvent e;
      XNextEvent(D, &e);
      Handle(e);
    }
  }

  const WindowManager& W;
  Display* D;
  pid_t FPid = -1;
  bool FReaped = false;
  Clock::time_point FStart;
  Window FTop = 0;
  bool FTopGone = false;
  unsigned long FMapSerial = ~0UL;
  std::optional<Clock::time_point> FFirstFrame;
  long FDamage = 0;
};

// One repetition is one start by `start`, timed to its first frame; the repetitions give the
// median. The first start of each program only warms the page cache and the font caches. With
// `highWater`, VmHWM just before the close too: a cross-check of maxrss.
template <class Start>
void TimeFirstFrames(benchmark::State& state, const std::string& name, double timeoutSeconds, const Start& start,
                     bool highWater) {
  static std::map<std::string, bool> warmed;
  if (!warmed[name]) {
    start()->WaitFirstFrame(timeoutSeconds);
    warmed[name] = true;
  }
  for (auto _ : state) {
    const std::unique_ptr<ProgramRun> run = start();
    const std::optional<double> t = run->WaitFirstFrame(timeoutSeconds);
    if (!t) {
      state.SkipWithError(("no frame within " + std::to_string(int(timeoutSeconds)) + " s").c_str());
      break;
    }
    state.SetIterationTime(*t);
    const long hwm = run->HighWaterKb();
    const ProgramRun::Exit exit = run->Close();
    state.counters["maxrss"] = Kib(double(exit.usage.ru_maxrss));
    if (highWater) state.counters["hwm"] = Kib(double(hwm));
    state.counters["clean_exit"] = exit.clean;
  }
}
