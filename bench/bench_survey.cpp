// The survey pass over C..Z with the real Linux drives and an unchanged mount table, against the
// least it must cost: one statvfs per lettered drive and one poll of the mount table. Then a pass
// over twenty network mounts whose statfs answers after 250 ms, against one such answer. Prints
// the ratios at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/linux/LinuxDrives.h"
#include "survey/SurveyPass.h"

namespace {

class NoTarget final : public SurveyTarget {
 public:
  void SetVisible(std::string_view, bool) override {}
  void SetCaption(std::string_view, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void SetPosition(std::string_view, int) override {}
  void SetMaxValue(std::string_view, std::int64_t) override {}
  void SetProgress(std::string_view, std::int64_t) override {}
  void SelectDrive(std::string_view, char) override {}
};

std::vector<std::string> MountPoints(LinuxDrives& drives) {
  std::vector<std::string> points;
  for (const TDriveItem& item : drives.Drives()) points.push_back(item.Name.substr(3));  // "c: /path"
  return points;
}

void SurveyPass(benchmark::State& state) {
  LinuxDrives drives;
  NoTarget target;
  for (auto _ : state) RunSurveyPass(drives, target);
  state.counters["drives"] = double(MountPoints(drives).size());
}
BENCHMARK(SurveyPass);

void StatvfsAndPoll(benchmark::State& state) {
  LinuxDrives drives;
  const std::vector<std::string> points = MountPoints(drives);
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

constexpr auto kSlowAnswer = std::chrono::milliseconds(250);

// Twenty NFS mounts beside the root, and no change ever.
class SlowMountTable final : public MountTableSource {
 public:
  bool Changed() override { return false; }
  std::string Read() override {
    std::string text = "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    for (int i = 0; i < 20; ++i)
      text += std::to_string(40 + i) + " 1 0:" + std::to_string(60 + i) + " / /mnt/far" + std::to_string(i) +
              " rw - nfs4 far:/" + std::to_string(i) + " rw\n";
    return text;
  }
};

// Each statfs is asked by a child process, as for a real network mount, and answers after the
// server's delay.
int SlowStatvfs(const char* path, struct statvfs* out) {
  const auto answer = std::chrono::steady_clock::now() + kSlowAnswer;
  const int result = StatvfsInChild("/", out);
  if (std::string_view(path) != "/") std::this_thread::sleep_until(answer);
  return result;
}

void SlowMountsPass(benchmark::State& state) {
  LinuxDrivesOptions options;
  options.mountTable = std::make_unique<SlowMountTable>();
  options.statvfs = SlowStatvfs;
  LinuxDrives drives(std::move(options));
  NoTarget target;
  for (auto _ : state) RunSurveyPass(drives, target);
}
BENCHMARK(SlowMountsPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void OneSlowAnswer(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(kSlowAnswer);
}
BENCHMARK(OneSlowAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, {{"SurveyPass", "StatvfsAndPoll", "pass / (statvfs per drive + poll)"},
                                    {"SlowMountsPass", "OneSlowAnswer", "pass over 20 slow mounts / one slow answer"}});
}
