#pragma once
// The value syntax of the gameplay's data files (catalogues, episodes). The parser
// hands out strings only; these turn them into numbers, points, lists and zone types.
//
// Strict readers throw std::runtime_error naming the value ("'abc' is not an integer");
// a loader catches it, logs the entry and stops reading that file. Lenient readers
// never throw. All are locale-free: "." is always the decimal separator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ZoneTypes.h"

namespace kav {
class TKavXMLTag;
class TKavParser;
}

struct TGamePoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TGamePoint&) const = default;
};

struct TGameRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGameRect&) const = default;
};

// ---- Values -------------------------------------------------------------------------

// Decimal (or "$"/"0x" hex) integer that fits in 32 bits; blanks around it are allowed.
std::int32_t StrictInt(std::string_view text);
// The sign and digits at the start of the text (after blanks); 0 when there are none.
// Stops before a digit that would leave the 32-bit range. Never throws.
std::int32_t LenientInt(std::string_view text);
// "True"/"False" in any case, or an integer (0 is false).
bool StrictBool(std::string_view text);
// Decimal number with "." as separator.
double StrictFloat(std::string_view text);

// "x,y": the text before the first comma and the text after it, each lenient.
TGamePoint ParsePoint(std::string_view text);
// "left,top,right,bottom", each lenient; missing parts are 0.
TGameRect ParseRect(std::string_view text);
// Strict integers separated by blanks, tabs or line breaks; empty text, empty list.
std::vector<std::int32_t> ParseIntList(std::string_view text);
// "(645,75) (795,75)": each parenthesised pair is one point; what lies between a ")"
// and the next "(" is ignored, as is a "(" without its ")".
std::vector<TGamePoint> ParsePointList(std::string_view text);
// A name list as it is stored: the text with a final ";" added when it lacks one
// (empty text stays empty).
std::string NameListText(std::string_view text);
// The names of a name list: each piece before a ";", blanks around it removed, empty
// pieces left out.
std::vector<std::string> ParseNameList(std::string_view text);

// The zone-type word of an episode file ("Begin", "Role", "Film", ...); exact and
// case-sensitive, anything else ztNone.
tZoneTypes ZoneTypeFromWord(std::string_view word);
// The zone-type word of the service table ("ztRole", "ztFitting", "ztFilm", "ztFoto",
// "ztPreview", "ztKamera"); anything else ztNone.
tZoneTypes ServiceZoneTypeFromWord(std::string_view word);

// ---- Attributes of an element --------------------------------------------------------
// Each returns `fallback` when the attribute is absent; a present attribute is read
// with the reader of its kind (strict ones throw on a malformed value).

bool HasAttr(const kav::TKavXMLTag& tag, std::string_view name);
std::string AttrText(const kav::TKavXMLTag& tag, std::string_view name, std::string_view fallback = {});
std::int32_t AttrInt(const kav::TKavXMLTag& tag, std::string_view name, std::int32_t fallback);
std::int32_t AttrIntLenient(const kav::TKavXMLTag& tag, std::string_view name, std::int32_t fallback);
bool AttrBool(const kav::TKavXMLTag& tag, std::string_view name, bool fallback);
double AttrFloat(const kav::TKavXMLTag& tag, std::string_view name, double fallback);
TGamePoint AttrPoint(const kav::TKavXMLTag& tag, std::string_view name, TGamePoint fallback = {});
TGameRect AttrRect(const kav::TKavXMLTag& tag, std::string_view name, TGameRect fallback = {});
std::vector<std::int32_t> AttrIntList(const kav::TKavXMLTag& tag, std::string_view name);
std::vector<TGamePoint> AttrPointList(const kav::TKavXMLTag& tag, std::string_view name);

// True when a loaded document is whole: it has an element, every element opened is
// closed by its own name, and nothing but blanks follows the first top-level element.
// The parser itself accepts a file cut off in the middle; a loader that must not take
// half a file for a whole one asks this.
bool IsWholeDocument(const kav::TKavParser& doc);
