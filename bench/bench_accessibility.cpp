// What the accessibility bridge costs the real program, on a private Xvfb and a private session
// bus with at-spi2-core's bus launcher: time from fork to the first frame and CPU while idle,
// with no session bus (the program as it was: it looks for nothing), with accessibility off, and
// with accessibility on and the registry listening but no screen reader.
//
// QUENLOW_BENCH_IDLE_SECONDS sets how long each program idles (default 30).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/FirstFrame.h"
#include "bench/RatioReporter.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

enum class Setting { NoSessionBus, Off, On };

// The private X server, session bus and launcher, shared by every benchmark.
class Screen : public WindowManager {
 public:
  static Screen& Get() {
    static Screen screen;
    return screen;
  }

  std::unique_ptr<ProgramRun> Start(Setting setting) {
    if (setting != Setting::NoSessionBus && setting != FSetting) {
      FBus.Enable(setting == Setting::On);
      FSetting = setting;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QUENLOW_SCALE=", 14) != 0 &&
          std::strncmp(*e, "GDK_SCALE=", 10) != 0 && std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
        env.emplace_back(*e);
    env.push_back("DISPLAY=" + FServer.Name());
    if (setting != Setting::NoSessionBus) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + FAddress);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char arg0[] = "quenlow";
    char* argv[] = {arg0, nullptr};
    return std::make_unique<ProgramRun>(*this, [&] { execve(QUENLOW_BINARY, argv, envp.data()); });
  }

 private:
  Screen() {
    FError = AccessibilityBus::Missing();
    if (FError.empty()) FError = FServer.Start();
    if (FError.empty()) FError = FBus.StartSession();
    if (FError.empty() && !FBus.StartLauncher(FServer.Name(), false)) FError = "the bus launcher did not start";
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) FAddress = a;
    if (FError.empty()) Open(FServer.Name().c_str());
  }
  ~Screen() { Close(); }

  Xvfb FServer;
  AccessibilityBus FBus;
  std::string FAddress;
  Setting FSetting = Setting::Off;
};

constexpr double FirstFrameTimeout = 10;

const char* Name(Setting s) {
  switch (s) {
    case Setting::NoSessionBus: return "quenlow-no-session-bus";
    case Setting::Off: return "quenlow-accessibility-off";
    case Setting::On: return "quenlow-accessibility-on";
  }
  return "";
}

bool Ready(benchmark::State& state) {
  if (!Screen::Get().Error().empty()) {
    state.SkipWithError(Screen::Get().Error().c_str());
    return false;
  }
  return true;
}

void FirstFrame(benchmark::State& state, Setting setting) {
  if (!Ready(state)) return;
  TimeFirstFrames(state, Name(setting), FirstFrameTimeout, [&] { return Screen::Get().Start(setting); }, false);
}

// idle_cpu_pct counts the idle stretch only, from two seconds after the first frame (registration
// done) to the close.
void IdleCpu(benchmark::State& state, Setting setting) {
  if (!Ready(state)) return;
  const double idle = IdleSeconds();
  for (auto _ : state) {
    const std::unique_ptr<ProgramRun> run = Screen::Get().Start(setting);
    if (!run->WaitFirstFrame(FirstFrameTimeout)) {
      state.SkipWithError("no frame within 10 s");
      break;
    }
    run->Idle(2);
    const double cpu0 = run->CpuSeconds();
    const auto t0 = Clock::now();
    run->Idle(idle);
    const double cpu1 = run->CpuSeconds();
    const double wall = Seconds(Clock::now() - t0);
    run->Close();
    state.SetIterationTime(wall);
    state.counters["idle_cpu_pct"] = 100 * (cpu1 - cpu0) / wall;
  }
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  // Interleaved settings would toggle the launcher between starts; each setting runs as a block.
  for (Setting s : {Setting::NoSessionBus, Setting::Off, Setting::On})
    benchmark::RegisterBenchmark((std::string("FirstFrame/") + Name(s)).c_str(), FirstFrame, s)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(20)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  for (Setting s : {Setting::NoSessionBus, Setting::On})
    benchmark::RegisterBenchmark((std::string("IdleCpu/") + Name(s)).c_str(), IdleCpu, s)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);

  return RunWithMedianRatios(
      argc, argv,
      {{"FirstFrame/quenlow-accessibility-off", "FirstFrame/quenlow-no-session-bus",
        "first frame, accessibility off / no session bus (median)"},
       {"FirstFrame/quenlow-accessibility-on", "FirstFrame/quenlow-no-session-bus",
        "first frame, accessibility on, no screen reader / no session bus (median)"}});
}
