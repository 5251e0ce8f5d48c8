#pragma once
// Reads one XML text with the project's reader and with pugixml and says whether both
// see the same tree: the same elements in the same order, each with the same
// attributes (names and decoded values, in order). Used on every answer the score
// server writes, so that the game reads it as any other reader would.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/KavParser.h"

namespace scores::test {

inline bool Differ(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// `node` or the first element after it; null when there is none.
inline pugi::xml_node FirstElement(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

inline bool SameElement(const kav::TKavXMLTag& ours, const pugi::xml_node& theirs, std::string& why) {
  if (ours.Name != theirs.name()) return Differ(why, "element " + ours.Name + " / " + theirs.name());
  auto a = theirs.attributes_begin();
  for (const kav::TKavParserAttribute& attribute : ours.Attributes) {
    if (a == theirs.attributes_end()) return Differ(why, "attribute count of " + ours.Name);
    if (attribute.Name != a->name() || attribute.Value != a->value())
      return Differ(why, "attribute " + attribute.Name + "=" + attribute.Value + " / " + a->name() + "=" + a->value());
    ++a;
  }
  if (a != theirs.attributes_end()) return Differ(why, "attribute count of " + ours.Name);
  pugi::xml_node child = FirstElement(theirs.first_child());
  for (const auto& tag : ours.Tags) {
    if (!child) return Differ(why, "child count of " + ours.Name);
    if (!SameElement(*tag, child, why)) return false;
    child = FirstElement(child.next_sibling());
  }
  if (child) return Differ(why, "child count of " + ours.Name);
  return true;
}

// True when both readers accept `text` and see the same tree; otherwise `why` says
// where they part.
inline bool SameXmlTree(std::string_view text, std::string& why) {
  kav::TKavParser ours;
  pugi::xml_document theirs;
  const pugi::xml_parse_result result = theirs.load_buffer(text.data(), text.size());
  if (!result) return Differ(why, std::string("pugixml: ") + result.description());
  if (!ours.LoadFromString(text) || !ours.LastError.empty()) return Differ(why, "ours: " + ours.LastError);
  if (ours.Tags.size() != 1) return Differ(why, "ours: not one root element");
  return SameElement(*ours.Tags.front(), theirs.document_element(), why);
}

}  // namespace scores::test
