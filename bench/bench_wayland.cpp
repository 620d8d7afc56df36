// The first frame on a Wayland compositor: from just before the program is started to the first
// commit of its window with a picture, as the compositor's own timeline records it (weston,
// headless, its debugging protocols open). Compared within the run with the smallest xdg-shell
// window linked as the program is and opening its faces (bench/wayland/minimal.cpp).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "tests/support/Weston.h"

namespace {

struct Program {
  std::string name;
  std::string path;
  std::string appId;  // how the compositor's timeline names its window: "... of <app id>"
};

// The compositor's clock for its timeline, as its log names it.
clockid_t TimelineClock(const std::string& log) {
  return log.find("presentation clock: CLOCK_MONOTONIC_RAW") != std::string::npos ? CLOCK_MONOTONIC_RAW
                                                                                     : CLOCK_MONOTONIC;
}

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One compositor for the whole bench, and a reader of its timeline.
class Compositor {
 public:
  static Compositor& Get() {
    static Compositor c;
    return c;
  }
  const std::string& Error() const { return FError; }

  // Seconds from the start of `program` to its window's first commit with damage; nothing when
  // none came within 10 s.
  std::optional<double> FirstFrame(const Program& program) {
    Drain();
    const double start = Now(FClock);
    const pid_t pid = fork();
    if (pid == 0) {
      unsetenv("DISPLAY");
      setenv("XDG_RUNTIME_DIR", FWeston.Dir().c_str(), 1);
      setenv("WAYLAND_DISPLAY", "wayland-q", 1);
      execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::optional<double> frame;
    std::string surface;  // its "ws" id in the timeline
    const double end = Now(FClock) + 10;
    while (!frame && Now(FClock) < end) {
      const std::optional<std::string> line = ReadLine(100);
      if (!line) continue;
      if (line->find("\"type\":\"weston_surface\"") != std::string::npos &&
          line->find(" of " + program.appId + "\"") != std::string::npos) {
        surface = Field(*line, "\"id\":");
      } else if (!surface.empty() && line->find("core_commit_damage") != std::string::npos &&
                 Field(*line, "\"ws\":") == surface) {
        const std::size_t t = line->find("\"T\":[");
        long seconds = 0, nanoseconds = 0;
        if (t != std::string::npos && std::sscanf(line->c_str() + t, "\"T\":[%ld, %ld]", &seconds, &nanoseconds) == 2)
          frame = double(seconds) + double(nanoseconds) * 1e-9 - start;
      }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return frame;
  }

 private:
  Compositor() {
    if (FError = FWeston.Start(800, 600); !FError.empty()) return;
    FClock = TimelineClock(FWeston.Log());
    int fds[2];
    if (pipe(fds) != 0) {
      FError = "pipe failed";
      return;
    }
    FReader = fork();
    if (FReader == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      setenv("XDG_RUNTIME_DIR", FWeston.Dir().c_str(), 1);
      setenv("WAYLAND_DISPLAY", "wayland-q", 1);
      execlp("weston-debug", "weston-debug", "timeline", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    FTimeline = fds[0];
  }
  ~Compositor() {
    if (FReader > 0) {
      kill(FReader, SIGTERM);
      waitpid(FReader, nullptr, 0);
    }
  }

  static std::string Field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = line.find_first_not_of(' ', at + key.size());
    return line.substr(from, line.find_first_of(", }", from) - from);
  }
  std::optional<std::string> ReadLine(int timeoutMs) {
    for (;;) {
      if (const std::size_t nl = FPending.find('\n'); nl != std::string::npos) {
        std::string line = FPending.substr(0, nl);
        FPending.erase(0, nl + 1);
        return line;
      }
      pollfd p{FTimeline, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t n = read(FTimeline, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      FPending.append(buffer, std::size_t(n));
    }
  }
  void Drain() {
    while (ReadLine(0)) {
    }
  }

  Weston FWeston;
  std::string FError;
  clockid_t FClock = CLOCK_MONOTONIC;
  pid_t FReader = -1;
  int FTimeline = -1;
  std::string FPending;
};

void FirstFrame(benchmark::State& state, const Program& program) {
  Compositor& c = Compositor::Get();
  if (!c.Error().empty()) {
    state.SkipWithError(c.Error().c_str());
    return;
  }
  for (auto _ : state) {
    const std::optional<double> seconds = c.FirstFrame(program);
    if (!seconds) {
      state.SkipWithError("no frame within 10 s");
      break;
    }
    state.SetIterationTime(*seconds);
  }
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  const Program programs[] = {{"quenlow", QUENLOW_BINARY, "quenlow"},
                              {"minimal-wayland-faces", MINIMAL_WAYLAND_FACES_BINARY, "minimal"}};
  for (const Program& p : programs)
    benchmark::RegisterBenchmark(("FirstFrame/" + p.name).c_str(), FirstFrame, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(20)
        ->ComputeStatistics("min", Min)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  return RunWithMedianRatios(argc, argv,
                             {{"FirstFrame/quenlow", "FirstFrame/minimal-wayland-faces",
                               "first frame on Wayland, quenlow / minimal xdg-shell window linked as quenlow and "
                               "opening its faces (median)"}});
}
