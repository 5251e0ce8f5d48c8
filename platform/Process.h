#pragma once
// Running another program to its end: used by benchmarks and tools that time the game
// as a whole process.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ProcessResult {
  bool Started = false;       // false: the program could not be started (Error says why)
  bool TimedOut = false;      // it ran past the time limit and was killed
  int ExitStatus = -1;        // its exit code; 128 + the signal number when a signal ended it
  std::int64_t PeakMemoryKiB = 0;  // the child's peak resident memory (ru_maxrss)
  std::int64_t UserCpuUs = 0;      // processor time the child spent, all its threads
  std::int64_t SystemCpuUs = 0;
  std::string Error;
};

struct ProcessOptions {
  std::vector<std::string> Arguments;  // after the program name
  // NAME, value pairs added to this process's environment (a name already present
  // takes the new value).
  std::vector<std::pair<std::string, std::string>> Environment;
  std::string OutputPath;   // standard output and error go to this file; empty: inherited
  std::int64_t TimeoutMs = 0;  // <= 0: no limit
};

// Starts `program` (a path; not searched in PATH), waits for it to end and reports
// how it ended, its peak memory and processor time. These are the child's own (from
// wait4), not the totals or maximum over every child this process ever waited for
// (getrusage(RUSAGE_CHILDREN)).
ProcessResult RunProcess(const std::string& program, const ProcessOptions& options = {});

}  // namespace platform
