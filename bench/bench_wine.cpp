// The Windows program under Wine, beside the smallest Win32 window program built with the same
// toolchain (bench/win32/minimal.cpp), each started the same way in the same run: time from fork
// to the first frame on screen, and peak memory. scripts/bench-windows.sh builds both programs
// and runs this on the X server and in the Wine prefix that scripts/wine-env.sh makes.
//
// First frame, by the rule in bench/FirstFrame.h that bench_process follows too. Wine's server and
// its own processes are started once before the runs, as on a desktop where Windows is already up.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/FirstFrame.h"
#include "bench/RatioReporter.h"

namespace {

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
class Screen : public WindowManager {
 public:
  static Screen& Get() {
    static Screen screen;
    return screen;
  }

  // One start of `program` under Wine, with its output and Wine's silenced.
  std::unique_ptr<ProgramRun> Start(const Program& program) const {
    return std::make_unique<ProgramRun>(*this, [&] {
      dup2(STDOUT_FILENO, STDERR_FILENO);
      execlp("wine", "wine", program.exe.c_str(), static_cast<char*>(nullptr));
    });
  }

 private:
  Screen() {
    if (!std::getenv("WINEPREFIX")) {
      FError = "no WINEPREFIX: run through scripts/bench-windows.sh";
      return;
    }
    Open(nullptr);
    if (FError.empty() && !RunQuietly({"wineserver", "-p"})) FError = "wineserver did not start";
  }
};

constexpr double kFirstFrameTimeout = 20;

void FirstFrame(benchmark::State& state, const Program& program) {
  if (!Screen::Get().Error().empty()) {
    state.SkipWithError(Screen::Get().Error().c_str());
    return;
  }
  if (access(program.exe.c_str(), R_OK) != 0) {
    state.SkipWithError((program.exe + " is not built").c_str());
    return;
  }
  TimeFirstFrames(
      state, program.name, kFirstFrameTimeout, [&] { return Screen::Get().Start(program); }, false);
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
