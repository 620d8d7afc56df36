#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints the console report, then for each pair the ratio of the two benchmarks' figures in this
// run, so a figure never depends on the machine's speed on the day. The figure is a benchmark's
// fastest time or, for benchmarks whose every repetition is one whole run of something noisy such
// as a process start, the median of its repetitions.
struct Ratio {
  const char* measured;
  const char* baseline;
  const char* label;
};

// Whether a run failed or was skipped: Google Benchmark 1.8 replaced Run::error_occurred with
// Run::skipped (Debian 12 has 1.7, Debian 13 has 1.9).
template <class R>
bool RunLeftOut(const R& run) {
  if constexpr (requires { run.skipped; })
    return static_cast<int>(run.skipped) != 0;
  else
    return run.error_occurred;
}

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  enum class Figure { Fastest, Median };

  explicit RatioReporter(Figure figure)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), FFigure(figure) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (RunLeftOut(run)) continue;
      const std::string name = run.run_name.function_name;
      const double t = run.GetAdjustedRealTime();
      if (FFigure == Figure::Median) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") FFigures[name] = t;
      } else if (run.run_type == Run::RT_Iteration && (!FFigures.count(name) || t < FFigures[name])) {
        FFigures[name] = t;
      }
    }
  }
  void PrintRatio(const Ratio& r) const {
    const auto a = FFigures.find(r.measured), b = FFigures.find(r.baseline);
    if (a != FFigures.end() && b != FFigures.end() && a->second > 0 && b->second > 0)
      std::printf("%s = %.3f\n", r.label, a->second / b->second);
  }

 private:
  Figure FFigure;
  std::map<std::string, double> FFigures;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         RatioReporter::Figure figure = RatioReporter::Figure::Fastest) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(figure);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) reporter.PrintRatio(r);
  benchmark::Shutdown();
  return 0;
}

inline int RunWithMedianRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  return RunWithRatios(argc, argv, ratios, RatioReporter::Figure::Median);
}
