/*
 * Answers one score request apart from HTTP. ReadRequest checks the body's size, its "dat=" prefix
 * and its hex, decodes and parses the XML, and collects the period, copy, sender, modes and rows
 * into a TRequest without touching the store. Exchange then runs one store transaction that
 * assigns the copy, adds the rows and ranks each mode asked for, writing Mode elements into the
 * answer's root; any false return rolls the transaction back. ScoreService turns the outcome into
 * a TServiceAnswer and hex-encodes only the 200 answer.
 */
#include "scores/server/ScoreService.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "scores/ScoreWire.h"

namespace scores {
namespace {

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// The length of each period (see PeriodName); 0: all time.
constexpr std::int64_t kPeriodSeconds[kPeriodCount] = {kDaySeconds, 7 * kDaySeconds, 30 * kDaySeconds, 0};

// What a request asks for, read before the store is touched.
struct TRequest {
  // -1 when copy_number is missing or no int32; AssignCopy looks up only positive numbers, so such
  // a request is issued a new copy.
  std::int32_t Copy = -1;
  // Stored as each row's player and used with the copy to find the requester's own place; -1 when
  // missing.
  std::int32_t Sender = -1;
  int Period = 0;
  std::vector<int> Modes;            // to answer: each once, in request order
  std::vector<TStoredResult> Rows;   // to store: without copy and time yet
};

// The refusal body is the reason as plain text with a newline, never hex.
TServiceAnswer Refuse(int status, std::string reason) {
  TServiceAnswer answer;
  answer.Status = status;
  answer.Text = std::move(reason);
  answer.Body = answer.Text + "\n";
  return answer;
}

// nullopt both for a missing attribute and for one that is not a whole int32.
std::optional<std::int32_t> IntAttribute(const kav::TKavXMLTag& tag, std::string_view name) {
  const kav::TKavParserAttribute* a = tag.GetAttributeByName(name);
  return a ? ParseInt32(a->Value) : std::nullopt;
}

// The period `extracts` names; -1 when it names none.
int FindPeriod(const kav::TKavXMLTag& root) {
  const kav::TKavParserAttribute* a = root.GetAttributeByName("extracts");
  return a ? PeriodIndex(a->Value) : -1;
}

void ReadRows(const kav::TKavXMLTag& mode, int modeNumber, TRequest& request) {
  int read = 0;
  for (const auto& tag : mode.Tags) {
    if (tag->Name != "Player") continue;
    // The counter counts every Player tag, including those dropped for a bad score below, so the
    // 101st Player tag ends the loop whatever came before.
    if (++read > kMaxRequestRows) break;
    const std::optional<std::int32_t> score = IntAttribute(*tag, "score");
    // A missing, non-numeric or negative score drops the row; a score of 0 is kept.
    if (!score || *score < 0) continue;
    const kav::TKavParserAttribute* name = tag->GetAttributeByName("name");
    TStoredResult row;
    row.Player = request.Sender;
    row.Name = StoredName(name ? std::string_view(name->Value) : std::string_view());
    row.Mode = modeNumber;
    row.Score = *score;
    // A missing or unreadable id is stored as -1.
    row.ShownId = IntAttribute(*tag, "id").value_or(-1);
    request.Rows.push_back(std::move(row));
  }
}

void ReadModes(const kav::TKavXMLTag& root, TRequest& request) {
  int read = 0;
  for (const auto& tag : root.Tags) {
    if (tag->Name != "Mode") continue;
    // Every Mode tag counts toward the limit, including those refused for a bad name just below.
    if (++read > kMaxRequestModes) break;
    const std::optional<std::int32_t> mode = IntAttribute(*tag, "name");
    if (!mode || *mode < 0 || *mode >= kModeCount) continue;
    const int m = *mode;
    ReadRows(*tag, m, request);
    // A repeated mode adds its rows each time but is answered once, at its first place: modes 3,
    // 1, 3 are answered as 3, 1.
    if (std::find(request.Modes.begin(), request.Modes.end(), m) == request.Modes.end()) request.Modes.push_back(m);
  }
}

// The request, or the refusal that answers it.
std::optional<TServiceAnswer> ReadRequest(std::string_view body, TRequest& request) {
  // Checked here as well, so the bound holds for callers that do not read through the HTTP server.
  if (body.size() > kMaxRequestBytes) return Refuse(413, "the request is larger than 256 KiB");
  constexpr std::string_view kField = "dat=";
  if (body.substr(0, kField.size()) != kField) return Refuse(400, "the body is not dat=HEX");
  body.remove_prefix(kField.size());
  // Either case of hex digit passes, but an odd length is refused here even though DecodeData
  // alone would accept it.
  if (!IsCleanHexBody(body)) return Refuse(400, "the data is not hex of an even length");
  const std::optional<std::string> text = DecodeData(body);
  kav::TKavParser parser;
  if (!text || !parser.LoadFromString(*text) || parser.Tags.empty() || parser.Tags.front()->Name != "HighestScores")
    return Refuse(400, "the data is no document with the root HighestScores");
  const kav::TKavXMLTag& root = *parser.Tags.front();
  request.Period = FindPeriod(root);
  // A missing extracts attribute or an unknown name gives -1; the name is matched without regard
  // to ASCII case.
  if (request.Period < 0) return Refuse(400, "the period (extracts) is not Day, Week, Month or All");
  request.Copy = IntAttribute(root, "copy_number").value_or(-1);
  request.Sender = IntAttribute(root, "sender_id").value_or(-1);
  ReadModes(root, request);
  return std::nullopt;
}

kav::TKavXMLTag* AddChild(kav::TKavXMLTag& parent, std::string_view name,
                          std::initializer_list<std::pair<std::string_view, std::string>> attributes) {
  kav::TKavXMLTag* tag = parent.AddTag(name);
  for (const auto& [n, v] : attributes) tag->AddAttribute(n, v);
  return tag;
}

std::string WireName(const std::string& name) { return EntityEncode(name, std::string::npos); }

void WriteMode(kav::TKavXMLTag& root, int mode, const TRanking& ranking) {
  kav::TKavXMLTag* m = AddChild(root, "Mode", {{"name", kav::IntToStr(mode)}});
  // The "score" attribute of CurrentPlayer carries the requester's place, not a score.
  AddChild(*m, "CurrentPlayer", {{"score", kav::IntToStr(ranking.Place)}, {"name", WireName(ranking.Name)}});
  for (const TRankedResult& r : ranking.Rows) {
    AddChild(*m, "Player",
             {{"name", WireName(r.Name)}, {"score", kav::IntToStr(r.Score)}, {"id", kav::IntToStr(r.ShownId)}});
  }
}

std::int64_t OldestAt(int period, std::int64_t now) {
  // Inside the window means now - at < length, so a result exactly one length old is out.
  const std::int64_t seconds = kPeriodSeconds[period];
  // E.g. Day with now = 100000: 100000 - 86400 + 1 = 13601, so a result at 13600, exactly one day
  // old, is left out; "All" yields INT64_MIN and keeps every row.
  return seconds == 0 ? INT64_MIN : now - seconds + 1;
}

// Stores the rows and ranks the modes inside one transaction; the status says how it
// went (200, 503 or 500).
int Exchange(TRequest& request, std::int64_t now, ScoreStore& store, std::int64_t maxRows,
             kav::TKavXMLTag& root) {
  // Every false return inside the work that does not set 503 leaves 500, which ScoreService
  // reports as a store failure.
  int status = 500;
  store.Transaction([&] {
    // A full store refuses only requests carrying rows; a request that only asks for tables is
    // still answered.
    if (!request.Rows.empty()) {
      const std::optional<std::int64_t> rows = store.RowCount();
      if (!rows) return false;
      if (*rows >= maxRows) {
        status = 503;
        return false;
      }
    }
    // A copy is assigned even when no rows are sent, and its number goes back in the answer.
    const std::optional<std::int32_t> copy = store.AssignCopy(request.Copy);
    if (!copy) return false;
    for (TStoredResult& row : request.Rows) {
      row.Copy = *copy;
      // All rows of one request share the same time.
      row.At = now;
      if (!store.AddResult(row)) return false;
    }
    // The root attribute is added before any Mode child is written.
    root.AddAttribute("copy_number", kav::IntToStr(*copy));
    for (int mode : request.Modes) {
      const std::optional<TRanking> ranking =
          store.Rank(mode, OldestAt(request.Period, now), *copy, request.Sender, kMaxTableRows);
      if (!ranking) return false;
      WriteMode(root, mode, *ranking);
    }
    status = 200;
    return true;
  });
  return status;
}

}  // namespace

std::string StoredName(std::string_view wireName) {
  // Decoding entities may produce invalid UTF-8 from raw input; the round trip through UTF-16
  // replaces it with U+FFFD before the name is stored.
  std::string name = kav::Utf16ToUtf8(kav::Utf8ToUtf16(EntityDecode(wireName)));
  for (char& c : name) {
    // Each byte below 0x20 and DEL becomes a space, so tabs and newlines cannot reach the stored
    // name; bytes of 0x80 and above are left alone, so multi-byte characters survive.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (name.size() > kMaxNameBytes) {
    std::size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

TServiceAnswer ScoreService(std::string_view body, std::int64_t now, ScoreStore& store, std::int64_t maxRows) {
  TRequest request;
  if (std::optional<TServiceAnswer> refused = ReadRequest(body, request)) return *refused;
  kav::TKavXMLTag root("HighestScores");
  const int status = Exchange(request, now, store, maxRows, root);
  if (status == 503) return Refuse(503, "the score store is full; nothing was stored");
  if (status != 200) return Refuse(500, "the score store failed; nothing was stored");
  TServiceAnswer answer;
  answer.Text = root.GetXMLString(0);
  // Only a 200 answer is hex-encoded; the refusals above keep their plain-text body.
  answer.Body = EncodeData(answer.Text);
  return answer;
}

}  // namespace scores
