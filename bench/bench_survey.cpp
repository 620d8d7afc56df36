// The survey pass over C..Z with the real Linux drives and an unchanged mount table, against the
// least it must cost: one statvfs per lettered drive and one poll of the mount table. A pass over
// 24 local drives with the almost-full rule applied after it, against the same pass without. Then, in a
// private mount namespace over FUSE mounts this program serves (root only): what starting a pass
// over twenty mounts that may block costs, the idle CPU a pass every 5 s costs with twenty mounts
// that answer at once, a pass over twenty mounts that answer after 250 ms against one such answer,
// and the threads and worker processes the program holds with none, twenty and twenty hung mounts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MountHelpers.h"
#include "bench/RatioReporter.h"
#include "platform/DriveEngine.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/MountInfo.h"
#include "platform/linux/Statvfs.h"
#include "survey/DriveWarnings.h"
#include "survey/SurveyPass.h"

namespace {

constexpr auto kSlowAnswer = std::chrono::milliseconds(250);
constexpr double kTimerSeconds = 5;  // the program's pass interval

class NoTarget final : public SurveyTarget {
 public:
  void SetVisible(std::string_view, bool) override {}
  void SetCaption(std::string_view, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void SetPosition(std::string_view, int) override {}
  void SetMaxValue(std::string_view, std::int64_t) override {}
  void SetProgress(std::string_view, std::int64_t) override {}
  void SelectDrive(std::string_view, char) override {}
};

std::unique_ptr<DriveEngine> RealDrives() { return std::make_unique<DriveEngine>(std::make_unique<LinuxDrives>()); }

std::vector<std::string> MountPoints(DriveList& drives) {
  std::vector<std::string> points;
  for (const TDriveItem& item : drives.Drives()) points.push_back(item.Name.substr(3));  // "c: /path"
  return points;
}

void SurveyPass(benchmark::State& state) {
  const auto drives = RealDrives();
  NoTarget target;
  for (auto _ : state) RunSurveyPass(*drives, target);
  state.counters["drives"] = double(MountPoints(*drives).size());
}
BENCHMARK(SurveyPass);

void StatvfsAndPoll(benchmark::State& state) {
  const auto drives = RealDrives();
  const std::vector<std::string> points = MountPoints(*drives);
  const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  for (auto _ : state) {
    pollfd p{fd, POLLPRI, 0};
    benchmark::DoNotOptimize(::poll(&p, 1, 0));
    for (const std::string& point : points) {
      struct statvfs s;
      benchmark::DoNotOptimize(::statvfs(point.c_str(), &s));
      benchmark::DoNotOptimize(s);
    }
  }
  ::close(fd);
  state.counters["drives"] = double(points.size());
}
BENCHMARK(StatvfsAndPoll);

// Twenty-four local drives, C to Z, each asked with one statvfs on the calling thread as the Linux
// engine asks a disk, all of the filesystem at "/".
class LocalDrives final : public DriveSystem {
 public:
  bool Update(Layout& layout) override {
    if (layout[kFirstDrive]) return false;
    for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
      const char letter = char(DriveLetter(d) - 'A' + 'a');
      layout[d] = Drive{std::string("/mnt/") + letter + " ext4 /dev/sdb1 8 17", false,
                        DriveView{TDriveType::dtFixed, std::string{letter, ':', ' ', '['} + "DATA]"},
                        std::string("/mnt/") + letter, false};
    }
    return true;
  }
  DriveAnswer Ask(DriveNumber, const Drive&) override {
    return {AskStatvfs([](const char* path, struct statvfs* out) { return ::statvfs(path, out); }, "/"), {}, {}, false};
  }
  std::unique_ptr<DriveWorker> MakeWorker(DriveNumber, const Drive&) override { return nullptr; }
  char CurrentDrive() override { return 0; }
};

// The rule as a settings file with drives to leave alone makes it: every drive is looked up.
WarningRule RuleWithIgnoredDrives() { return {kDefaultWarnAt, kDefaultWarnBelow, {"/media/u/BACKUP", "/srv/data"}}; }

class NoWarnings final : public WarningTarget {
 public:
  void Warn(const DriveWarning& w) override { benchmark::DoNotOptimize(w.text.data()); }
  void Withdraw(std::string_view key) override { benchmark::DoNotOptimize(key.data()); }
};

void PassOver24Drives(benchmark::State& state) {
  DriveEngine drives(std::make_unique<LocalDrives>());
  NoTarget target;
  for (auto _ : state) RunSurveyPass(drives, target);
}
BENCHMARK(PassOver24Drives);

void PassOver24DrivesWithWarnings(benchmark::State& state) {
  DriveEngine drives(std::make_unique<LocalDrives>());
  NoTarget target;
  DriveWarnings warnings(RuleWithIgnoredDrives());
  NoWarnings told;
  for (auto _ : state) {
    RunSurveyPass(drives, target);
    warnings.Apply(drives, told);
  }
}
BENCHMARK(PassOver24DrivesWithWarnings);

// The rule alone, over the answers of one pass: what it adds, free of the passes' own spread.
void WarningsOver24Drives(benchmark::State& state) {
  DriveEngine drives(std::make_unique<LocalDrives>());
  NoTarget target;
  RunSurveyPass(drives, target);
  DriveWarnings warnings(RuleWithIgnoredDrives());
  NoWarnings told;
  for (auto _ : state) warnings.Apply(drives, told);
}
BENCHMARK(WarningsOver24Drives);

// Twenty FUSE mounts in this process's private mount namespace, answering statfs after `holdFor`
// (never, when none).
class Mounts {
 public:
  explicit Mounts(std::optional<std::chrono::milliseconds> holdFor) {
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) {
      FError = why;
      return;
    }
    for (int i = 0; i < 20 && FError.empty(); ++i) {
      FServers.push_back(std::make_unique<HangingFuse>(FDir.Subdir(std::to_string(i)), holdFor));
      FError = FServers.back()->Error();
    }
  }
  ~Mounts() {
    for (auto& server : FServers) server->Release();
  }
  const std::string& Error() const { return FError; }

 private:
  TempDir FDir;
  std::vector<std::unique_ptr<HangingFuse>> FServers;
  std::string FError;
};

// Counts the answers of the pass last run's watched drives.
int Counted(DriveList& drives) {
  int counted = 0;
  for (DriveNumber d = kFirstDrive + 1; d <= kLastDrive; ++d) counted += drives.DriveTotalBytes(d) > 0;
  return counted;
}

// CPU seconds of this process and of its worker processes so far.
double CpuSeconds() {
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  double seconds = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) + double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
  for (int pid : WorkerProcesses()) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state ... cmajflt
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    seconds += (utime + stime) / double(::sysconf(_SC_CLK_TCK));
  }
  return seconds;
}

void Held(benchmark::State& state) {
  state.counters["threads"] = ThreadCount();
  state.counters["processes"] = double(WorkerProcesses().size());
}

// Ten ext4 images labelled in this process's private mount namespace, with a by-label folder of
// links to their loop devices as udev makes it. Made once.
struct LabelledMounts {
  TempDir dir;
  std::string byLabel;
  std::string error;
  LabelledMounts() {
    if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) {
      error = why;
      return;
    }
    byLabel = dir.Subdir("by-label");
    for (int i = 0; i < 10 && error.empty(); ++i) {
      const std::string image = dir.path() + "/" + std::to_string(i) + ".img", point = dir.Subdir(std::to_string(i));
      const std::string label = "\xd0\x94\xd0\xb8\xd1\x81\xd0\xba " + std::to_string(i);  // "Диск i"
      std::ofstream(image).close();
      std::filesystem::resize_file(image, 16 << 20);
      if (std::system(("mkfs.ext4 -q -F -L '" + label + "' '" + image + "' >/dev/null 2>&1 && mount -o loop '" +
                       image + "' '" + point + "' 2>/dev/null")
                          .c_str()) != 0) {
        error = "cannot mount a labelled image";
        break;
      }
      std::ifstream info("/proc/self/mountinfo");
      const std::string table((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
      for (const MountEntry& m : ParseMountInfo(table))
        if (m.mountPoint == point)
          std::filesystem::create_symlink(m.source, byLabel + "/\xd0\x94\xd0\xb8\xd1\x81\xd0\xba\\x20" + std::to_string(i));
    }
  }
};

// A pass over ten labelled drives, named by their labels (1) or, as before, by their mount points
// (0): the labels are read with the mount table, so a pass over an unchanged table costs the same.
void PassOver10LabelledDrives(benchmark::State& state) {
  static LabelledMounts mounts;
  if (!mounts.error.empty()) return state.SkipWithError(mounts.error.c_str());
  LinuxDrivesOptions options;
  options.byLabel = state.range(0) ? mounts.byLabel : mounts.dir.path() + "/none";
  DriveEngine drives(std::make_unique<LinuxDrives>(std::move(options)));
  NoTarget target;
  for (auto _ : state) RunSurveyPass(drives, target);
  int labelled = 0;
  for (const TDriveItem& item : drives.Drives()) labelled += item.Name.find('[') != std::string::npos;
  state.counters["labelled"] = labelled;
}
BENCHMARK(PassOver10LabelledDrives)->Arg(0)->Arg(1)->Arg(0)->Arg(1);

void StartPassOver20Mounts(benchmark::State& state) {
  Mounts mounts(std::chrono::milliseconds(0));
  if (!mounts.Error().empty()) return state.SkipWithError(mounts.Error().c_str());
  const auto drives = RealDrives();
  int counted = 20;
  for (auto _ : state) {
    drives->StartPass();
    state.PauseTiming();
    counted = std::min(counted, Counted(*drives));
    state.ResumeTiming();
  }
  state.counters["counted"] = counted;
  Held(state);
}
BENCHMARK(StartPassOver20Mounts)->Unit(benchmark::kMicrosecond)->Iterations(200);

void IdleCpuWith20Mounts(benchmark::State& state) {
  Mounts mounts(std::chrono::milliseconds(0));
  if (!mounts.Error().empty()) return state.SkipWithError(mounts.Error().c_str());
  const auto drives = RealDrives();
  NoTarget target;
  RunSurveyPass(*drives, target);  // the workers are made
  const double before = CpuSeconds();
  for (auto _ : state) RunSurveyPass(*drives, target);
  const double perPass = (CpuSeconds() - before) / double(state.iterations());
  state.counters["cpu_us_per_pass"] = perPass * 1e6;
  state.counters["idle_cpu_percent"] = perPass / kTimerSeconds * 100;
}
BENCHMARK(IdleCpuWith20Mounts)->Unit(benchmark::kMicrosecond)->Iterations(500);

void SlowMountsPass(benchmark::State& state) {
  Mounts mounts(kSlowAnswer);
  if (!mounts.Error().empty()) return state.SkipWithError(mounts.Error().c_str());
  const auto drives = RealDrives();
  NoTarget target;
  int counted = 20;
  for (auto _ : state) {
    RunSurveyPass(*drives, target);
    state.PauseTiming();
    counted = std::min(counted, Counted(*drives));  // the pass's own figures, asked no more
    state.ResumeTiming();
  }
  state.counters["counted_min"] = counted;
}
BENCHMARK(SlowMountsPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void OneSlowAnswer(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(kSlowAnswer);
}
BENCHMARK(OneSlowAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void HeldWithNoMounts(benchmark::State& state) {
  if (const std::string why = EnterPrivateMountNamespace(); !why.empty()) return state.SkipWithError(why.c_str());
  const auto drives = RealDrives();
  NoTarget target;
  for (auto _ : state) RunSurveyPass(*drives, target);
  Held(state);
}
BENCHMARK(HeldWithNoMounts)->Unit(benchmark::kMillisecond)->Iterations(2);

void HeldWith20HungMounts(benchmark::State& state) {
  Mounts mounts(std::nullopt);
  if (!mounts.Error().empty()) return state.SkipWithError(mounts.Error().c_str());
  const auto drives = RealDrives();
  NoTarget target;
  for (auto _ : state) RunSurveyPass(*drives, target);
  Held(state);
}
BENCHMARK(HeldWith20HungMounts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  double load[3] = {};
  if (::getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], ::sysconf(_SC_NPROCESSORS_ONLN));
  return RunWithRatios(
      argc, argv,
      {{"SurveyPass", "StatvfsAndPoll", "pass / (statvfs per drive + poll)"},
       {"PassOver24DrivesWithWarnings", "PassOver24Drives", "pass over 24 drives with the almost-full rule / without"},
       {"WarningsOver24Drives", "PassOver24Drives", "the almost-full rule alone / pass over 24 drives"},
       {"SlowMountsPass", "OneSlowAnswer", "pass over 20 slow mounts / one slow answer"}});
}
