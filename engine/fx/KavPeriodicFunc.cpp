// The periodic morph function and the reader of its sine expressions.
#include <numbers>

#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorphFunc.h"

namespace kav {

namespace {

// Adding a quarter turn to a sine's phase gives the matching cosine, since cos(x) equals sin(x +
// pi/2), so each cos is stored as a sine.
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
constexpr auto npos = std::string_view::npos;

// Line breaks, tabs and spaces removed, lower-cased.
std::string Normalize(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return s;
}

std::string Without(std::string_view text, std::string_view drop) {
  std::string s;
  for (char c : text)
    if (drop.find(c) == npos) s.push_back(c);
  return s;
}

// Position of the first "sin" or "cos" at or after `from`; npos when neither.
std::size_t FirstFunction(std::string_view s, std::size_t from = 0) {
  // A miss returns npos, the largest size_t, so the minimum is the earlier hit, and npos only when
  // both miss.
  const std::size_t a = s.find("sin", from), b = s.find("cos", from);
  return std::min(a, b);
}

// A factor written before a function or a "t": "" 1, "+" 1, "-" -1, else a number.
float Coefficient(std::string_view text) {
  const std::string s = Without(text, "*");
  if (s.empty() || s == "+") return 1.0f;
  if (s == "-") return -1.0f;
  return FxStrToFloat(s);
}

struct TBracket {
  std::size_t Begin;  // first character inside
  std::size_t End;    // the closing bracket
};

// The bracketed argument of the function name that ends just before `from`.
TBracket BracketAfter(std::string_view s, std::size_t from, std::string_view expression) {
  // The search starts at from, skipping anything between the name and the bracket; depth counting
  // lets the argument hold nested brackets, as in sin(2*sin(t)+1).
  const std::size_t open = s.find('(', from);
  if (open == npos) throw TKavFxError("Open bracket not found in expression " + Quoted(expression));
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return {open + 1, i};
  }
  throw TKavFxError("Mismatching brackets in expression " + Quoted(expression));
}

// An argument a*t + b: the coefficient a and the offset b.
void ReadLinear(std::string_view text, float& a, float& b) {
  // The last sign splits the argument into a part with t and a constant part, in either order:
  // "2*t+1" gives a = 2 and b = 1, while "-t" has an empty head, so a is -1 and b is left as it
  // was.
  const std::size_t sign = text.find_last_of("+-");
  if (sign != npos) {
    const std::string_view head = text.substr(0, sign), tail = text.substr(sign);
    const bool headT = head.find('t') != npos, tailT = tail.find('t') != npos;
    if (headT && tailT) throw TKavFxError("Invalid sine argument " + Quoted(text));
    const std::string_view factor = headT ? head : tail, offset = headT ? tail : head;
    a = Coefficient(Without(factor, "*t"));
    if (!offset.empty()) b = FxStrToFloat(offset);
    return;
  }
  const std::size_t t = text.find('t');
  if (t == npos) return;
  const std::size_t star = text.find('*');
  if (star == npos) {
    a = 1.0f;
    return;
  }
  // Without a sign, the factor is the number on the far side of the star from t, so "t*3" and
  // "3*t" both give a = 3.
  a = FxStrToFloat(star < t ? text.substr(0, star) : text.substr(star + 1));
}

bool IsCos(std::string_view s, std::size_t at) { return s.substr(at, 3) == "cos"; }

// The main function's argument: an optional inner function first, then a*t + b.
void ReadArgument(std::string_view arg, std::string_view expression, TKavPeriodicTerm& t) {
  const std::size_t inner = FirstFunction(arg);
  if (inner == npos) return ReadLinear(arg, t.a1, t.b1);
  t.HasInner = true;
  // The text before the inner name is its amplitude g3, and whatever follows its closing bracket
  // is read as the main a1*t + b1.
  t.g3 = Coefficient(arg.substr(0, inner));
  const TBracket br = BracketAfter(arg, inner + 3, expression);
  ReadLinear(arg.substr(br.Begin, br.End - br.Begin), t.a3, t.b3);
  if (IsCos(arg, inner)) t.b3 += kHalfPi;
  ReadLinear(arg.substr(br.End + 1), t.a1, t.b1);
}

// After the main function: an optional second factor, then the constant.
void ReadTail(std::string_view rest, std::string_view expression, TKavPeriodicTerm& t) {
  // Only the second function's bracket is read; the text between the main bracket and its name is
  // not.
  const std::size_t f = FirstFunction(rest);
  if (f != npos) {
    t.HasFactor2 = true;
    const TBracket br = BracketAfter(rest, f + 3, expression);
    ReadLinear(rest.substr(br.Begin, br.End - br.Begin), t.a2, t.b2);
    if (IsCos(rest, f)) t.b2 += kHalfPi;
    rest = rest.substr(br.End + 1);
  }
  if (!rest.empty()) t.c = FxStrToFloat(rest);
}

// Expects normalized text. A term with no sin or cos is the constant c alone; otherwise the prefix
// becomes the amplitude g1.
TKavPeriodicTerm ParseTerm(std::string_view s) {
  TKavPeriodicTerm t;
  const std::size_t f = FirstFunction(s);
  if (f == npos) {
    t.c = FxStrToFloat(s);
    return t;
  }
  t.g1 = Coefficient(s.substr(0, f));
  const TBracket br = BracketAfter(s, f + 3, s);
  ReadArgument(s.substr(br.Begin, br.End - br.Begin), s, t);
  if (IsCos(s, f)) t.b1 += kHalfPi;
  ReadTail(s.substr(br.End + 1), s, t);
  return t;
}

double TermValue(const TKavPeriodicTerm& t, double x) {
  // The value is g1*sin(a1*x + b1 + g3*sin(a3*x + b3)) * sin(a2*x + b2) + c. An absent inner
  // function adds nothing to the phase, and an absent second factor multiplies by one.
  const double inner = t.HasInner ? t.g3 * std::sin(t.a3 * x + t.b3) : 0.0;
  const double factor = t.HasFactor2 ? std::sin(t.a2 * x + t.b2) : 1.0;
  return t.g1 * std::sin(t.a1 * x + t.b1 + inner) * factor + t.c;
}

}  // namespace

TKavPeriodicFunc::TKavPeriodicFunc() {
  // Only the first two terms get unit g1 and a1; the third keeps its defaults.
  for (int i = 0; i < 2; ++i) {
    Terms[i].g1 = 1.0f;
    Terms[i].a1 = 1.0f;
  }
}

void TKavPeriodicFunc::SetExpression(int coord, std::string_view expression) {
  if (coord < 0 || coord > 2) return;
  // The term is reset before parsing and replaced only when ParseTerm returns, so an empty
  // expression or one that throws leaves this coordinate at its defaults.
  Terms[coord] = TKavPeriodicTerm{};
  const std::string s = Normalize(expression);
  if (!s.empty()) Terms[coord] = ParseTerm(s);
}

TKavVector TKavPeriodicFunc::GetValue(std::uint32_t time) const {
  // Milliseconds to seconds: 1500 gives x = 1.5.
  const double x = time * 0.001;
  TKavVector r;
  for (int i = 0; i < std::min<int>(Dim, 3); ++i) r[i] = static_cast<float>(TermValue(Terms[i], x));
  return r;
}

int TKavPeriodicFunc::OwnParamIdx(std::string_view name) const {
  static constexpr std::string_view kNames[] = {"g1", "a1", "b1", "a2", "b2", "g3", "a3", "b3", "c"};
  for (int i = 0; i < 9; ++i)
    if (name == kNames[i]) return i + 1;
  return -1;
}

bool TKavPeriodicFunc::SetOwnParam(int index, std::span<const float> values) {
  if (index < 1 || index > 9) return false;
  // Value i goes to coordinate i: index 3 (b1) with values {0.5, 1} and Dim 3 sets b1 to 0.5 in
  // the first term and 1 in the second, leaving the third unchanged.
  const int n = std::min<int>({Dim, 3, static_cast<int>(values.size())});
  for (int i = 0; i < n; ++i) {
    TKavPeriodicTerm& t = Terms[i];
    float* fields[] = {&t.g1, &t.a1, &t.b1, &t.a2, &t.b2, &t.g3, &t.a3, &t.b3, &t.c};
    *fields[index - 1] = values[static_cast<std::size_t>(i)];
  }
  return true;
}

void TKavPeriodicFunc::AssignData(const TKavMorphFunc& source) {
  // The source must be a TKavPeriodicFunc; the static cast does not check.
  const auto& s = static_cast<const TKavPeriodicFunc&>(source);
  for (int i = 0; i < 3; ++i) Terms[i] = s.Terms[i];
}

}  // namespace kav
