// Morph functions: each kind at its key points and path endings, periodic
// expressions, parameters by name and index, the function XML and the library.
#include "engine/fx/KavMorphFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/fx/KavFxErrors.h"
#include "tests/engine/fx/FxTestSupport.h"

using namespace kav;

namespace {

// The phase for a cosine: the periodic parser stores cos(x) as sin(x + kPi/2), so the expected
// terms put this value in b1, b2 or b3 wherever the source text has a cosine.
constexpr float kPi = std::numbers::pi_v<float>;

using test::ErrorOf;
using test::ExpectVector;

// Builds a piecewise function and gives it its dimension before the script is read. It returns an
// owning pointer, so a test can evaluate a temporary in one expression. The default of 2
// dimensions leaves z at 0, which is what ExpectVector's default z checks.
std::unique_ptr<TKavPiecewiseFunc> Path(const std::string& script, int dim = 2) {
  auto f = std::make_unique<TKavPiecewiseFunc>();
  f->SetDim(dim);
  f->ApplyScript(script);
  return f;
}

// A document with one element built from its XML text.
struct Doc {
  // The parse result goes through EXPECT, so a malformed literal marks the test failed and the
  // constructor still returns.
  explicit Doc(const std::string& xml) { EXPECT_TRUE(parser.LoadFromString(xml)); }
  // The tag at index 0, the outer element of the literal, is the one CreateMorphFuncByTag gets.
  const TKavXMLTag* First() const { return parser.GetTag(0); }
  TKavParser parser;
};

}  // namespace

// ---- Paths at their key points and endings ------------------------------------------

struct PathCase {
  // The instantiation's name generator makes this the test's suffix, so it must be unique and
  // contain only letters, digits or underscores.
  const char* name;
  const char* script;
  // Milliseconds from the path's start.
  std::uint32_t time;
  float x, y;
};

class PathValue : public ::testing::TestWithParam<PathCase> {};

// Only x and y come from the case; z must stay 0 because Path builds a two-dimensional function.
TEST_P(PathValue, AtTime) {
  const PathCase& c = GetParam();
  ExpectVector(Path(c.script)->GetValue(c.time), c.x, c.y);
}

// Two legs of 1000 ms: (0,0) -> (100,0) -> (100,100).
#define TWO_LEGS "Path (0,0) -- (100,0) -- (100,100); "

// A quoted "1" gives a 1000 ms piece. LinearMiddle is 500 of 1000 ms, so it is halfway at 50. At
// exactly 1000 ms the earlier piece still answers (100,0). Loop at 2500 wraps to 500 ms into leg
// one, giving (50,0), and 4000 wraps to 0. Reverse runs back on odd rounds: 2500 is 500 ms back
// from (100,100), giving (100,50). At 4500 it runs forward again, giving (50,0). ReverseStop
// reaches (0,0) at 4000 and gives its bracketed value from 4001.
INSTANTIATE_TEST_SUITE_P(
    Endings, PathValue,
    ::testing::Values(
        PathCase{"LinearStart", "Path (0,0) -- \"1\" (100,0);", 0, 0, 0},
        PathCase{"LinearMiddle", "Path (0,0) -- \"1\" (100,0);", 500, 50, 0},
        PathCase{"LinearEndIsLastPoint", "Path (0,0) -- \"1\" (100,0);", 1000, 100, 0},
        PathCase{"StopAfterEndIsZero", "Path (0,0) -- \"1\" (100,0);", 1001, 0, 0},
        PathCase{"BoundaryBelongsToEarlierPiece", TWO_LEGS, 1000, 100, 0},
        PathCase{"SecondLeg", TWO_LEGS, 1500, 100, 50},
        PathCase{"StopWithFinalValue", TWO_LEGS "Ending Stop (5,6);", 2001, 5, 6},
        PathCase{"StopAtEnd", TWO_LEGS "Ending Stop (5,6);", 2000, 100, 100},
        PathCase{"Loop", TWO_LEGS "Ending Loop;", 2500, 50, 0},
        PathCase{"LoopAtEndNotWrapped", TWO_LEGS "Ending Loop;", 2000, 100, 100},
        PathCase{"LoopTwice", TWO_LEGS "Ending Loop;", 4000, 0, 0},
        PathCase{"ReverseOddRound", TWO_LEGS "Ending Reverse;", 2500, 100, 50},
        PathCase{"ReverseEvenRound", TWO_LEGS "Ending Reverse;", 4500, 50, 0},
        PathCase{"ReverseStopBack", TWO_LEGS "Ending ReverseStop (7,7);", 2500, 100, 50},
        PathCase{"ReverseStopDone", TWO_LEGS "Ending ReverseStop (7,7);", 4001, 7, 7},
        PathCase{"ReverseStopBackAtStart", TWO_LEGS "Ending ReverseStop (7,7);", 4000, 0, 0},
        // A stop or reversestop without a bracketed value changes nothing.
        PathCase{"ReverseStopWithoutValueStaysStop", TWO_LEGS "Ending ReverseStop;", 2500, 0, 0},
        PathCase{"BezierTwoNodesIsLinear", "Path (0,0) .. \"1\" (100,0);", 500, 50, 0},
        PathCase{"BezierTwoNodesQuarter", "Path (0,0) .. \"1\" (100,0);", 250, 25, 0},
        // A path of zero duration: its start at 0, then the ending without dividing.
        PathCase{"ZeroDurationAtZero", "Path (3,4) -- \"0\" (10,0);", 0, 3, 4},
        PathCase{"ZeroDurationLoopIsZero", "Path (3,4) -- \"0\" (10,0); Ending Loop;", 5, 0, 0},
        PathCase{"ZeroDurationReverseIsZero", "Path (3,4) -- \"0\" (10,0); Ending Reverse;", 5, 0, 0},
        PathCase{"ZeroDurationStopIsFinal", "Path (3,4) -- \"0\" (10,0); Ending Stop (1,2);", 5, 1, 2},
        PathCase{"NoPiecesIsZero", "Ending Loop;", 0, 0, 0},
        PathCase{"NoPiecesLaterIsZero", "Ending Loop;", 100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle node's tangent is parallel to the chord from (0,0) to (100,100). Each handle has
// length 40, so each offset is 40/√2 = 28.284 on both axes: the incoming P2 is (100-28.284,
// 0-28.284) and the outgoing P1 is (100+28.284, 0+28.284).
TEST(PiecewiseFunc, ThreeBezierNodesGiveTheMiddlePointTheChordTangent) {
  auto f = Path("Path (0,0) .. (100,0) .. (100,100);");
  ASSERT_EQ(f->Pieces().size(), 2u);
  const TKavPathPiece& in = f->Pieces()[0];
  const TKavPathPiece& out = f->Pieces()[1];
  ExpectVector(in.P2, 71.716f, -28.284f);
  ExpectVector(out.P1, 128.284f, 28.284f);
  EXPECT_NEAR(Distance(in.P2, in.P3, 2), 40.0f, 1e-3f);
  EXPECT_NEAR(Distance(out.P1, out.P0, 2), 40.0f, 1e-3f);
  EXPECT_EQ(f->KeyPointCount(), 3);
}

// The lengths are 50 for (0,0)->(30,40) and 40 for (30,40)->(30,0), so 90 in all. Without quoted
// times each piece takes 1000 ms. A speed of 0 gives a duration of 0, so only the 500 ms piece
// remains.
TEST(PiecewiseFunc, LengthsDurationsAndSpeeds) {
  auto f = Path("Path (0,0) -- (30,40) -- (30,0);");
  EXPECT_FLOAT_EQ(f->Pieces()[0].Length, 50.0f);
  EXPECT_FLOAT_EQ(f->TotalLength(), 90.0f);
  EXPECT_EQ(f->TotalDuration(), 2000);
  f->SetPieceSpeed(0, 0.1f);  // 50 units at 0.1 per ms
  EXPECT_EQ(f->Pieces()[0].Duration, 500);
  EXPECT_EQ(f->TotalDuration(), 1500);
  f->SetPieceSpeed(1, 0.0f);
  EXPECT_EQ(f->Pieces()[1].Duration, 0);
  f->SetPieceDuration(7, 100);  // outside the path: nothing
  f->SetPieceDuration(1, -5);   // a negative duration counts as 0
  EXPECT_EQ(f->TotalDuration(), 500);
}

// The handles sit at a third and two thirds of the 100-unit chord: P1 is (0,-33.333) and P2 is
// (66.667,0). The length is compared with a 1000-step polyline sampled through GetValue. The curve
// must be longer than the chord.
TEST(PiecewiseFunc, BezierLengthFollowsTheCurve) {
  // [90] turns the handle leaving the start by 90 degrees: a bulging curve.
  auto f = Path("Path (0,0) .. [90] \"1\" (100,0);");
  const TKavPathPiece& p = f->Pieces()[0];
  ExpectVector(p.P1, 0, -33.333f);
  ExpectVector(p.P2, 66.667f, 0);
  double polyline = 0;
  for (std::uint32_t t = 1; t <= 1000; ++t) polyline += Distance(f->GetValue(t), f->GetValue(t - 1), 2);
  EXPECT_NEAR(p.Length, polyline, 0.01);
  EXPECT_GT(p.Length, 101.0f);
}

// Key points are distinct piece ends. The third piece adds only its start (50,50), because its end
// coincides with (10,10). The fourth piece joins two points already counted.
TEST(PiecewiseFunc, KeyPointsByCoincidence) {
  TKavPiecewiseFunc f;
  f.AddPiece(0, {0, 0}, {10, 0});
  f.AddPiece(0, {10, 0}, {10, 10});  // joined at (10,0)
  EXPECT_EQ(f.KeyPointCount(), 3);
  f.AddPiece(0, {50, 50}, {10, 10.0000001f});  // a new start, an end within 1e-6
  EXPECT_EQ(f.KeyPointCount(), 4);
  f.AddPiece(0, {10, 10}, {0, 0});  // back to the first point: nothing new
  EXPECT_EQ(f.KeyPointCount(), 4);
}

// Point[2] is the joint (100,0), so moving it rewrites piece 0's end and piece 1's start. Both
// lengths are recomputed: (0,0)->(50,50) and (50,50)->(100,100) are each √5000 ≈ 70.711.
TEST(PiecewiseFunc, SetParamMovesAKeyPointOfBothPieces) {
  auto f = Path("Path (0,0) -- (100,0) -- (100,100);");
  const float to[2] = {50, 50};
  f->SetParamByName("Point[2]", to);
  ExpectVector(f->Pieces()[0].P3, 50, 50);
  ExpectVector(f->Pieces()[1].P0, 50, 50);
  EXPECT_NEAR(f->Pieces()[0].Length, std::sqrt(5000.0f), 1e-3f);
  EXPECT_NEAR(f->TotalLength(), 2 * std::sqrt(5000.0f), 1e-3f);
  ExpectVector(f->GetValue(1000), 50, 50);
}

// The last end coincides with the first point, so only two key points are counted. Index 1 is the
// first point, and moving it drags the closing end with it.
TEST(PiecewiseFunc, SetParamOnAClosedPathMovesTheLastEndWithTheFirstPoint) {
  auto f = Path("Path (0,0) -- (100,0) -- (0,0);");
  EXPECT_EQ(f->KeyPointTotal(), 2);
  const float to[2] = {-10, 5};
  f->SetParam(1, to);
  ExpectVector(f->Pieces()[0].P0, -10, 5);
  ExpectVector(f->Pieces()[1].P3, -10, 5);
}

// Index 0 is Weight and indices 1 and 2 are this path's two points, so 3 is out of range. The
// messages are compared as exact text, spelling included. A null value at index 0 is reported as
// an invalid index. An unnamed function reports its default name. TrySetParam answers false
// instead of throwing.
TEST(PiecewiseFunc, ParameterErrors) {
  auto f = Path("Path (0,0) -- (100,0);");
  f->SetName("Fly");
  const float v[2] = {1, 2};
  EXPECT_EQ(ErrorOf([&] { f->SetParam(3, v); }),
            "[TKavMorpFunc.SetParam]: Invalid TKavPiecewiseFunc function \"Fly\" parameter index 3");
  EXPECT_EQ(ErrorOf([&] { f->GetParamIdx("Speed"); }),
            "[TKavMorphFunc.GetParamIdx]: Invalid TKavPiecewiseFunc function \"Fly\" parameter \"Speed\"");
  EXPECT_EQ(ErrorOf([&] { f->GetParamIdx("Point[x]"); }),
            "[TKavMorphFunc.GetParamIdx]: Invalid TKavPiecewiseFunc function \"Fly\" parameter \"Point[x]\"");
  EXPECT_EQ(f->GetParamIdx("Point[2]"), 2);
  EXPECT_EQ(f->GetParamIdx("Weight"), 0);
  EXPECT_EQ(ErrorOf([&] { f->SetParam(0, {}); }),
            "[TKavMorpFunc.SetParam]: Invalid TKavPiecewiseFunc function \"Fly\" parameter index 0");
  TKavPiecewiseFunc empty;
  EXPECT_EQ(ErrorOf([&] { empty.SetParam(1, v); }),
            "[TKavMorpFunc.SetParam]: Invalid TKavPiecewiseFunc function \"KavPiecewiseFunc_Default\" parameter index 1");
  EXPECT_FALSE(empty.TrySetParam(1, v));
  f->SetParam(0, v);
  EXPECT_FLOAT_EQ(f->Weight, 1.0f);
}

// ---- Constant, parabolic, periodic ------------------------------------------------------

TEST(MorphFunc, ConstantAndParabolic) {
  // Only the first Dim components of the value are kept, whatever time is asked.
  TKavConstantFunc c;
  const float value[3] = {1, 2, 3};
  c.SetParamByName("Value", value);  // a 2-dimensional function keeps x and y
  ExpectVector(c.GetValue(12345), 1, 2, 0);

  // Time is read in seconds: 2000 ms is t = 2. So x = 10 + 1·2 + 3·4 = 24 and y = 20 − 2·2 + 4·4 =
  // 32.
  TKavParabolicFunc p;
  const float start[2] = {10, 20}, velocity[2] = {1, -2}, acceleration[2] = {3, 4};
  p.SetParamByName("StartPosition", start);
  p.SetParamByName("StartVelocity", velocity);
  p.SetParamByName("Acceleration", acceleration);
  ExpectVector(p.GetValue(0), 10, 20);
  ExpectVector(p.GetValue(2000), 10 + 2 + 12, 20 - 4 + 16);  // A t^2, not A t^2 / 2
}

// Going by the cases, a term reads g1·sin(a1·t + b1 + g3·sin(a3·t + b3)), times sin(a2·t + b2)
// when HasFactor2 is set, plus c. HasInner marks that the inner sine was present.
struct PeriodicCase {
  const char* name;
  const char* expression;
  TKavPeriodicTerm term;
};

class PeriodicExpression : public ::testing::TestWithParam<PeriodicCase> {};

// Only the first term (axis 0) is filled. The nine coefficients are checked in a fixed order, and
// the streamed index names the one that differs.
TEST_P(PeriodicExpression, Reads) {
  TKavPeriodicFunc f;
  f.SetExpression(0, GetParam().expression);
  const TKavPeriodicTerm& t = f.Terms[0];
  const TKavPeriodicTerm& e = GetParam().term;
  EXPECT_EQ(t.HasFactor2, e.HasFactor2);
  EXPECT_EQ(t.HasInner, e.HasInner);
  const float got[] = {t.g1, t.a1, t.b1, t.a2, t.b2, t.g3, t.a3, t.b3, t.c};
  const float want[] = {e.g1, e.a1, e.b1, e.a2, e.b2, e.g3, e.a3, e.b3, e.c};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "field " << i;
}

// In "Inner", 2*t+1 gives a1 = 2 and b1 = 1, while 0.5*sin(3*t) gives g3 = 0.5 and a3 = 3. Spaces
// and letter case are ignored. A bare number sets only c and leaves g1 at 0. An empty text leaves
// every coefficient 0.
INSTANTIATE_TEST_SUITE_P(
    Terms, PeriodicExpression,
    ::testing::Values(
        //                                                     factor2 inner g1  a1  b1       a2  b2      g3   a3 b3  c
        PeriodicCase{"Full", "2*sin(3*t+1)*cos(t)+5", {true, false, 2, 3, 1, 1, kPi / 2, 0, 0, 0, 5}},
        PeriodicCase{"Cosine", "cos(t)", {false, false, 1, 1, kPi / 2, 0, 0, 0, 0, 0, 0}},
        PeriodicCase{"Inner", "sin(0.5*sin(3*t)+2*t+1)", {false, true, 1, 2, 1, 0, 0, 0.5f, 3, 0, 0}},
        PeriodicCase{"InnerCosine", "sin(cos(t))", {false, true, 1, 0, 0, 0, 0, 1, 1, kPi / 2, 0}},
        PeriodicCase{"Negative", "-sin(t)", {false, false, -1, 1, 0, 0, 0, 0, 0, 0, 0}},
        PeriodicCase{"FactorAfterT", "sin(t*4-2)", {false, false, 1, 4, -2, 0, 0, 0, 0, 0, 0}},
        PeriodicCase{"NegativeT", "sin(-t)", {false, false, 1, -1, 0, 0, 0, 0, 0, 0, 0}},
        PeriodicCase{"SpacesAndCase", " 3 SIN ( 2 * T )\n", {false, false, 3, 2, 0, 0, 0, 0, 0, 0, 0}},
        PeriodicCase{"ConstantOnly", "7.5", {false, false, 0, 0, 0, 0, 0, 0, 0, 0, 7.5f}},
        PeriodicCase{"Empty", "", {false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // An argument without "t" changes nothing.
        PeriodicCase{"ArgumentWithoutT", "sin(5)", {false, false, 1, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the periodic-expression errors and the <Function> tag errors: the input text and the
// exact message expected.
struct ErrorCase {
  const char* name;
  const char* input;
  const char* message;
};

class PeriodicError : public ::testing::TestWithParam<ErrorCase> {};

// Term 1 is used so that the failing parse can be checked to leave its term untouched.
TEST_P(PeriodicError, Raises) {
  TKavPeriodicFunc f;
  EXPECT_EQ(ErrorOf([&] { f.SetExpression(1, GetParam().input); }), GetParam().message);
  EXPECT_EQ(f.Terms[1].g1, 0.0f);  // the term is left all zero
}

// The quoted expression has its spaces removed ("sin t" becomes "sint"). A second t inside one
// sine is refused. Text after the closing bracket is read as the constant, so "*2" fails as a
// number.
INSTANTIATE_TEST_SUITE_P(
    Errors, PeriodicError,
    ::testing::Values(ErrorCase{"TwoTerms", "sin(2*t+3*t)", "Invalid sine argument \"2*t+3*t\""},
                      ErrorCase{"NoBracket", "sin t", "Open bracket not found in expression \"sint\""},
                      ErrorCase{"Unbalanced", "sin((t)", "Mismatching brackets in expression \"sin((t)\""},
                      ErrorCase{"InnerNoBracket", "sin(2*cos)", "Open bracket not found in expression \"sin(2*cos)\""},
                      ErrorCase{"NotANumber", "abc", "'abc' is not a valid floating point value"},
                      ErrorCase{"BadTail", "sin(t)*2", "'*2' is not a valid floating point value"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1500 ms gives t = 1.5 seconds. A default-built periodic function gives sin(t) on x and y.
// Setting c with two values shifts both axes: at t = 0 the sine is 0, so the value is c itself.
TEST(MorphFunc, PeriodicValuesAndParameters) {
  TKavPeriodicFunc f;
  f.SetExpression(0, "2*sin(3*t+1)*cos(t)+5");
  f.SetExpression(1, "sin(0.5*sin(3*t)+2*t+1)");
  const double t = 1.5;
  const TKavVector v = f.GetValue(1500);
  EXPECT_NEAR(v.x, 2 * std::sin(3 * t + 1) * std::cos(t) + 5, 1e-5);
  EXPECT_NEAR(v.y, std::sin(0.5 * std::sin(3 * t) + 2 * t + 1), 1e-5);
  EXPECT_EQ(v.z, 0.0f);  // beyond Dim

  TKavPeriodicFunc g;  // x and y read sin(t) after construction
  EXPECT_NEAR(g.GetValue(1000).x, std::sin(1.0), 1e-6);
  const float c[2] = {10, 20};
  g.SetParamByName("c", c);
  EXPECT_NEAR(g.GetValue(0).x, 10, 1e-6);
  EXPECT_NEAR(g.GetValue(0).y, 20, 1e-6);
  EXPECT_THROW(g.GetParamIdx("G1"), TKavFxError);  // names are case-sensitive
}

// ---- XML, vectors, library ----------------------------------------------------------------

TEST(MorphFunc, StrToVect) {
  // Brackets and spaces are optional, and missing components become 0. More than three components,
  // or an empty text, fail with StrToVect's own message. A component that is not a float,
  // including one out of float range such as 1e99, fails with the number parser's message.
  ExpectVector(StrToVect(" (1, 2.5, -3) "), 1, 2.5f, -3);
  ExpectVector(StrToVect("4"), 4, 0);
  ExpectVector(StrToVect("5,6"), 5, 6);
  EXPECT_EQ(ErrorOf([] { StrToVect("(1,2,3,4)"); }), "[StrToVect]: \"(1,2,3,4)\" string-to-vector convertation failed");
  EXPECT_EQ(ErrorOf([] { StrToVect(""); }), "[StrToVect]: \"\" string-to-vector convertation failed");
  EXPECT_EQ(ErrorOf([] { StrToVect("(1,x)"); }), "'x' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([] { StrToVect("1e99"); }), "'1e99' is not a valid floating point value");
}

// Type chooses the function kind and Dim sets the dimension. A periodic function reads axis
// expressions from child tags such as XParam; a piecewise one reads its Script child. With Dim 1,
// y stays 0. A tag other than <Function>, or a null tag, gives nullptr rather than an error.
TEST(MorphFunc, CreateByTag) {
  Doc doc(R"(<Function Name="Wave" Dim="1" Type="periodic"><XParam>2*sin(t)</XParam></Function>)");
  auto f = CreateMorphFuncByTag(doc.First());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetName(), "Wave");
  EXPECT_EQ(f->Dim, 1);
  EXPECT_NEAR(f->GetValue(1000).x, 2 * std::sin(1.0), 1e-5);
  EXPECT_EQ(f->GetValue(1000).y, 0.0f);

  Doc path(R"(<Function Name="P" Dim="2" Type="piecewise"><Script>Path (0,0) -- (10,0);</Script></Function>)");
  ExpectVector(CreateMorphFuncByTag(path.First())->GetValue(500), 5, 0);

  Doc other(R"(<Functions/>)");
  EXPECT_EQ(CreateMorphFuncByTag(other.First()), nullptr);
  EXPECT_EQ(CreateMorphFuncByTag(nullptr), nullptr);
}

class FunctionTagError : public ::testing::TestWithParam<ErrorCase> {};

// Each input is parsed as its own document, and the first tag is handed to the factory.
TEST_P(FunctionTagError, Raises) {
  Doc doc(GetParam().input);
  EXPECT_EQ(ErrorOf([&] { CreateMorphFuncByTag(doc.First()); }), GetParam().message);
}

// Dim and Type are both required, and Type is matched case-sensitively. The semicolon in "(1;2)"
// leaves a single component "1;2", which then fails as a float.
INSTANTIATE_TEST_SUITE_P(
    Errors, FunctionTagError,
    ::testing::Values(
        ErrorCase{"NoDim", R"(<Function Name="F" Type="constant"/>)",
                  "[CreateMorphFuncByTag]: <Function> tag has no \"Dim\" attribute"},
        ErrorCase{"NoType", R"(<Function Name="F" Dim="2"/>)",
                  "[CreateMorphFuncByTag]: <Function> tag has no \"Type\" attribute"},
        ErrorCase{"TypeCase", R"(<Function Name="F" Dim="2" Type="Constant"/>)",
                  "[CreateMorphFuncByTag]: Invalid <Function> tag \"Type\" attribute value"},
        ErrorCase{"DimNotANumber", R"(<Function Name="F" Dim="two" Type="constant"/>)",
                  "'two' is not a valid integer value"},
        ErrorCase{"BadValue", R"(<Function Name="F" Dim="2" Type="constant"><Value>(1;2)</Value></Function>)",
                  "'1;2' is not a valid floating point value"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Dim outside 1 to 3 leaves the function at its default of 2.
TEST(MorphFunc, DimOutsideOneToThreeIsIgnored) {
  Doc doc(R"(<Function Name="F" Dim="9" Type="constant"><Value>(1,2,3)</Value></Function>)");
  EXPECT_EQ(CreateMorphFuncByTag(doc.First())->Dim, 2);
}

// AddFuncToLib compares names without regard to case. A second "GLOW" returns the index of the
// existing "Glow" and leaves the count at 1. A null library or a null function throws. Assign
// copies every function, so changing the copy's value leaves the original's (1,2) intact.
TEST(MorphFuncLib, AddKeepsTheFirstOfANameAndCopiesDeeply) {
  TKavMorphFuncLib lib;
  auto a = std::make_unique<TKavConstantFunc>();
  a->SetName("Glow");
  a->Value = {1, 2, 0};
  TKavMorphFunc* first = a.get();
  EXPECT_EQ(AddFuncToLib(&lib, std::move(a)), 0);
  EXPECT_FALSE(first->Clone);
  auto b = std::make_unique<TKavConstantFunc>();
  b->SetName("GLOW");
  EXPECT_EQ(AddFuncToLib(&lib, std::move(b)), 0);
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_EQ(lib.IndexOfName("glow"), 0);
  EXPECT_EQ(lib.IndexOfName("Other"), -1);
  EXPECT_EQ(ErrorOf([] { AddFuncToLib(nullptr, std::make_unique<TKavConstantFunc>()); }),
            "[AddFuncToLib]: Library reference is invalid");
  EXPECT_EQ(ErrorOf([&] { AddFuncToLib(&lib, nullptr); }), "[AddFuncToLib]: Function reference is invalid");

  TKavMorphFuncLib copy;
  ASSERT_TRUE(copy.Assign(&lib));
  auto* c = dynamic_cast<TKavConstantFunc*>(copy.GetFunc(copy.IndexOfName("Glow")));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, first);
  c->Value = {9, 9, 0};
  ExpectVector(first->GetValue(0), 1, 2);
}

// The shared library is reached through an accessor and carries a fixed name.
TEST(MorphFuncLib, GlobalLibraryHasItsName) {
  EXPECT_EQ(GlobalFunctionsLibrary().GetName(), "GlobalFunctionsLibrary");
}

// Add skips the duplicate check, so "A" and "a" both sit in the library, and a lookup returns the
// first match. After Assign from a library of the same size, lookups must reflect the new names:
// "A" is gone and "z" is found at 2.
TEST(MorphFuncLib, NameIndexFollowsTheLibrary) {
  const auto named = [](const char* name) {
    auto f = std::make_unique<TKavConstantFunc>();
    f->SetName(name);
    return f;
  };
  TKavMorphFuncLib lib;
  lib.Add(named("A"));
  lib.Add(named("a"));  // added around AddFuncToLib: the first still wins
  EXPECT_EQ(lib.IndexOfName("A"), 0);
  lib.Add(named("B"));
  EXPECT_EQ(lib.IndexOfName("b"), 2);
  TKavMorphFuncLib other;
  other.Add(named("X"));
  other.Add(named("Y"));
  other.Add(named("Z"));
  ASSERT_TRUE(lib.Assign(&other));  // the same count, other names
  EXPECT_EQ(lib.IndexOfName("A"), -1);
  EXPECT_EQ(lib.IndexOfName("z"), 2);
}
