// The survey pass over C..Z with the system's drives, against the least it must cost: one
// GetDiskFreeSpaceExA for each letter, since only asking finds a drive that came since the last
// pass (the pass asks each on a worker thread of its own, and its kind too). Then against the queries of the drives there are alone. Google Benchmark has no MinGW
// build here: this times itself, taking the fastest of many rounds of each, and prints the
// ratios at the end as bench/RatioReporter.h does.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/DriveEngine.h"
#include "platform/win32/Win32Drives.h"
#include "survey/SurveyPass.h"

namespace {

class NoTarget final : public SurveyTarget {
 public:
  void SetVisible(std::string_view, bool) override {}
  void SetCaption(std::string_view, std::string_view) override {}
  void SetPosition(std::string_view, int) override {}
  void SetMaxValue(std::string_view, std::int64_t) override {}
  void SetProgress(std::string_view, std::int64_t) override {}
  void SelectDrive(std::string_view, char) override {}
};

std::string Root(char letter) { return std::string{letter, ':', '\\'}; }

void AskEach(const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    ULARGE_INTEGER available, total, free;
    GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free);
  }
}

struct Benchmark {
  const char* name;
  std::function<void()> run;
  double fastest = std::numeric_limits<double>::infinity();  // microseconds per run
};

}  // namespace

int main() {
  DriveEngine drives(std::make_unique<Win32Drives>());
  NoTarget target;
  std::vector<std::string> letters, present;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) {
    letters.push_back(Root(DriveLetter(d)));
    ULARGE_INTEGER available, total, free;
    if (GetDiskFreeSpaceExA(letters.back().c_str(), &available, &total, &free)) present.push_back(letters.back());
  }

  Benchmark benchmarks[] = {
      {"SurveyPass", [&] { RunSurveyPass(drives, target); }},
      {"AskEachLetter", [&] { AskEach(letters); }},
      {"AskEachDrive", [&] { AskEach(present); }},
  };
  // Rounds of each in turn, so that whatever else the machine does falls on all of them alike.
  constexpr int kRounds = 200, kRuns = 10;
  for (int round = 0; round < kRounds; ++round) {
    for (Benchmark& b : benchmarks) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRuns; ++i) b.run();
      const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
      b.fastest = std::min(b.fastest, took.count() / kRuns);
    }
  }

  std::printf("%-16s %12s   (%zu drives answer)\n", "Benchmark", "fastest", present.size());
  for (const Benchmark& b : benchmarks) std::printf("%-16s %9.1f us\n", b.name, b.fastest);
  std::printf("pass / GetDiskFreeSpaceExA per letter = %.2f\n", benchmarks[0].fastest / benchmarks[1].fastest);
  std::printf("pass / GetDiskFreeSpaceExA per drive = %.2f\n", benchmarks[0].fastest / benchmarks[2].fastest);
  return 0;
}
