#pragma once
// Effect vectors and matrices: three floats, of which a value of dimension Dim (1, 2
// or 3) uses the first Dim. The operations that depend on the dimension take it as an
// argument and ignore the components beyond it.
#include <cmath>
#include <cstdint>

namespace kav {

struct TKavVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  bool operator==(const TKavVector&) const = default;
};

inline TKavVector operator+(TKavVector a, TKavVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TKavVector operator-(TKavVector a, TKavVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TKavVector operator-(TKavVector a) { return {-a.x, -a.y, -a.z}; }
inline TKavVector operator*(TKavVector a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// Keeps the first `dim` components and sets the others to 0.
inline TKavVector CutToDim(TKavVector v, int dim) {
  if (dim < 3) v.z = 0.0f;
  if (dim < 2) v.y = 0.0f;
  return v;
}

inline float Dot(TKavVector a, TKavVector b, int dim) {
  float s = a.x * b.x;
  if (dim >= 2) s += a.y * b.y;
  if (dim >= 3) s += a.z * b.z;
  return s;
}

inline float Length(TKavVector v, int dim) { return std::sqrt(Dot(v, v, dim)); }

inline float Distance(TKavVector a, TKavVector b, int dim) { return Length(a - b, dim); }

// The unit vector in the direction of v; the zero vector when v is shorter than 1e-6.
inline TKavVector Normalize(TKavVector v, int dim) {
  const float len = Length(v, dim);
  if (!(len >= 1e-6f)) return {};
  return CutToDim(v * (1.0f / len), dim);
}

// a + t(b - a).
inline TKavVector Lerp(TKavVector a, TKavVector b, float t) { return a + (b - a) * t; }

inline TKavVector Cross(TKavVector a, TKavVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rotation by `angle` radians: 1D x cos a; 2D (x cos a + y sin a, -x sin a + y cos a);
// 3D the right-handed rotation about `axis` (the matrix of the quaternion
// (axis sin(a/2), cos(a/2)); a zero axis leaves the vector unchanged).
TKavVector RotateVector(TKavVector v, float angle, int dim, TKavVector axis = {});

// A 4x4 matrix acting on row vectors: v' = [v 1] * M.
struct TKavMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static TKavMatrix Identity() { return {}; }
  bool operator==(const TKavMatrix&) const = default;
};

TKavMatrix operator*(const TKavMatrix& a, const TKavMatrix& b);
// [v 1] * M, the fourth component dropped.
TKavVector TransformPoint(TKavVector v, const TKavMatrix& m);

// Rounds half to even, as the game's rounding does, and clamps to the int32 range
// (NaN gives 0).
std::int32_t RoundToInt32(double v);

}  // namespace kav
