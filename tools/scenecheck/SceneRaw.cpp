/*
 * Checks an episode's XML text as written. CheckRawScene parses it, takes the first tag as the
 * root and runs a TRawChecker over it. The checker reports each problem to the shared TFindings
 * and goes on, so one run lists every fault. Run must check the graphs first: CheckGraphs fills
 * count_ with each graph's point count, and every later index check (zone points, lists, the
 * Levels' SofitPoints) compares against those counts. Single point fields accept -1 as unset, list
 * entries do not, and every named file must be a bare name that the game folder's index finds on
 * disk.
 */
#include "tools/scenecheck/SceneRaw.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/KavParser.h"
#include "game/GameFiles.h"
#include "game/ValueParsers.h"

namespace scenecheck {

namespace {

using kav::TKavXMLTag;

// A whole integer as the loader's strict conversion reads it; nothing when it would
// refuse the text.
std::optional<long long> Strict(std::string_view s) {
  // Any std::exception from StrictInt becomes an empty optional, so one unreadable field adds a
  // finding instead of ending the whole check.
  try {
    return StrictInt(s);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Splits on runs of spaces, tabs, CR and LF, so "3  7\n" gives "3" and "7", and blank text gives
// no words. The views point into text, which must outlive the result.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && !(text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Null when the tag lacks the attribute, which lets callers tell an absent attribute from an empty
// one.
const std::string* Attr(const TKavXMLTag& tag, std::string_view name) {
  const auto* a = tag.GetAttributeByName(name);
  return a ? &a->Value : nullptr;
}

class TRawChecker {
 public:
  TRawChecker(const TKavXMLTag& root, const TGameFiles& files, TFindings& out)
      : root_(root), files_(files), out_(out) {}

  void Run() {
    CheckGraphs();
    if (const TKavXMLTag* zones = root_.GetTagByName("Zones"))
      for (const auto& zone : zones->Tags) CheckZone(*zone);
    CheckLevels();
    CheckFiles();
  }

 private:
  // Indexes count_, kPoints and kLines together, so the enum order must match both name tables.
  enum { kJen, kSofit, kOut, kIn };
  static constexpr const char* kPoints[4] = {"JenPoints", "SofitPoints", "OutPoints", "InPoints"};
  static constexpr const char* kLines[4] = {"JenLines", "SofitLines", "OutLines", "InLines"};

  // A missing Graph or point list counts as 0 points. That is reported, and it puts every index
  // into that graph out of range. Lines are read as X,Y pairs of point indices, and each pair with
  // an end below 0 or not below the count is reported with its position. For example, with 5
  // InPoints a line (2,5) fails because 5 is not below 5.
  void CheckGraphs() {
    const TKavXMLTag* graph = root_.GetTagByName("Graph");
    for (int g = 0; g < 4; ++g) {
      const TKavXMLTag* points = graph ? graph->GetTagByName(kPoints[g]) : nullptr;
      count_[g] = points ? static_cast<long long>(ParsePointList(points->Text).size()) : 0;
      if (count_[g] == 0) out_.Error(std::string("Graph has no ") + kPoints[g]);
    }
    for (int g = 0; g < 4; ++g) {
      const TKavXMLTag* lines = graph ? graph->GetTagByName(kLines[g]) : nullptr;
      if (!lines) continue;
      const auto pairs = ParsePointList(lines->Text);
      for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!InRange(g, pairs[i].X) || !InRange(g, pairs[i].Y))
          out_.Error(std::string(kLines[g]) + " line " + std::to_string(i) + " (" + std::to_string(pairs[i].X) +
                     "," + std::to_string(pairs[i].Y) + ") has an end outside " + kPoints[g] + " (" +
                     std::to_string(count_[g]) + " points)");
    }
  }
  // Valid indices are 0 through count_-1. -1 fails here, so callers that allow an unset point test
  // for it first.
  bool InRange(int g, long long p) const { return p >= 0 && p < count_[g]; }

  // The label built here starts every finding for the zone. OutSide and OutSideIn zones have their
  // PosPers fields checked against the street graph. Every other zone, including one with no Type
  // or an unknown one, is checked against the inside graph.
  void CheckZone(const TKavXMLTag& zone) {
    const std::string* id = Attr(zone, "ID");
    const std::string* type = Attr(zone, "Type");
    const std::string name = "zone " + (id ? *id : std::string("without ID")) + (type ? " (" + *type + ")" : "");
    if (!type || ZoneTypeFromWord(*type) == ztNone)
      out_.Error(name + (type ? " Type '" + *type + "' is no zone type" : " has no Type"));
    const bool street = type && (*type == "OutSide" || *type == "OutSideIn");
    for (const char* field : {"PosPers", "PosPersIn", "PosPers2", "PosPersIn2"})
      Index(name, zone, field, street ? kOut : kIn);
    for (const char* field : {"PosJen", "PosJenIn"}) Index(name, zone, field, kJen);
    for (const char* field : {"PointsBuzy", "PointsAfterGo"}) IndexList(name + " " + field, Attr(zone, field), kIn);
    for (const char* field : {"Picture", "Picture2", "PictureZonaFill", "PictureZonaFill2", "PictureAfterPers",
                              "PictureFrame", "PictureHlamM", "PictureHlamW", "PictureKassa", "PictureKassaFrame",
                              "EffInZone"})
      File(name + " " + field, Attr(zone, field));
  }

  // An absent attribute is skipped and -1 passes as unset. A value such as 7 with 7 points in the
  // graph is reported as out of range.
  void Index(const std::string& name, const TKavXMLTag& zone, const char* field, int g) {
    const std::string* text = Attr(zone, field);
    if (!text) return;
    const auto v = Strict(*text);
    if (!v)
      out_.Error(name + " " + field + " '" + *text + "' is not an integer");
    else if (*v != -1 && !InRange(g, *v))
      out_.Error(name + " " + field + " " + std::to_string(*v) + " is outside " + kPoints[g] + " (" +
                 std::to_string(count_[g]) + " points)");
  }

  // Each word is judged on its own, so one bad entry does not hide the rest. An absent or empty
  // list gives no finding, and -1 is rejected here.
  void IndexList(const std::string& what, const std::string* text, int g) {
    if (!text) return;
    for (std::string_view w : Words(*text)) {
      const auto v = Strict(w);
      if (!v)
        out_.Error(what + " '" + std::string(w) + "' is not an integer");
      else if (!InRange(g, *v))
        out_.Error(what + " " + std::to_string(*v) + " is outside " + kPoints[g] + " (" +
                   std::to_string(count_[g]) + " points)");
    }
  }

  // Without Levels, neither SofitPoints nor any Music is checked. The range check and the count
  // check are separate: four out-of-range points give only range errors, while three valid ones,
  // or an absent list, give the count error.
  void CheckLevels() {
    const TKavXMLTag* levels = root_.GetTagByName("Levels");
    if (!levels) {
      out_.Error("the episode has no Levels");
      return;
    }
    const std::string* sofit = Attr(*levels, "SofitPoints");
    IndexList("Levels SofitPoints", sofit, kSofit);
    if (!sofit || Words(*sofit).size() != 4) out_.Error("Levels SofitPoints must name the 4 points of the opening walk");
    int n = 0;
    // n numbers the levels from 0 in document order, only for the finding text.
    for (const auto& level : levels->Tags) File("level " + std::to_string(n++) + " Music", Attr(*level, "Music"));
  }

  void CheckFiles() {
    for (const char* field : {"BackPicture", "BackPictureInMap", "DoorL", "DoorR", "DoorLClose", "DoorRClose",
                              "PictureIfOpen", "PictureIfClose"})
      File(field, Attr(root_, field));
    for (const char* list : {"Pictures", "Effects", "EffectsInMap"})
      if (const TKavXMLTag* tag = root_.GetTagByName(list))
        for (const auto& child : tag->Tags) File(std::string(list) + " FileName", Attr(*child, "FileName"));
    for (const char* effect : {"FilmEffect1", "FilmEffect2"})
      if (const TKavXMLTag* tag = root_.GetTagByName(effect))
        for (const char* field : {"EffNoReady", "EffReady", "EffAction", "EffAction2"})
          File(std::string(effect) + " " + field, Attr(*tag, field));
  }

  // An absent or empty attribute names no file and passes. A name that is not bare is reported
  // without a disk lookup; otherwise an empty FindOnDisk result means the folder index lacks it.
  void File(const std::string& what, const std::string* name) {
    if (!name || name->empty()) return;
    if (!TGameFiles::IsBareName(*name))
      out_.Error(what + " '" + *name + "' is not a bare file name");
    else if (files_.FindOnDisk(*name).empty())
      out_.Error(what + " '" + *name + "' is not in the game folder");
  }

  const TKavXMLTag& root_;
  const TGameFiles& files_;
  TFindings& out_;
  // Point count per graph, set by CheckGraphs. It stays 0 until then, which would fail every
  // index.
  long long count_[4] = {0, 0, 0, 0};
};

}  // namespace

// A parse failure or an empty tag list gives one finding carrying the parser's LastError, and
// nothing else is checked.
void CheckRawScene(const std::string& xmlText, const TGameFiles& files, TFindings& findings) {
  kav::TKavParser parser;
  if (!parser.LoadFromString(xmlText) || parser.Tags.empty()) {
    findings.Error("not an XML document: " + parser.LastError);
    return;
  }
  const TKavXMLTag* root = parser.GetTag(0);  // the root element, as the loader takes it
  if (!root) {
    findings.Error("the document has no root element");
    return;
  }
  TRawChecker(*root, files, findings).Run();
}

}  // namespace scenecheck
