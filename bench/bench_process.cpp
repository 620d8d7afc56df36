// The real program as a whole process on a private Xvfb, each figure beside xclock's in the same
// run: time from fork to the first frame on screen (by the rule in bench/FirstFrame.h), peak
// resident memory, and CPU while idle. The first frame is also measured against the smallest
// Xlib window program (bench/x11/minimal.cpp), the limit a program of one window can reach, and
// against that window linked as the program is and opening its faces, the part of the start
// that loading and the fonts cost before the program does anything of its own.
//
// The program starts with a settings file to read (XDG_CONFIG_HOME points at one the bench makes),
// as a user's start would, and so does the baseline build, which may ignore it.
//
// QUENLOW_BENCH_IDLE_SECONDS sets how long each program idles (default 30). QUENLOW_BENCH_BASELINE
// names another build of the program (an older one, say) to start in turn with this one, in the
// same run, and to compare with it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/FirstFrame.h"
#include "bench/RatioReporter.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  std::string name;
  std::string path;                      // empty: not installed
  // NAME=value over the bench's own, which chooses no scale and names no settings folder
  std::vector<std::string> environment;
};

// A settings file of one good line and a comment, made once, in a folder of the bench's own.
class SettingsHome {
 public:
  static const std::string& Path() {
    static SettingsHome home;
    return home.FPath;
  }

 private:
  SettingsHome() {
    char pattern[] = "/tmp/quenlow-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    FPath = pattern;
    std::filesystem::create_directories(FPath + "/quenlow");
    std::ofstream(FPath + "/quenlow/quenlow.conf") << "# warn when a drive is 95 % full\nwarn-at = 95\n";
  }
  ~SettingsHome() {
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
  }
  std::string FPath;
};

// A program built beside the bench; no path when it is not there.
Program Installed(std::string name, const char* path) { return {std::move(name), access(path, X_OK) == 0 ? path : "", {}}; }

// The program as a user starts it, with its settings file to read.
Program WithSettings(Program p) {
  p.environment.push_back("XDG_CONFIG_HOME=" + SettingsHome::Path());
  return p;
}

Program Quenlow() { return WithSettings(Installed("quenlow", QUENLOW_BINARY)); }
Program QuenlowAtScale(const std::string& name, const std::string& scale) {
  Program p = Quenlow();
  p.name = name;
  p.environment.push_back("QUENLOW_SCALE=" + scale);
  return p;
}
Program Baseline() {
  const char* path = std::getenv("QUENLOW_BENCH_BASELINE");
  return WithSettings(Installed("quenlow-baseline", path ? path : ""));
}
Program XClock() { return {"xclock", FindOnPath("xclock"), {}}; }
Program MinimalX11() { return Installed("minimal-x11", MINIMAL_X11_BINARY); }
Program MinimalX11WithFaces() { return Installed("minimal-x11-faces", MINIMAL_X11_FACES_BINARY); }

// The private server and the bench's own connection to it, shared by every benchmark.
class Screen : public WindowManager {
 public:
  static Screen& Get() {
    static Screen screen;
    return screen;
  }

  // One start of `program` on the server.
  std::unique_ptr<ProgramRun> Start(const Program& program) const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QUENLOW_SCALE=", 14) != 0 &&
          std::strncmp(*e, "GDK_SCALE=", 10) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
        env.emplace_back(*e);
    env.push_back("DISPLAY=" + FServer.Name());
    env.insert(env.end(), program.environment.begin(), program.environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program.name;
    char* argv[] = {arg0.data(), nullptr};
    return std::make_unique<ProgramRun>(*this, [&] { execve(program.path.c_str(), argv, envp.data()); });
  }

 private:
  Screen() {
    FError = FServer.Start();
    if (FError.empty()) Open(FServer.Name().c_str());
  }
  ~Screen() { Close(); }  // while the server still runs

  Xvfb FServer;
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

void FirstFrame(benchmark::State& state, const Program& program) {
  if (!Ready(state, program)) return;
  TimeFirstFrames(
      state, program.name, FirstFrameTimeout, [&] { return Screen::Get().Start(program); }, true);
}

// cpu_pct is the whole life's (ru_utime + ru_stime) / wall, start-up and exit included;
// idle_cpu_pct counts only the idle stretch, from one second after the first frame to the close.
void IdleCpu(benchmark::State& state, const Program& program) {
  if (!Ready(state, program)) return;
  const double idle = IdleSeconds();
  for (auto _ : state) {
    const std::unique_ptr<ProgramRun> run = Screen::Get().Start(program);
    if (!run->WaitFirstFrame(FirstFrameTimeout)) {
      state.SkipWithError("no frame within 10 s");
      break;
    }
    run->Idle(1);
    const long damageBefore = run->DamageAfterFirst();
    const double cpu0 = run->CpuSeconds();
    const auto t0 = Clock::now();
    run->Idle(idle);
    const double cpu1 = run->CpuSeconds();
    const double wall = Seconds(Clock::now() - t0);
    const long damage = run->DamageAfterFirst() - damageBefore;
    const ProgramRun::Exit exit = run->Close();
    state.SetIterationTime(wall);
    const double used = double(exit.usage.ru_utime.tv_sec + exit.usage.ru_stime.tv_sec) +
                        double(exit.usage.ru_utime.tv_usec + exit.usage.ru_stime.tv_usec) * 1e-6;
    state.counters["cpu_pct"] = 100 * used / exit.life;
    state.counters["idle_cpu_pct"] = 100 * (cpu1 - cpu0) / wall;
    state.counters["idle_damage"] = double(damage);
    state.counters["maxrss"] = Kib(double(exit.usage.ru_maxrss));
  }
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs = {Quenlow(), QuenlowAtScale("quenlow-scale2", "2"),
                                   QuenlowAtScale("quenlow-scale1.5", "1.5"), MinimalX11(), MinimalX11WithFaces(),
                                   XClock()};
  std::vector<Program> idlers = {Quenlow(), XClock()};
  if (!Baseline().path.empty()) {
    programs.push_back(Baseline());
    idlers.push_back(Baseline());
  }
  for (const Program& p : programs)
    benchmark::RegisterBenchmark(("FirstFrame/" + p.name).c_str(), FirstFrame, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(20)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  for (const Program& p : idlers)
    benchmark::RegisterBenchmark(("IdleCpu/" + p.name).c_str(), IdleCpu, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);

  return RunWithMedianRatios(
      argc, argv,
      {{"FirstFrame/quenlow", "FirstFrame/minimal-x11", "first frame, quenlow / minimal Xlib window (median)"},
       {"FirstFrame/minimal-x11-faces", "FirstFrame/minimal-x11",
        "first frame, minimal window linked as quenlow and opening its faces / minimal Xlib window (median)"},
       {"FirstFrame/quenlow", "FirstFrame/minimal-x11-faces",
        "first frame, quenlow / minimal window linked as quenlow and opening its faces (median)"},
       {"FirstFrame/quenlow", "FirstFrame/xclock", "first frame, quenlow / xclock (median)"},
       {"FirstFrame/quenlow-scale2", "FirstFrame/quenlow", "first frame, quenlow at scale 2 / at scale 1 (median)"},
       {"FirstFrame/quenlow-scale1.5", "FirstFrame/quenlow",
        "first frame, quenlow at scale 1.5 / at scale 1 (median; the area is 2.25 times)"},
       {"FirstFrame/quenlow", "FirstFrame/quenlow-baseline", "first frame, quenlow / the baseline build (median)"}});
}
