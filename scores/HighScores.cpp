#include "scores/HighScores.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavUnicode.h"
#include "platform/Paths.h"
#include "scores/ScoreWire.h"

namespace scores {

namespace {

// The attributes of a file line, in order: each `name="value"` outside the quoted
// values (a value never holds a double quote: it is written with entities). Text inside
// a value is never taken for an attribute, so a message reading `score="` cannot hide
// the real score.
std::vector<std::pair<std::string_view, std::string_view>> Attributes(std::string_view line) {
  std::vector<std::pair<std::string_view, std::string_view>> found;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t eq = line.find("=\"", i);
    const std::size_t quote = line.find('"', i);
    if (eq == std::string_view::npos || quote < eq) break;  // an unpaired quote ends the line
    std::size_t begin = eq;
    while (begin > i && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_')) --begin;
    const std::size_t end = line.find('"', eq + 2);
    if (end == std::string_view::npos) break;
    found.emplace_back(line.substr(begin, eq - begin), line.substr(eq + 2, end - eq - 2));
    i = end + 1;
  }
  return found;
}

// The value of the first attribute of that name; empty when it is missing.
std::string_view AttributeValue(const std::vector<std::pair<std::string_view, std::string_view>>& attributes,
                                std::string_view name) {
  for (const auto& [n, v] : attributes)
    if (n == name) return v;
  return {};
}

bool ToInt32(std::string_view text, std::int32_t& out) {
  const std::optional<std::int32_t> v = ParseInt32(text);
  if (v) out = *v;
  return v.has_value();
}

// Text shown in the grid: valid UTF-8 (bad sequences become U+FFFD) on one line.
std::string CleanText(std::string_view text) { return OneLine(kav::Utf16ToUtf8(kav::Utf8ToUtf16(text))); }

// The first nine space-separated numbers of a Caps text; a trailing empty word and
// any words after the ninth are ignored.
bool ReadCaps(std::string_view text, TCaps& caps) {
  caps.fill(0);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t start = 0;
  for (int i = 0; i < kCapsCount && start < text.size(); ++i) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (!ToInt32(text.substr(start, end - start), caps[i])) return false;
    start = end + 1;
  }
  return true;
}

// One entry of the file; false when the line does not convert.
bool ReadLine(std::string_view line, THighScore& entry) {
  if (line.find('\0') != std::string_view::npos) return false;
  const auto attributes = Attributes(line);
  entry.Name = CleanText(kav::DecodeXMLEntities(AttributeValue(attributes, "name")));
  entry.Message = CleanText(kav::DecodeXMLEntities(AttributeValue(attributes, "Message")));
  if (!ToInt32(AttributeValue(attributes, "score"), entry.Score)) return false;
  if (!ToInt32(AttributeValue(attributes, "Ultimate"), entry.Mode)) return false;
  if (!ToInt32(AttributeValue(attributes, "Id"), entry.Id)) return false;
  entry.CapsText = std::string(AttributeValue(attributes, "Caps"));
  if (!ReadCaps(entry.CapsText, entry.Caps)) return false;
  entry.Submitted = AttributeValue(attributes, "Submit") == "1";
  entry.Transient = false;
  return true;
}

// The file's lines; CR LF, CR and LF all end a line, a UTF-8 byte-order mark is dropped.
std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string out(text);
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return out;
}

std::size_t AddHighScore(std::string_view name, std::string_view message, int submit, THighScores& table,
                         std::int32_t id, const TCaps& caps, std::int32_t mode, std::int32_t score) {
  std::size_t p = 0;
  while (p < table.size() && table[p].Score >= score) ++p;
  THighScore entry;
  entry.Name = OneLine(name);
  entry.Message = OneLine(message);
  entry.Score = score;
  entry.Mode = mode;
  entry.Id = id;
  entry.Caps = caps;
  entry.Submitted = submit == 1;
  table.insert(table.begin() + static_cast<std::ptrdiff_t>(p), std::move(entry));
  return p;
}

// The rows are ordered through small (score, index) keys and each entry is moved once,
// rather than moving whole entries around while sorting.
void AddHighScores(THighScores& table, std::vector<THighScore>&& rows) {
  if (table.empty()) {
    table.swap(rows);
  } else {
    table.reserve(table.size() + rows.size());
    std::move(rows.begin(), rows.end(), std::back_inserter(table));
  }
  rows.clear();
  std::vector<std::pair<std::int32_t, std::uint32_t>> keys;
  keys.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) keys.emplace_back(table[i].Score, static_cast<std::uint32_t>(i));
  // Best first; equal scores in their order of arrival.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  THighScores sorted;
  sorted.reserve(table.size());
  for (const auto& key : keys) sorted.push_back(std::move(table[key.second]));
  table.swap(sorted);
}

THighScoreLoad ReadHighScoreText(std::string_view text, THighScores& table) {
  THighScoreLoad result;
  result.Present = true;
  table.clear();
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Blank(lines[i])) continue;
    THighScore entry;
    if (ReadLine(lines[i], entry)) {
      table.push_back(std::move(entry));
    } else if (result.Skipped++ == 0) {
      result.FirstSkippedLine = i + 1;
    }
  }
  return result;
}

THighScoreLoad LoadHighScore(const std::string& path, THighScores& table, kav::TKavLogEngine* log) {
  THighScoreLoad result;
  table.clear();
  if (!platform::FileExists(path)) {
    const std::string problem = platform::FileReadProblem(path);
    if (problem == "not found") return result;
    result.Present = true;
    result.Readable = false;
    if (log) log->AddError("TKavGameEngine.LoadHighScore (" + path + ") - the file cannot be read: " + problem);
    return result;
  }
  result.Present = true;
  std::string bytes;
  if (!platform::ReadFile(path, bytes)) {
    result.Readable = false;
    if (log)
      log->AddError("TKavGameEngine.LoadHighScore (" + path + ") - the file cannot be read: " +
                    platform::FileReadProblem(path));
    return result;
  }
  const THighScoreLoad read = ReadHighScoreText(bytes, table);
  result.Skipped = read.Skipped;
  result.FirstSkippedLine = read.FirstSkippedLine;
  if (result.Skipped > 0 && log)
    log->AddWarning("TKavGameEngine.LoadHighScore (" + path + ") - " + std::to_string(result.Skipped) +
                    " broken line(s) skipped, the first is line " + std::to_string(result.FirstSkippedLine));
  return result;
}

std::string HighScoreFileText(const THighScores& table) {
  std::string text;
  for (const THighScore& e : table) {
    if (e.Transient) continue;
    text += "<High name=\"" + kav::EncodeXMLEntities(OneLine(e.Name)) + "\" Message=\"" +
            kav::EncodeXMLEntities(OneLine(e.Message)) + "\" score=\"" + std::to_string(e.Score) +
            "\" Ultimate=\"" + std::to_string(e.Mode) + "\" Caps=\"";
    for (const std::int32_t cap : e.Caps) text += std::to_string(cap) + " ";
    text += "\" Id=\"" + std::to_string(e.Id) + "\" Submit=\"" + (e.Submitted ? "1" : "0") + "\" />\r\n";
  }
  return text;
}

bool SaveHighScore(const std::string& path, const THighScores& table, kav::TKavLogEngine* log) {
  // A file that exists but cannot be read is moved aside before anything replaces it.
  const std::string problem = platform::FileReadProblem(path);
  if (!problem.empty() && problem != "not found") {
    std::error_code error;
    std::filesystem::rename(path, path + ".damaged", error);
    if (log)
      log->AddError("TKavGameEngine.SaveHighScore (" + path + ") - the unreadable file " +
                    (error ? "could not be kept: " + error.message() : "is kept as " + path + ".damaged"));
  }
  if (platform::ReplaceFileKeepingBackup(path, HighScoreFileText(table)) == platform::ReplaceResult::Failed) {
    if (log) log->AddError("TKavGameEngine.SaveHighScore (" + path + ")");
    return false;
  }
  return true;
}

THighScoreLoad MakeHighScores(const std::string& path, const std::vector<TProfileScore>& profiles,
                              THighScores& table, kav::TKavLogEngine* log) {
  const THighScoreLoad load = LoadHighScore(path, table, log);
  for (const TProfileScore& profile : profiles) {
    std::int32_t coins = 0;
    if (!profile.HasTotalCoins || profile.TotalCoins == "0" || !profile.ShowInHighScores) continue;
    if (!ToInt32(profile.TotalCoins, coins)) {
      if (log) log->AddError("TKavGameEngine.MakeHighScores - the running total of " + profile.Name + " is no number");
      continue;
    }
    TCaps caps{};
    for (std::size_t i = 0; i < caps.size() && i < profile.Caps.size(); ++i) caps[i] = profile.Caps[i];
    const std::size_t at = AddHighScore(CleanText(profile.Name), "", -1, table, profile.PlayerId, caps, 0, coins);
    table[at].Transient = true;
    if (profile.HasSubmit) table[at].Submitted = profile.Submit;
  }
  return load;
}

}  // namespace scores
