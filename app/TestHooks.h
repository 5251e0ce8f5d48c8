#pragma once
// Switches for automated runs, read from the environment; all inert when unset.
//   TAVORIN_EXIT_AFTER_MS=N   close the main form N ms after the first frame
//   TAVORIN_SNAPSHOT=file.png write the last composed frame to a PNG at shutdown
//   TAVORIN_SEED=N            fixed seed for the random generator
#include <cstdint>
#include <optional>
#include <string>

struct TTestHooks {
  std::optional<std::int64_t> exitAfterMs;
  std::string snapshotPath;
  std::optional<std::uint32_t> seed;

  static TTestHooks FromEnvironment();
};
