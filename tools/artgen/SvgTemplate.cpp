/*
 * Makes a variant of an SVG drawing marked with <artgen:slot name=... color=.../> tags. Every
 * occurrence of a slot's colour is replaced with the colour the variant gives that slot, and
 * listed element ids are shown or hidden by an inserted style sheet. ReadSlots finds the tags by
 * text search, parses each one, and requires unique names and colours, each used outside the tags.
 * ExpandTemplate maps old colours to new ones, checks the show and hide ids, rewrites the colours
 * in one pass that leaves the tags untouched, and inserts the style before the last </svg>. The
 * SVG is handled as text, never parsed as XML.
 */
#include "tools/artgen/SvgTemplate.h"

#include <cctype>
#include <map>
#include <utility>

namespace artgen {

namespace {

using TSpan = std::pair<std::size_t, std::size_t>;  // [begin, end)

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The spans of the <artgen:slot .../> tags.
std::vector<TSpan> SlotTags(const std::string& svg) {
  std::vector<TSpan> tags;
  // An unclosed tag spans to the end of the text.
  for (std::size_t at = svg.find("<artgen:slot"); at != std::string::npos; at = svg.find("<artgen:slot", at + 1)) {
    const std::size_t end = svg.find('>', at);
    tags.emplace_back(at, end == std::string::npos ? svg.size() : end + 1);
  }
  return tags;
}

bool Inside(const std::vector<TSpan>& spans, std::size_t at) {
  for (const TSpan& span : spans)
    if (at >= span.first && at < span.second) return true;
  return false;
}

// The value of the attribute `name` whose name starts at `at` (after a blank); false
// when no such attribute starts there.
bool AttributeAt(const std::string& text, std::size_t at, const std::string& name, std::string& value) {
  // Requiring whitespace before the name keeps "id" from matching inside "grid" or "data-id".
  if (at == 0 || !std::isspace(static_cast<unsigned char>(text[at - 1])) || text.compare(at, name.size(), name) != 0)
    return false;
  std::size_t i = at + name.size();
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i >= text.size() || text[i] != '=') return false;
  ++i;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
  // Either quote type is accepted; the value runs to the next identical quote, with no escapes.
  const std::size_t close = text.find(text[i], i + 1);
  if (close == std::string::npos) return false;
  value = text.substr(i + 1, close - i - 1);
  return true;
}

// The value of attribute `name` in a tag, or "" when absent.
std::string AttributeValue(const std::string& tag, const std::string& name) {
  std::string value;
  // Every occurrence is tried, since the first may sit inside another attribute's name or value.
  for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1))
    if (AttributeAt(tag, at, name, value)) return value;
  return "";
}

// "#rrggbb" starting at `at`, not part of a longer hex run and not an id reference
// ("url(#...)", "href=\"#...\"").
bool IsColourAt(const std::string& svg, std::size_t at) {
  // Exactly six hex digits; three-digit short colours are never matched.
  if (svg[at] != '#' || at + 7 > svg.size()) return false;
  for (std::size_t i = at + 1; i < at + 7; ++i)
    if (!IsHex(svg[i])) return false;
  // A following hex digit, '_' or '-' marks a longer word, so "#aabbccdd" and "#abcdef-x" are
  // skipped.
  if (at + 7 < svg.size() && (IsHex(svg[at + 7]) || svg[at + 7] == '_' || svg[at + 7] == '-')) return false;
  // Excludes references to ids that happen to be six hex characters, such as url(#facade) or
  // href="#bead01".
  if (at >= 4 && svg.compare(at - 4, 4, "url(") == 0) return false;
  return !(at >= 6 && (svg.compare(at - 6, 6, "href=\"") == 0 || svg.compare(at - 6, 6, "href='") == 0));
}

std::string LowerColourAt(const std::string& svg, std::size_t at) {
  std::string colour = svg.substr(at, 7);
  for (char& c : colour) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return colour;
}

// Lower-case colour -> number of uses in the drawing (slot declarations excluded).
std::map<std::string, int> ColourUses(const std::string& svg, const std::vector<TSpan>& tags) {
  std::map<std::string, int> uses;
  for (std::size_t at = svg.find('#'); at != std::string::npos; at = svg.find('#', at + 1))
    if (!Inside(tags, at) && IsColourAt(svg, at)) ++uses[LowerColourAt(svg, at)];
  return uses;
}

bool ParseSlotTag(const std::string& tag, TSlot& slot, std::string& error) {
  // ParseColour returns the colour lower-cased, matching the keys LowerColourAt produces.
  slot.name = AttributeValue(tag, "name");
  const std::string colour = AttributeValue(tag, "color");
  if (!IsName(slot.name)) {
    error = "palette slot without a usable name: " + tag;
  } else if (!ParseColour(colour, slot.colour)) {
    error = "palette slot \"" + slot.name + "\" needs color=\"#rrggbb\", has \"" + colour + "\"";
  }
  return error.empty();
}

bool HasId(const std::string& svg, const std::string& id) {
  std::string value;
  // Searches the whole text, so an id attribute anywhere counts, including inside the slot tags.
  for (std::size_t at = svg.find("id"); at != std::string::npos; at = svg.find("id", at + 1))
    if (AttributeAt(svg, at, "id", value) && value == id) return true;
  return false;
}

// Replaces the slot colours in one pass; `values` maps a slot's own colour to its new one.
std::string ReplaceColours(const std::string& svg, const std::vector<TSpan>& tags,
                           const std::map<std::string, std::string>& values) {
  // `copied` marks the end of the input already emitted; the text between matches is copied
  // unchanged.
  std::string out;
  out.reserve(svg.size());
  std::size_t copied = 0;
  // Each match is looked up by its original colour and never rescanned, so swapping two slots
  // works in one pass: with a=#111111 and b=#222222 set to each other's colour, every #111111
  // becomes #222222 and every #222222 becomes #111111.
  for (std::size_t at = svg.find('#'); at != std::string::npos; at = svg.find('#', at + 1)) {
    if (Inside(tags, at) || !IsColourAt(svg, at)) continue;
    const auto found = values.find(LowerColourAt(svg, at));
    if (found == values.end()) continue;
    out.append(svg, copied, at - copied);
    out += found->second;
    copied = at + 7;
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

// The style sheet that shows and hides elements; inline styles are overridden.
std::string VisibilityStyle(const TVariant& variant) {
  // Hides come first: with equal specificity and !important on both, the later rule wins, so an id
  // in both lists is shown.
  std::string css;
  for (const std::string& id : variant.hide) css += "#" + id + "{display:none !important}";
  for (const std::string& id : variant.show) css += "#" + id + "{display:inline !important}";
  return css.empty() ? css : "<style type=\"text/css\">" + css + "</style>";
}

const TSlot* FindSlot(const std::vector<TSlot>& slots, const std::string& name) {
  for (const TSlot& slot : slots)
    if (slot.name == name) return &slot;
  return nullptr;
}

// The new colour of each slot colour the variant changes.
bool SlotValues(const std::vector<TSlot>& slots, const TVariant& variant, std::map<std::string, std::string>& values,
                std::string& error) {
  // Keyed by the slot's own colour; a later entry for the same slot overwrites an earlier one.
  for (const TSlotColour& colour : variant.colours) {
    const TSlot* slot = FindSlot(slots, colour.slot);
    if (slot) {
      values[slot->colour] = colour.colour;
    } else if (colour.palette.empty()) {
      // A palette colour for a slot this drawing lacks is skipped, but a --set one, which has an
      // empty palette, is an error.
      error = "the drawing has no palette slot \"" + colour.slot + "\"";
      return false;
    }
  }
  // A palette that fits none of the slots is the wrong palette for this drawing.
  for (const auto& [palette, names] : variant.paletteSlots) {
    bool fits = false;
    for (const std::string& name : names) fits = fits || FindSlot(slots, name) != nullptr;
    if (!fits) {
      error = "the palette \"" + palette + "\" colours none of the drawing's palette slots";
      return false;
    }
  }
  return true;
}

}  // namespace

// Colour uses are counted once, over the whole text minus the tags. A slot whose colour never
// appears there is rejected, since replacing it would change nothing.
bool ReadSlots(const std::string& svg, std::vector<TSlot>& slots, std::string& error) {
  // On failure `slots` keeps only the slots accepted before the bad tag.
  slots.clear();
  const std::vector<TSpan> tags = SlotTags(svg);
  const std::map<std::string, int> uses = ColourUses(svg, tags);
  for (const TSpan& span : tags) {
    TSlot slot;
    if (!ParseSlotTag(svg.substr(span.first, span.second - span.first), slot, error)) return false;
    // Each new slot is compared with every slot accepted before it, by name and by colour.
    for (const TSlot& other : slots) {
      if (other.name == slot.name) error = "two palette slots are named \"" + slot.name + "\"";
      if (other.colour == slot.colour)
        error = "palette slots \"" + other.name + "\" and \"" + slot.name + "\" share the colour " + slot.colour;
    }
    // The use check runs only when no clash was found with earlier slots.
    if (error.empty() && uses.count(slot.colour) == 0)
      error = "palette slot \"" + slot.name + "\" (" + slot.colour +
              ") is not used by the drawing; update the slot after changing its colour";
    if (!error.empty()) return false;
    slots.push_back(slot);
  }
  return true;
}

bool ExpandTemplate(const std::string& svg, const TVariant& variant, std::string& out, std::string& error) {
  std::vector<TSlot> slots;
  if (!ReadSlots(svg, slots, error)) return false;
  std::map<std::string, std::string> values;
  if (!SlotValues(slots, variant, values, error)) return false;
  for (const auto* ids : {&variant.show, &variant.hide}) {
    for (const std::string& id : *ids) {
      if (!HasId(svg, id)) {
        error = "the drawing has no element with id \"" + id + "\"";
        return false;
      }
    }
  }
  // Tags are located again in the original text; the colours inside them keep their values because
  // matches inside the tags are skipped.
  out = ReplaceColours(svg, SlotTags(svg), values);
  const std::string style = VisibilityStyle(variant);
  // rfind takes the last closing tag, so the style lands inside the outermost <svg> even when
  // nested ones close earlier. If this fails, `out` already holds the recoloured text.
  const std::size_t close = out.rfind("</svg>");
  if (!style.empty()) {
    if (close == std::string::npos) {
      error = "the drawing has no closing </svg> tag";
      return false;
    }
    out.insert(close, style);
  }
  return true;
}

}  // namespace artgen
