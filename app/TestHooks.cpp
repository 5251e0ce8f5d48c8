/*
 * Fills a TTestHooks from the TAVORIN_ environment variables, leaving the default in every field
 * whose variable is unset or empty. Numeric values are trimmed and parsed; a value that fails to
 * parse, or falls outside its range, is logged as a warning and ignored. Flag switches are on only
 * for exactly "1".
 */
#include "app/TestHooks.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "platform/Shell.h"

TTestHooks TTestHooks::FromEnvironment() {
  TTestHooks h;
  const std::string exitAfter = platform::GetEnv("TAVORIN_EXIT_AFTER_MS");
  if (!exitAfter.empty()) {
    const auto v = kav::ParseInt(kav::Trim(exitAfter));
    // Zero is accepted; negative values are not.
    if (v && *v >= 0)
      h.exitAfterMs = *v;
    else
      kav::LogEngine().AddWarning("TAVORIN_EXIT_AFTER_MS=" + exitAfter + " is not a number of ms; ignored");
  }
  h.snapshotPath = platform::GetEnv("TAVORIN_SNAPSHOT");
  const std::string seed = platform::GetEnv("TAVORIN_SEED");
  if (!seed.empty()) {
    const auto v = kav::ParseInt(kav::Trim(seed));
    // Any parsed integer is cast to 32 bits, so -1 becomes 4294967295.
    if (v)
      h.seed = static_cast<std::uint32_t>(*v);
    else
      kav::LogEngine().AddWarning("TAVORIN_SEED=" + seed + " is not a number; ignored");
  }
  h.exitAtTitle = platform::GetEnv("TAVORIN_EXIT_AT_TITLE") == "1";
  h.fastStart = platform::GetEnv("TAVORIN_FAST_START") == "1";
  h.skipStory = platform::GetEnv("TAVORIN_SKIP_STORY") == "1";
  h.loadingSnapshotPath = platform::GetEnv("TAVORIN_LOADING_SNAPSHOT");
  h.inputScript = platform::GetEnv("TAVORIN_INPUT");
  const std::string frame = platform::GetEnv("TAVORIN_FRAME_MS");
  if (!frame.empty()) {
    const auto v = kav::ParseInt(kav::Trim(frame));
    // Both ends are included: 1 and 1000 are valid.
    if (v && *v >= 1 && *v <= 1000)
      h.frameMs = static_cast<int>(*v);
    else
      kav::LogEngine().AddWarning("TAVORIN_FRAME_MS=" + frame + " is not a number of ms from 1 to 1000; ignored");
  }
  // FindEnv keeps a variable that is set but empty apart from an unset one.
  h.scoreServer = platform::FindEnv("TAVORIN_SCORE_SERVER");
  return h;
}
