/*
 * Out-of-line vector and matrix math for the effects. It covers rotation that depends on the
 * dimension, 4x4 products for row-vector transforms, and the engine's saturating half-to-even
 * rounding.
 */
#include "engine/fx/KavFxVector.h"

#include <limits>

namespace kav {

namespace {

TKavVector RotateAboutAxis(TKavVector v, float angle, TKavVector axis) {
  // Builds the rotation matrix of the quaternion (axis·sin(a/2), cos(a/2)); a zero axis makes qx,
  // qy and qz 0, so the matrix is the identity.
  const double s = std::sin(angle * 0.5);
  const double qx = axis.x * s, qy = axis.y * s, qz = axis.z * s, qw = std::cos(angle * 0.5);
  const double r00 = 1 - 2 * (qy * qy + qz * qz), r01 = 2 * (qx * qy - qz * qw), r02 = 2 * (qx * qz + qy * qw);
  const double r10 = 2 * (qx * qy + qz * qw), r11 = 1 - 2 * (qx * qx + qz * qz), r12 = 2 * (qy * qz - qx * qw);
  const double r20 = 2 * (qx * qz - qy * qw), r21 = 2 * (qy * qz + qx * qw), r22 = 1 - 2 * (qx * qx + qy * qy);
  return {static_cast<float>(r00 * v.x + r01 * v.y + r02 * v.z),
          static_cast<float>(r10 * v.x + r11 * v.y + r12 * v.z),
          static_cast<float>(r20 * v.x + r21 * v.y + r22 * v.z)};
}

}  // namespace

TKavVector RotateVector(TKavVector v, float angle, int dim, TKavVector axis) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Dimension 1 keeps only x, scaled by cos a; x = 2 with a = pi gives -2.
  if (dim <= 1) return {v.x * c, 0.0f, 0.0f};
  if (dim == 2) return {v.x * c + v.y * s, -v.x * s + v.y * c, 0.0f};
  return RotateAboutAxis(v, angle, axis);
}

TKavMatrix operator*(const TKavMatrix& a, const TKavMatrix& b) {
  TKavMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      // Entry (i,j) is row i of a times column j of b, so for row vectors v*(a*b) applies a first
      // and then b.
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

TKavVector TransformPoint(TKavVector v, const TKavMatrix& m) {
  TKavVector r;
  // Treats v as [x y z 1], so row 3 of the matrix adds the translation.
  for (int j = 0; j < 3; ++j) r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
  return r;
}

std::int32_t RoundToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);  // the default rounding mode: half to even
  // Values at or past the int32 limits saturate; 3e9 gives 2147483647.
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace kav
