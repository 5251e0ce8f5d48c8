#pragma once
// Whether a figure can walk from one point of a path graph to another.
//
// The game walks trails: sequences of edges, each edge used at most once, an edge
// (a, b) walkable in both directions. A walk with must-pass points is accepted only
// when every must-pass point is an end of some edge of the trail. A trail that
// reaches its end point stops there: it never walks on through it. A walk from a point
// to itself without must-pass points is the empty trail.
//
// This search answers only "is there such a trail". It is a depth-first search over
// trails that gives up a branch as soon as the end point or an uncovered must-pass
// point can no longer be reached over the edges still unused, or such a point has fewer
// than two unused edges left (a trail could walk in but not out again). It stops after
// a budget of steps (then the answer is "undecided").
#include <cstddef>
#include <utility>
#include <vector>

namespace scenecheck {

struct TRouteGraph {
  int PointCount = 0;
  std::vector<std::pair<int, int>> Lines;  // point indices; lines with an end out of range are ignored
};

enum class TRoute { Found, Missing, Undecided };

// from and to must be point indices in range (anything else is Missing); must-pass
// points out of range make the route Missing as well.
TRoute FindRoute(const TRouteGraph& graph, int from, int to, const std::vector<int>& mustPass,
                 std::size_t budget = 2'000'000);

}  // namespace scenecheck
