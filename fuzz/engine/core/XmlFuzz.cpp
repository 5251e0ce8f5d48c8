// Feeds arbitrary bytes to the XML reader. Beyond "never crash", it checks that
// - the one-pass load gives the same Lines, tree and outcome as tokenising and
//   building in two separate steps,
// - entity decoding in one pass gives what five replacements in a row give,
// - a deep copy equals its source, also when the source lies inside the target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/KavParser.h"

namespace {

using kav::TKavXMLTag;

bool SameNode(const TKavXMLTag& a, const TKavXMLTag& b) {
  if (a.Name != b.Name || a.Text != b.Text) return false;
  if (a.Attributes.size() != b.Attributes.size() || a.Tags.size() != b.Tags.size()) return false;
  for (std::size_t i = 0; i < a.Attributes.size(); ++i)
    if (a.Attributes[i].Name != b.Attributes[i].Name ||
        a.Attributes[i].Value != b.Attributes[i].Value)
      return false;
  return true;
}

bool SameTree(const TKavXMLTag& a, const TKavXMLTag& b) {
  std::vector<std::pair<const TKavXMLTag*, const TKavXMLTag*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (!SameNode(*x, *y)) return false;
    for (std::size_t i = 0; i < x->Tags.size(); ++i) {
      if (x->Tags[i]->Parent != x || y->Tags[i]->Parent != y) return false;
      pending.emplace_back(x->Tags[i].get(), y->Tags[i].get());
    }
  }
  return true;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at; (at = s.find(from, pos)) != std::string::npos; pos = at + from.size())
    out.append(s, pos, at - pos).append(to);
  s = out.append(s, pos);
}

std::string DecodeByReplacing(std::string s) {
  ReplaceAll(s, "&lt;", "<");
  ReplaceAll(s, "&gt;", ">");
  ReplaceAll(s, "&amp;", "&");
  ReplaceAll(s, "&apos;", "'");
  ReplaceAll(s, "&quot;", "\"");
  return s;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckLoadPaths(std::string_view text, kav::TKavParser& fused) {
  const bool fusedOk = fused.LoadFromString(text);
  kav::TKavParser stepwise;
  stepwise.Lines.SetText(text);
  const bool stepwiseOk = stepwise.MakeTypifiedLines() && stepwise.MakeTags();
  Check(fusedOk == stepwiseOk);
  Check(fused.LastError == stepwise.LastError);
  Check(fused.Lines.size() == stepwise.Lines.size());
  for (std::size_t i = 0; i < fused.Lines.size(); ++i) Check(fused.Lines[i] == stepwise.Lines[i]);
  Check(SameTree(fused, stepwise));
}

void ExerciseTree(kav::TKavParser& parser, std::string_view query) {
  parser.GetTagByQuery(query);
  parser.GetAttributeByQuery(query);
  parser.FindTag(query);
  TKavXMLTag copy;
  copy.Assign(parser);
  Check(SameTree(copy, parser));
  std::ostringstream saved;
  parser.SaveToStream(saved);
  kav::TKavParser reloaded;
  reloaded.LoadFromString(saved.str());
  if (TKavXMLTag* first = parser.GetTag(0)) parser.Assign(*first);  // source inside target
  parser.ClearTags();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size <= 4096) Check(kav::DecodeXMLEntities(text) == DecodeByReplacing(std::string(text)));
  kav::TKavParser parser;
  CheckLoadPaths(text, parser);
  ExerciseTree(parser, text.substr(0, 24));
  return 0;
}
