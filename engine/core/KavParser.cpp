// Index: entities and line breaks; scanning sixteen or eight bytes at a time; start
// tags; copying; queries; serialising; tokenising (Tokenize, LineSink, TreeBuilder);
// object pools (SlotPool, block pools for attribute lists); public text helpers;
// TKavXMLTag; TKavLineList; TKavParser.
#include "engine/core/KavParser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <istream>
#include <new>
#include <ostream>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/KavStrings.h"

namespace kav {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Deeper elements are written with this many tabs: indentation is whitespace the
// reader trims, and without a cap a hostile, deeply nested tree would grow
// quadratically when written.
constexpr int kMaxIndent = 64;
// Text shorter than this is written on the line of its tags.
constexpr std::size_t kInlineTextLimit = 80;

constexpr char kCommentError[] =
    "[TKavXMLTag.MakeTypifiedLines] Comments started, but never ended!";
constexpr char kHeadError[] = "[TKavXMLTag.MakeTypifiedLines] XML Head started, but never ended!";
constexpr char kNameError[] =
    "[TKavXMLTag.AddTagByString] Expected Attribute name but found nothing! Tag name: ";
constexpr char kOpenQuoteError[] = "[TKavXMLTag.AddTagByString] Expected open";
constexpr char kCloseQuoteError[] = "[TKavXMLTag.AddTagByString] Expected closed";
constexpr char kQuoteErrorTail[] = "\" in Attribute value but found nothing! Tag name: ";
constexpr char kEmptyDocumentError[] = "[TKavXMLTag.MakeTags] The document holds no tags and no text!";

// ---- Entities and line breaks ------------------------------------------------------

// Decoding in one pass gives what the five replacements in a row give: each pattern
// starts with '&' and holds no other, so the only interplay is the '&' that "&amp;"
// leaves behind, which may start an "&apos;" or "&quot;" with the text after it
// ("&lt;" and "&gt;" were replaced before "&amp;" and stay).
// Writes the character for the entity at p (or a lone '&') to *out; returns the
// position after what was read.
const char* DecodeEntity(char* out, const char* p, const char* e) {
  const std::size_t n = static_cast<std::size_t>(e - p);
  const auto at = [&](std::size_t offset, const char* entity, std::size_t size) {
    return n >= offset + size && std::memcmp(p + offset, entity, size) == 0;
  };
  if (at(0, "&lt;", 4)) return *out = '<', p + 4;
  if (at(0, "&gt;", 4)) return *out = '>', p + 4;
  if (at(0, "&amp;", 5)) {
    if (at(5, "apos;", 5)) return *out = '\'', p + 10;
    if (at(5, "quot;", 5)) return *out = '"', p + 10;
    return *out = '&', p + 5;
  }
  if (at(0, "&apos;", 6)) return *out = '\'', p + 6;
  if (at(0, "&quot;", 6)) return *out = '"', p + 6;
  return *out = '&', p + 1;
}

const char* AppendEntity(std::string& out, const char* p, const char* e) {
  char c;
  p = DecodeEntity(&c, p, e);
  out.push_back(c);
  return p;
}

// Decoding never lengthens the text, so it is written straight into room made for
// the whole of s.
void AppendDecoded(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  out.resize(start + s.size());
  char* to = out.data() + start;
  const char* p = s.data();
  const char* const e = p + s.size();
  while (p < e) {
    const void* amp = std::memchr(p, '&', static_cast<std::size_t>(e - p));
    const char* const stop = amp ? static_cast<const char*>(amp) : e;
    std::memcpy(to, p, static_cast<std::size_t>(stop - p));
    to += stop - p;
    if (stop == e) break;
    p = DecodeEntity(to++, stop, e);
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

void AppendEncoded(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}

// How line breaks inside a token become spaces. Document text read from a file or
// memory counts CR LF, a lone CR and a lone LF as one break each (the text is first
// cut into lines and joined again with CR LF). Text already joined from Lines turns
// only CR LF pairs into a space.
enum class Breaks { AnyLineBreak, CrLfOnly };

constexpr std::uint8_t kBreakByte = 1;  // tab, CR or LF
constexpr std::uint8_t kAmpByte = 2;

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
  std::array<std::uint8_t, 256> t{};
  t['\t'] = t['\r'] = t['\n'] = kBreakByte;
  t['&'] = kAmpByte;
  return t;
}
constexpr std::array<std::uint8_t, 256> kByteClass = MakeByteClasses();

const char* AppendBreak(std::string& out, const char* p, const char* e, Breaks breaks) {
  if (*p == '\r' && p + 1 < e && p[1] == '\n') return out.push_back(' '), p + 2;
  const bool toSpace = *p == '\t' || breaks == Breaks::AnyLineBreak;
  out.push_back(toSpace ? ' ' : *p);
  return p + 1;
}

// Eight bytes at a time: could one of them be special under `mask`? (Bytes below 14
// stand for tab, CR and LF.) False alarms are sorted out byte by byte.
bool MaybeSpecial(const char* p, std::uint8_t mask) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  const std::uint64_t amp = x ^ (kOnes * '&');
  const bool below14 = ((x - kOnes * 14) & ~x & kHigh) != 0;
  const bool hasAmp = ((amp - kOnes) & ~amp & kHigh) != 0;
  return below14 || ((mask & kAmpByte) && hasAmp);
}

#if defined(__SSE2__)
// Sixteen bytes at a time: a bit per byte of [p, p + 16) that is special under `mask`.
unsigned SpecialBits16(const char* p, std::uint8_t mask) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i amp = _mm_set1_epi8((mask & kAmpByte) ? '&' : '\t');
  const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')),
                                      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')),
                                                   _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(breaks, _mm_cmpeq_epi8(x, amp))));
}
#endif

// The first byte in [p, e) that is special under `mask`, or e.
const char* SkipPlain(const char* p, const char* e, std::uint8_t mask) {
#if defined(__SSE2__)
  for (; e - p >= 16; p += 16)
    if (const unsigned bits = SpecialBits16(p, mask)) return p + std::countr_zero(bits);
#endif
  for (;;) {
    while (e - p >= 8 && !MaybeSpecial(p, mask)) p += 8;
    const char* const stop = e - p > 8 ? p + 8 : e;
    for (; p < stop; ++p)
      if (kByteClass[static_cast<unsigned char>(*p)] & mask) return p;
    if (p == e) return e;
  }
}

// Appends s with line breaks and tabs as spaces and, when `decode`, entities decoded.
void AppendFlat(std::string& out, std::string_view s, Breaks breaks, bool decode) {
  const std::uint8_t mask = decode ? (kBreakByte | kAmpByte) : kBreakByte;
  const char* p = s.data();
  const char* const e = p + s.size();
  while (p < e) {
    const char* const run = p;
    p = SkipPlain(p, e, mask);
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == e) break;
    p = *p == '&' ? AppendEntity(out, p, e) : AppendBreak(out, p, e, breaks);
  }
}

// ---- Scanning sixteen or eight bytes at a time ---------------------------------------------

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// Eight bytes with the first one in the lowest bits, whatever the byte order.
std::uint64_t Load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// The high bit of each byte of x that equals c. The lowest bit set is exact; bits
// above a true match may be false alarms.
std::uint64_t Matches(std::uint64_t x, char c) {
  const std::uint64_t y = x ^ (kOnes * static_cast<unsigned char>(c));
  return (y - kOnes) & ~y & kHigh;
}

#if defined(__SSE2__)
__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
unsigned Bits16(__m128i x, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}
#endif

// The first c in [p, e), or e. Bytes from lo on may be read.
const char* FindByte(const char* lo, const char* p, const char* e, char c) {
#if defined(__SSE2__)
  for (; e - p >= 16; p += 16)
    if (const unsigned m = Bits16(Load16(p), c)) return p + std::countr_zero(m);
  if (p < e && e - lo >= 16) {  // the last bytes, read as the 16 that end at e
    const unsigned m = Bits16(Load16(e - 16), c) >> (16 - (e - p));
    return m ? p + std::countr_zero(m) : e;
  }
#endif
  for (; e - p >= 8; p += 8)
    if (const std::uint64_t m = Matches(Load8(p), c)) return p + (std::countr_zero(m) >> 3);
  while (p < e && *p != c) ++p;
  return p;
}

const char* FindByte(const char* p, const char* e, char c) { return FindByte(p, p, e, c); }

// The first double quote in [p, e), or e; notes whether an '&' comes before it.
// Bytes from lo on may be read.
const char* FindQuote(const char* lo, const char* p, const char* e, bool& hasEntity) {
#if defined(__SSE2__)
  const auto found = [&](unsigned quote, unsigned amp) {
    hasEntity |= (amp & (quote - 1) & ~quote) != 0;
    return std::countr_zero(quote);
  };
  for (; e - p >= 16; p += 16) {
    const __m128i x = Load16(p);
    const unsigned quote = Bits16(x, '"');
    const unsigned amp = Bits16(x, '&');
    if (quote) return p + found(quote, amp);
    hasEntity |= amp != 0;
  }
  if (p < e && e - lo >= 16) {  // the last bytes, read as the 16 that end at e
    const __m128i x = Load16(e - 16);
    const int shift = static_cast<int>(16 - (e - p));
    const unsigned quote = Bits16(x, '"') >> shift;
    const unsigned amp = Bits16(x, '&') >> shift;
    if (quote) return p + found(quote, amp);
    hasEntity |= amp != 0;
    return e;
  }
#endif
  for (; e - p >= 8; p += 8) {
    const std::uint64_t x = Load8(p);
    const std::uint64_t quote = Matches(x, '"');
    const std::uint64_t amp = Matches(x, '&');
    if (quote) {
      const int bit = std::countr_zero(quote);
      hasEntity |= (amp & ((std::uint64_t{1} << bit) - 1)) != 0;
      return p + (bit >> 3);
    }
    hasEntity |= amp != 0;
  }
  for (; p < e && *p != '"'; ++p) hasEntity |= *p == '&';
  return p;
}

// The first '>' in [p, e), or e; notes whether a tab, CR or LF comes before it.
const char* FindCloser(const char* p, const char* e, bool& hasBreak) {
#if defined(__SSE2__)
  for (; e - p >= 16; p += 16) {
    const __m128i x = Load16(p);
    const unsigned gt = Bits16(x, '>');
    const unsigned br = Bits16(x, '\t') | Bits16(x, '\r') | Bits16(x, '\n');
    if (gt) {
      hasBreak |= (br & (gt - 1) & ~gt) != 0;
      return p + std::countr_zero(gt);
    }
    hasBreak |= br != 0;
  }
#endif
  for (; p < e && *p != '>'; ++p) hasBreak |= kByteClass[static_cast<unsigned char>(*p)] == kBreakByte;
  return p;
}

// ---- Start tags -----------------------------------------------------------------------

std::string Quoted(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 2);
  r.push_back('"');
  r.append(s);
  r.push_back('"');
  return r;
}

std::string QuoteError(const char* head, std::string_view tag, std::string_view attribute) {
  return head + std::string(kQuoteErrorTail) + Quoted(tag) + ", Attribute name: " +
         Quoted(attribute) + ".";
}

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}


// One attribute as found in a start tag, not yet decoded. Plain data, so that a
// batch of them costs nothing to set up.
struct AttributeSpan {
  const char* name;
  std::size_t nameSize;
  const char* value;
  std::size_t valueSize;
  bool hasEntity;
};

// Gathers attributes and creates them in batches, so that the list grows once a batch.
class AttributeBatch {
 public:
  explicit AttributeBatch(TKavXMLTag& tag) : tag_(tag) {}
  ~AttributeBatch() { Flush(); }
  void Add(const AttributeSpan& span) {
    if (count_ == spans_.size()) Flush();
    spans_[count_++] = span;
  }

 private:
  void Flush() {
    auto& attributes = tag_.Attributes;
    // Grown geometrically: reserving only the batch's room would move the whole list
    // once per batch, quadratic in an element with very many attributes.
    const std::size_t needed = attributes.size() + count_;
    if (needed > attributes.capacity()) attributes.reserve(std::max(needed, 2 * attributes.capacity()));
    for (std::size_t i = 0; i < count_; ++i) {
      const AttributeSpan& s = spans_[i];
      const std::string_view name(s.name, s.nameSize), value(s.value, s.valueSize);
      if (!s.hasEntity) {
        attributes.emplace_back(name, value);
        continue;
      }
      AppendDecoded(attributes.emplace_back(name, std::string_view()).Value, value);
    }
    count_ = 0;
  }

  TKavXMLTag& tag_;
  std::array<AttributeSpan, 32> spans_;
  std::size_t count_ = 0;
};

// Reads `name="value"` pairs from s starting at pos into tag.
void ReadAttributes(TKavXMLTag& tag, std::string_view s, std::size_t pos, std::string* error) {
  const char* const lo = s.data();
  const char* p = lo + pos;
  const char* const e = lo + s.size();
  AttributeBatch batch(tag);
  do {
    while (p < e && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (p == e) return;  // blanks after the last attribute, as in `<?xml version="1.0" ?>`
    const char* const eq = FindByte(lo, p, e, '=');
    if (eq == e) return SetError(error, kNameError + Quoted(tag.Name) + ".");
    const char* nameEnd = eq;
    while (nameEnd > p && static_cast<unsigned char>(nameEnd[-1]) <= ' ') --nameEnd;
    const std::string_view name(p, static_cast<std::size_t>(nameEnd - p));
    const char* const open = eq + 1 < e && eq[1] == '"' ? eq + 1 : FindByte(lo, eq, e, '"');
    if (open == e) return SetError(error, QuoteError(kOpenQuoteError, tag.Name, name));
    bool hasEntity = false;
    const char* const close = FindQuote(lo, open + 1, e, hasEntity);
    if (close == e) return SetError(error, QuoteError(kCloseQuoteError, tag.Name, name));
    batch.Add({name.data(), name.size(), open + 1, static_cast<std::size_t>(close - open - 1), hasEntity});
    p = close + 1;
  } while (p < e);
}

// Names `tag` and reads its attributes from the inside of a start tag.
void FillFromStartTag(TKavXMLTag& tag, std::string_view s, std::string* error) {
  const std::size_t space = static_cast<std::size_t>(FindByte(s.data(), s.data() + s.size(), ' ') - s.data());
  tag.SetName(s.substr(0, space));
  if (space < s.size()) ReadAttributes(tag, s, space + 1, error);
}

// ---- Copying ---------------------------------------------------------------------------

void CopyAttributes(TKavXMLTag& to, const TKavXMLTag& from) {
  to.Attributes.reserve(to.Attributes.size() + from.Attributes.size());
  for (const auto& a : from.Attributes)
    to.Attributes.emplace_back(a.Name, a.Value);
}

// Copies the children of `from`, with their whole subtrees, below `to`.
void CopyChildren(TKavXMLTag& to, const TKavXMLTag& from) {
  std::vector<std::pair<const TKavXMLTag*, TKavXMLTag*>> pending{{&from, &to}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->Tags.reserve(source->Tags.size());
    for (const auto& child : source->Tags) {
      TKavXMLTag* copy = target->AddTag(child->Name, child->Text);
      CopyAttributes(*copy, *child);
      pending.emplace_back(child.get(), copy);
    }
  }
}

// ---- Queries ---------------------------------------------------------------------------

// Removes the first occurrence of `part` from s.
void RemoveFirst(std::string& s, std::string_view part) {
  const std::size_t at = s.find(part);
  if (at != npos) s.erase(at, part.size());
}

// Splits a query into its name, "[index]" and "quoted" parts. Both enclosed parts
// are read from the same text, then each is removed with its brackets or quotes.
struct QueryParts {
  std::string name;
  std::string index;
  std::string quoted;
};

QueryParts SplitQuery(std::string rest) {
  QueryParts q;
  const std::size_t openBracket = rest.find('[');
  const std::size_t closeBracket = openBracket == npos ? npos : rest.find(']', openBracket + 1);
  const std::size_t openQuote = rest.find('"');
  const std::size_t closeQuote = openQuote == npos ? npos : rest.find('"', openQuote + 1);
  if (closeBracket != npos) q.index = rest.substr(openBracket + 1, closeBracket - openBracket - 1);
  if (closeQuote != npos) q.quoted = rest.substr(openQuote + 1, closeQuote - openQuote - 1);
  if (closeBracket != npos) rest.erase(openBracket, closeBracket - openBracket + 1);
  if (closeQuote != npos) RemoveFirst(rest, Quoted(q.quoted));
  q.name = std::move(rest);
  return q;
}

// The index range a query examines: one item for a valid index, else all of them.
std::pair<std::size_t, std::size_t> QueryRange(const std::string& index, std::size_t count) {
  const std::optional<std::int32_t> i = ParseInt(index);
  if (i && *i >= 0 && static_cast<std::size_t>(*i) < count)
    return {static_cast<std::size_t>(*i), static_cast<std::size_t>(*i) + 1};
  return {0, count};
}

// ---- Serialising -------------------------------------------------------------------------

void AppendPad(std::string& out, int indent) {
  out.append(static_cast<std::size_t>(std::clamp(indent, 0, kMaxIndent)), '\t');
}

bool IsInline(const std::string& text) { return !text.empty() && text.size() < kInlineTextLimit; }

void AppendAttributes(std::string& out, const TKavXMLTag& tag) {
  for (const auto& a : tag.Attributes) {
    out.push_back(' ');
    out += a.Name;
    out += "=\"";
    AppendEncoded(out, a.Value);
    out.push_back('"');
  }
}

// Writes the start tag and the text. False when the element was written whole.
bool OpenElement(std::string& out, const TKavXMLTag& tag, int indent) {
  AppendPad(out, indent);
  out.push_back('<');
  out += tag.Name;
  AppendAttributes(out, tag);
  if (tag.Tags.empty() && tag.Text.empty()) {
    out += " />\r\n";
    return false;
  }
  out.push_back('>');
  if (IsInline(tag.Text)) return AppendEncoded(out, tag.Text), true;
  out += "\r\n";
  if (tag.Text.empty()) return true;
  AppendPad(out, indent);
  AppendEncoded(out, tag.Text);
  out += "\r\n";
  return true;
}

void CloseElement(std::string& out, const TKavXMLTag& tag, int indent) {
  if (!IsInline(tag.Text)) AppendPad(out, indent);
  out += "</";
  out += tag.Name;
  out += ">\r\n";
}

// ---- Tokenising ----------------------------------------------------------------------------

// Tokenize hands each token to its sink as `Token(type, raw, breaks, mayBreak)`:
// `raw` is the token's content as it stands in the text, still to be flattened with
// `breaks` and, for text (type '0'), decoded; when `mayBreak` is false, raw is known
// to hold no tab, CR or LF.

// The text without the characters up to and including space at either end.
std::string_view TrimBlanks(std::string_view s) {
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && static_cast<unsigned char>(*b) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(e[-1]) <= ' ') --e;
  return {b, static_cast<std::size_t>(e - b)};
}

template <class Sink>
void EmitText(Sink& sink, std::string_view raw, Breaks breaks) {
  const std::string_view text = TrimBlanks(raw);
  if (!text.empty()) sink.Token('0', text, breaks, true);
}

// `inner` is what stands between '<' and '>'.
template <class Sink>
void EmitTag(Sink& sink, std::string_view inner, Breaks breaks, bool mayBreak) {
  if (inner.starts_with('/'))
    sink.Token('1', inner.substr(1), breaks, mayBreak);
  else if (inner.ends_with('/'))
    sink.Token('2', TrimBlanks(inner.substr(0, inner.size() - 1)), breaks, mayBreak);
  else
    sink.Token('3', TrimBlanks(inner), breaks, mayBreak);
}

// Cuts `text` into tokens. False, with `error` set, on an unterminated comment or head.
template <class Sink>
bool Tokenize(std::string_view text, Breaks breaks, Sink& sink, std::string& error) {
  std::size_t pos = 0;
  bool noCloser = false;  // once no '>' follows the cursor, none ever will
  while (pos < text.size()) {
    const char* const lo = text.data();
    const std::size_t found = static_cast<std::size_t>(FindByte(lo, lo + pos, lo + text.size(), '<') - lo);
    const std::size_t lt = found == text.size() ? npos : found;
    EmitText(sink, text.substr(pos, lt == npos ? npos : lt - pos), breaks);
    if (lt == npos) break;
    pos = lt;
    const std::size_t left = text.size() - pos;
    if (left >= 4 && std::memcmp(text.data() + pos, "<!--", 4) == 0) {
      const std::size_t end = text.find("-->", pos + 4);
      if (end == npos) return error = kCommentError, false;
      pos = end + 3;
    } else if (left >= 2 && text[pos + 1] == '?') {
      const std::size_t end = text.find("?>", pos + 2);
      if (end == npos) return error = kHeadError, false;
      sink.Token('4', text.substr(pos + 2, end - pos - 2), breaks, true);
      pos = end + 2;
    } else {
      bool mayBreak = false;
      const char* const e = text.data() + text.size();
      const char* const closer = noCloser ? e : FindCloser(text.data() + pos + 1, e, mayBreak);
      noCloser = closer == e;
      const std::size_t gt = static_cast<std::size_t>(closer - text.data());
      if (!noCloser) EmitTag(sink, text.substr(pos + 1, gt - pos - 1), breaks, mayBreak);
      pos = noCloser ? pos + 1 : gt + 1;
    }
  }
  return true;
}

// Writes each token as a typified line: its type digit, then its content.
class LineSink {
 public:
  explicit LineSink(TKavLineList& lines) : lines_(lines) {}
  void Token(char type, std::string_view raw, Breaks breaks, bool) {
    std::string& buffer = lines_.Buffer();
    buffer.push_back(type);
    AppendFlat(buffer, raw, breaks, type == '0');
    lines_.EndLine();
  }

 private:
  TKavLineList& lines_;
};

// Builds the tree below `root` from typified lines (Apply) or straight from the
// tokens of a document (Token, which flattens and decodes as the lines would have).
//
// A new element's siblings are gathered on a stack until its parent closes; the
// parent then takes them all at once, so each list of children is allocated once.
// Finish hands the elements still open to their parents.
class TreeBuilder {
 public:
  TreeBuilder(TKavXMLTag& root, std::string& error) : root_(root), error_(error) {
    open_.push_back({&root, 0});
  }

  // One typified line, split into its type and its (flat, decoded) content.
  void Apply(char type, std::string_view content) {
    switch (type) {
      case '4': ApplyHead(content); break;
      case '3': open_.push_back({Add(content), kids_.size()}); break;
      case '2': Add(content); break;
      case '1': Close(); break;  // the closing name is not compared
      case '0': Current().SetText(content); break;
      default: break;
    }
  }

  void Token(char type, std::string_view raw, Breaks breaks, bool mayBreak) {
    ++tokens_;
    if (type == '0') {
      std::string& text = Current().Text;
      text.clear();
      AppendFlat(text, raw, breaks, true);
      return;
    }
    if (mayBreak && type != '1' && SkipPlain(raw.data(), raw.data() + raw.size(), kBreakByte) != raw.data() + raw.size()) {
      scratch_.clear();
      AppendFlat(scratch_, raw, breaks, false);
      raw = scratch_;
    }
    Apply(type, raw);
  }

  void Finish() {
    while (open_.size() > 1) Close();
    Adopt(open_.front());
  }

  std::size_t Tokens() const { return tokens_; }

 private:
  struct Open {
    TKavXMLTag* tag;
    std::size_t firstKid;  // where its children start in kids_
  };

  TKavXMLTag& Current() const { return *open_.back().tag; }

  TKavXMLTag* Add(std::string_view content) {
    kids_.push_back(std::make_unique<TKavXMLTag>());
    TKavXMLTag* tag = kids_.back().get();
    tag->Parent = &Current();
    FillFromStartTag(*tag, content, &error_);
    return tag;
  }

  void Close() {
    if (open_.size() == 1) return;  // a stray closing tag is ignored
    Adopt(open_.back());
    open_.pop_back();
  }

  void Adopt(const Open& o) {
    auto& tags = o.tag->Tags;
    tags.reserve(tags.size() + kids_.size() - o.firstKid);
    for (std::size_t i = o.firstKid; i < kids_.size(); ++i) tags.push_back(std::move(kids_[i]));
    kids_.resize(o.firstKid);
  }

  // The head renames the root and replaces its attributes; the elements built so far
  // are dropped, so building continues at the root.
  void ApplyHead(std::string_view content) {
    kids_.clear();
    open_.resize(1);
    TKavXMLTag scratch;
    root_.Assign(*scratch.AddTagByString(content, &error_));
  }

  TKavXMLTag& root_;
  std::string& error_;
  std::vector<Open> open_;
  std::vector<std::unique_ptr<TKavXMLTag>> kids_;
  std::string scratch_;
  std::size_t tokens_ = 0;
};

// ---- Object pools ---------------------------------------------------------------------------

// Under AddressSanitizer every object gets its own allocation, so that misuse is caught.
#if defined(__SANITIZE_ADDRESS__)
#define KAV_PARSER_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAV_PARSER_POOLS 0
#endif
#endif
#ifndef KAV_PARSER_POOLS
#define KAV_PARSER_POOLS 1
#endif

void ReturnSlabsAtThreadEnd();

// Hands out slots of one size from 64 KB slabs, kept for reuse once obtained. Freed
// slots go to a list; when the last live slot is freed the list is dropped and the
// slabs are filled again from the start, so that a new document lies in memory in
// the order it is built. Each slab's header names the pool that owns it and links to
// the next slab, so all stay reachable. A slot freed by another thread than the one
// that made it is simply left unused: pools are per thread and take no locks.
class SlotPool {
 public:
  explicit constexpr SlotPool(std::size_t slot) : slot_(slot) {}

  void* Allocate() {
    ++live_;
    if (free_) {
      FreeSlot* s = free_;
      free_ = s->next;
      return s;
    }
    if (next_ == end_) NextSlab();
    void* slot = next_;
    next_ += slot_;
    return slot;
  }

  void Release(void* p) noexcept {
    if (HeaderOf(p).owner != id_) return;
    if (--live_ == 0) return Rewind();
    FreeSlot* s = static_cast<FreeSlot*>(p);
    s->next = free_;
    free_ = s;
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct SlabHeader {
    std::uint64_t owner;
    char* next;
  };
  static constexpr std::size_t kSlab = 64 * 1024;  // also the slabs' alignment
  static constexpr std::size_t kHeader = sizeof(SlabHeader);
  static inline std::atomic<std::uint64_t> nextId_{1};

  static SlabHeader& HeaderOf(void* p) {
    const std::uintptr_t slab = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{kSlab - 1};
    return *reinterpret_cast<SlabHeader*>(slab);
  }

  void UseSlab(char* slab) {
    current_ = slab;
    next_ = slab + kHeader;
    end_ = next_ + (kSlab - kHeader) / slot_ * slot_;
  }

  void NextSlab() {
    if (current_ && HeaderOf(current_).next) return UseSlab(HeaderOf(current_).next);
    if (id_ == 0) {
      id_ = nextId_.fetch_add(1);
      ReturnSlabsAtThreadEnd();
    }
    char* slab = static_cast<char*>(::operator new(kSlab, std::align_val_t{kSlab}));
    new (slab) SlabHeader{id_, nullptr};
    if (current_)
      HeaderOf(current_).next = slab;
    else
      first_ = slab;
    UseSlab(slab);
  }

  void Rewind() noexcept {
    free_ = nullptr;
    if (first_) UseSlab(first_);
  }

 public:
  // Frees the slabs when none of their slots is in use (slots freed by other threads
  // count as in use: their slabs stay).
  void ReturnSlabsIfUnused() noexcept {
    if (live_ != 0) return;
    for (char* slab = first_; slab;) {
      char* const next = HeaderOf(slab).next;
      ::operator delete(slab, std::align_val_t{kSlab});
      slab = next;
    }
    free_ = nullptr;
    next_ = end_ = current_ = first_ = nullptr;
  }

 private:

  std::size_t slot_;
  std::uint64_t id_ = 0;  // given with the first slab; never reused
  std::size_t live_ = 0;
  FreeSlot* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  char* current_ = nullptr;
  char* first_ = nullptr;
};

thread_local SlotPool tTagPool(sizeof(TKavXMLTag));

// Blocks for lists (attribute lists): sizes in steps of kBlockStep up to kBlockMax.
constexpr std::size_t kBlockStep = 64;
constexpr std::size_t kBlockMax = 1024;
template <std::size_t... I>
constexpr std::array<SlotPool, sizeof...(I)> MakeBlockPools(std::index_sequence<I...>) {
  return {SlotPool((I + 1) * kBlockStep)...};
}
thread_local std::array<SlotPool, kBlockMax / kBlockStep> tBlockPools =
    MakeBlockPools(std::make_index_sequence<kBlockMax / kBlockStep>());

// Made on a thread's first slab; its end returns the thread's slabs.
struct SlabReturner {
  ~SlabReturner() {
    for (SlotPool& pool : tBlockPools) pool.ReturnSlabsIfUnused();
    tTagPool.ReturnSlabsIfUnused();
  }
};

void ReturnSlabsAtThreadEnd() {
  thread_local SlabReturner returner;
  (void)returner;
}

// Objects of exactly `pooled` bytes come from the pool; others (a derived class) do not.
void* PoolNew(SlotPool& pool, std::size_t size, std::size_t pooled) {
  return KAV_PARSER_POOLS && size == pooled ? pool.Allocate() : ::operator new(size);
}

void PoolDelete(SlotPool& pool, void* p, std::size_t size, std::size_t pooled) noexcept {
  if (KAV_PARSER_POOLS && size == pooled)
    pool.Release(p);
  else
    ::operator delete(p);
}

bool ReadAll(std::istream& stream, std::string& out) {
  char chunk[1 << 16];
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
    out.append(chunk, static_cast<std::size_t>(stream.gcount()));
  return !stream.bad();
}

}  // namespace

// ---- Text helpers -----------------------------------------------------------------------

std::string DecodeXMLEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendDecoded(out, s);
  return out;
}

std::string EncodeXMLEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendEncoded(out, s);
  return out;
}

std::string LineBreaksToSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendFlat(out, s, Breaks::CrLfOnly, false);
  return out;
}

double StrToFloatZero(std::string_view s) { return ParseFloat(Trim(s)).value_or(0.0); }

std::size_t PosFrom(std::string_view sub, std::string_view s, std::size_t start) {
  if (sub.empty() || s.empty()) return 0;
  const std::size_t at = s.find(sub, start == 0 ? 0 : start - 1);
  return at == npos ? 0 : at + 1;
}

std::string TextBetween(std::string_view s, std::string_view open, std::string_view close,
                        std::size_t start) {
  const std::size_t o = PosFrom(open, s, start);
  if (o == 0) return {};
  const std::size_t from = o - 1 + open.size();
  const std::size_t c = PosFrom(close, s, from + 1);
  if (c == 0) return {};
  return std::string(s.substr(from, c - 1 - from));
}

// ---- Allocation ---------------------------------------------------------------------------

namespace detail {

void* AllocateBlock(std::size_t bytes) {
  if (!KAV_PARSER_POOLS || bytes == 0 || bytes > kBlockMax) return ::operator new(bytes);
  return tBlockPools[(bytes - 1) / kBlockStep].Allocate();
}

void ReleaseBlock(void* p, std::size_t bytes) noexcept {
  if (!KAV_PARSER_POOLS || bytes == 0 || bytes > kBlockMax) return ::operator delete(p);
  tBlockPools[(bytes - 1) / kBlockStep].Release(p);
}

}  // namespace detail

void* TKavXMLTag::operator new(std::size_t size) {
  return PoolNew(tTagPool, size, sizeof(TKavXMLTag));
}

void TKavXMLTag::operator delete(void* p, std::size_t size) noexcept {
  PoolDelete(tTagPool, p, size, sizeof(TKavXMLTag));
}

// ---- TKavXMLTag ---------------------------------------------------------------------------

TKavXMLTag::~TKavXMLTag() { ClearTags(); }

TKavXMLTag* TKavXMLTag::AddTag(std::string_view name, std::string_view text) {
  TKavXMLTag* tag = Tags.emplace_back(std::make_unique<TKavXMLTag>(name, text)).get();
  tag->Parent = this;
  return tag;
}

TKavParserAttribute* TKavXMLTag::AddAttribute(std::string_view name, std::string_view value) {
  return &Attributes.emplace_back(name, value);
}

TKavXMLTag* TKavXMLTag::AddTagByString(std::string_view s, std::string* error) {
  TKavXMLTag* tag = AddTag({});
  FillFromStartTag(*tag, s, error);
  return tag;
}

TKavXMLTag* TKavXMLTag::GetTag(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Tags.size()) return nullptr;
  return Tags[static_cast<std::size_t>(index)].get();
}

TKavParserAttribute* TKavXMLTag::GetAttribute(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Attributes.size()) return nullptr;
  return const_cast<TKavParserAttribute*>(&Attributes[static_cast<std::size_t>(index)]);
}

TKavXMLTag* TKavXMLTag::GetTagByName(std::string_view name) const {
  for (const auto& t : Tags)
    if (t->Name == name) return t.get();
  return nullptr;
}

TKavParserAttribute* TKavXMLTag::GetAttributeByName(std::string_view name) const {
  for (const auto& a : Attributes)
    if (a.Name == name) return const_cast<TKavParserAttribute*>(&a);
  return nullptr;
}

TKavXMLTag* TKavXMLTag::FindTag(std::string_view name) const {
  // Pre-order walk with an explicit stack: each frame is an element and the index of
  // its next child to visit.
  std::vector<std::pair<const TKavXMLTag*, std::size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [tag, next] = stack.back();
    if (next == tag->Tags.size()) {
      stack.pop_back();
      continue;
    }
    TKavXMLTag* child = tag->Tags[next++].get();
    if (child->Name == name) return child;
    if (!child->Tags.empty()) stack.emplace_back(child, 0);
  }
  return nullptr;
}

TKavXMLTag* TKavXMLTag::LastTag() const { return Tags.empty() ? nullptr : Tags.back().get(); }

TKavXMLTag* TKavXMLTag::GetTagByQuery(std::string_view query) const {
  std::string rest(query);
  std::string attributeQuery;
  const std::size_t open = rest.find('(');
  const std::size_t close = open == npos ? npos : rest.find(')', open + 1);
  if (close != npos) {
    attributeQuery = rest.substr(open + 1, close - open - 1);
    rest.erase(open, close - open + 1);
  }
  const QueryParts q = SplitQuery(std::move(rest));
  const auto [from, to] = QueryRange(q.index, Tags.size());
  for (std::size_t i = from; i < to; ++i) {
    const TKavXMLTag& t = *Tags[i];
    if (!q.name.empty() && t.Name != q.name) continue;
    if (!q.quoted.empty() && t.Text != q.quoted) continue;
    if (!attributeQuery.empty() && !t.GetAttributeByQuery(attributeQuery)) continue;
    return Tags[i].get();
  }
  return nullptr;
}

TKavParserAttribute* TKavXMLTag::GetAttributeByQuery(std::string_view query) const {
  const QueryParts q = SplitQuery(std::string(query));
  const auto [from, to] = QueryRange(q.index, Attributes.size());
  for (std::size_t i = from; i < to; ++i) {
    const TKavParserAttribute& a = Attributes[i];
    if (!q.name.empty() && a.Name != q.name) continue;
    if (!q.quoted.empty() && a.Value != q.quoted) continue;
    return const_cast<TKavParserAttribute*>(&a);
  }
  return nullptr;
}

void TKavXMLTag::DeleteTag(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Tags.size()) return;
  // Detach first so that the element is gone from the list while its subtree is freed.
  std::unique_ptr<TKavXMLTag> doomed = std::move(Tags[static_cast<std::size_t>(index)]);
  Tags.erase(Tags.begin() + index);
}

void TKavXMLTag::DeleteAttribute(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Attributes.size()) return;
  Attributes.erase(Attributes.begin() + index);
}

void TKavXMLTag::DeleteTagByName(std::string_view name) {
  const auto it = std::find_if(Tags.begin(), Tags.end(), [&](const auto& t) { return t->Name == name; });
  if (it != Tags.end()) DeleteTag(static_cast<int>(it - Tags.begin()));
}

void TKavXMLTag::DeleteAttributeByName(std::string_view name) {
  const auto it = std::find_if(Attributes.begin(), Attributes.end(),
                               [&](const auto& a) { return a.Name == name; });
  if (it != Attributes.end()) Attributes.erase(it);
}

void TKavXMLTag::ClearTags() {
  if (Tags.empty()) return;
  // Frees the subtree without recursion, so that any depth of nesting is safe: each
  // element hands its children over before it is freed childless. Elements go level
  // by level in document order, which is close to the order they were allocated in.
  std::vector<std::unique_ptr<TKavXMLTag>> doomed = std::move(Tags);
  Tags.clear();
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    TKavXMLTag* tag = doomed[i].get();
    for (auto& child : tag->Tags) {
      if (child->Tags.empty())
        child.reset();  // a leaf goes at once
      else
        doomed.push_back(std::move(child));
    }
    tag->Tags.clear();
    doomed[i].reset();
  }
}

void TKavXMLTag::ClearAttributes() { Attributes.clear(); }

void TKavXMLTag::Assign(const TKavXMLTag& source) {
  if (&source == this) return;
  // Copy first, then replace: source may lie inside this subtree (clearing would free
  // it) or this inside source's.
  TKavXMLTag copy(source.Name, source.Text);
  CopyAttributes(copy, source);
  CopyChildren(copy, source);
  ClearAttributes();
  ClearTags();
  Name = std::move(copy.Name);
  Text = std::move(copy.Text);
  Attributes = std::move(copy.Attributes);
  Tags = std::move(copy.Tags);
  copy.Tags.clear();
  for (auto& t : Tags) t->Parent = this;
}

std::string TKavXMLTag::GetXMLString(int indent) const {
  std::string out;
  AppendXMLString(out, indent);
  return out;
}

void TKavXMLTag::AppendXMLString(std::string& out, int indent) const {
  struct Frame {
    const TKavXMLTag* tag;
    std::size_t next;
    int indent;
  };
  if (!OpenElement(out, *this, indent)) return;
  std::vector<Frame> stack{{this, 0, indent}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.tag->Tags.size()) {
      CloseElement(out, *top.tag, top.indent);
      stack.pop_back();
      continue;
    }
    const TKavXMLTag* child = top.tag->Tags[top.next++].get();
    const int childIndent = top.indent < kMaxIndent ? top.indent + 1 : top.indent;
    if (OpenElement(out, *child, childIndent)) stack.push_back({child, 0, childIndent});
  }
}

// ---- TKavLineList -------------------------------------------------------------------------

void TKavLineList::SetText(std::string_view text) {
  clear();
  text_.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t br = text.find_first_of("\r\n", pos);
    push_back(text.substr(pos, br == npos ? npos : br - pos));
    if (br == npos) break;
    pos = br + (text[br] == '\r' && br + 1 < text.size() && text[br + 1] == '\n' ? 2 : 1);
  }
}

std::string TKavLineList::Join(std::string_view separator) const {
  Settle();
  std::string out;
  out.reserve(text_.size() + ends_.size() * separator.size());
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    if (i) out += separator;
    out += (*this)[i];
  }
  return out;
}

void TKavLineList::SetPendingDocument(std::string_view document) {
  clear();
  text_.assign(document.data(), document.size());
  pending_ = true;
}

void TKavLineList::SetPendingDocument(std::string&& document) {
  clear();
  text_ = std::move(document);
  pending_ = true;
}

void TKavLineList::Tokenise() const {
  TKavLineList lines;
  lines.Reserve(text_.size() + text_.size() / 8 + 16, text_.size() / 32 + 16);
  LineSink sink(lines);
  std::string error;  // the document tokenised without a fault when it was loaded
  Tokenize(text_, Breaks::AnyLineBreak, sink, error);
  text_.swap(lines.text_);
  ends_.swap(lines.ends_);
  pending_ = false;
}

// ---- TKavParser ---------------------------------------------------------------------------

bool TKavParser::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text;
  if (!file || !ReadAll(file, text)) {
    LastError = "[TKavParser.LoadFromFile] Can't read the file " + Quoted(path) + ".";
    return false;
  }
  return Load(text, &text);
}

bool TKavParser::LoadFromStream(std::istream& stream) {
  std::string text;
  if (!stream || !ReadAll(stream, text)) {
    LastError = "[TKavParser.LoadFromStream] Can't read the stream.";
    return false;
  }
  return Load(text, &text);
}

bool TKavParser::LoadFromMemory(const char* data, std::size_t size) {
  return Load(std::string_view(data, data ? size : 0), nullptr);
}

bool TKavParser::Load(std::string_view text, std::string* owned) {
  LastError.clear();
  ResetRoot();  // a load replaces the whole document, whatever the parser held before
  Lines.clear();
  TreeBuilder builder(*this, LastError);
  if (!Tokenize(text, Breaks::AnyLineBreak, builder, LastError)) {
    ResetRoot();  // what was built before the fault is dropped
    Lines.SetText(text);
    return false;
  }
  builder.Finish();
  if (builder.Tokens() == 0) {
    LastError = kEmptyDocumentError;
    return false;
  }
  if (owned)
    Lines.SetPendingDocument(std::move(*owned));
  else
    Lines.SetPendingDocument(text);
  return true;
}

void TKavParser::ResetRoot() {
  SetName("root");
  Text.clear();
  ClearAttributes();
  ClearTags();
}

bool TKavParser::SaveToFile(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file && SaveToStream(file) && (file.close(), !file.fail())) return true;
  LastError = "[TKavParser.SaveToFile] Can't write the file " + Quoted(path) + ".";
  return false;
}

bool TKavParser::SaveToStream(std::ostream& stream) {
  MakeLines();
  std::string text = Lines.Join("\r\n");
  if (!Lines.empty()) text += "\r\n";
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(stream);
}

bool TKavParser::MakeTypifiedLines() {
  LastError.clear();
  const std::string text = Lines.Join("\r\n");
  TKavLineList typified;
  typified.Reserve(text.size() + 16, text.size() / 32 + 16);
  LineSink sink(typified);
  if (!Tokenize(text, Breaks::CrLfOnly, sink, LastError)) return false;
  Lines.swap(typified);
  return true;
}

bool TKavParser::MakeTags() {
  LastError.clear();
  ClearAttributes();
  ClearTags();
  if (Lines.empty()) {
    LastError = kEmptyDocumentError;
    return false;
  }
  TreeBuilder builder(*this, LastError);
  for (const std::string_view line : Lines)
    if (!line.empty()) builder.Apply(line[0], line.substr(1));
  builder.Finish();
  return true;
}

void TKavParser::MakeLines() {
  std::string text;
  if (Name == "xml") {
    text += "<?xml";
    AppendAttributes(text, *this);
    text += "?>\r\n";
  }
  for (const auto& tag : Tags) tag->AppendXMLString(text, 0);
  Lines.SetText(text);
}

}  // namespace kav
