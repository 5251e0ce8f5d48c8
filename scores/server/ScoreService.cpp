#include "scores/server/ScoreService.h"

#include <algorithm>
#include <charconv>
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

struct TPeriod {
  const char* Name;
  std::int64_t Seconds;  // 0: all time
};
constexpr TPeriod kPeriods[] = {{"Day", kDaySeconds}, {"Week", 7 * kDaySeconds}, {"Month", 30 * kDaySeconds},
                                {"All", 0}};

// What a request asks for, read before the store is touched.
struct TRequest {
  std::int32_t Copy = -1;
  std::int32_t Sender = -1;
  TPeriod Period{};
  std::vector<int> Modes;            // to answer: each once, in request order
  std::vector<TStoredResult> Rows;   // to store: without copy and time yet
};

TServiceAnswer Refuse(int status, std::string reason) {
  TServiceAnswer answer;
  answer.Status = status;
  answer.Text = std::move(reason);
  answer.Body = answer.Text + "\n";
  return answer;
}

// A strict decimal integer: optional "-", digits, nothing else.
std::optional<std::int64_t> ParseDecimal(std::string_view s) {
  std::int64_t value = 0;
  if (s.empty() || s.front() == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> DecimalAttribute(const kav::TKavXMLTag& tag, std::string_view name) {
  const kav::TKavParserAttribute* a = tag.GetAttributeByName(name);
  return a ? ParseDecimal(a->Value) : std::nullopt;
}

// An int32 attribute, or -1 when it is missing or no such number.
std::int32_t Int32Attribute(const kav::TKavXMLTag& tag, std::string_view name) {
  const std::optional<std::int64_t> v = DecimalAttribute(tag, name);
  return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<std::int32_t>(*v) : -1;
}

const TPeriod* FindPeriod(const kav::TKavXMLTag& root) {
  const kav::TKavParserAttribute* a = root.GetAttributeByName("extracts");
  if (!a) return nullptr;
  for (const TPeriod& p : kPeriods) {
    if (kav::SameTextAscii(a->Value, p.Name)) return &p;
  }
  return nullptr;
}

void ReadRows(const kav::TKavXMLTag& mode, int modeNumber, TRequest& request) {
  int read = 0;
  for (const auto& tag : mode.Tags) {
    if (tag->Name != "Player") continue;
    if (++read > kMaxRequestRows) break;
    const std::optional<std::int64_t> score = DecimalAttribute(*tag, "score");
    if (!score || *score < 0 || *score > INT32_MAX) continue;
    const kav::TKavParserAttribute* name = tag->GetAttributeByName("name");
    TStoredResult row;
    row.Player = request.Sender;
    row.Name = StoredName(name ? std::string_view(name->Value) : std::string_view());
    row.Mode = modeNumber;
    row.Score = static_cast<std::int32_t>(*score);
    row.ShownId = Int32Attribute(*tag, "id");
    request.Rows.push_back(std::move(row));
  }
}

void ReadModes(const kav::TKavXMLTag& root, TRequest& request) {
  int read = 0;
  for (const auto& tag : root.Tags) {
    if (tag->Name != "Mode") continue;
    if (++read > kMaxRequestModes) break;
    const std::optional<std::int64_t> mode = DecimalAttribute(*tag, "name");
    if (!mode || *mode < 0 || *mode > 7) continue;
    const int m = static_cast<int>(*mode);
    ReadRows(*tag, m, request);
    if (std::find(request.Modes.begin(), request.Modes.end(), m) == request.Modes.end()) request.Modes.push_back(m);
  }
}

// The request, or the refusal that answers it.
std::optional<TServiceAnswer> ReadRequest(std::string_view body, TRequest& request) {
  if (body.size() > kMaxRequestBytes) return Refuse(413, "the request is larger than 256 KiB");
  constexpr std::string_view kField = "dat=";
  if (body.substr(0, kField.size()) != kField) return Refuse(400, "the body is not dat=HEX");
  body.remove_prefix(kField.size());
  if (!IsCleanHexBody(body)) return Refuse(400, "the data is not hex of an even length");
  const std::optional<std::string> text = DecodeData(body);
  kav::TKavParser parser;
  if (!text || !parser.LoadFromString(*text) || parser.Tags.empty() || parser.Tags.front()->Name != "HighestScores")
    return Refuse(400, "the data is no document with the root HighestScores");
  const kav::TKavXMLTag& root = *parser.Tags.front();
  const TPeriod* period = FindPeriod(root);
  if (!period) return Refuse(400, "the period (extracts) is not Day, Week, Month or All");
  request.Period = *period;
  request.Copy = Int32Attribute(root, "copy_number");
  request.Sender = Int32Attribute(root, "sender_id");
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
  AddChild(*m, "CurrentPlayer", {{"score", kav::IntToStr(ranking.Place)}, {"name", WireName(ranking.Name)}});
  for (const TRankedResult& r : ranking.Rows) {
    AddChild(*m, "Player",
             {{"name", WireName(r.Name)}, {"score", kav::IntToStr(r.Score)}, {"id", kav::IntToStr(r.ShownId)}});
  }
}

std::int64_t OldestAt(const TPeriod& period, std::int64_t now) {
  // Inside the window means now - at < length, so a result exactly one length old is out.
  return period.Seconds == 0 ? INT64_MIN : now - period.Seconds + 1;
}

// Stores the rows and ranks the modes inside one transaction; the status says how it
// went (200, 503 or 500).
int Exchange(TRequest& request, std::int64_t now, ScoreStore& store, std::int64_t maxRows,
             kav::TKavXMLTag& root) {
  int status = 500;
  store.Transaction([&] {
    if (!request.Rows.empty()) {
      const std::optional<std::int64_t> rows = store.RowCount();
      if (!rows) return false;
      if (*rows >= maxRows) {
        status = 503;
        return false;
      }
    }
    const std::optional<std::int32_t> copy = store.AssignCopy(request.Copy);
    if (!copy) return false;
    for (TStoredResult& row : request.Rows) {
      row.Copy = *copy;
      row.At = now;
      if (!store.AddResult(row)) return false;
    }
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
  std::string name = kav::Utf16ToUtf8(kav::Utf8ToUtf16(EntityDecode(wireName)));
  for (char& c : name) {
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
  answer.Body = EncodeData(answer.Text);
  return answer;
}

}  // namespace scores
