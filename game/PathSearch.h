#pragma once
// The path of a walking figure over one of the episode's graphs.
//
// A path is an edge-simple trail: a depth-first enumeration from `from` tries the
// graph's lines in list order, never takes a line already on the trail, and takes a
// line (a, b) from a to b when it stands on a, from b to a when it stands on b. A
// trail ends where it first reaches `to`; it is accepted when every must-pass point is
// an end of one of its lines. Its length is the sum of its lines' rounded lengths. The
// first accepted trail is kept; a later one replaces it only when strictly shorter.
//
// from = to with no must-pass points is the empty path. With must-pass points the
// trail has to leave `from` and come back to it. A depth limit above 0 keeps trails
// to at most that many lines (0 or less: no limit). A point index outside the graph
// (-1 included) in from, to or the must-pass list gives "not found"; a line with an
// end outside the graph is never taken.
//
// LiteralPathSearch is that enumeration as it reads: exponential in the number of
// lines. FindPath gives the very same trail and length with a bound: a partial trail
// is dropped when its length plus the shortest distance still to go (through every
// must-pass point not yet touched) cannot beat the best trail so far.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "game/Episode.h"

struct TPathStep {
  std::int32_t From = -1, To = -1;
  bool operator==(const TPathStep&) const = default;
};

struct TPathResult {
  bool Found = false;
  std::vector<TPathStep> Path;  // in walking order; empty when not found or from = to
  std::int32_t Length = 0;      // held to the largest int32 on absurd coordinates
};

// The bound search (same result as the literal search). It logs one line when a point
// is outside the graph or a line has an end outside it. On a pathological graph it
// stops after kPathSearchStepLimit steps, logs one line and returns the best trail met
// so far (not found when none).
TPathResult FindPath(const TGraph& graph, const std::vector<std::int32_t>& mustPass,
                     std::int32_t from, std::int32_t to, int maxDepth = 0);

// FindPath with its own step limit: the lines tried from the points the search stands
// on (0 or less: no limit).
TPathResult FindPathWithin(const TGraph& graph, const std::vector<std::int32_t>& mustPass,
                           std::int32_t from, std::int32_t to, int maxDepth, std::int64_t stepLimit);

// The steps FindPath takes at most before it gives up.
inline constexpr std::int64_t kPathSearchStepLimit = 4'000'000;

// The defining enumeration; `visitBudget` (optional) counts down per line tried and the
// search gives up (Found = false, *visitBudget < 0) when it runs out. Logs nothing.
TPathResult LiteralPathSearch(const TGraph& graph, const std::vector<std::int32_t>& mustPass,
                              std::int32_t from, std::int32_t to, int maxDepth = 0,
                              std::int64_t* visitBudget = nullptr);

// Rounded length of the line between points a and b: round(sqrt(dx² + dy²)), half to
// even, held to the largest int32; 0 when either index is outside the graph.
std::int32_t EdgeLength(const TGraph& graph, std::int32_t a, std::int32_t b);

// FindPath's results per graph, end points, must-pass list and depth limit. A graph is
// told by its address (and its point and line counts), so the owner clears the cache
// whenever a graph changes or goes away (an episode loaded or freed). A returned
// reference stays valid until Clear.
class TPathCache {
 public:
  const TPathResult& Find(const TGraph& g, const std::vector<std::int32_t>& mustPass, std::int32_t from,
                          std::int32_t to, int maxDepth = 0);
  void Clear();
  std::size_t Size() const;

 private:
  struct TKey {
    std::uintptr_t Graph = 0;  // the graph's address
    std::size_t Points = 0;
    std::size_t Lines = 0;
    std::int32_t From = -1;
    std::int32_t To = -1;
    int MaxDepth = 0;  // 0 for every depth limit that means none
    std::vector<std::int32_t> MustPass;
    auto operator<=>(const TKey&) const = default;
  };
  std::map<TKey, TPathResult> results_;
};
