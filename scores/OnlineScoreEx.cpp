/*
 * Builds the score server request, posts it and reads the answer into a cache indexed by mode and
 * period. ParseScoreServer checks a configured address before anything is posted. Connection
 * clears the last exchange's state and refuses to go on without a usable server. It then builds
 * the XML with FormXMLTabl, which records the table rows it carries, and dumps it in debug mode.
 * Exchange posts the text hex-encoded and checks the status, completeness and hex of the reply,
 * and TakeAnswer parses it with ReadScoreAnswer. Sent, Received, Data and Place describe only the
 * latest exchange, while cached answers stay until dropped or cleared.
 */
#include "scores/OnlineScoreEx.h"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "platform/HttpPost.h"
#include "platform/Paths.h"
#include "scores/ScoreWire.h"

// Contents:
//   [SECTION] The server address
//   [SECTION] The request
//   [SECTION] The answer
//   [SECTION] The exchange

namespace scores {
namespace {

// Caps on what an answer may bring in: rows kept per mode and bytes kept per name after mending.
// The two limits below are byte limits handed to EntityEncode for a request name, alone and with
// its comment.
constexpr std::size_t kMaxAnswerRows = 1000;
constexpr std::size_t kMaxNameBytes = 1024;
constexpr std::size_t kNameLimit = 240;
constexpr std::size_t kNameAndCommentLimit = 247;
constexpr std::string_view kSmall = "<small>";
constexpr std::string_view kSmallEnd = "</small>";

}  // namespace

// =====================================================================================
// [SECTION] The server address
// =====================================================================================

namespace {

// Only ASCII letters, digits, '-', '.' and '_' may appear in a host that is not a bracketed IPv6
// literal.
bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// Why "host[:port]" is no address to connect to; empty when it is one.
std::string AuthorityProblem(std::string_view authority) {
  // Splits host and port. For example "[::1]:8080" gives host "[::1]" and port "8080", while
  // "a.b:" gives host "a.b" with an empty port and so "empty port". "[]" (close == 1) is refused
  // as an empty literal.
  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {  // an IPv6 literal
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return "malformed IPv6 host";
    for (char c : host.substr(1, close - 1))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
        return "malformed IPv6 host";
    // After the closing bracket only nothing or ":port" may follow. "[::1]x" is refused.
    port = host.substr(close + 1);
    if (!port.empty() && port.front() != ':') return "malformed IPv6 host";
    if (!port.empty()) port.remove_prefix(1);
    host = host.substr(0, close + 1);
  } else {
    // Without brackets, the host is everything before the first ':' and the rest is the port text.
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
      if (port.empty()) return "empty port";
    }
    if (host.empty()) return "no host";
    for (char c : host)
      if (!IsHostChar(c)) return "malformed host";
  }
  // Catches "[::1]:", whose port is empty after the ':' is removed and would otherwise pass the
  // range check below.
  if (authority.find(':') != std::string_view::npos && authority.back() == ':') return "empty port";
  if (!port.empty()) {
    const std::optional<std::int32_t> n = ParseInt32(port);
    // The port must be an integer from 1 to 65535. For example "h:0" and "h:70000" are both "port
    // out of range".
    if (!n || *n < 1 || *n > 65535 || port.front() == '-') return "port out of range";
  }
  return {};
}

// Why `value` (already trimmed, not empty) is no server address; empty when it is one.
std::string AddressProblem(std::string_view value, std::string_view& rest) {
  // A value with a ':' but no "://", such as "localhost:80", is reported as a scheme problem. One
  // with no ':' at all is simply not an address.
  const std::size_t colon = value.find("://");
  if (colon == std::string_view::npos) {
    if (value.find(':') != std::string_view::npos) return "only http and https are allowed";
    return "not an http or https address";
  }
  const std::string_view scheme = value.substr(0, colon);
  // The scheme is compared without regard to ASCII case, so "HTTPS" passes.
  if (!kav::SameTextAscii(scheme, "http") && !kav::SameTextAscii(scheme, "https")) return "only http and https are allowed";
  // rest is an out parameter: everything after "://", including any path. The character check
  // covers the path too.
  rest = value.substr(colon + 3);
  for (char c : rest)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '?' || c == '#' || c == '\\' || c == '@')
      return "malformed address";
  // The authority runs up to the first '/'. With no '/', npos makes it the whole rest.
  return AuthorityProblem(rest.substr(0, rest.find('/')));
}

}  // namespace

TScoreServer ParseScoreServer(std::string_view value) {
  TScoreServer server;
  // A value that trims to empty leaves both Base and Error empty, which means off and not refused.
  const std::string_view v = TrimAsciiSpace(value);
  if (v.empty()) return server;
  std::string_view rest;
  const std::string problem = AddressProblem(v, rest);
  if (!problem.empty()) {
    // The refusal quotes the value as given, untrimmed.
    server.Error = "score server \"" + std::string(value) + "\" refused: " + problem;
    return server;
  }
  server.Base.assign(v);
  if (server.Base.back() != '/') server.Base += '/';
  return server;
}

// =====================================================================================
// [SECTION] The request
// =====================================================================================

namespace {

// A name and, when there is a comment and room for it, "<small>comment</small>".
std::string NameWithComment(std::string_view name, std::string_view comment, std::size_t nameLimit) {
  // The comment goes in only if the encoded name plus "<small>" stays below 247 bytes, and it is
  // encoded within the bytes left. For example a name encoding to 240 bytes gives used = 247, so
  // the name goes alone. The 8 bytes of "</small>" come on top of the limit. A comment that
  // encodes to nothing adds no empty pair.
  std::string out = EntityEncode(name, nameLimit);
  if (comment.empty()) return out;
  const std::size_t used = out.size() + kSmall.size();
  if (used >= kNameAndCommentLimit) return out;
  const std::string encoded = EntityEncode(StripTags(comment), kNameAndCommentLimit - used);
  if (encoded.empty()) return out;
  out.append(kSmall).append(encoded).append(kSmallEnd);
  return out;
}

// Tags are stripped from both parts, but neither is entity-encoded nor cut to a length here.
std::string SenderName(const TScoreRequest& request) {
  std::string out = StripTags(request.SubmitName);
  if (!request.SubmitComment.empty()) out.append(kSmall).append(StripTags(request.SubmitComment)).append(kSmallEnd);
  return out;
}

// The player's own entry of the shown mode goes with what was typed in the comments
// window; every other entry with its own name and message.
std::string RowName(const TScoreRequest& request, const THighScore& entry) {
  // Own means the name equals the current player's and the mode is the one shown. The same name in
  // another mode goes with its stored message.
  const bool own = entry.Name == request.CurrentPlayerName && entry.Mode == request.ShownMode;
  if (!own) return NameWithComment(entry.Name, entry.Message, kNameLimit);
  // An empty typed name would list the result without any name at all.
  const std::string typed = StripTags(request.SubmitName);
  return NameWithComment(typed.empty() ? std::string_view(entry.Name) : std::string_view(typed),
                         request.SubmitComment, kNameLimit);
}

// Every requested mode gets an element, even without a submission. Then its length stays "0" and
// the element only names the mode wanted.
void AddModeElement(kav::TKavXMLTag& root, const TScoreRequest& request, int mode,
                    std::vector<std::size_t>* sentRows) {
  kav::TKavXMLTag* element = root.AddTag("Mode");
  element->AddAttribute("name", std::to_string(mode));
  // Held in place: no attribute is added after it.
  kav::TKavParserAttribute* length = element->AddAttribute("length", "0");
  // Rows are carried only on a submission with a table.
  if (!request.Submit || request.Table == nullptr) return;
  std::size_t count = 0;
  const THighScores& table = *request.Table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const THighScore& entry = table[i];
    // Only unsent entries of this mode made by the sender's profile (Id == SenderId) are carried.
    if (entry.Submitted || entry.Mode != mode || entry.Id != request.SenderId) continue;
    kav::TKavXMLTag* player = element->AddTag("Player");
    player->AddAttribute("name", RowName(request, entry));
    // Without a ProfileId lookup every row is sent with id -1.
    player->AddAttribute("id", std::to_string(request.ProfileId ? request.ProfileId(entry.Name) : -1));
    player->AddAttribute("score", std::to_string(entry.Score));
    // Indices are appended in table order within each mode, and modes come in request order.
    if (sentRows != nullptr) sentRows->push_back(i);
    ++count;
  }
  length->SetValue(std::to_string(count));
}

}  // namespace

std::string FormXMLTabl(const TScoreRequest& request, std::vector<std::size_t>* sentRows) {
  // Cleared first, so indices from an earlier call never survive an empty result.
  if (sentRows != nullptr) sentRows->clear();
  const int period = PeriodIndex(request.Period);
  // An unknown period (PeriodIndex < 0) or no modes gives empty text, which Connection logs as a
  // failure.
  if (period < 0 || request.Modes.empty()) return {};
  kav::TKavXMLTag root("HighestScores");
  root.AddAttribute("application", "Tavorin");
  root.AddAttribute("sender_name", SenderName(request));
  root.AddAttribute("sender_id", std::to_string(request.SenderId));
  // The count of requested modes, which is also the count of Mode elements added below.
  root.AddAttribute("modes", std::to_string(request.Modes.size()));
  root.AddAttribute("extracts", PeriodName(period));
  root.AddAttribute("birthmark", "Real Eng " + std::to_string(request.Version));
  root.AddAttribute("copy_number", std::to_string(request.CopyNumber));
  root.AddAttribute("betta_mark", "0");
  for (int mode : request.Modes) AddModeElement(root, request, mode, sentRows);
  return root.GetXMLString(0);
}

// =====================================================================================
// [SECTION] The answer
// =====================================================================================

namespace {

// What reading one answer skipped or mended, for its one warning.
struct TAnswerFaults {
  // Counters of one answer's skipped or mended parts, each turned into one clause of the warning.
  std::size_t ModesOverCap = 0;
  std::size_t ModesOutOfRange = 0;
  std::size_t RowsOverCap = 0;
  std::size_t RowsBadScore = 0;
  std::size_t NamesCut = 0;
  std::size_t NamesMended = 0;
  std::size_t BadPlaces = 0;
  std::string BadCopyNumber;
  bool HasBadCopyNumber = false;

  std::string Summary() const;
};

// Zero counts add nothing and clauses are joined by "; ". For example 2 bad scores and 1 cut name
// give "2 Player rows with a bad score skipped; 1 names cut to 1024 bytes".
void AddPart(std::string& out, std::size_t n, const char* what) {
  if (n == 0) return;
  if (!out.empty()) out += "; ";
  out += std::to_string(n) + " " + what;
}

std::string TAnswerFaults::Summary() const {
  std::string out;
  AddPart(out, ModesOverCap, "Mode elements over 8 skipped");
  AddPart(out, ModesOutOfRange, "Mode elements without a mode 0..7 skipped");
  AddPart(out, RowsOverCap, "Player rows over 1000 per mode skipped");
  AddPart(out, RowsBadScore, "Player rows with a bad score skipped");
  AddPart(out, NamesCut, "names cut to 1024 bytes");
  AddPart(out, NamesMended, "names with control characters or invalid UTF-8 mended");
  AddPart(out, BadPlaces, "bad CurrentPlayer places read as 0");
  if (HasBadCopyNumber) {
    if (!out.empty()) out += "; ";
    // Only the first 40 bytes of the refused value are quoted.
    out += "copy_number \"" + BadCopyNumber.substr(0, 40) + "\" ignored";
  }
  return out;
}

// The length of the well-formed UTF-8 sequence at the start of `s` that is no control
// character (C0, DEL, C1); 0 when there is none.
std::size_t CleanCharacter(std::string_view s) {
  // s must not be empty. The lead byte sets the length: C2..DF gives 2, E0..EF gives 3 and F0..F4
  // gives 4. 80..C1 (continuation bytes and overlong leads) and F5 and above give 0.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0 >= 0x20 && b0 != 0x7F ? 1 : 0;
  const std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
  if (n == 0 || b0 > 0xF4 || s.size() < n) return 0;
  // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4. For
  // example C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is accepted as 2 bytes.
  char32_t cp = b0 & (0x3F >> (n - 1));
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // The lowest code point per length rejects overlong forms. For example E0 80 80 decodes to 0,
  // below 0x800. Surrogates, values above 0x10FFFF and C1 controls are refused too.
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp <= 0x9F)) return 0;
  return n;
}

// Well-formed UTF-8 without control characters: nothing to mend.
bool IsClean(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Printable ASCII is stepped over without decoding.
    if (c >= 0x20 && c < 0x7F) {
      ++i;
      continue;
    }
    const std::size_t n = CleanCharacter(s.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Valid UTF-8 (bad sequences as U+FFFD) without control characters (C0, DEL and C1
// become spaces). True when anything had to change.
bool MendText(std::string& text) {
  if (IsClean(text)) return false;
  // A round trip through UTF-16 replaces bad sequences. The loop below then blanks what is still a
  // control character.
  std::string out = kav::Utf16ToUtf8(kav::Utf8ToUtf16(text));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto u = static_cast<unsigned char>(out[i]);
    if (u < 0x20 || u == 0x7F) {
      out[i] = ' ';
    } else if (u == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) {
      out.replace(i, 2, " ");  // U+0080..U+009F
    }
  }
  // The result is compared to the original to report whether anything actually changed.
  const bool changed = out != text;
  text = std::move(out);
  return changed;
}

// Cuts valid UTF-8 to at most `limit` bytes without splitting a character.
bool CutAtCharacter(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return false;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return true;
}

std::string ReadName(const kav::TKavXMLTag& tag, TAnswerFaults& faults) {
  const kav::TKavParserAttribute* a = tag.GetAttributeByName("name");
  // A missing name is an empty name and is not counted as a fault.
  if (a == nullptr) return {};
  // Entities are decoded, then the text is mended, then cut. Cutting last works on valid UTF-8,
  // which CutAtCharacter needs, and counts the name's final size.
  std::string name = EntityDecode(a->Value);
  if (MendText(name)) ++faults.NamesMended;
  if (CutAtCharacter(name, kMaxNameBytes)) ++faults.NamesCut;
  return name;
}

std::optional<std::int32_t> IntAttribute(const kav::TKavXMLTag& tag, std::string_view name) {
  const kav::TKavParserAttribute* a = tag.GetAttributeByName(name);
  // A missing or unparsable attribute both give nullopt.
  return a == nullptr ? std::nullopt : ParseInt32(a->Value);
}

void ReadPlayer(const kav::TKavXMLTag& tag, TScoreAnswerMode& mode, TAnswerFaults& faults) {
  // Once 1000 rows are kept, each further Player is only counted, not parsed.
  if (mode.Rows.size() >= kMaxAnswerRows) {
    ++faults.RowsOverCap;
    return;
  }
  const std::optional<std::int32_t> score = IntAttribute(tag, "score");
  if (!score) {
    ++faults.RowsBadScore;
    return;
  }
  TScoreRow& row = mode.Rows.emplace_back();
  row.Name = ReadName(tag, faults);
  row.Score = *score;
  // A missing or bad id is taken as -1 and not counted as a fault.
  row.Id = IntAttribute(tag, "id").value_or(-1);
}

void ReadCurrentPlayer(const kav::TKavXMLTag& tag, TScoreAnswerMode& mode, TAnswerFaults& faults) {
  // The place comes from the "score" attribute. If several CurrentPlayer elements appear, the last
  // one wins.
  const std::optional<std::int32_t> place = IntAttribute(tag, "score");
  if (!place || *place < 0) ++faults.BadPlaces;
  mode.Place = place && *place >= 0 ? *place : 0;
  mode.OnlineName = ReadName(tag, faults);
}

void ReadMode(const kav::TKavXMLTag& tag, TScoreAnswer& answer, TAnswerFaults& faults) {
  const std::optional<std::int32_t> number = IntAttribute(tag, "name");
  // Modes outside 0..kModeCount-1 are skipped. A repeated mode number gets a second entry of its
  // own.
  if (!number || *number < 0 || *number >= kModeCount) {
    ++faults.ModesOutOfRange;
    return;
  }
  TScoreAnswerMode& mode = answer.Modes.emplace_back();
  mode.Mode = *number;
  mode.Rows.reserve(std::min(tag.Tags.size(), kMaxAnswerRows));
  for (const auto& child : tag.Tags) {
    // Children other than Player and CurrentPlayer are ignored.
    if (child->Name == "Player")
      ReadPlayer(*child, mode, faults);
    else if (child->Name == "CurrentPlayer")
      ReadCurrentPlayer(*child, mode, faults);
  }
}

void ReadCopyNumber(const kav::TKavXMLTag& root, TScoreAnswer& answer, TAnswerFaults& faults) {
  const kav::TKavParserAttribute* a = root.GetAttributeByName("copy_number");
  // An absent copy_number leaves CopyNumber empty and is no fault. 0, negatives and non-numbers
  // are reported.
  if (a == nullptr) return;
  const std::optional<std::int32_t> n = ParseInt32(a->Value);
  if (n && *n >= 1) {
    answer.CopyNumber = *n;
  } else {
    faults.HasBadCopyNumber = true;
    faults.BadCopyNumber = a->Value;
  }
}

}  // namespace

bool ReadScoreAnswer(std::string_view text, TScoreAnswer& answer, std::string& warning, std::string& error) {
  // All outputs are reset, so a failed read never leaves parts of an earlier answer.
  answer = TScoreAnswer{};
  warning.clear();
  error.clear();
  kav::TKavParser parser;
  if (!parser.LoadFromString(text)) {
    error = "no XML answer (" + parser.LastError + ")";
    return false;
  }
  // The first top-level tag is taken as the root.
  const kav::TKavXMLTag* root = parser.GetTag(0);
  if (root == nullptr || root->Name != "HighestScores") {
    error = "wrong root \"" + (root == nullptr ? std::string() : root->Name.substr(0, 40)) + "\"";
    return false;
  }
  // A fault inside a start tag (a raw ">" in a value ends the tag there) silently
  // loses that element's attributes and nests what follows inside it: rows and whole
  // modes go missing, so the table read would be wrong.
  if (!parser.LastError.empty()) {
    error = "damaged answer (" + parser.LastError.substr(0, 200) + ")";
    return false;
  }
  TAnswerFaults faults;
  ReadCopyNumber(*root, answer, faults);
  std::size_t modes = 0;
  for (const auto& child : root->Tags) {
    if (child->Name != "Mode") continue;
    // The count includes Mode elements that ReadMode then refuses for their range. The ninth Mode
    // element is skipped even if earlier ones were dropped.
    if (++modes > static_cast<std::size_t>(kModeCount)) {
      ++faults.ModesOverCap;
      continue;
    }
    ReadMode(*child, answer, faults);
  }
  warning = faults.Summary();
  return true;
}

// =====================================================================================
// [SECTION] The exchange
// =====================================================================================

namespace {

// The digit appended after this prefix tells which step failed: 6 status or transport, 7
// incomplete body, 8 bad hex, 9 unreadable answer.
constexpr const char* kConnectionError = "TInternetCore.ConnectionThread Ex= ";

// Why a body that arrived whole cannot be decoded; empty when it can.
std::string HexProblem(std::string_view body) {
  if (!DecodeData(body)) return "answer is not hex";
  if (!IsCleanHexBody(body)) return "answer has an odd number of hex digits";
  return {};
}

// For example modes {1, 3} give "1_3_", which names the dump of the request.
std::string ModesPart(const std::vector<int>& modes) {
  std::string out;
  for (int m : modes) out += std::to_string(m) + "_";
  return out;
}

}  // namespace

TOnlineScoreEx::TOnlineScoreEx(TSettings settings, kav::TKavLogEngine* log)
    : settings_(std::move(settings)), log_(log) {}

void TOnlineScoreEx::ResetConnection() {
  Sent = false;
  Received = false;
  Data.clear();
}

const TScoreAnswer* TOnlineScoreEx::Response(int mode, int period) const {
  // Out-of-range indices give nullptr, just as an empty slot does.
  if (mode < 0 || mode >= kModeCount || period < 0 || period >= kPeriodCount) return nullptr;
  const auto& slot = responses_[mode][period];
  return slot ? &*slot : nullptr;
}

void TOnlineScoreEx::DropResponse(int mode, int period) {
  if (mode < 0 || mode >= kModeCount || period < 0 || period >= kPeriodCount) return;
  responses_[mode][period].reset();
}

void TOnlineScoreEx::ClearResponses() {
  for (auto& byMode : responses_)
    for (auto& slot : byMode) slot.reset();
  // Place goes with the cache, so clearing answers also forgets the shown mode's place.
  Place = 0;
}

void TOnlineScoreEx::Hint(const std::string& text) const {
  if (log_ != nullptr) log_->AddHint(text);
}

void TOnlineScoreEx::Warning(const std::string& text) const {
  if (log_ != nullptr) log_->AddWarning(text);
}

void TOnlineScoreEx::Error(const std::string& text) const {
  if (log_ != nullptr) log_->AddError(text);
}

void TOnlineScoreEx::Dump(const std::string& name, std::string_view text) const {
  if (!settings_.Debug) return;
  std::string path = settings_.DumpFolder;
  // With an empty DumpFolder the name is written as a bare relative path, and no folder is made. A
  // failed write is only a warning.
  if (!path.empty() && path.back() != '/') path += '/';
  if (!path.empty()) platform::MakeFolders(path);
  path += name;
  if (!platform::WriteFileAtomic(path, text)) Warning("TOnlineScoreEx - cannot write " + path);
}

// False, with nothing sent, when no usable server is configured.
bool TOnlineScoreEx::CheckServer() {
  // Each kind of message is logged once per object, and the two flags are kept apart so both kinds
  // can appear once each.
  if (Configured()) return true;
  if (!settings_.Server.Error.empty()) {
    if (!refusedLogged_) Error("TOnlineScoreEx - " + settings_.Server.Error);
    refusedLogged_ = true;
  } else {
    if (!offLogged_) Hint("TOnlineScoreEx - no score server configured");
    offLogged_ = true;
  }
  return false;
}

bool TOnlineScoreEx::Connection(const TScoreRequest& request, std::vector<std::size_t>* sentRows) {
  if (sentRows != nullptr) sentRows->clear();
  // State and Place are reset before the server check, so a false result never shows values from
  // an earlier exchange.
  ResetConnection();
  Place = 0;
  if (!CheckServer()) return false;
  try {
    Hint("TInternetCore.Connection - Start");
    const std::string text = FormXMLTabl(request, sentRows);
    if (text.empty()) {
      Error("TOnlineScoreEx.FormXMLTabl");
      return false;
    }
    // The answer is cached under the first requested mode even when it carries several modes.
    CurrentMode = request.Modes.front();
    CurrentPeriod = PeriodIndex(request.Period);
    Dump("online_score_send_" + ModesPart(request.Modes) + PeriodName(CurrentPeriod) + ".xml", text);
    Hint("TInternetCore.Connection - 1");
    const bool ok = Exchange(text, request);
    if (!ok && sentRows != nullptr) sentRows->clear();
    return ok;
  } catch (const std::exception& e) {
    Error(std::string("TInternetCore.Connection ") + e.what());
    if (sentRows != nullptr) sentRows->clear();
    return false;
  }
}

// Posts the request and reads the answer; one error line for any failure.
bool TOnlineScoreEx::Exchange(const std::string& text, const TScoreRequest& request) {
  const platform::HttpPostResult r =
      platform::HttpPost(settings_.Server.Base + "scores/quillory.php", "dat=" + EncodeData(text),
                         "application/x-www-form-urlencoded", settings_.UserAgent, settings_.ConnectTimeoutMs,
                         settings_.TotalTimeoutMs, settings_.MaxBytes);
  // Only a 2xx status counts as sent. Status 0 means no HTTP status arrived, so the transport
  // error text is logged instead.
  Sent = r.Status >= 200 && r.Status < 300;
  if (!Sent) {
    const std::string reason = r.Status != 0 ? "status " + std::to_string(r.Status) : r.Error;
    Error(kConnectionError + std::string("6 ") + reason);
    return false;
  }
  if (!r.Complete) {
    Error(kConnectionError + std::string("7 ") + r.Error);
    return false;
  }
  const std::string problem = HexProblem(r.Body);
  if (!problem.empty()) {
    Error(kConnectionError + std::string("8 ") + problem);
    return false;
  }
  // Received is set only after the body proved whole and valid hex. The decode below therefore has
  // a value.
  Received = true;
  Data = *DecodeData(r.Body);
  Dump("online_score_get_" + std::to_string(CurrentMode) + "_" + PeriodName(CurrentPeriod) + ".xml", Data);
  return TakeAnswer(request);
}

// Reads Data into the cache slot of the exchange and stores a new copy number.
bool TOnlineScoreEx::TakeAnswer(const TScoreRequest& request) {
  TScoreAnswer answer;
  std::string warning;
  std::string error;
  if (!ReadScoreAnswer(Data, answer, warning, error)) {
    Error(kConnectionError + std::string("9 ") + error);
    return false;
  }
  if (!warning.empty()) Warning("TOnlineScoreEx.ParseResponse - " + warning);
  for (const TScoreAnswerMode& mode : answer.Modes)
    if (mode.Mode == request.ShownMode) Place = mode.Place;
  // The copy number is handed on only when it differs from the request's and a callback is set.
  if (answer.CopyNumber && *answer.CopyNumber != request.CopyNumber && settings_.StoreCopyNumber)
    settings_.StoreCopyNumber(*answer.CopyNumber);
  // A failed read returns before this line, so the slot keeps its previous answer.
  if (CurrentMode >= 0 && CurrentMode < kModeCount && CurrentPeriod >= 0)
    responses_[CurrentMode][CurrentPeriod] = std::move(answer);
  return true;
}

}  // namespace scores
