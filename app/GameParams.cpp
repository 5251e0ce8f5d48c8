/*
 * Reads the game parameters file into TGameParams. ReadGameParams resolves the path, unscrambles
 * bytes that are not text with kGameParamsKey, parses the XML and hands the GamePlayParams root to
 * ReadValues, which fills each field from its child element. Lenient integers fall back to 0 or a
 * fixed default. Strict values keep their earlier value and log a warning. ScoreServerOf chooses
 * between an environment value and the file's address.
 */
#include "app/GameParams.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStreams.h"
#include "engine/core/KavStrings.h"
#include "platform/Paths.h"

using kav::TKavParser;
using kav::TKavXMLTag;

namespace {

const TKavXMLTag* Child(const TKavXMLTag& root, const char* name) { return root.GetTagByName(name); }

// The text is returned untrimmed; a missing element gives an empty string, which callers treat
// like unreadable text.
std::string TextOf(const TKavXMLTag& root, const char* name) {
  const TKavXMLTag* t = Child(root, name);
  return t ? t->Text : std::string();
}

// Lenient integer: text that is not a number gives 0.
int LenientInt(const TKavXMLTag& root, const char* name) {
  return kav::StrToIntDef(kav::Trim(TextOf(root, name)), 0);
}

// Times of 0 (or unreadable) take their defaults.
int TimeOrDefault(const TKavXMLTag& root, const char* name, int fallback) {
  const int v = LenientInt(root, name);
  // A time written as 0 cannot be told from a missing one: a PersDelay of 0 becomes 7000.
  return v == 0 ? fallback : v;
}

void ReadValues(const TKavXMLTag& root, TGameParams& p) {
  p.MusicInTitle = TextOf(root, "MusicInTitle");
  p.ScoreServer = kav::Trim(TextOf(root, "ScoreServer"));
  p.PersDelay = TimeOrDefault(root, "PersDelay", 7000);
  p.HintRestorationTime = TimeOrDefault(root, "HintRestorationTime", 10000);
  p.AutomaticHintRestorationTime = TimeOrDefault(root, "AutomaticHintRestorationTime", 20000);
  // Strict values: an unreadable one keeps its default and is reported.
  if (Child(root, "DetalizationMode")) {
    const auto level = kav::ParseInt(kav::Trim(TextOf(root, "DetalizationMode")));
    if (level)
      p.DetalizationMode = *level;
    else
      kav::LogEngine().AddWarning("GameParams: DetalizationMode is not an integer");
  }
  // This is reset before the lookup, so a missing element yields 0.04 whatever params held before,
  // whereas DetalizationMode keeps its previous value.
  p.PersTimeProcInUltimateMode = 0.04;
  if (Child(root, "PersTimeProcInUltimateMode")) {
    const auto v = kav::ParseFloat(kav::Trim(TextOf(root, "PersTimeProcInUltimateMode")));
    if (v)
      p.PersTimeProcInUltimateMode = *v;
    else
      kav::LogEngine().AddWarning("GameParams: PersTimeProcInUltimateMode is not a number");
  }
}

}  // namespace

bool ReadGameParams(const std::string& path, TGameParams& params) {
  const std::string resolved = platform::ResolvePath(path);
  if (!platform::FileExists(resolved)) return false;
  std::string bytes;
  if (!platform::ReadFile(resolved, bytes)) {
    kav::LogEngine().AddError("ReadGameParams (" + path + ") - cannot read the file");
    return false;
  }
  if (!IsTextStream(bytes)) {
    std::string plain;
    CryptStream(bytes, plain, kGameParamsKey);
    bytes = std::move(plain);
  }
  TKavParser parser;
  if (!parser.LoadFromString(bytes)) {
    kav::LogEngine().AddError("ReadGameParams (" + path + ") - " + parser.LastError);
    return false;
  }
  const TKavXMLTag* root = parser.GetTag(0);
  // A well-formed file with another root element returns false silently and leaves params
  // untouched.
  if (!root || root->Name != "GamePlayParams") return false;
  ReadValues(*root, params);
  return true;
}

scores::TScoreServer ScoreServerOf(const TGameParams& params, const std::optional<std::string>& environment) {
  // A set environment value wins even when it trims to empty, so the file's ScoreServer is then
  // ignored.
  return scores::ParseScoreServer(environment ? kav::Trim(*environment) : params.ScoreServer);
}
