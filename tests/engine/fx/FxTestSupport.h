#pragma once
// Checks shared by the effect tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavFxVector.h"

namespace kav::test {

inline void ExpectVector(TKavVector v, float x, float y, float z = 0.0f, float tolerance = 1e-3f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Only x and y (positions and sizes on the screen, or colours whose blue is not meant).
inline void ExpectXY(TKavVector v, float x, float y, float tolerance = 1e-3f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
}

// The message of the effect error the action throws; "(no error)" when none.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TKavFxError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace kav::test
