#pragma once
// The console reporter of the paired benchmarks: it keeps each benchmark's real time
// per iteration (the median of the repetitions when there are several, else the run's
// own), so that the pairs' ratios can be printed after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        Times[name] = r.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
        Times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Time of `of` over time of `to`; nothing when either was not measured.
  std::optional<double> Ratio(const std::string& of, const std::string& to) const {
    const auto a = Times.find(of), b = Times.find(to);
    if (a == Times.end() || b == Times.end() || b->second <= 0) return std::nullopt;
    return a->second / b->second;
  }

 private:
  std::set<std::string> medians_;
};

// One line after the run: the pair's ratio against its goal, "MISSED" when above it.
inline void PrintRatio(const RatioReporter& r, const char* of, const char* to, double goal) {
  const std::optional<double> ratio = r.Ratio(of, to);
  if (!ratio) {
    std::printf("%s / %s: not measured\n", of, to);
    return;
  }
  std::printf("%s / %s = %.2fx (goal: at most %.1fx)%s\n", of, to, *ratio, goal, *ratio > goal ? " MISSED" : "");
}

// A pair of benchmarks and the goal of their ratio.
struct TRatioGoal {
  const char* Of;
  const char* To;
  double Goal;
};

// The main of a paired benchmark program: every benchmark run with the ratio reporter,
// then one line per pair.
inline int RunWithRatios(int argc, char** argv, std::initializer_list<TRatioGoal> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const TRatioGoal& p : pairs) PrintRatio(reporter, p.Of, p.To, p.Goal);
  return 0;
}

}  // namespace bench_support
