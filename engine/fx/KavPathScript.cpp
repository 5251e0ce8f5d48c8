// The path-script language of the piecewise function:
//
//   Set Linear; Set Timing 0.5; Path (0,0) -- "0.3" (100,0) .. [30] {2,1} (100,100);
//   Ending Stop (100,100);
//
// Statements end with ";" (text after the last one is ignored); the keyword before the
// first space is "Set", "Path" or "Ending" in any case, anything else is skipped.
// Numbers that are not numbers read as 0: a script never raises.
#include <numbers>
#include <vector>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorphFunc.h"

namespace kav {

namespace {

constexpr auto npos = std::string_view::npos;

// A node of a "Path" statement: its point and the settings of the piece leaving it.
struct TNode {
  TKavVector Point;
  float Timing, FirstAngle, SecondAngle, CorrectionFirst, CorrectionSecond;
  bool Bezier;
};

// Up to three comma-separated numbers; fields beyond the third are ignored.
TKavVector ReadNumbers(std::string_view text) {
  TKavVector v;
  int i = 0;
  for (std::size_t from = 0; i < 3; ++i) {
    const std::size_t comma = text.find(',', from);
    v[i] = FxStrToFloatZero(text.substr(from, comma == npos ? npos : comma - from));
    if (comma == npos) break;
    from = comma + 1;
  }
  return v;
}

// The text between `open` and the next `close` in s (to the end without a close);
// false when s has no `open`.
bool Enclosed(std::string_view s, char open, char close, std::string_view& inner) {
  const std::size_t b = s.find(open);
  if (b == npos) return false;
  const std::size_t e = s.find(close, b + 1);
  inner = s.substr(b + 1, e == npos ? npos : e - b - 1);
  return true;
}

// "[a]" or "{c}" sets both values, "[a1,a2]" each; an empty field keeps its value.
void ReadPair(std::string_view inner, float& first, float& second) {
  const std::size_t comma = inner.find(',');
  const std::string_view a = Trim(inner.substr(0, comma));
  if (comma == npos) {
    if (!a.empty()) first = second = FxStrToFloatZero(a);
    return;
  }
  const std::string_view b = Trim(inner.substr(comma + 1));
  if (!a.empty()) first = FxStrToFloatZero(a);
  if (!b.empty()) second = FxStrToFloatZero(b.substr(0, b.find(',')));
}

// A timing text: seconds, or with a leading "+" a speed (stored negated).
float ReadTiming(std::string_view text) {
  text = Trim(text);
  const float v = FxStrToFloatZero(text);
  return !text.empty() && text[0] == '+' ? -v : v;
}

TNode ReadNode(std::string_view text, const TKavPiecewiseFunc& f) {
  TNode n{{}, f.Timing, f.FirstAngle, f.SecondAngle, f.PosCorrectionFirst, f.PosCorrectionSecond, f.Bezier};
  const std::size_t close = text.find(')');
  n.Point = ReadNumbers(text.substr(1, close == npos ? npos : close - 1));
  const std::string_view after = close == npos ? std::string_view() : text.substr(close + 1);
  std::string_view inner;
  if (Enclosed(after, '[', ']', inner)) ReadPair(inner, n.FirstAngle, n.SecondAngle);
  if (Enclosed(after, '{', '}', inner)) ReadPair(inner, n.CorrectionFirst, n.CorrectionSecond);
  const std::size_t q1 = after.find('"');
  const std::size_t q2 = q1 == npos ? npos : after.find('"', q1 + 1);
  if (q2 != npos) n.Timing = ReadTiming(after.substr(q1 + 1, q2 - q1 - 1));
  if (text.find("..") != npos)
    n.Bezier = true;
  else if (text.find("--") != npos)
    n.Bezier = false;
  return n;
}

// Every "(" starts a node that runs to the next "(".
void ReadPath(std::string_view arg, const TKavPiecewiseFunc& f, std::vector<TNode>& nodes) {
  for (std::size_t p = arg.find('('); p != npos;) {
    const std::size_t next = arg.find('(', p + 1);
    nodes.push_back(ReadNode(arg.substr(p, next == npos ? npos : next - p), f));
    p = next;
  }
}

void RunSet(std::string_view arg, TKavPiecewiseFunc& f) {
  const std::string low = LowerCaseAscii(arg);
  if (low == "bezier" || low == "linear") {
    f.Bezier = low == "bezier";
    return;
  }
  const std::size_t space = arg.find(' ');
  if (space == npos) return;
  const std::string name = LowerCaseAscii(arg.substr(0, space));
  const std::string_view value = Trim(arg.substr(space + 1));
  if (value.empty()) return;
  const float v = FxStrToFloatZero(value);
  if (name == "timing") f.Timing = ReadTiming(value);
  else if (name == "firstangle") f.FirstAngle = v;
  else if (name == "secondangle") f.SecondAngle = v;
  else if (name == "poscorrectionfirst") f.PosCorrectionFirst = v;
  else if (name == "poscorrectionsecond") f.PosCorrectionSecond = v;
}

void RunEnding(std::string_view arg, TKavPiecewiseFunc& f) {
  const std::string low = LowerCaseAscii(arg);
  if (low == "loop" || low == "reverse") {
    f.Ending = low == "loop" ? kEndingLoop : kEndingReverse;
    return;
  }
  const std::size_t space = arg.find(' ');
  if (space == npos) return;
  const std::string mode = LowerCaseAscii(arg.substr(0, space));
  const std::string_view rest = arg.substr(space + 1);
  const std::size_t open = rest.find('(');
  const std::size_t close = open == npos ? npos : rest.find(')', open + 1);
  if (close == npos || Trim(rest.substr(open + 1, close - open - 1)).empty()) return;
  f.FinalValue = CutToDim(ReadNumbers(rest.substr(open + 1, close - open - 1)), f.Dim);
  if (mode == "reversestop") f.Ending = kEndingReverseStop;
  else if (mode == "stop") f.Ending = kEndingStop;
}

void RunStatement(std::string_view statement, TKavPiecewiseFunc& f, std::vector<TNode>& nodes) {
  const std::size_t space = statement.find(' ');
  if (space == npos) return;
  const std::string_view keyword = statement.substr(0, space), arg = Trim(statement.substr(space + 1));
  if (SameTextAscii(keyword, "set")) RunSet(arg, f);
  else if (SameTextAscii(keyword, "path")) ReadPath(arg, f, nodes);
  else if (SameTextAscii(keyword, "ending")) RunEnding(arg, f);
}

float Radians(float degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); }

void Handles(TKavPiecewiseFunc& f, int k, const TNode& n) {
  f.UpdateHandles(k, Radians(n.FirstAngle), Radians(n.SecondAngle), n.CorrectionFirst, n.CorrectionSecond);
}

// Pieces between consecutive nodes, their handles (the first point last, so that a
// lone start point mirrors a handle already in place), then their durations.
void BuildPath(TKavPiecewiseFunc& f, const std::vector<TNode>& nodes) {
  const int p = static_cast<int>(f.Pieces().size());
  const int k0 = f.KeyPointCount();
  for (std::size_t j = 0; j + 1 < nodes.size(); ++j)
    f.AddPiece(nodes[j].Bezier ? 1 : 0, nodes[j].Point, nodes[j + 1].Point);
  const int k1 = f.KeyPointCount();
  const int last = static_cast<int>(nodes.size()) - 1;
  for (int k = k0 + 2; k <= k1; ++k) Handles(f, k, nodes[static_cast<std::size_t>(std::min(k - k0 - 1, last))]);
  Handles(f, k0 + 1, nodes[0]);
  for (int j = 0; j < last; ++j) {
    const float timing = nodes[static_cast<std::size_t>(j)].Timing;
    if (timing >= 0.0f)
      f.SetPieceDuration(p + j, RoundToInt32(static_cast<double>(timing) * 1000.0));
    else
      f.SetPieceSpeed(p + j, -timing);
  }
}

}  // namespace

void TKavPiecewiseFunc::ApplyScript(std::string_view text) {
  if (Trim(text).empty()) return;
  std::string s(text);
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  std::vector<TNode> nodes;
  for (std::size_t from = 0, semi; (semi = s.find(';', from)) != std::string::npos; from = semi + 1)
    RunStatement(Trim(std::string_view(s).substr(from, semi - from)), *this, nodes);
  if (nodes.size() >= 2) BuildPath(*this, nodes);
}

}  // namespace kav
