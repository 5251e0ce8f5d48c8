// The path-script language: statements, node settings, timings and speeds, endings,
// and scripts that are malformed (they never raise: bad parts are skipped or read 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/KavMorphFunc.h"

using namespace kav;

namespace {

// Compares each component within the tolerance; z defaults to 0, so a two-dimensional expectation
// also checks that the third component stayed zero.
void ExpectVector(TKavVector v, float x, float y, float z = 0.0f, float tolerance = 1e-3f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Collects piece durations in path order, so comparing whole vectors checks the piece count, the
// order and each timing at once.
std::vector<std::int32_t> Durations(const TKavPiecewiseFunc& f) {
  std::vector<std::int32_t> d;
  for (const TKavPathPiece& p : f.Pieces()) d.push_back(p.Duration);
  return d;
}

// Collects piece kinds in path order, so a case can check which legs became linear and which
// became Bezier.
std::vector<int> Kinds(const TKavPiecewiseFunc& f) {
  std::vector<int> k;
  for (const TKavPathPiece& p : f.Pieces()) k.push_back(p.Kind);
  return k;
}

}  // namespace

// One script expectation: the script is applied to a fresh function of dimension dim, durations
// are in milliseconds, and ending is compared with the kEnding constants.
struct ScriptCase {
  const char* name;
  int dim;
  const char* script;
  std::vector<std::int32_t> durations;
  std::vector<int> kinds;  // 0 linear, 1 Bezier
  int ending;
};

class Script : public ::testing::TestWithParam<ScriptCase> {};

// Each case starts from a new function, so settings from one script cannot carry into another
// case.
TEST_P(Script, BuildsPieces) {
  const ScriptCase& c = GetParam();
  TKavPiecewiseFunc f;
  f.SetDim(c.dim);
  f.ApplyScript(c.script);
  EXPECT_EQ(Durations(f), c.durations);
  EXPECT_EQ(Kinds(f), c.kinds);
  EXPECT_EQ(f.Ending, c.ending);
}

// The numbers follow from the defaults of one second per leg and Bezier legs. For example, "set
// timing +0.5" reads as a speed, so a 100-unit leg at 0.5 units per millisecond takes 200 ms, and
// "+0.1" over 10 units gives 100 ms. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Statements, Script,
    ::testing::Values(
        ScriptCase{"OneLinearLeg", 2, "Path  (0,0) -- \"0.3\" (0,0); Ending Stop (0,0);", {300}, {0}, kEndingStop},
        ScriptCase{"DefaultsAreBezierOneSecond", 2, "Path (0,0) (10,0) (20,5);", {1000, 1000}, {1, 1}, kEndingStop},
        ScriptCase{"LastStatementWithoutSemicolonIgnored", 2, "Path (0,0) (10,0)", {}, {}, kEndingStop},
        ScriptCase{"TextAfterLastSemicolonIgnored", 2, "Path (0,0) (10,0); Path (10,0) (20,0)", {1000}, {1}, kEndingStop},
        ScriptCase{"SpeedSetting", 2, "set timing +0.5; Path (0,0) -- (100,0);", {200}, {0}, kEndingStop},
        ScriptCase{"LinearAndTimingSettings", 2, "Set Linear; Set Timing 0.25; Path (0,0) (10,0) (20,0);", {250, 250},
                   {0, 0}, kEndingStop},
        ScriptCase{"NodeTimingOverridesSetting", 2, "Set Timing 2; Path (0,0) \"0.5\" (10,0) (20,0);", {500, 2000},
                   {1, 1}, kEndingStop},
        ScriptCase{"NodeSpeed", 2, "Path (0,0) \"+0.1\" (10,0);", {100}, {1}, kEndingStop},
        ScriptCase{"DotsBeatDashes", 2, "Set Linear; Path (0,0) ..-- (10,0) (20,0);", {1000, 1000}, {1, 0},
                   kEndingStop},
        ScriptCase{"KeywordsIgnoreCase", 2, "PATH (0,0) (10,0); ENDING LOOP;", {1000}, {1}, kEndingLoop},
        ScriptCase{"ReverseEnding", 2, "Path (0,0) (10,0); Ending reverse;", {1000}, {1}, kEndingReverse},
        ScriptCase{"ReverseStopNeedsAValue", 2, "Path (0,0) (10,0); Ending ReverseStop;", {1000}, {1}, kEndingStop},
        ScriptCase{"ReverseStopWithValue", 2, "Path (0,0) (10,0); Ending ReverseStop (1,1);", {1000}, {1},
                   kEndingReverseStop},
        ScriptCase{"UnknownStatementSkipped", 2, "Jump (1,1); Path (0,0) (10,0);", {1000}, {1}, kEndingStop},
        ScriptCase{"StatementWithoutSpaceSkipped", 2, "Path; Ending; Set; Path (0,0) (1,1);", {1000}, {1},
                   kEndingStop},
        ScriptCase{"UnknownSetNameSkipped", 2, "Set Colour 5; Set Timing; Path (0,0) (1,1);", {1000}, {1},
                   kEndingStop},
        ScriptCase{"OneNodeMakesNoPiece", 2, "Path (5,5);", {}, {}, kEndingStop},
        ScriptCase{"NodesOfSeveralPathStatementsJoin", 2, "Path (0,0); Path (10,0);", {1000}, {1}, kEndingStop},
        ScriptCase{"OneDimensionalTrack", 1,
                   "Path (0) --\"0.01\" (0.8) --\"0.05\" (0.8) --\"0.01\" (0) --\"0.05\" (0); Ending Stop;",
                   {10, 50, 10, 50}, {0, 0, 0, 0}, kEndingStop},
        ScriptCase{"TimingNotANumberIsZero", 2, "Path (0,0) \"soon\" (10,0);", {0}, {1}, kEndingStop},
        ScriptCase{"LineBreaksAndTabs", 2, "Path\t(0,0)\r\n--\r\n(10,0);\nEnding\tLoop;", {1000}, {0}, kEndingLoop}),
    [](const auto& info) { return std::string(info.param.name); });

// The legs take 10, 50, 10 and 50 ms. So t=5 is halfway up to 0.8, t=10 to t=60 holds at 0.8, t=65
// is halfway back down, and t=120 ends at 0.
TEST(PathScript, OneDimensionalTrackValues) {
  TKavPiecewiseFunc f;
  f.SetDim(1);
  f.ApplyScript("Path (0) --\"0.01\" (0.8) --\"0.05\" (0.8) --\"0.01\" (0) --\"0.05\" (0); Ending Stop;");
  EXPECT_NEAR(f.GetValue(5).x, 0.4f, 1e-5f);
  EXPECT_NEAR(f.GetValue(10).x, 0.8f, 1e-5f);
  EXPECT_NEAR(f.GetValue(60).x, 0.8f, 1e-5f);
  EXPECT_NEAR(f.GetValue(65).x, 0.4f, 1e-5f);
  EXPECT_NEAR(f.GetValue(120).x, 0.0f, 1e-5f);
  // With Dim 1, the second component is expected to stay exactly zero, even past the end of the
  // path.
  EXPECT_EQ(f.GetValue(121).y, 0.0f);
}

TEST(PathScript, NumbersThatAreNotNumbersReadZero) {
  TKavPiecewiseFunc f;
  // There is no SetDim call here, so the default dimension applies, and letters in place of
  // numbers read as 0.
  f.ApplyScript("Set FirstAngle abc; Path (x,5) -- (10,y,7);");
  EXPECT_EQ(f.FirstAngle, 0.0f);
  ExpectVector(f.Pieces()[0].P0, 0, 5);
  ExpectVector(f.Pieces()[0].P3, 10, 0);  // z beyond Dim 2 is dropped
}

TEST(PathScript, EndingWithAnUnknownModeStillSetsTheFinalValue) {
  TKavPiecewiseFunc f;
  // Hold is not a known mode, so the test expects the earlier Loop to survive while the point
  // after Hold still becomes the final value.
  f.ApplyScript("Path (0,0) -- (10,0); Ending Loop; Ending Hold (4,5);");
  EXPECT_EQ(f.Ending, kEndingLoop);
  ExpectVector(f.FinalValue, 4, 5);
}

TEST(PathScript, SettingsCarryOverUntilClearPath) {
  TKavPiecewiseFunc f;
  // Settings alone make no pieces, but they carry into the next ApplyScript call.
  f.ApplyScript("Set Linear; Set Timing 2; Set FirstAngle 10; Set PosCorrectionSecond 3;");
  f.ApplyScript("Path (0,0) (1,0);");
  EXPECT_EQ(Durations(f), std::vector<std::int32_t>{2000});
  EXPECT_EQ(Kinds(f), std::vector<int>{0});
  // ClearPath is expected to drop the pieces and also return every setting to its default.
  f.ClearPath();
  EXPECT_TRUE(f.Pieces().empty());
  EXPECT_EQ(f.TotalDuration(), 0);
  EXPECT_EQ(f.KeyPointCount(), 0);
  EXPECT_TRUE(f.Bezier);
  EXPECT_EQ(f.Timing, 1.0f);
  EXPECT_EQ(f.FirstAngle, 0.0f);
  EXPECT_EQ(f.PosCorrectionSecond, 1.0f);
  f.ApplyScript("   ");  // blank: nothing
  EXPECT_TRUE(f.Pieces().empty());
}

TEST(PathScript, AScriptAppendsToThePath) {
  TKavPiecewiseFunc f;
  // The second script starts at the node where the first one ended, and that shared node is
  // counted once, giving three key points. t=1500 is halfway along the second one-second leg.
  f.ApplyScript("Path (0,0) -- (10,0);");
  f.ApplyScript("Path (10,0) -- (10,10);");
  EXPECT_EQ(f.Pieces().size(), 2u);
  EXPECT_EQ(f.KeyPointCount(), 3);
  ExpectVector(f.GetValue(1500), 10, 5);
}

struct HandleCase {
  const char* name;
  const char* middle;  // settings written on the middle node
  float inX, inY, outX, outY;
};

class MiddleHandles : public ::testing::TestWithParam<HandleCase> {};

TEST_P(MiddleHandles, AtTheJoinedPoint) {
  const HandleCase& c = GetParam();
  TKavPiecewiseFunc f;
  // Dots make both legs Bezier, and the middle node's settings are spliced in right after (100,0).
  f.ApplyScript(std::string("Path (0,0) .. (100,0) ") + c.middle + " .. (100,100);");
  ExpectVector(f.Pieces()[0].P2, c.inX, c.inY);
  ExpectVector(f.Pieces()[1].P1, c.outX, c.outY);
}

// Each leg is 100 long, so each handle is 0.4 times its leg, 40 units, along the 45-degree tangent
// that bisects the corner: 40/sqrt(2)=28.284. {a,b} scales the incoming and outgoing handle; a
// single value scales both and an empty field keeps 1, so {2} gives 56.569. [30] turns the tangent
// to 15 degrees: 40*cos15=38.637 and 40*sin15=10.353.
INSTANTIATE_TEST_SUITE_P(
    NodeSettings, MiddleHandles,
    ::testing::Values(HandleCase{"Plain", "", 71.716f, -28.284f, 128.284f, 28.284f},
                      HandleCase{"BothLonger", "{2}", 43.431f, -56.569f, 156.569f, 56.569f},
                      HandleCase{"OnlyIncomingLonger", "{2,1}", 43.431f, -56.569f, 128.284f, 28.284f},
                      HandleCase{"EmptyFieldKeeps", "{,3}", 71.716f, -28.284f, 184.853f, 84.853f},
                      HandleCase{"BothTurned", "[30]", 61.363f, -10.353f, 138.637f, 10.353f},
                      HandleCase{"OnlyOutgoingTurned", "[,30]", 71.716f, -28.284f, 138.637f, 10.353f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathScript, ThreeDimensionalHandlesKeepTheirLength) {
  TKavPiecewiseFunc f;
  f.SetDim(3);
  f.ApplyScript("Path (0,0,0) .. (100,0,0) [20] .. (100,100,50);");
  const TKavPathPiece& in = f.Pieces()[0];
  const TKavPathPiece& out = f.Pieces()[1];
  // Handle lengths stay 0.4 of their legs even when turned: 40 for the first leg, and about 44.72
  // for the second, whose length is sqrt(100^2+50^2).
  EXPECT_NEAR(Distance(in.P2, in.P3, 3), 0.4f * 100.0f, 1e-2f);
  EXPECT_NEAR(Distance(out.P1, out.P0, 3), 0.4f * Length(out.P3 - out.P0, 3), 1e-2f);
  // Turned about the normal of the plane of the three points: they stay in it.
  const TKavVector normal = Normalize(Cross(TKavVector{-100, 0, 0}, TKavVector{0, 100, 50}), 3);
  EXPECT_NEAR(Dot(in.P2 - in.P3, normal, 3), 0.0f, 1e-3f);
  EXPECT_NEAR(Dot(out.P1 - out.P0, normal, 3), 0.0f, 1e-3f);
}

TEST(PathScript, ALongScriptCountsEveryPointOnce) {
  std::string script = "Set Linear; Path";
  // The 5001 numbered nodes plus a closing (0,0) make 5002 nodes, and so 5001 one-second linear
  // legs.
  for (int i = 0; i <= 5000; ++i) script += " (" + std::to_string(i) + "," + std::to_string(i % 2) + ")";
  script += " (0,0); Ending Loop;";
  TKavPiecewiseFunc f;
  f.ApplyScript(script);
  EXPECT_EQ(f.Pieces().size(), 5001u);
  EXPECT_EQ(f.KeyPointCount(), 5001);  // closed: the last node is the first
  EXPECT_EQ(f.KeyPointTotal(), 5001);
  ExpectVector(f.GetValue(2500), 2.5f, 0.5f);  // halfway from (2,0) to (3,1)
}

class HostileScript : public ::testing::TestWithParam<const char*> {};

// Each script is applied twice at every dimension, so appending to an already malformed path is
// also exercised.
TEST_P(HostileScript, NeverBreaks) {
  for (int dim = 1; dim <= 3; ++dim) {
    TKavPiecewiseFunc f;
    f.SetDim(dim);
    f.ApplyScript(GetParam());
    f.ApplyScript(GetParam());
    // The times include zero, a leg boundary and the largest 32-bit value.
    for (std::uint32_t t : {0u, 1u, 999u, 1000u, 123456u, 4294967295u}) (void)f.GetValue(t);
    // k runs one past KeyPointTotal, so out-of-range indices also reach TrySetParam and
    // UpdateHandles.
    for (int k = 0; k <= f.KeyPointTotal() + 1; ++k) {
      const float to[3] = {1, 2, 3};
      f.TrySetParam(k, to);
      f.UpdateHandles(k, 1.0f, -1.0f, 2.0f, 0.5f);
    }
    EXPECT_GE(f.TotalDuration(), 0);
  }
}

// The inputs cover overflowing and non-finite numbers, unbalanced brackets, zero-length and
// near-zero legs, negative and huge timings, and an ending with no path.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileScript,
    ::testing::Values("Path (1e39,1e39) (0,0);", "Path ((((((;", "Path (0,0)..(0,0)..(0,0)..(0,0);",
                      "Path (,,,,) (1,2,3,4,5);", "Set Timing +0; Path (0,0) (10,0);", "Path (0,0) \"1e30\" (1,1);",
                      "Path (3.4e38,-3.4e38) .. (-3.4e38,3.4e38) .. (1,1);",
                      "Path (0,0) [1e30,1e30] {1e30} (1,1) (2,2);", "\"\"\";;;;(((", "Ending (1,2,3);",
                      "Path (nan,inf) (1,1);", "Path (0,0) \"-5\" (1,1) \"+-\" (2,2);",
                      "Path (0,0) (0,0) (0,0); Ending Reverse;", "Path ) ( ] [ } { \" \" ..--;",
                      "Path (1,1) \"2147483.647\" (2,2) \"2147483.647\" (3,3); Ending Reverse;",
                      "Path (0,0,0) .. (1e-7,0,0) .. (0,1e-7,0) .. (0,0,1e-7);"));
