/*
 * Decides whether a trail leads from one point to another and touches every must-pass point; a
 * trail uses each line at most once but may revisit points. FindRoute rejects out-of-range points,
 * then TrailSearch tries lines depth first from the start. It marks each taken line in used_,
 * counts its ends in touched_ through Use, and undoes both on the way back. Each Visit away from
 * the end spends one step of the budget, and running out gives Undecided rather than Missing.
 */
#include "tools/scenecheck/RouteSearch.h"

#include <algorithm>

namespace scenecheck {

namespace {

class TrailSearch {
 public:
  TrailSearch(const TRouteGraph& graph, int to, const std::vector<int>& mustPass, std::size_t budget)
      : graph_(graph), to_(to), must_(mustPass), budget_(budget) {
    // Lines with an end outside the points are left out; a line from a point to itself is listed
    // once.
    incident_.resize(static_cast<std::size_t>(graph.PointCount));
    for (std::size_t e = 0; e < graph.Lines.size(); ++e) {
      const auto [a, b] = graph.Lines[e];
      if (!InRange(a) || !InRange(b)) continue;
      incident_[static_cast<std::size_t>(a)].push_back(e);
      if (b != a) incident_[static_cast<std::size_t>(b)].push_back(e);
    }
    used_.assign(graph.Lines.size(), false);
    // Counts, per point, the used lines ending there; a used self-loop counts 2.
    touched_.assign(static_cast<std::size_t>(graph.PointCount), 0);
  }

  TRoute Run(int from) {
    const bool found = Visit(from);
    if (found) return TRoute::Found;
    return exhausted_ ? TRoute::Undecided : TRoute::Missing;
  }

 private:
  bool InRange(int p) const { return p >= 0 && p < graph_.PointCount; }

  bool Covered() const {
    return std::all_of(must_.begin(), must_.end(),
                       [this](int m) { return touched_[static_cast<std::size_t>(m)] > 0; });
  }

  // The points reachable from `from` over unused lines without walking through the
  // end point.
  std::vector<char> Reachable(int from) const {
    std::vector<char> seen(static_cast<std::size_t>(graph_.PointCount), 0);
    std::vector<int> stack{from};
    seen[static_cast<std::size_t>(from)] = 1;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      // The end point is reached but not walked through, since a trail stops there; it is expanded
      // only when it is the start.
      if (p == to_ && p != from) continue;
      for (std::size_t e : incident_[static_cast<std::size_t>(p)]) {
        if (used_[e]) continue;
        const auto [a, b] = graph_.Lines[e];
        const int q = a == p ? b : a;
        if (!seen[static_cast<std::size_t>(q)]) {
          seen[static_cast<std::size_t>(q)] = 1;
          stack.push_back(q);
        }
      }
    }
    return seen;
  }

  // A trail passes an untouched point other than its end by walking in and out of it:
  // with fewer than two unused lines there, it never can.
  bool Unpassable(int m) const {
    if (m == to_ || touched_[static_cast<std::size_t>(m)]) return false;
    int free = 0;
    for (std::size_t e : incident_[static_cast<std::size_t>(m)])
      if (!used_[e]) free += graph_.Lines[e].first == graph_.Lines[e].second ? 2 : 1;
    return free < 2;
  }

  // Prunes when a must-pass point can no longer be passed, when the end can't be reached over
  // unused lines, or when an untouched must-pass point can't be reached.
  bool Hopeless(int at) const {
    if (std::any_of(must_.begin(), must_.end(), [this](int m) { return Unpassable(m); })) return true;
    const std::vector<char> seen = Reachable(at);
    if (!seen[static_cast<std::size_t>(to_)]) return true;
    for (int m : must_)
      if (!touched_[static_cast<std::size_t>(m)] && !seen[static_cast<std::size_t>(m)]) return true;
    return false;
  }

  bool Visit(int at) {
    // A trail stops where it reaches the end point (at the start: the empty trail).
    if (at == to_) return Covered();
    // Once the budget is spent, exhausted_ makes every level above return at once.
    if (steps_++ >= budget_) {
      exhausted_ = true;
      return false;
    }
    if (Hopeless(at)) return false;
    for (std::size_t e : incident_[static_cast<std::size_t>(at)]) {
      if (used_[e]) continue;
      const auto [a, b] = graph_.Lines[e];
      // On a self-loop, next is `at` again.
      const int next = a == at ? b : a;
      Use(e, true);
      const bool found = Visit(next);
      Use(e, false);
      if (found) return true;
      if (exhausted_) return false;
    }
    return false;
  }

  void Use(std::size_t e, bool on) {
    used_[e] = on;
    const auto [a, b] = graph_.Lines[e];
    const int d = on ? 1 : -1;
    touched_[static_cast<std::size_t>(a)] += d;
    touched_[static_cast<std::size_t>(b)] += d;
  }

  const TRouteGraph& graph_;
  const int to_;
  const std::vector<int>& must_;
  const std::size_t budget_;
  std::vector<std::vector<std::size_t>> incident_;
  std::vector<bool> used_;
  std::vector<int> touched_;
  std::size_t steps_ = 0;
  bool exhausted_ = false;
};

}  // namespace

TRoute FindRoute(const TRouteGraph& graph, int from, int to, const std::vector<int>& mustPass,
                 std::size_t budget) {
  const auto inRange = [&](int p) { return p >= 0 && p < graph.PointCount; };
  // Out-of-range points give Missing without a search; with budget 0, any search that starts away
  // from the end is Undecided.
  if (!inRange(from) || !inRange(to)) return TRoute::Missing;
  if (!std::all_of(mustPass.begin(), mustPass.end(), inRange)) return TRoute::Missing;
  return TrailSearch(graph, to, mustPass, budget).Run(from);
}

}  // namespace scenecheck
