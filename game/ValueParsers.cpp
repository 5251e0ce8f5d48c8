/*
 * Turns the strings handed out by the parser into numbers, points, rectangles, name lists and zone
 * types, and reads element attributes through them. Strict readers report a bad value through
 * Refuse, which throws; lenient readers stop at the first character that doesn't fit. Each Attr*
 * wrapper looks the attribute up once and returns its fallback only when the attribute is absent,
 * so a present but malformed value still throws from a strict reader.
 */
#include "game/ValueParsers.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"

namespace {

// Never returns, so callers dereference the optional right after the check; the message quotes the
// text as given, before trimming.
[[noreturn]] void Refuse(std::string_view text, const char* kind) {
  throw std::runtime_error("'" + std::string(text) + "' is not " + kind);
}

// Any byte up to the space counts, control characters included; the unsigned cast keeps bytes of
// 128 and above from reading as negative and so as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view SkipBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

}  // namespace

// ---- Values -------------------------------------------------------------------------

std::int32_t StrictInt(std::string_view text) {
  const std::optional<std::int32_t> v = kav::ParseInt(kav::Trim(text));
  if (!v) Refuse(text, "an integer");
  return *v;
}

std::int32_t LenientInt(std::string_view text) {
  const std::string_view s = SkipBlanks(text);
  std::size_t i = 0;
  bool negative = false;
  // Only one sign is taken: "+-5" reads '+', then meets no digit and gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const std::int64_t next = value * 10 + (s[i] - '0');
    // A negative number may reach one more, so "-2147483648" fits. Example: "99999999999" builds
    // 999999999; the next digit would make 9999999999, past the limit, so 999999999 is returned.
    if (next > (negative ? std::int64_t{INT32_MAX} + 1 : std::int64_t{INT32_MAX})) break;
    value = next;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool StrictBool(std::string_view text) {
  const std::string_view t = kav::Trim(text);
  if (kav::SameTextAscii(t, "true")) return true;
  if (kav::SameTextAscii(t, "false")) return false;
  // Any integer is accepted as a boolean: "2" is true, while "yes" throws.
  const std::optional<std::int32_t> v = kav::ParseInt(t);
  if (!v) Refuse(text, "a boolean");
  return *v != 0;
}

double StrictFloat(std::string_view text) {
  const std::optional<double> v = kav::ParseFloat(kav::Trim(text));
  if (!v) Refuse(text, "a number");
  return *v;
}

TGamePoint ParsePoint(std::string_view text) {
  const std::size_t comma = text.find(',');
  // Without a comma the whole text is X and Y is 0, so "7" gives (7,0); everything after the first
  // comma is read leniently, so "1,2,3" gives (1,2).
  if (comma == std::string_view::npos) return {LenientInt(text), 0};
  return {LenientInt(text.substr(0, comma)), LenientInt(text.substr(comma + 1))};
}

TGameRect ParseRect(std::string_view text) {
  std::array<std::int32_t, 4> v{};
  std::size_t start = 0;
  // start may equal the size, so a trailing comma yields one more empty part read as 0: "1,2,"
  // gives {1,2,0,0}. A fifth part is never read.
  for (std::size_t i = 0; i < v.size() && start <= text.size(); ++i) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    v[i] = LenientInt(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return {v[0], v[1], v[2], v[3]};
}

std::vector<std::int32_t> ParseIntList(std::string_view text) {
  std::vector<std::int32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Each token goes through StrictInt, so "1,2" or "1 x" throws instead of being cut short.
    if (i > begin) out.push_back(StrictInt(text.substr(begin, i - begin)));
  }
  return out;
}

std::vector<TGamePoint> ParsePointList(std::string_view text) {
  std::vector<TGamePoint> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t open = text.find('(', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) break;
    out.push_back(ParsePoint(text.substr(open + 1, close - open - 1)));
    i = close + 1;
  }
  return out;
}

std::string NameListText(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != ';') out += ';';
  return out;
}

std::vector<std::string> ParseNameList(std::string_view text) {
  std::vector<std::string> out;
  const std::string list = NameListText(text);
  std::size_t start = 0;
  // NameListText ends a non-empty list with ';', so the last name is followed by one too and is
  // reached here. Example: " a ; ;b" gives "a" and "b".
  for (std::size_t semi = list.find(';'); semi != std::string::npos; semi = list.find(';', start)) {
    const std::string_view piece = kav::Trim(std::string_view(list).substr(start, semi - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = semi + 1;
  }
  return out;
}

tZoneTypes ZoneTypeFromWord(std::string_view word) {
  static constexpr std::pair<std::string_view, tZoneTypes> kWords[] = {
      {"Begin", ztBegin},         {"Role", ztKabinka},     {"Film", ztFootWears},     {"Fitting", ztMakeUp},
      {"Foto", ztFoto},           {"OutSide", ztOutSide},  {"OutSideIn", ztOutSideIn}, {"InSideOut", ztInSideOut},
      {"Kassa", ztKassa},         {"Picture", ztPicture},  {"Lift", ztLift},          {"Glass", ztGlass},
      {"Glove", ztGlove},         {"Biju", ztBiju},        {"Bags", ztBags},          {"NoPlase", ztNoPlase},
      {"Preview", ztPreview},     {"Kamera", ztKamera},    {"Vedro", ztVedro},        {"Burger", ztBurger},
      {"Jen", ztJen},
  };
  // Each word maps to the enumerator listed beside it, which is not always a like-named one:
  // "Role" gives ztKabinka and "Fitting" gives ztMakeUp.
  for (const auto& [w, type] : kWords)
    if (w == word) return type;
  return ztNone;
}

tZoneTypes ServiceZoneTypeFromWord(std::string_view word) {
  static constexpr std::pair<std::string_view, tZoneTypes> kWords[] = {
      {"ztRole", ztKabinka}, {"ztFitting", ztMakeUp},  {"ztFilm", ztFootWears},
      {"ztFoto", ztFoto},    {"ztPreview", ztPreview}, {"ztKamera", ztKamera},
  };
  for (const auto& [w, type] : kWords)
    if (w == word) return type;
  return ztNone;
}

// ---- Attributes of an element --------------------------------------------------------

namespace {

const std::string* Attr(const kav::TKavXMLTag& tag, std::string_view name) {
  const kav::TKavParserAttribute* a = tag.GetAttributeByName(name);
  return a ? &a->Value : nullptr;
}

}  // namespace

bool HasAttr(const kav::TKavXMLTag& tag, std::string_view name) { return Attr(tag, name) != nullptr; }

std::string AttrText(const kav::TKavXMLTag& tag, std::string_view name, std::string_view fallback) {
  const std::string* v = Attr(tag, name);
  return v ? *v : std::string(fallback);
}

std::int32_t AttrInt(const kav::TKavXMLTag& tag, std::string_view name, std::int32_t fallback) {
  const std::string* v = Attr(tag, name);
  return v ? StrictInt(*v) : fallback;
}

std::int32_t AttrIntLenient(const kav::TKavXMLTag& tag, std::string_view name, std::int32_t fallback) {
  const std::string* v = Attr(tag, name);
  return v ? LenientInt(*v) : fallback;
}

bool AttrBool(const kav::TKavXMLTag& tag, std::string_view name, bool fallback) {
  const std::string* v = Attr(tag, name);
  return v ? StrictBool(*v) : fallback;
}

double AttrFloat(const kav::TKavXMLTag& tag, std::string_view name, double fallback) {
  const std::string* v = Attr(tag, name);
  return v ? StrictFloat(*v) : fallback;
}

TGamePoint AttrPoint(const kav::TKavXMLTag& tag, std::string_view name, TGamePoint fallback) {
  const std::string* v = Attr(tag, name);
  return v ? ParsePoint(*v) : fallback;
}

TGameRect AttrRect(const kav::TKavXMLTag& tag, std::string_view name, TGameRect fallback) {
  const std::string* v = Attr(tag, name);
  return v ? ParseRect(*v) : fallback;
}

std::vector<std::int32_t> AttrIntList(const kav::TKavXMLTag& tag, std::string_view name) {
  const std::string* v = Attr(tag, name);
  return v ? ParseIntList(*v) : std::vector<std::int32_t>{};
}

std::vector<TGamePoint> AttrPointList(const kav::TKavXMLTag& tag, std::string_view name) {
  const std::string* v = Attr(tag, name);
  return v ? ParsePointList(*v) : std::vector<TGamePoint>{};
}

// Walks the parser's line records, each led by a kind character, with a stack of open element
// names.
bool IsWholeDocument(const kav::TKavParser& doc) {
  if (doc.Tags.empty()) return false;
  std::vector<std::string_view> open;
  bool rootClosed = false;
  for (std::string_view line : doc.Lines) {
    if (line.empty()) continue;
    const char kind = line[0];
    const std::string_view body = line.substr(1);
    if (kind == '4') continue;  // the <?xml ...?> head
    // After the top-level element has ended, any record except blank text makes the document not
    // whole.
    if (rootClosed && !(kind == '0' && kav::Trim(body).empty())) return false;
    if (kind == '3') {
      open.push_back(body.substr(0, body.find_first_of(" \t\r\n/")));
    } else if (kind == '1') {
      // A closing record must match the innermost open name after trimming; a mismatch or a close
      // with nothing open fails.
      if (open.empty() || open.back() != kav::Trim(body)) return false;
      open.pop_back();
      rootClosed = open.empty();
    } else if (kind == '2' && open.empty()) {
      rootClosed = true;
    } else if (kind == '0' && open.empty() && !kav::Trim(body).empty()) {
      return false;
    }
  }
  // False when the records run out while an element is still open, as in a file cut off in the
  // middle.
  return rootClosed;
}
