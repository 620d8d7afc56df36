// The survey pass over C..Z with the real Linux drives and an unchanged mount table, against the
// least it must cost: one statvfs per lettered drive and one poll of the mount table. Prints the
// ratio of the two at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, {{"SurveyPass", "StatvfsAndPoll", "pass / (statvfs per drive + poll)"}});
}
