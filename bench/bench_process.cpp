// The real program as a whole process on a private Xvfb, each figure beside xclock's in the same
// run: time from fork to the first frame on screen, peak resident memory, and CPU while idle.
//
// First frame: the bench stands in for the window manager (it holds SubstructureRedirect on the
// root), so the program's map request comes to it. It creates an Xdamage object on the window,
// maps the window and sends a NoOp in the same flush. A window with a background pixel is filled
// by the server inside that MapWindow request, so its damage carries the map's serial; a window
// with background None gets no damage at all. The first damage with a later serial is the first
// picture the program drew itself: the same rule for both kinds of window.
//
// QUENLOW_BENCH_IDLE_SECONDS sets how long each program idles (default 30).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/XClient.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Program {
  std::string name;
  std::string path;                      // empty: not installed
  std::vector<std::string> environment;  // NAME=value over the bench's own, which chooses no scale
};

Program Quenlow() { return {"quenlow", access(QUENLOW_BINARY, X_OK) == 0 ? QUENLOW_BINARY : "", {}}; }
Program QuenlowAtScale2() {
  Program p = Quenlow();
  p.name = "quenlow-scale2";
  p.environment = {"QUENLOW_SCALE=2"};
  return p;
}
Program XClock() { return {"xclock", FindOnPath("xclock"), {}}; }

// The private server and the bench's own connection to it, shared by every benchmark.
class Screen {
 public:
  static Screen& Get() {
    static Screen screen;
    return screen;
  }
  const std::string& Error() const { return FError; }
  Display* display() const { return FDisplay; }
  int DamageEvent() const { return FDamageEvent; }
  const std::string& Name() const { return FServer.Name(); }

 private:
  Screen() {
    FError = FServer.Start();
    if (!FError.empty()) return;
    FDisplay = XOpenDisplay(FServer.Name().c_str());
    if (!FDisplay) {
      FError = "cannot open display " + FServer.Name();
      return;
    }
    int damageError = 0;
    if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &damageError)) {
      FError = "the server has no DAMAGE extension";
      return;
    }
    // The program's window may be gone by the time a request about it arrives.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(FDisplay, False);
  }
  ~Screen() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }

  Xvfb FServer;
  Display* FDisplay = nullptr;
  int FDamageEvent = 0;
  std::string FError;
};

long ProcStatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return -1;
}

// One start of a program: from fork to reaped child, acting as its window manager meanwhile.
class Child {
 public:
  explicit Child(const Program& program) : S(Screen::Get()), D(S.display()) {
    Drain();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QUENLOW_SCALE=", 14) != 0 &&
          std::strncmp(*e, "GDK_SCALE=", 10) != 0)
        env.emplace_back(*e);
    env.push_back("DISPLAY=" + S.Name());
    env.insert(env.end(), program.environment.begin(), program.environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program.name;
    char* argv[] = {arg0.data(), nullptr};

    FStart = Clock::now();
    FPid = fork();
    if (FPid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      close_range(3, ~0U, 0);
      execve(program.path.c_str(), argv, envp.data());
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
    const auto deadline = Clock::now() + std::chrono::seconds(5);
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

  void Handle(XEvent& e) {
    if (e.type == S.DamageEvent() + XDamageNotify) {
      const auto& d = reinterpret_cast<XDamageNotifyEvent&>(e);
      if (d.drawable != FTop || d.serial <= FMapSerial) return;
      if (!FFirstFrame) FFirstFrame = Clock::now();
      if (!d.more) ++FDamage;
      return;
    }
    switch (e.type) {
      case MapRequest: {
        const Window w = e.xmaprequest.window;
        if (!FTop) {
          FTop = w;
          XDamageCreate(D, w, XDamageReportRawRectangles);
          FMapSerial = NextRequest(D);
          XMapWindow(D, w);
          XNoOp(D);
        } else {
          XMapWindow(D, w);
        }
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
      default:
        break;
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

  void Drain() {
    XSync(D, False);
    while (XPending(D) > 0) {
      XEvent e;
      XNextEvent(D, &e);
    }
  }

  Screen& S;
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

constexpr double FirstFrameTimeout = 10;

bool Ready(benchmark::State& state, const Program& program) {
  if (!Screen::Get().Error().empty()) {
    state.SkipWithError(Screen::Get().Error().c_str());
    return false;
  }
  if (program.path.empty()) {
    state.SkipWithError((program.name + " is not installed").c_str());
    return false;
  }
  return true;
}

benchmark::Counter Kib(double kb) { return benchmark::Counter(kb * 1024, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024); }

// One repetition is one start; the repetitions give the median. The first start of each program
// only warms the page cache and the font caches.
void FirstFrame(benchmark::State& state, const Program& program) {
  if (!Ready(state, program)) return;
  static std::map<std::string, bool> warmed;
  if (!warmed[program.name]) {
    Child warm(program);
    warm.WaitFirstFrame(FirstFrameTimeout);
    warmed[program.name] = true;
  }
  for (auto _ : state) {
    Child run(program);
    const std::optional<double> t = run.WaitFirstFrame(FirstFrameTimeout);
    if (!t) {
      state.SkipWithError("no frame within 10 s");
      break;
    }
    state.SetIterationTime(*t);
    const long hwm = run.HighWaterKb();
    const Child::Exit exit = run.Close();
    state.counters["maxrss"] = Kib(double(exit.usage.ru_maxrss));
    state.counters["hwm"] = Kib(double(hwm));  // VmHWM just before the close: a cross-check
    state.counters["clean_exit"] = exit.clean;
  }
}

double IdleSeconds() {
  const char* v = std::getenv("QUENLOW_BENCH_IDLE_SECONDS");
  const double s = v ? std::atof(v) : 30;
  return s > 0 ? s : 30;
}

// cpu_pct is the whole life's (ru_utime + ru_stime) / wall, start-up and exit included;
// idle_cpu_pct counts only the idle stretch, from one second after the first frame to the close.
void IdleCpu(benchmark::State& state, const Program& program) {
  if (!Ready(state, program)) return;
  const double idle = IdleSeconds();
  for (auto _ : state) {
    Child run(program);
    if (!run.WaitFirstFrame(FirstFrameTimeout)) {
      state.SkipWithError("no frame within 10 s");
      break;
    }
    run.Idle(1);
    const long damageBefore = run.DamageAfterFirst();
    const double cpu0 = run.CpuSeconds();
    const auto t0 = Clock::now();
    run.Idle(idle);
    const double cpu1 = run.CpuSeconds();
    const double wall = Seconds(Clock::now() - t0);
    const long damage = run.DamageAfterFirst() - damageBefore;
    const Child::Exit exit = run.Close();
    state.SetIterationTime(wall);
    const double used = double(exit.usage.ru_utime.tv_sec + exit.usage.ru_stime.tv_sec) +
                        double(exit.usage.ru_utime.tv_usec + exit.usage.ru_stime.tv_usec) * 1e-6;
    state.counters["cpu_pct"] = 100 * used / exit.life;
    state.counters["idle_cpu_pct"] = 100 * (cpu1 - cpu0) / wall;
    state.counters["idle_damage"] = double(damage);
    state.counters["maxrss"] = Kib(double(exit.usage.ru_maxrss));
  }
}

// The console report, then quenlow's median first frame over xclock's.
class MedianRatioReporter final : public benchmark::ConsoleReporter {
 public:
  MedianRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
        FMedian[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void PrintRatio(const std::string& a, const std::string& b, const char* label) const {
    const auto x = FMedian.find(a), y = FMedian.find(b);
    if (x != FMedian.end() && y != FMedian.end() && y->second > 0)
      std::printf("%s = %.2f\n", label, x->second / y->second);
  }

 private:
  std::map<std::string, double> FMedian;
};

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  for (const Program& p : {Quenlow(), QuenlowAtScale2(), XClock()})
    benchmark::RegisterBenchmark(("FirstFrame/" + p.name).c_str(), FirstFrame, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(20)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  for (const Program& p : {Quenlow(), XClock()})
    benchmark::RegisterBenchmark(("IdleCpu/" + p.name).c_str(), IdleCpu, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("FirstFrame/quenlow", "FirstFrame/xclock", "first frame, quenlow / xclock (median)");
  reporter.PrintRatio("FirstFrame/quenlow-scale2", "FirstFrame/quenlow",
                      "first frame, quenlow at scale 2 / at scale 1 (median)");
  benchmark::Shutdown();
  return 0;
}
