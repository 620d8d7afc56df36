// The peak memory of `quenlow-render survey` over 50,000 passes against that over 100: each pass is
// written as it is made, so the two should lie within 1 MB. Prints both and their difference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Peak resident kilobytes by pass count.
std::map<int, long> gPeakKb;

// A DRIVES file of `passes` blocks in which all 24 drives answer.
std::string WriteDrives(int passes) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("quenlow-bench-" + std::to_string(passes))).string();
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < passes; ++i) {
    if (i > 0) out << "---\n";
    for (char letter = 'C'; letter <= 'Z'; ++letter) out << letter << ' ' << 1048576L * (i + 1) << " 8000000000\n";
  }
  return path;
}

// Runs quenlow-render survey over the file, its output thrown away; returns its peak resident size.
long SurveyPeakKb(const std::string& drives) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = QUENLOW_RENDER, command = "survey", file = drives;
  char* argv[] = {program.data(), command.data(), file.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void Survey(benchmark::State& state) {
  const int passes = int(state.range(0));
  const std::string drives = WriteDrives(passes);
  long peak = 0;
  for (auto _ : state) peak = SurveyPeakKb(drives);
  std::filesystem::remove(drives);
  if (peak < 0) state.SkipWithError("quenlow-render survey failed");
  state.counters["peak_kb"] = double(peak);
  gPeakKb[passes] = peak;
}
BENCHMARK(Survey)->Arg(100)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gPeakKb.count(100) && gPeakKb.count(50000))
    std::printf("peak memory: %ld KB over 100 passes, %ld KB over 50,000; difference %ld KB\n", gPeakKb[100],
                gPeakKb[50000], gPeakKb[50000] - gPeakKb[100]);
  return 0;
}
