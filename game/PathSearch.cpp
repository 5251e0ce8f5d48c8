#include "game/PathSearch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <utility>

#include "engine/core/KavLogEngine.h"

namespace {

using Distance = std::int64_t;
// Farther than any trail: lengths are at most 2^31 per line, lines at most 2^31.
constexpr Distance kUnreachable = std::numeric_limits<Distance>::max() / 4;
constexpr std::int32_t kNoHops = std::numeric_limits<std::int32_t>::max() / 4;

bool ValidPoint(const TGraph& graph, std::int32_t p) {
  return p >= 0 && static_cast<std::size_t>(p) < graph.Points.size();
}

bool ValidLine(const TGraph& graph, const TGraphLine& line) {
  return ValidPoint(graph, line.A) && ValidPoint(graph, line.B);
}

std::int32_t HeldLength(Distance length) {
  return static_cast<std::int32_t>(std::min<Distance>(length, std::numeric_limits<std::int32_t>::max()));
}

TPathResult FoundPath(std::vector<TPathStep> path, Distance length) {
  TPathResult result;
  result.Found = true;
  result.Path = std::move(path);
  result.Length = HeldLength(length);
  return result;
}

// ---------------------------------------------------------------------------------
// The literal enumeration.

// Every must-pass point is an end of some step of the trail.
bool TouchesAll(const std::vector<TPathStep>& trail, const std::vector<std::int32_t>& mustPass) {
  for (std::int32_t m : mustPass) {
    const bool touched = std::any_of(trail.begin(), trail.end(),
                                     [m](const TPathStep& s) { return s.From == m || s.To == m; });
    if (!touched) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// The bound search.

struct TNeighbour {
  std::int32_t Line = -1;
  std::int32_t Next = -1;
};

// The graph as the bound search walks it: per point the lines at it in list order (a
// line from a point to itself once), per line its rounded length.
struct TSearchGraph {
  std::int32_t PointCount = 0;
  std::vector<std::int32_t> Lengths;
  std::vector<std::size_t> FirstOf;  // point p's lines: Neighbours[FirstOf[p] .. FirstOf[p + 1])
  std::vector<TNeighbour> Neighbours;
  std::size_t BadLines = 0;
  std::size_t FirstBadLine = 0;
};

TSearchGraph MakeSearchGraph(const TGraph& graph) {
  TSearchGraph g;
  g.PointCount = static_cast<std::int32_t>(graph.Points.size());
  g.Lengths.assign(graph.Lines.size(), 0);
  g.FirstOf.assign(graph.Points.size() + 1, 0);
  for (std::size_t i = 0; i < graph.Lines.size(); ++i) {
    const TGraphLine& l = graph.Lines[i];
    if (!ValidLine(graph, l)) {
      if (g.BadLines++ == 0) g.FirstBadLine = i;
      continue;
    }
    g.Lengths[i] = EdgeLength(graph, l.A, l.B);
    ++g.FirstOf[static_cast<std::size_t>(l.A) + 1];
    if (l.A != l.B) ++g.FirstOf[static_cast<std::size_t>(l.B) + 1];
  }
  for (std::size_t p = 1; p < g.FirstOf.size(); ++p) g.FirstOf[p] += g.FirstOf[p - 1];
  g.Neighbours.resize(g.FirstOf.back());
  std::vector<std::size_t> fill(g.FirstOf.begin(), g.FirstOf.end() - 1);
  for (std::size_t i = 0; i < graph.Lines.size(); ++i) {
    const TGraphLine& l = graph.Lines[i];
    if (!ValidLine(graph, l)) continue;
    const auto line = static_cast<std::int32_t>(i);
    g.Neighbours[fill[static_cast<std::size_t>(l.A)]++] = {line, l.B};
    if (l.A != l.B) g.Neighbours[fill[static_cast<std::size_t>(l.B)]++] = {line, l.A};
  }
  return g;
}

// Shortest distances from `source` over the rounded line lengths. `towards` (optional)
// gets per point the next point on a shortest path to `source` (-1 for the source and
// for points it cannot reach); a point's next one is always settled before it, so
// following them never cycles, even over lines of length 0.
std::vector<Distance> Distances(const TSearchGraph& g, std::int32_t source,
                                std::vector<std::int32_t>* towards = nullptr) {
  const auto n = static_cast<std::size_t>(g.PointCount);
  std::vector<Distance> dist(n, kUnreachable);
  if (towards) towards->assign(n, -1);
  using Item = std::pair<Distance, std::int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[static_cast<std::size_t>(source)] = 0;
  open.push({0, source});
  while (!open.empty()) {
    const auto [d, point] = open.top();
    open.pop();
    const auto p = static_cast<std::size_t>(point);
    if (d != dist[p]) continue;
    for (std::size_t k = g.FirstOf[p]; k < g.FirstOf[p + 1]; ++k) {
      const TNeighbour& nb = g.Neighbours[k];
      const auto next = static_cast<std::size_t>(nb.Next);
      const Distance nd = d + g.Lengths[static_cast<std::size_t>(nb.Line)];
      if (nd >= dist[next]) continue;
      dist[next] = nd;
      if (towards) (*towards)[next] = point;
      open.push({nd, nb.Next});
    }
  }
  return dist;
}

// Fewest lines from `source` to every point.
std::vector<std::int32_t> Hops(const TSearchGraph& g, std::int32_t source) {
  std::vector<std::int32_t> hops(static_cast<std::size_t>(g.PointCount), kNoHops);
  std::vector<std::int32_t> queue{source};
  hops[static_cast<std::size_t>(source)] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const auto p = static_cast<std::size_t>(queue[head]);
    for (std::size_t k = g.FirstOf[p]; k < g.FirstOf[p + 1]; ++k) {
      const auto next = static_cast<std::size_t>(g.Neighbours[k].Next);
      if (hops[next] != kNoHops) continue;
      hops[next] = hops[p] + 1;
      queue.push_back(g.Neighbours[k].Next);
    }
  }
  return hops;
}

// A must-pass point with its distances: what is still to go through it.
struct TMustPoint {
  std::int32_t Point = -1;
  std::vector<Distance> Dist;      // from the point
  std::vector<std::int32_t> Hops;  // from the point; only with a depth limit
};

class TBoundSearch {
 public:
  TBoundSearch(const TSearchGraph& g, const std::vector<std::int32_t>& mustPass, std::int32_t from,
               std::int32_t to, int maxDepth)
      : g_(g), from_(from), to_(to), maxDepth_(maxDepth > 0 ? static_cast<std::size_t>(maxDepth) : 0) {
    std::vector<std::int32_t> towardsTo;
    distTo_ = Distances(g, to, &towardsTo);
    if (maxDepth_ > 0) hopsTo_ = Hops(g, to);
    std::vector<std::int32_t> unique = mustPass;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    for (std::int32_t m : unique) {
      TMustPoint point{m, Distances(g, m), {}};
      if (maxDepth_ > 0) point.Hops = Hops(g, m);
      must_.push_back(std::move(point));
    }
    used_.assign(g.Lengths.size(), 0);
    touches_.assign(static_cast<std::size_t>(g.PointCount), 0);
    isMust_.assign(static_cast<std::size_t>(g.PointCount), 0);
    for (std::int32_t m : unique) isMust_[static_cast<std::size_t>(m)] = 1;
    untouched_ = must_.size();
    if (must_.empty()) SetUpperBound(towardsTo);
  }

  // Runs the search for at most `stepLimit` steps (0 or less: no limit).
  void Run(std::int64_t stepLimit);

  bool GaveUp() const { return gaveUp_; }
  TPathResult Result() const { return haveBest_ ? FoundPath(best_, bestLength_) : TPathResult{}; }

 private:
  struct TFrame {
    std::int32_t Point = -1;  // where the trail ends
    std::size_t Next = 0;     // the next of the point's lines to try
    std::size_t End = 0;
  };

  void SetUpperBound(const std::vector<std::int32_t>& towardsTo);
  bool Hopeless(std::int32_t point) const;
  Distance LengthStillToGo(std::int32_t point) const;
  std::int32_t LinesStillToGo(std::int32_t point) const;
  void Take(std::int32_t from, const TNeighbour& nb);
  void Untake();
  void Touch(std::int32_t point, int by);
  void Arrive();
  void Enter(std::int32_t point) {
    const auto p = static_cast<std::size_t>(point);
    frames_.push_back({point, g_.FirstOf[p], g_.FirstOf[p + 1]});
  }

  const TSearchGraph& g_;
  std::int32_t from_, to_;
  std::size_t maxDepth_;
  std::vector<Distance> distTo_;
  std::vector<std::int32_t> hopsTo_;
  std::vector<TMustPoint> must_;
  // An accepted trail no longer than this is known to exist (the shortest path, when no
  // point must be passed): until the first trail is found, partial trails that cannot
  // come under it are dropped.
  bool haveUpper_ = false;
  Distance upper_ = 0;

  std::vector<char> used_;            // per line: on the trail
  std::vector<std::int32_t> touches_; // per point: ends of trail lines at it
  std::vector<char> isMust_;          // per point: a must-pass point
  std::size_t untouched_ = 0;         // must-pass points no trail line touches
  std::vector<TPathStep> trail_;
  std::vector<std::int32_t> trailLines_;
  Distance length_ = 0;
  std::vector<TFrame> frames_;

  bool haveBest_ = false;
  std::vector<TPathStep> best_;
  Distance bestLength_ = 0;
  std::int64_t steps_ = 0;
  bool gaveUp_ = false;
};

// The shortest path from `from` to `to` is a simple path, so the enumeration meets it as
// a trail that reaches `to` only at its end; with no must-pass point it is accepted
// unless it has more lines than the depth limit.
void TBoundSearch::SetUpperBound(const std::vector<std::int32_t>& towardsTo) {
  if (distTo_[static_cast<std::size_t>(from_)] >= kUnreachable) return;
  std::size_t lines = 0;
  for (std::int32_t p = from_; p != to_; p = towardsTo[static_cast<std::size_t>(p)]) ++lines;
  if (maxDepth_ > 0 && lines > maxDepth_) return;
  haveUpper_ = true;
  upper_ = distTo_[static_cast<std::size_t>(from_)];
}

Distance TBoundSearch::LengthStillToGo(std::int32_t point) const {
  const auto p = static_cast<std::size_t>(point);
  Distance still = distTo_[p];
  for (const TMustPoint& m : must_) {
    if (touches_[static_cast<std::size_t>(m.Point)] > 0) continue;
    still = std::max(still, m.Dist[p] + distTo_[static_cast<std::size_t>(m.Point)]);
  }
  return still;
}

std::int32_t TBoundSearch::LinesStillToGo(std::int32_t point) const {
  const auto p = static_cast<std::size_t>(point);
  std::int32_t still = hopsTo_[p];
  for (const TMustPoint& m : must_) {
    if (touches_[static_cast<std::size_t>(m.Point)] > 0) continue;
    still = std::max(still, m.Hops[p] + hopsTo_[static_cast<std::size_t>(m.Point)]);
  }
  return still;
}

// The rest of every accepted trail through the current one, standing on `point`, is at
// least LengthStillToGo long and LinesStillToGo lines long. The first shortest accepted
// trail of the enumeration therefore never has a prefix dropped here: before it is met
// the best is strictly longer, and the upper bound is never below it.
bool TBoundSearch::Hopeless(std::int32_t point) const {
  const Distance still = LengthStillToGo(point);
  if (still >= kUnreachable) return true;
  if (haveBest_ ? length_ + still >= bestLength_ : haveUpper_ && length_ + still > upper_) return true;
  if (maxDepth_ == 0) return false;
  const std::int32_t lines = LinesStillToGo(point);
  return lines >= kNoHops || trail_.size() + static_cast<std::size_t>(lines) > maxDepth_;
}

void TBoundSearch::Touch(std::int32_t point, int by) {
  std::int32_t& touches = touches_[static_cast<std::size_t>(point)];
  const bool was = touches > 0;
  touches += by;
  if (was == (touches > 0) || !isMust_[static_cast<std::size_t>(point)]) return;
  if (was)
    ++untouched_;
  else
    --untouched_;
}

void TBoundSearch::Take(std::int32_t from, const TNeighbour& nb) {
  used_[static_cast<std::size_t>(nb.Line)] = 1;
  trail_.push_back({from, nb.Next});
  trailLines_.push_back(nb.Line);
  length_ += g_.Lengths[static_cast<std::size_t>(nb.Line)];
  Touch(from, 1);
  Touch(nb.Next, 1);
}

void TBoundSearch::Untake() {
  const TPathStep step = trail_.back();
  const auto line = static_cast<std::size_t>(trailLines_.back());
  used_[line] = 0;
  length_ -= g_.Lengths[line];
  Touch(step.From, -1);
  Touch(step.To, -1);
  trail_.pop_back();
  trailLines_.pop_back();
}

void TBoundSearch::Arrive() {
  if (untouched_ > 0 || (haveBest_ && length_ >= bestLength_)) return;
  haveBest_ = true;
  best_ = trail_;
  bestLength_ = length_;
}

void TBoundSearch::Run(std::int64_t stepLimit) {
  if (LengthStillToGo(from_) >= kUnreachable) return;
  if (maxDepth_ > 0 && static_cast<std::size_t>(LinesStillToGo(from_)) > maxDepth_) return;
  Enter(from_);
  while (!frames_.empty()) {
    TFrame& frame = frames_.back();
    if (frame.Next == frame.End) {
      frames_.pop_back();
      if (!frames_.empty()) Untake();
      continue;
    }
    const TNeighbour nb = g_.Neighbours[frame.Next++];
    if (stepLimit > 0 && ++steps_ > stepLimit) {
      gaveUp_ = true;
      return;
    }
    if (used_[static_cast<std::size_t>(nb.Line)]) continue;
    Take(frame.Point, nb);
    if (nb.Next == to_) {
      Arrive();
      Untake();
    } else if (Hopeless(nb.Next)) {
      Untake();
    } else {
      Enter(nb.Next);
    }
  }
}

std::string Ends(std::int32_t from, std::int32_t to) {
  return "FindPath (" + std::to_string(from) + ", " + std::to_string(to) + ")";
}

// One warning for a point outside the graph; true when every point is inside.
bool PointsInside(const TGraph& graph, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                  std::int32_t to) {
  const std::string graphSize = " outside the graph of " + std::to_string(graph.Points.size()) + " points";
  if (!ValidPoint(graph, from) || !ValidPoint(graph, to)) {
    kav::LogEngine().AddWarning(Ends(from, to) + " - an end" + graphSize);
    return false;
  }
  for (std::int32_t m : mustPass)
    if (!ValidPoint(graph, m)) {
      kav::LogEngine().AddWarning(Ends(from, to) + " - must-pass point " + std::to_string(m) + graphSize);
      return false;
    }
  return true;
}

}  // namespace

std::int32_t EdgeLength(const TGraph& graph, std::int32_t a, std::int32_t b) {
  if (!ValidPoint(graph, a) || !ValidPoint(graph, b)) return 0;
  const TGamePoint& p = graph.Points[static_cast<std::size_t>(a)];
  const TGamePoint& q = graph.Points[static_cast<std::size_t>(b)];
  const double dx = static_cast<double>(p.X) - q.X;
  const double dy = static_cast<double>(p.Y) - q.Y;
  const double length = std::nearbyint(std::sqrt(dx * dx + dy * dy));
  return length >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t>(length);
}

TPathResult LiteralPathSearch(const TGraph& graph, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                              std::int32_t to, int maxDepth, std::int64_t* visitBudget) {
  if (!ValidPoint(graph, from) || !ValidPoint(graph, to)) return {};
  if (from == to && mustPass.empty()) return FoundPath({}, 0);
  const std::vector<TGraphLine>& lines = graph.Lines;
  std::vector<char> used(lines.size(), 0);
  std::vector<TPathStep> trail;
  std::vector<std::size_t> trailLines;
  Distance length = 0;
  auto untake = [&] {
    const TGraphLine& l = lines[trailLines.back()];
    used[trailLines.back()] = 0;
    length -= EdgeLength(graph, l.A, l.B);
    trail.pop_back();
    trailLines.pop_back();
  };
  TPathResult best;
  Distance bestLength = 0;
  struct TFrame {
    std::int32_t Point;
    std::size_t Next;
  };
  std::vector<TFrame> frames{{from, 0}};
  while (!frames.empty()) {
    TFrame& frame = frames.back();
    if (frame.Next == lines.size() || (maxDepth > 0 && trail.size() >= static_cast<std::size_t>(maxDepth))) {
      frames.pop_back();
      if (!frames.empty()) untake();
      continue;
    }
    const std::size_t i = frame.Next++;
    if (visitBudget && --*visitBudget < 0) return {};
    const TGraphLine& l = lines[i];
    if (used[i] || !ValidLine(graph, l)) continue;
    std::int32_t next = -1;
    if (l.A == frame.Point)
      next = l.B;
    else if (l.B == frame.Point)
      next = l.A;
    else
      continue;
    used[i] = 1;
    trail.push_back({frame.Point, next});
    trailLines.push_back(i);
    length += EdgeLength(graph, l.A, l.B);
    if (next != to) {
      frames.push_back({next, 0});
      continue;
    }
    if (TouchesAll(trail, mustPass) && (!best.Found || length < bestLength)) {
      best = FoundPath(trail, length);
      bestLength = length;
    }
    untake();
  }
  return best;
}

TPathResult FindPathWithin(const TGraph& graph, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                           std::int32_t to, int maxDepth, std::int64_t stepLimit) {
  if (!PointsInside(graph, mustPass, from, to)) return {};
  if (from == to && mustPass.empty()) return FoundPath({}, 0);
  const TSearchGraph g = MakeSearchGraph(graph);
  if (g.BadLines > 0)
    kav::LogEngine().AddWarning(Ends(from, to) + " - " + std::to_string(g.BadLines) +
                                " line(s) with an end outside the graph skipped, the first is line " +
                                std::to_string(g.FirstBadLine));
  TBoundSearch search(g, mustPass, from, to, maxDepth);
  search.Run(stepLimit);
  TPathResult result = search.Result();
  if (search.GaveUp())
    kav::LogEngine().AddError(Ends(from, to) + " - gave up after " + std::to_string(stepLimit) + " steps, " +
                              (result.Found ? "the best path so far is kept" : "no path found"));
  return result;
}

TPathResult FindPath(const TGraph& graph, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                     std::int32_t to, int maxDepth) {
  return FindPathWithin(graph, mustPass, from, to, maxDepth, kPathSearchStepLimit);
}

const TPathResult& TPathCache::Find(const TGraph& g, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                                    std::int32_t to, int maxDepth) {
  TKey key{reinterpret_cast<std::uintptr_t>(&g), g.Points.size(), g.Lines.size(), from, to,
           maxDepth > 0 ? maxDepth : 0, mustPass};
  if (const auto found = results_.find(key); found != results_.end()) return found->second;
  TPathResult result = FindPath(g, mustPass, from, to, maxDepth);
  return results_.emplace(std::move(key), std::move(result)).first->second;
}

void TPathCache::Clear() { results_.clear(); }

std::size_t TPathCache::Size() const { return results_.size(); }
