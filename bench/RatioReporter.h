#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints the console report, then for each pair the ratio of the two benchmarks' fastest times
// in this run, so a figure never depends on the machine's speed on the day.
struct Ratio {
  const char* measured;
  const char* baseline;
  const char* label;
};

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const double t = run.GetAdjustedRealTime();
      if (!FFastest.count(name) || t < FFastest[name]) FFastest[name] = t;
    }
  }
  double Fastest(const std::string& name) const {
    const auto it = FFastest.find(name);
    return it == FFastest.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> FFastest;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) {
    const double a = reporter.Fastest(r.measured), b = reporter.Fastest(r.baseline);
    if (a > 0 && b > 0) std::printf("%s = %.2f\n", r.label, a / b);
  }
  benchmark::Shutdown();
  return 0;
}

// For benchmarks whose every repetition is one whole run of something noisy, such as a process
// start: the console report, then for each pair the ratio of the two benchmarks' medians.
class MedianRatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
        FMedian[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void PrintRatio(const Ratio& r) const {
    const auto a = FMedian.find(r.measured), b = FMedian.find(r.baseline);
    if (a != FMedian.end() && b != FMedian.end() && b->second > 0)
      std::printf("%s = %.2f\n", r.label, a->second / b->second);
  }

 private:
  std::map<std::string, double> FMedian;
};

inline int RunWithMedianRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) reporter.PrintRatio(r);
  benchmark::Shutdown();
  return 0;
}
