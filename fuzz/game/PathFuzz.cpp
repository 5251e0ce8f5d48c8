// Builds a small graph from the input bytes and asks for a path on it. Beyond "never
// crash, never hang", it checks that
// - FindPath gives the literal enumeration's trail and length, whenever the literal
//   search ends within its budget; then FindPath, whose steps are a part of the literal
//   search's, ends within the same number of steps,
// - a trail found is one: it starts at `from` and ends at `to`, each step follows a
//   line of the graph and no line is taken twice, it touches every must-pass point,
//   keeps to the depth limit, and its length is the sum of its lines' lengths,
// - the cache answers as FindPath does (on inputs the literal search ends on).
//
// Layout: points (1 + b0 % 12), lines (b1 % 25), from, to, depth limit (signed b4 % 10),
// must-pass count (b5 % 4), the must-pass points, then two signed bytes per point
// (x, y) and two bytes per line. A point byte b means b % (points + 2) - 1, so -1 and
// the first index past the graph come up too. Missing bytes read as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "game/PathSearch.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Lines tried by the literal search before the input is set aside as too costly; also
// FindPath's step limit here.
constexpr std::int64_t kLiteralBudget = 50'000;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Signed() { return static_cast<std::int8_t>(Byte()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Question {
  TGraph graph;
  std::vector<std::int32_t> mustPass;
  std::int32_t from = -1, to = -1;
  int depth = 0;
};

Question Read(Reader& in) {
  Question q;
  const std::int32_t n = 1 + in.Byte() % 12;
  const std::int32_t lines = in.Byte() % 25;
  auto point = [&] { return static_cast<std::int32_t>(in.Byte() % (n + 2)) - 1; };
  q.from = point();
  q.to = point();
  q.depth = in.Signed() % 10;
  for (int m = in.Byte() % 4; m > 0; --m) q.mustPass.push_back(point());
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t x = in.Signed();
    q.graph.Points.push_back({x, in.Signed()});
  }
  for (std::int32_t i = 0; i < lines; ++i) {
    const std::int32_t a = point();
    q.graph.Lines.push_back({a, point()});
  }
  return q;
}

bool Inside(const TGraph& g, std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < g.Points.size(); }

// Each step follows an unused line of the graph.
void CheckStepsFollowLines(const TGraph& g, const std::vector<TPathStep>& path) {
  std::vector<char> used(g.Lines.size(), 0);
  for (const TPathStep& s : path) {
    bool followed = false;
    for (std::size_t i = 0; i < g.Lines.size() && !followed; ++i) {
      const TGraphLine& l = g.Lines[i];
      if (used[i] || !Inside(g, l.A) || !Inside(g, l.B)) continue;
      if ((l.A == s.From && l.B == s.To) || (l.B == s.From && l.A == s.To)) {
        used[i] = 1;
        followed = true;
      }
    }
    Check(followed);
  }
}

void CheckTrail(const Question& q, const TPathResult& r) {
  if (!r.Found) return;
  Check(Inside(q.graph, q.from) && Inside(q.graph, q.to));
  if (r.Path.empty()) {
    Check(q.from == q.to && q.mustPass.empty() && r.Length == 0);
    return;
  }
  Check(r.Path.front().From == q.from && r.Path.back().To == q.to);
  std::int64_t length = 0;
  for (std::size_t i = 0; i < r.Path.size(); ++i) {
    if (i > 0) Check(r.Path[i].From == r.Path[i - 1].To);
    Check(i + 1 == r.Path.size() || r.Path[i].To != q.to);  // the trail ends where it first reaches `to`
    length += EdgeLength(q.graph, r.Path[i].From, r.Path[i].To);
  }
  Check(length == r.Length);
  Check(q.depth <= 0 || r.Path.size() <= static_cast<std::size_t>(q.depth));
  CheckStepsFollowLines(q.graph, r.Path);
  for (std::int32_t m : q.mustPass)
    Check(std::any_of(r.Path.begin(), r.Path.end(), [m](const TPathStep& s) { return s.From == m || s.To == m; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // no log file for the run
  Reader in(data, size);
  const Question q = Read(in);
  const TPathResult ours = FindPathWithin(q.graph, q.mustPass, q.from, q.to, q.depth, kLiteralBudget);
  CheckTrail(q, ours);
  std::int64_t budget = kLiteralBudget;
  const TPathResult literal = LiteralPathSearch(q.graph, q.mustPass, q.from, q.to, q.depth, &budget);
  if (budget < 0) return 0;
  Check(literal.Found == ours.Found && literal.Path == ours.Path && literal.Length == ours.Length);
  TPathCache cache;
  const TPathResult& cached = cache.Find(q.graph, q.mustPass, q.from, q.to, q.depth);
  Check(cached.Found == ours.Found && cached.Path == ours.Path && cached.Length == ours.Length);
  return 0;
}
