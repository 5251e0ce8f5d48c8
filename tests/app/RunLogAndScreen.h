#pragma once
// For tests that run the program: its log's lines with their times and where a text
// first stands, and where a window's widget lies on the screen.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kav::test {

// One line of the log: its time stamp in ms and the text after it.
struct TLogLine {
  long Ms = 0;
  std::string Text;
};

inline std::vector<TLogLine> TimedLines(const std::string& log) {
  static const std::regex kStamp(R"(^\((\d+):(\d+):(\d+):(\d+)\)\s+(.*?)\r?$)");
  std::vector<TLogLine> lines;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    std::smatch m;
    if (std::regex_match(line, m, kStamp))
      lines.push_back({((std::stol(m[1]) * 60 + std::stol(m[2])) * 60 + std::stol(m[3])) * 1000 + std::stol(m[4]),
                       m[5]});
    at = end + 1;
  }
  return lines;
}

// The index of the first line from `from` on that contains `needle`; -1 when none.
inline long IndexOf(const std::vector<TLogLine>& lines, const std::string& needle, long from = 0) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < lines.size(); ++i)
    if (lines[i].Text.find(needle) != std::string::npos) return static_cast<long>(i);
  return -1;
}

// The count of errors the log's last line reports; -1 when it has none.
inline int ErrorCount(const std::string& log) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(R"(\[ Errors : (\d+) ,)")) ? std::stoi(m[1]) : -1;
}

// Each needle found after the one before it: the first one missing or out of order, or
// empty when all stand in order.
inline std::string FirstOutOfOrder(const std::string& log, const std::vector<std::string>& needles) {
  std::size_t at = 0;
  for (const std::string& n : needles) {
    const std::size_t found = log.find(n, at);
    if (found == std::string::npos) return n;
    at = found + n.size();
  }
  return {};
}

// The time of the line at `index`; -1 for no line.
inline long MsAt(const std::vector<TLogLine>& lines, long index) {
  return index < 0 ? -1 : lines[static_cast<std::size_t>(index)].Ms;
}

// The indexes of the lines that contain `needle`, from `from` on.
inline std::vector<long> AllOf(const std::vector<TLogLine>& lines, const std::string& needle, long from = 0) {
  std::vector<long> found;
  for (long i = std::max(from, 0L); i < static_cast<long>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].Text.find(needle) != std::string::npos) found.push_back(i);
  return found;
}

// How many lines in [from, to) contain `needle` (to -1: up to the end).
inline int CountOf(const std::vector<TLogLine>& lines, const std::string& needle, long from = 0, long to = -1) {
  const std::size_t end = to < 0 ? lines.size() : std::min(lines.size(), static_cast<std::size_t>(to));
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < end; ++i)
    if (lines[i].Text.find(needle) != std::string::npos) ++n;
  return n;
}

// A point on the 800 x 600 screen; (-1, -1) when unknown.
struct TPoint {
  int X = -1, Y = -1;
};

// The width and height of a PNG file from its header; (-1, -1) when it is not one.
inline TPoint PngSize(const std::filesystem::path& file) {
  const std::string bytes = ReadAll(file.string()).substr(0, 24);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {};
  auto word = [&bytes](std::size_t at) {
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 256 + static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return {word(16), word(20)};
}

// The value of attribute `name` in an element's text; empty when absent.
inline std::string AttributeOf(const std::string& tag, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(tag, m, std::regex("\\s" + name + R"(="([^"]*)\")"))) return {};
  return m[1];
}

// The first "x,y" pair of a text; (-1, -1) when there is none.
inline TPoint PairOf(const std::string& text) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"((-?\d+)\s*,\s*(-?\d+))"))) return {};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

// The screen rectangle of widget `name` of window `window` (the window file in
// content/ui; its form centred on the screen unless `placed` and the form gives Left
// and Top): left, top, right, bottom; all -1 when unknown.
inline std::vector<int> WidgetRect(const std::string& window, const std::string& name, bool placed = true) {
  const std::filesystem::path file =
      std::filesystem::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "content" / "ui" /
      (window + ".xml");
  const std::string ui = ReadAll(file.string());
  auto property = [&ui](const std::string& object, const std::string& key) -> int {
    const std::size_t at = ui.find("<p n=\"Name\">" + object + "</p>");
    if (at == std::string::npos) return -1;
    const std::string body = ui.substr(at, ui.find("</o>", at) - at);
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("<p n=\"" + key + R"(">(-?\d+)</p>)"))) return -1;
    return std::stoi(m[1]);
  };
  const int formW = property(window, "Width"), formH = property(window, "Height");
  const int formL = placed ? property(window, "Left") : -1, formT = placed ? property(window, "Top") : -1;
  const int left = property(name, "Left"), top = property(name, "Top");
  const int w = property(name, "Width"), h = property(name, "Height");
  if (formW < 0 || formH < 0 || left < 0 || top < 0 || w < 0 || h < 0) return {-1, -1, -1, -1};
  const int x = (formL >= 0 ? formL : (800 - formW) / 2) + left, y = (formT >= 0 ? formT : (600 - formH) / 2) + top;
  return {x, y, x + w, y + h};
}

// The centre of widget `name` of window `window`, its form centred on the screen.
inline TPoint ButtonCentre(const std::string& window, const std::string& name) {
  const std::vector<int> r = WidgetRect(window, name, false);
  if (r[0] < 0) return {};
  return {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
}

}  // namespace kav::test
