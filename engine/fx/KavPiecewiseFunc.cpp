// The piecewise morph function: pieces, key points, Bezier handles and evaluation
// with the path endings. The script language that builds paths is in KavPathScript.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavMorphFunc.h"

namespace kav {

namespace {

constexpr float kCoincide = 1e-6f;  // points closer than this are one point
// Caps the halving in BezierLength at 20 levels.
constexpr int kMaxLengthDepth = 20;

bool Coincide(TKavVector a, TKavVector b, int dim) { return Distance(a, b, dim) < kCoincide; }

double Dist(const double a[3], const double b[3], int dim) {
  double s = 0;
  for (int i = 0; i < dim; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

// Length of a cubic Bezier curve: the control polygon once it is within 1e-6 of the
// chord (or within a millionth of its own length, which the float coordinates cannot
// tell apart), otherwise the two halves of a de Casteljau split.
double BezierLength(const double p[4][3], int dim, int depth) {
  const double poly = Dist(p[0], p[1], dim) + Dist(p[1], p[2], dim) + Dist(p[2], p[3], dim);
  const double diff = poly - Dist(p[0], p[3], dim);
  // Writing the tests as !(diff > ...) also stops on a NaN difference instead of recursing.
  if (!(diff > 1e-6) || !(diff > poly * 1e-6) || depth >= kMaxLengthDepth) return poly;
  double l[4][3], r[4][3];
  for (int i = 0; i < dim; ++i) {
    // De Casteljau at t = 0.5: midpoints of the polygon, then midpoints of those, give mid, the
    // curve point where the left half ends and the right half begins.
    const double m01 = (p[0][i] + p[1][i]) / 2, m12 = (p[1][i] + p[2][i]) / 2, m23 = (p[2][i] + p[3][i]) / 2;
    const double a = (m01 + m12) / 2, b = (m12 + m23) / 2, mid = (a + b) / 2;
    l[0][i] = p[0][i], l[1][i] = m01, l[2][i] = a, l[3][i] = mid;
    r[0][i] = mid, r[1][i] = b, r[2][i] = m23, r[3][i] = p[3][i];
  }
  return BezierLength(l, dim, depth + 1) + BezierLength(r, dim, depth + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------
// The starts and ends of the pieces, found by position in about constant time.
//
// Coordinates below 1000 in magnitude fall into cells of 2e-6, so two points closer
// than 1e-6 lie in the same or in neighbouring cells. From 1000 on, neighbouring
// floats are farther apart than 1e-6 and a coordinate only meets its own value.
class TKavPiecewiseFunc::TEndpointIndex {
 public:
  // Axes at or beyond the dimension are keyed and compared as zero in both Insert and Contains.
  explicit TEndpointIndex(int dim) : dim_(std::clamp(dim, 1, 3)) {}

  bool Contains(TKavVector p) const {
    std::int64_t cells[3][3];
    int counts[3];
    // Each axis probes up to three cells, so at most 27 keys are tried. An unused axis probes -1,
    // 0 and 1, which includes the 0 that Insert stores.
    for (int i = 0; i < 3; ++i) counts[i] = Neighbours(i < dim_ ? p[i] : 0.0f, cells[i]);
    for (int a = 0; a < counts[0]; ++a)
      for (int b = 0; b < counts[1]; ++b)
        for (int c = 0; c < counts[2]; ++c)
          if (CellHolds(Key(cells[0][a], cells[1][b], cells[2][c]), p)) return true;
    return false;
  }

  void Insert(TKavVector p) {
    points_.emplace(Key(Cell(p.x), dim_ >= 2 ? Cell(p.y) : 0, dim_ >= 3 ? Cell(p.z) : 0), p);
  }

  void Clear() { points_.clear(); }
  int Dim() const { return dim_; }

 private:
  static bool Small(float c) { return std::fabs(c) < 1000.0f; }

  static std::int64_t Cell(float c) {
    // Multiplying by 5e5 gives cells 2e-6 wide: 0.0000015 falls in cell 0 and 0.0000025 in cell 1.
    if (Small(c)) return static_cast<std::int64_t>(std::floor(static_cast<double>(c) * 5e5));
    std::uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    // Small cells stay below 5e8 in magnitude, so offsetting the raw bits by 2^50 keeps large
    // coordinates out of their range.
    return (std::int64_t{1} << 50) + bits;  // one cell per float value
  }

  static int Neighbours(float c, std::int64_t out[3]) {
    out[0] = Cell(c);
    if (!Small(c)) return 1;
    out[1] = out[0] - 1;
    out[2] = out[0] + 1;
    return 3;
  }

  static std::uint64_t Key(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Two cell triples may share a key; that costs only an extra distance test, because CellHolds
    // compares the stored points themselves.
    std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(b) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return h;
  }

  bool CellHolds(std::uint64_t key, TKavVector p) const {
    const auto [from, to] = points_.equal_range(key);
    for (auto it = from; it != to; ++it)
      if (Coincide(it->second, p, dim_)) return true;
    return false;
  }

  int dim_;
  std::unordered_multimap<std::uint64_t, TKavVector> points_;
};

// A numbered key point: the start of piece B (E: the piece ending there, or -1), or,
// when LoneEnd, the end of piece B where no piece starts.
struct TKavPiecewiseFunc::TKeyPoint {
  int B = 0;
  int E = -1;
  bool LoneEnd = false;
};

TKavPiecewiseFunc::TKavPiecewiseFunc() = default;
TKavPiecewiseFunc::~TKavPiecewiseFunc() = default;

// ---------------------------------------------------------------------------------
// Pieces

void TKavPiecewiseFunc::ClearPath() {
  pieces_.clear();
  keyPointCount_ = 0;
  Ending = kEndingStop;
  FinalValue = {};
  Timing = 1.0f;
  FirstAngle = SecondAngle = 0.0f;
  PosCorrectionFirst = PosCorrectionSecond = 1.0f;
  Bezier = true;
  // The emptied index still matches the empty piece list, so only the other caches are marked
  // dirty.
  if (endpoints_) endpoints_->Clear();
  endpointsDirty_ = false;
  durationsDirty_ = lengthsDirty_ = keyPointsDirty_ = true;
}

TKavPiecewiseFunc::TEndpointIndex& TKavPiecewiseFunc::Endpoints() {
  // Rebuilt from every piece end when the index was never made, when points have moved, or when
  // Dim differs from the dimension it was built for.
  if (endpoints_ == nullptr || endpointsDirty_ || endpoints_->Dim() != std::clamp<int>(Dim, 1, 3)) {
    endpoints_ = std::make_unique<TEndpointIndex>(Dim);
    for (const TKavPathPiece& p : pieces_) {
      endpoints_->Insert(p.P0);
      endpoints_->Insert(p.P3);
    }
    endpointsDirty_ = false;
  }
  return *endpoints_;
}

int TKavPiecewiseFunc::AddPiece(std::uint8_t kind, TKavVector start, TKavVector end) {
  TEndpointIndex& known = Endpoints();
  TKavPathPiece piece;
  piece.Kind = kind;
  piece.P0 = CutToDim(start, Dim);
  piece.P3 = CutToDim(end, Dim);
  // Inner points at one third and two thirds of the chord make a Bezier piece trace its chord at
  // even speed until handles are set.
  for (int i = 0; i < 3; ++i) {
    const float d = piece.P3[i] - piece.P0[i];
    piece.P1[i] = piece.P0[i] + d / 3.0f;
    piece.P2[i] = piece.P0[i] + 2.0f * d / 3.0f;
  }
  piece.Length = PieceLength(piece);
  // Both ends are looked up before either is inserted, so an end shared with an earlier piece adds
  // no key point and each new end adds one.
  keyPointCount_ += (known.Contains(piece.P0) ? 0 : 1) + (known.Contains(piece.P3) ? 0 : 1);
  known.Insert(piece.P0);
  known.Insert(piece.P3);
  pieces_.push_back(piece);
  durationsDirty_ = lengthsDirty_ = keyPointsDirty_ = true;
  return static_cast<int>(pieces_.size()) - 1;
}

float TKavPiecewiseFunc::PieceLength(const TKavPathPiece& piece) const {
  const int dim = std::clamp<int>(Dim, 1, 3);
  // Kind 1 is a cubic Bezier; any other kind is measured by its chord.
  if (piece.Kind != 1) return Distance(piece.P0, piece.P3, dim);
  double p[4][3];
  const TKavVector* pts[4] = {&piece.P0, &piece.P1, &piece.P2, &piece.P3};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) p[k][i] = (*pts[k])[i];
  return static_cast<float>(BezierLength(p, dim, 0));
}

void TKavPiecewiseFunc::RefreshLength(int index) {
  // Out-of-range indices are ignored, including the -1 of a key point that has no ending piece.
  if (index < 0 || index >= static_cast<int>(pieces_.size())) return;
  TKavPathPiece& p = pieces_[static_cast<std::size_t>(index)];
  p.Length = PieceLength(p);
  lengthsDirty_ = true;
}

float TKavPiecewiseFunc::TotalLength() const {
  if (lengthsDirty_) {
    double sum = 0;
    for (const TKavPathPiece& p : pieces_) sum += p.Length;
    totalLength_ = static_cast<float>(sum);
    lengthsDirty_ = false;
  }
  return totalLength_;
}

void TKavPiecewiseFunc::SetPieceDuration(int index, std::int32_t ms) {
  if (index < 0 || index >= static_cast<int>(pieces_.size())) return;
  pieces_[static_cast<std::size_t>(index)].Duration = std::max<std::int32_t>(ms, 0);
  durationsDirty_ = true;
}

void TKavPiecewiseFunc::SetPieceSpeed(int index, float speed) {
  if (index < 0 || index >= static_cast<int>(pieces_.size())) return;
  const float length = pieces_[static_cast<std::size_t>(index)].Length;
  // Length 10 at speed 0.004 gives 2500 ms. Speeds at or below 1e-6 give zero.
  SetPieceDuration(index, speed > 1e-6f ? RoundToInt32(static_cast<double>(length) / speed) : 0);
}

void TKavPiecewiseFunc::SumDurations() const {
  ends_.resize(pieces_.size());
  std::int64_t sum = 0;
  // ends_[i] is the end time of piece i: durations 100, 0 and 50 give 100, 100, 150. The sum is
  // 64-bit, so long paths do not wrap.
  for (std::size_t i = 0; i < pieces_.size(); ++i) ends_[i] = sum += pieces_[i].Duration;
  totalDuration_ = sum;
  durationsDirty_ = false;
}

std::int32_t TKavPiecewiseFunc::TotalDuration() const {
  if (durationsDirty_) SumDurations();
  return static_cast<std::int32_t>(std::min<std::int64_t>(totalDuration_, std::numeric_limits<std::int32_t>::max()));
}

// ---------------------------------------------------------------------------------
// Key points and handles

const std::vector<TKavPiecewiseFunc::TKeyPoint>& TKavPiecewiseFunc::KeyPoints() const {
  if (keyPointsDirty_) BuildKeyPoints();
  return keyPoints_;
}

void TKavPiecewiseFunc::BuildKeyPoints() const {
  keyPoints_.clear();
  keyPointsDirty_ = false;
  const int n = static_cast<int>(pieces_.size());
  if (n == 0) return;
  // When the last end meets the first start, the path is closed, and the first key point also
  // names the last piece as the one ending there.
  const bool closed = Coincide(pieces_.back().P3, pieces_.front().P0, Dim);
  keyPoints_.push_back({0, closed ? n - 1 : -1, false});
  for (int i = 0; i + 1 < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // Touching pieces share one key point, while a gap gives two. Three pieces where only the
    // first two touch give five key points: start 0, joint 0/1, end 1, start 2, end 2.
    if (Coincide(pieces_[u].P3, pieces_[u + 1].P0, Dim)) {
      keyPoints_.push_back({i + 1, i, false});
    } else {
      keyPoints_.push_back({i, -1, true});
      keyPoints_.push_back({i + 1, -1, false});
    }
  }
  if (!closed) keyPoints_.push_back({n - 1, -1, true});
}

int TKavPiecewiseFunc::KeyPointTotal() const { return static_cast<int>(KeyPoints().size()); }

void TKavPiecewiseFunc::UpdateHandles(int keyPoint, float inAngle, float outAngle, float inCorrection,
                                      float outCorrection) {
  const std::vector<TKeyPoint>& points = KeyPoints();
  if (keyPoint < 1 || keyPoint > static_cast<int>(points.size())) return;
  const TKeyPoint k = points[static_cast<std::size_t>(keyPoint - 1)];
  // At a joint both handles are derived. At a lone point only a Bezier piece B is changed: its end
  // uses the in values and its start uses the out values.
  if (k.E >= 0)
    UpdateJoinedHandles(k, inAngle, outAngle, inCorrection, outCorrection);
  else if (pieces_[static_cast<std::size_t>(k.B)].Kind == 1)
    UpdateLoneHandle(k, k.LoneEnd ? inAngle : outAngle, k.LoneEnd ? inCorrection : outCorrection);
  RefreshLength(k.B);
}

void TKavPiecewiseFunc::UpdateJoinedHandles(const TKeyPoint& k, float inAngle, float outAngle, float inCorr,
                                            float outCorr) {
  TKavPathPiece& e = pieces_[static_cast<std::size_t>(k.E)];
  TKavPathPiece& b = pieces_[static_cast<std::size_t>(k.B)];
  const int dim = Dim;
  // c and d run from the joint back to the previous piece's start and on to the next piece's end.
  // In 3D the rotation axis is normal to their plane; otherwise it is left empty.
  const TKavVector at = b.P0, c = e.P0 - at, d = b.P3 - at;
  const float lc = Length(c, dim), ld = Length(d, dim);
  const TKavVector axis = dim == 3 ? Normalize(Cross(c, d), 3) : TKavVector{};
  const bool inBezier = e.Kind == 1, outBezier = b.Kind == 1;
  TKavVector cHat, dHat;
  if (inBezier && outBezier) {
    const TKavVector n = Normalize(b.P3 - e.P0, dim);
    // With both pieces Bezier, the handles stay opposite, so the joint is smooth. The shorter
    // side's direction is passed to Lerp with n using the ratio shorter/longer: lc 4 and ld 2 give
    // weight 0.5.
    if (lc >= ld) {
      dHat = Normalize(Lerp(Normalize(d, dim), n, lc > 0.0f ? ld / lc : 0.0f), dim);
      cHat = -dHat;
    } else {
      cHat = Normalize(Lerp(Normalize(c, dim), -n, lc / ld), dim);
      dHat = -cHat;
    }
  } else if (inBezier) {
    // With one Bezier side, its handle lies along the straight neighbour's direction through the
    // joint, so the curve meets it in line.
    cHat = -Normalize(d, dim);
  } else if (outBezier) {
    dHat = -Normalize(c, dim);
  } else {
    return;
  }
  if (inBezier) {
    // Handle length is 0.4 of the adjacent chord times the correction: chord 5 with correction 1
    // gives 2.
    TKavVector h = cHat * (inCorr * lc * 0.4f);
    if (std::fabs(inAngle) > 1e-6f) h = RotateVector(h, inAngle, dim, axis);
    e.P2 = CutToDim(at + h, dim);
    // Only the ending piece is refreshed here; UpdateHandles refreshes piece B.
    RefreshLength(k.E);
  }
  if (outBezier) {
    TKavVector h = dHat * (outCorr * ld * 0.4f);
    if (std::fabs(outAngle) > 1e-6f) h = RotateVector(h, outAngle, dim, axis);
    b.P1 = CutToDim(at + h, dim);
  }
}

// Mirrors the handle at the other end of the piece across the perpendicular bisector
// of its chord.
void TKavPiecewiseFunc::UpdateLoneHandle(const TKeyPoint& k, float angle, float correction) {
  TKavPathPiece& b = pieces_[static_cast<std::size_t>(k.B)];
  const int dim = Dim;
  const TKavVector t = k.LoneEnd ? b.P3 - b.P0 : b.P0 - b.P3;
  const TKavVector v = k.LoneEnd ? b.P1 - b.P0 : b.P2 - b.P3;
  const TKavVector n = Normalize(t, dim);
  // along is v's projection on the chord. Subtracting it twice reflects v across the plane normal
  // to the chord, and the result is then scaled by the correction.
  const TKavVector along = n * (Length(v, dim) * Dot(n, Normalize(v, dim), dim));
  TKavVector h = (v - along - along) * correction;
  if (std::fabs(angle) > 1e-6f) {
    const TKavVector axis = dim == 3 ? Normalize(Cross(v, along), 3) : TKavVector{};
    h = RotateVector(h, angle, dim, axis);
  }
  if (k.LoneEnd)
    b.P2 = CutToDim(b.P3 + h, dim);
  else
    b.P1 = CutToDim(b.P0 + h, dim);
}

// ---------------------------------------------------------------------------------
// Parameters

int TKavPiecewiseFunc::OwnParamIdx(std::string_view name) const {
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return -1;
  const std::size_t close = name.find(']', open);
  // With no closing bracket, everything after "[" is read. "p[3]" gives 3; an unreadable index, or
  // one below 1, gives -1.
  const std::string_view inner = name.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
  const std::optional<std::int32_t> index = ParseInt(Trim(inner));
  return index && *index >= 1 ? *index : -1;
}

void TKavPiecewiseFunc::PointsMoved() {
  // Moved points can join or split pieces, so both caches are rebuilt on next use.
  endpointsDirty_ = true;
  keyPointsDirty_ = true;
}

bool TKavPiecewiseFunc::SetOwnParam(int index, std::span<const float> values) {
  const std::vector<TKeyPoint>& points = KeyPoints();
  if (index < 1 || index > static_cast<int>(points.size())) return false;
  // k is copied because UpdateHandles rebuilds the key point vector after PointsMoved.
  const TKeyPoint k = points[static_cast<std::size_t>(index - 1)];
  TKavPathPiece& b = pieces_[static_cast<std::size_t>(k.B)];
  CopyValues(k.LoneEnd ? b.P3 : b.P0, values);
  // At a joint, the ending piece's end moves together with the starting piece's start, keeping
  // them joined.
  if (k.E >= 0) CopyValues(pieces_[static_cast<std::size_t>(k.E)].P3, values);
  PointsMoved();
  // Handles at the moved point are recomputed with no rotation and unit corrections.
  UpdateHandles(index, 0.0f, 0.0f, 1.0f, 1.0f);
  RefreshLength(k.B);
  RefreshLength(k.E);
  return true;
}

void TKavPiecewiseFunc::AssignData(const TKavMorphFunc& source) {
  const auto& s = static_cast<const TKavPiecewiseFunc&>(source);
  pieces_ = s.pieces_;
  keyPointCount_ = s.keyPointCount_;
  FinalValue = s.FinalValue;
  Ending = s.Ending;
  Timing = s.Timing;
  FirstAngle = s.FirstAngle;
  SecondAngle = s.SecondAngle;
  PosCorrectionFirst = s.PosCorrectionFirst;
  PosCorrectionSecond = s.PosCorrectionSecond;
  Bezier = s.Bezier;
  // Caches are not copied; marking them dirty makes each rebuild from the copied pieces.
  endpointsDirty_ = true;
  durationsDirty_ = lengthsDirty_ = keyPointsDirty_ = true;
}

// ---------------------------------------------------------------------------------
// Evaluation

TKavVector TKavPiecewiseFunc::EvaluatePiece(const TKavPathPiece& p, float x) const {
  TKavVector r;
  const int dim = std::min<int>(Dim, 3);
  if (p.Kind != 1) {
    for (int i = 0; i < dim; ++i) r[i] = p.P0[i] + (p.P3[i] - p.P0[i]) * x;
    return r;
  }
  const float u = 1.0f - x;
  // Cubic Bernstein weights; x = 0 gives P0 and x = 1 gives P3.
  const float w0 = u * u * u, w1 = 3 * x * u * u, w2 = 3 * x * x * u, w3 = x * x * x;
  for (int i = 0; i < dim; ++i) r[i] = w0 * p.P0[i] + w1 * p.P1[i] + w2 * p.P2[i] + w3 * p.P3[i];
  return r;
}

TKavVector TKavPiecewiseFunc::EvaluateAt(std::int64_t time) const {
  // This finds the first piece ending at or after time. With ends 100, 100, 150, time 100 is x = 1
  // on piece 0, and time 120 is x = 0.4 on piece 2.
  const auto it = std::lower_bound(ends_.begin(), ends_.end(), time);
  // Past the last end, or with no pieces, the default vector is returned.
  if (it == ends_.end()) return {};
  const std::size_t i = static_cast<std::size_t>(it - ends_.begin());
  const TKavPathPiece& p = pieces_[i];
  const std::int64_t start = *it - p.Duration;
  const float x = p.Duration > 0 ? static_cast<float>(static_cast<double>(time - start) / p.Duration) : 0.0f;
  return EvaluatePiece(p, x);
}

TKavVector TKavPiecewiseFunc::GetValue(std::uint32_t time) const {
  if (durationsDirty_) SumDurations();
  const std::int64_t total = totalDuration_;
  std::int64_t t = time;
  // A time equal to the total is still the end of the last piece; only later times use the ending.
  if (t > total) {
    switch (Ending) {
      case kEndingLoop:
        if (total == 0) return {};
        // Loop: total 1000 and time 2500 give 500.
        t %= total;
        break;
      case kEndingReverseStop:
        if (t > 2 * total) return CutToDim(FinalValue, Dim);
        // Plays backward once, then holds FinalValue: time 1300 with total 1000 gives 700.
        t = 2 * total - t;
        break;
      case kEndingReverse:
        if (total == 0) return {};
        // Back and forth: an odd count of whole passes runs backward, so 1300 gives 700 and 2300
        // gives 300.
        t = (t / total) % 2 == 1 ? total - t % total : t % total;
        break;
      default:
        return CutToDim(FinalValue, Dim);
    }
  }
  return EvaluateAt(t);
}

}  // namespace kav
