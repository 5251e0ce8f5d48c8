// Morphs and rotators: the value over time with weights, scale, rotation and
// position; projection; random ranges drawn at reset; child morphs; the morph XML
// with its errors; copying.
#include "engine/fx/KavMorph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "engine/core/KavParser.h"
#include "engine/core/KavRandom.h"
#include "engine/fx/KavFxErrors.h"
#include "tests/engine/fx/FxTestSupport.h"

using namespace kav;

namespace {

// Rotation angles here are radians, written as fractions of this float pi so that expected turns
// such as a quarter turn stay in float.
constexpr float kPi = std::numbers::pi_v<float>;

using test::ErrorOf;
using test::ExpectVector;

// Libraries of one test, filled from XML text.
class Libraries {
 public:
  // <Function> elements, one after the other.
  void Functions(const std::string& xml) {
    // The XML is wrapped in one <F> root so any number of sibling <Function> elements parse as one
    // document, and each child tag is turned into a function and added to funcs. ASSERT_TRUE can
    // be used because the method returns void; on a parse failure it returns before the library is
    // touched.
    TKavParser p;
    ASSERT_TRUE(p.LoadFromString("<F>" + xml + "</F>"));
    for (const auto& t : p.GetTag(0)->Tags) AddFuncToLib(&funcs, CreateMorphFuncByTag(t.get()));
  }
  // A morph from its <Morph> element, added to the library.
  TKavMorph* Morph(const std::string& xml) {
    // Built through Make, so names in the morph resolve against funcs and morphs as they stand
    // now; a child morph must be added before the morph that names it.
    auto m = Make(xml);
    // The library takes ownership. AddMorphToLib matches names without regard to case and keeps
    // the first, so a second morph with a stored name yields a pointer to the earlier one.
    return morphs.GetMorph(AddMorphToLib(&morphs, std::move(m)));
  }
  // Creates a morph without adding it to morphs, which the error cases use. EXPECT_TRUE is used
  // rather than ASSERT_TRUE because gtest's fatal assertions can only return from void functions.
  std::unique_ptr<TKavMorph> Make(const std::string& xml) {
    TKavParser p;
    EXPECT_TRUE(p.LoadFromString(xml));
    return CreateMorphByTag(p.GetTag(0), &funcs, &morphs);
  }

  // Both libraries must outlive every pointer returned by Morph: the morph library owns the
  // morphs, and references to functions that are not cloned point into funcs.
  TKavMorphFuncLib funcs;
  TKavMorphLib morphs;
};

}  // namespace

// ---- Value over time ------------------------------------------------------------------

TEST(Morph, SumScaleRotationPositionOverTime) {
  Libraries libs;
  // Rest is constant, and Fly moves x from 0 to 100; the values below show that the path takes one
  // second.
  libs.Functions(R"(<Function Name="Rest" Dim="2" Type="constant"><Value>(1,2)</Value></Function>
                    <Function Name="Fly" Dim="2" Type="piecewise"><Script>Path (0,0) -- (100,0);</Script></Function>)");
  TKavMorph* m = libs.Morph(R"(<Morph Name="M" Dim="2" StartTime="1000">
      <Functions><Function Name="Rest" Weight="2"/><Function Name="Fly"/></Functions></Morph>)");
  // At the start time Fly is still at (0,0), so the value is Rest times its weight: 2·(1,2) =
  // (2,4).
  ExpectVector(m->GetValue2(1000), 2, 4);
  // 500 ms after StartTime, Fly is at (50,0), so the sum is (2,4) + (50,0) = (52,4).
  ExpectVector(m->GetValue2(1500), 52, 4);
  m->SetScale({2, 3, 1});
  // Scale multiplies each component: (52·2, 4·3) = (104,12).
  ExpectVector(m->GetValue2(1500), 104, 12);
  m->SetRotation({kPi / 2, 0, 0});  // (x, y) -> (y, -x)
  // Rotation comes after scale: it is the scaled (104,12) that turns to (12,-104).
  ExpectVector(m->GetValue2(1500), 12, -104);
  m->SetPosition({100, 100, 0});
  // Position is added last, after scale and rotation: (12,-104) + (100,100) = (112,-4).
  ExpectVector(m->GetValue2(1500), 112, -4);
  // GetValue1 reads the x component of the same result.
  EXPECT_NEAR(m->GetValue1(1500), 112, 1e-3f);
  // A two-dimensional morph reports z as 0 through GetValue3.
  EXPECT_EQ(m->GetValue3(1500).z, 0.0f);
}

// With one dimension, a rotation can only shorten the value: 10·cos(π/3) = 5.
TEST(Morph, OneDimensionalRotationScalesByTheCosine) {
  TKavMorphFuncLib funcs;
  // c is declared before m and so outlives it; AddFunc is given only a raw pointer to it.
  auto c = std::make_unique<TKavConstantFunc>();
  c->SetDim(1);
  c->Value = {10, 0, 0};
  TKavMorph m("M", 1);
  m.AddFunc(c.get());
  m.SetRotation({kPi / 3, 0, 0});
  EXPECT_NEAR(m.GetValue1(0), 5.0f, 1e-4f);
}

TEST(Morph, ProjectionThroughTheCamera) {
  auto c = std::make_unique<TKavConstantFunc>();
  c->SetDim(3);
  TKavMorph m("M", 3);
  m.AddFunc(c.get());
  // With the constant at the origin, the projected point is (400,300).
  ExpectVector(m.GetProjectedValue(0), 400, 300);
  c->Value = {100, 100, 720};
  // At z 720 the offsets of 100 come out halved, and y is measured upward: (400+50, 300-50).
  ExpectVector(m.GetProjectedValue(0), 450, 250);
}

TEST(Morph, DimAndFunctionsOfAnotherDim) {
  // A default morph is two-dimensional, and SetDim with 0 or 4 is ignored, which leaves Dim at 2.
  TKavMorph m;
  EXPECT_EQ(m.GetName(), "KavMorph_Default");
  EXPECT_EQ(m.Dim(), 2);
  m.SetDim(0);
  m.SetDim(4);
  EXPECT_EQ(m.Dim(), 2);
  TKavConstantFunc three;
  three.SetDim(3);
  // A function must match the morph's dimension. Adding a 3D function to a 2D morph, by reference
  // or as a clone, or adding null, returns -1.
  EXPECT_EQ(m.AddFunc(&three), -1);
  EXPECT_EQ(m.AddClonedFunc(&three), -1);
  EXPECT_EQ(m.AddFunc(nullptr), -1);
  EXPECT_EQ(m.FuncCount(), 0);
  // Changing to three dimensions rebuilds the rotator with one item per axis, each taking the
  // parameter of its own number.
  m.SetDim(3);
  ASSERT_EQ(m.Rotator().Items().size(), 3u);  // X[1];Y[2];Z[3]
  EXPECT_EQ(m.Rotator().Items()[2].Axis, 'Z');
  EXPECT_EQ(m.Rotator().Items()[2].ParamIndex, 3);
  // Rebuilding the default pattern does not turn rotation on, while a RotationPattern property
  // does (see PropertiesOfTheXml).
  EXPECT_FALSE(m.HasRotation);
}

// ---- Rotators ----------------------------------------------------------------------------

TEST(Rotator, PatternItemsAndPivots) {
  TKavRotator r;
  // Items are separated by ';' and empty ones are dropped. An axis letter may be lower case, '='
  // gives a constant angle and '[n]' a parameter counted from 1. A bare vector is a pivot that
  // attaches to the item after it, so this pattern yields a constant X, Y[2] with pivot (0,0,10),
  // and Z[1] starting at 0.3.
  r.SetRotationPattern("x=1.5707963; (0,0,10) ;\n Y[2]; ; Z[1]=0.3");
  ASSERT_EQ(r.Items().size(), 3u);
  // ParamIndex 0 marks an item with no parameter, so SetParams never changes its angle.
  EXPECT_EQ(r.Items()[0].ParamIndex, 0);
  EXPECT_NEAR(r.Items()[0].Angle, kPi / 2, 1e-6f);
  ExpectVector(r.Items()[1].Pivot, 0, 0, 10);
  EXPECT_EQ(r.Items()[1].ParamIndex, 2);
  // Items with parameters form a chain through NextParamItem: Y at item 1 leads to item 2, and
  // 2147483647 (INT_MAX) ends the chain.
  EXPECT_EQ(r.Items()[1].NextParamItem, 2);
  EXPECT_EQ(r.Items()[2].NextParamItem, 2147483647);
  EXPECT_NEAR(r.Items()[2].Angle, 0.3f, 1e-6f);
  const float angles[2] = {0.25f, 0.5f};
  // SetParams walks that chain and gives each item params[ParamIndex-1], overwriting the 0.3 that
  // the pattern gave Z.
  r.SetParams(angles);  // Z[1] takes 0.25, Y[2] takes 0.5; X keeps its constant
  EXPECT_NEAR(r.Items()[2].Angle, 0.25f, 1e-6f);
  EXPECT_NEAR(r.Items()[1].Angle, 0.5f, 1e-6f);
  EXPECT_NEAR(r.Items()[0].Angle, kPi / 2, 1e-6f);
}

TEST(Rotator, MatrixTurnsRowVectorsAndAddsThePivot) {
  TKavRotator r;
  // Points are row vectors multiplied by the matrix, so a quarter turn about Z takes (1,0,0) to
  // (0,1,0).
  r.SetRotationPattern("Z[1]");
  const float quarter[1] = {kPi / 2};
  r.SetParams(quarter);
  ExpectVector(TransformPoint({1, 0, 0}, r.Matrix()), 0, 1, 0);
  // A pivot placed before the item is added after the turn: (0,1,0) + (5,0,0) = (5,1,0).
  r.SetRotationPattern("(5,0,0);Z[1]");
  r.SetParams(quarter);
  ExpectVector(TransformPoint({1, 0, 0}, r.Matrix()), 5, 1, 0);
  // Turns are applied in pattern order. X takes (0,1,0) to (0,0,1), then Y takes that to (1,0,0);
  // in the other order the result would be (0,0,1).
  r.SetRotationPattern("X[1];Y[2]");  // X first, then Y
  const float both[2] = {kPi / 2, kPi / 2};
  r.SetParams(both);
  ExpectVector(TransformPoint({0, 1, 0}, r.Matrix()), 1, 0, 0);
}

// One bad pattern: name becomes the suffix of the test name, and message is the exact error text
// expected.
struct PatternError {
  const char* name;
  const char* pattern;
  const char* message;
};

class RotatorError : public ::testing::TestWithParam<PatternError> {};

TEST_P(RotatorError, Raises) {
  TKavRotator r;
  // SetRotationPattern must throw, and the message that ErrorOf reports must equal the expected
  // text.
  EXPECT_EQ(ErrorOf([&] { r.SetRotationPattern(GetParam().pattern); }), GetParam().message);
}

// Parameter indexes must be digits from 1 to 3. An unknown axis letter, a non-numeric angle and a
// pivot with four components also fail, the last two with the errors of the number and vector
// converters.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RotatorError,
    ::testing::Values(
        PatternError{"IndexFour", "X[4]", "[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index"},
        PatternError{"IndexZero", "Y[0]", "[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index"},
        PatternError{"IndexText", "Y[a]", "[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index"},
        PatternError{"Axis", "X[1];Q", "[TKavRotator.AddItem]: Invalid base axis value \"Q\""},
        PatternError{"Angle", "Z=half", "'half' is not a valid floating point value"},
        PatternError{"Pivot", "(1,2,3,4);X", "[StrToVect]: \"(1,2,3,4)\" string-to-vector convertation failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Morph, RotatorTurnsAThreeDimensionalMorphOverTime) {
  Libraries libs;
  // Spin raises only its z component, from 0 to π over its one-second path.
  libs.Functions(R"(<Function Name="Arm" Dim="3" Type="constant"><Value>(1,0,0)</Value></Function>
      <Function Name="Spin" Dim="3" Type="piecewise"><Script>Path (0,0,0) -- (0,0,3.14159265);</Script></Function>)");
  // Angles is added first because Turning resolves the name when it is built.
  libs.Morph(R"(<Morph Name="Angles" Dim="3"><Functions><Function Name="Spin"/></Functions></Morph>)");
  // The Rotation property takes a child morph whose three components feed the default pattern
  // X[1];Y[2];Z[3], so here only the Z angle changes.
  TKavMorph* m = libs.Morph(R"(<Morph Name="Turning" Dim="3"><Functions><Function Name="Arm"/></Functions>
      <Properties><Property Name="Rotation">Angles</Property></Properties></Morph>)");
  ExpectVector(m->GetValue3(0), 1, 0, 0);
  // Halfway the angle is π/2, which turns (1,0,0) to (0,1,0); at the end π turns it to (-1,0,0).
  ExpectVector(m->GetValue3(500), 0, 1, 0);
  ExpectVector(m->GetValue3(1000), -1, 0, 0);
  EXPECT_TRUE(m->HasRotation);
}

// ---- Dynamic parameters -----------------------------------------------------------------

TEST(Morph, RandomRangesAreDrawnAtEachResetAndReplayWithTheSeed) {
  Libraries libs;
  libs.Functions(R"(<Function Name="Zero" Dim="2" Type="constant"><Value>(0,0)</Value></Function>)");
  // At every Initialize the range sets Position to a fresh random vector, with each component
  // drawn between its own bounds.
  TKavMorph* m = libs.Morph(R"(<Morph Name="Spot" Dim="2"><Functions><Function Name="Zero"/></Functions>
      <Properties><Property Name="Position">(10,20)..(30,40)</Property></Properties></Morph>)");
  // The range is stored as one dynamic parameter and is only resolved at a reset.
  ASSERT_EQ(m->DynamicParams().size(), 1u);
  EXPECT_EQ(m->DynamicParams()[0].Kind, kValueRange);
  EXPECT_FALSE(m->HasPosition);  // nothing until the first reset
  // RandSeed fixes the generator, so the same seed replays the same twenty draws below.
  RandSeed(1234);
  std::vector<TKavVector> first;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(m->Initialize());
    const TKavVector v = m->GetValue2(0);
    // These checks treat the lower bounds as inclusive and the upper bounds as exclusive.
    EXPECT_GE(v.x, 10.0f);
    EXPECT_LT(v.x, 30.0f);
    EXPECT_GE(v.y, 20.0f);
    EXPECT_LT(v.y, 40.0f);
    first.push_back(v);
  }
  // Consecutive resets must give different draws, which the replay below would not catch on its
  // own.
  EXPECT_NE(first[0], first[1]);
  RandSeed(1234);
  for (int i = 0; i < 20; ++i) {
    m->Initialize();
    EXPECT_EQ(m->GetValue2(0), first[static_cast<std::size_t>(i)]);
  }
}

TEST(Morph, ChildMorphsDriveParametersOverTime) {
  Libraries libs;
  // Slide loops its path from 0 to 100 every second, while Grow has no Ending and rises from 1 to
  // 3.
  libs.Functions(R"(<Function Name="Lift" Dim="2" Type="constant"><Value>(0,10)</Value></Function>
      <Function Name="Slide" Dim="2" Type="piecewise"><Script>Path (0,0) -- (100,0); Ending Loop;</Script></Function>
      <Function Name="Grow" Dim="1" Type="piecewise"><Script>Path (1) -- (3);</Script></Function>)");
  libs.Morph(R"(<Morph Name="Slider" Dim="2"><Functions><Function Name="Slide"/></Functions></Morph>)");
  libs.Morph(R"(<Morph Name="Grower" Dim="1"><Functions><Function Name="Grow"/></Functions></Morph>)");
  // Slider drives Position and Grower drives the weight of the cloned Lift; each child morph named
  // counts as one child parameter.
  TKavMorph* m = libs.Morph(R"(<Morph Name="Parent" Dim="2">
      <Functions><Function Name="Lift" Clone="true"/></Functions>
      <Properties><Property Name="Position">Slider</Property>
                  <Property Name="Lift.Weight">Grower</Property></Properties></Morph>)");
  ASSERT_EQ(m->ChildMorphs().size(), 2u);
  EXPECT_EQ(m->ChildParamCount(), 2);
  ASSERT_TRUE(m->Initialize());
  ExpectVector(m->GetValue2(0), 0, 10);
  // At 500 ms the weighted Lift is 2·(0,10) = (0,20), plus Slider's (50,0).
  ExpectVector(m->GetValue2(500), 50, 20);   // weight 2 at half way
  // At 1000 ms: 3·(0,10) + (100,0).
  ExpectVector(m->GetValue2(1000), 100, 30);
  // 1250 ms is 250 ms into Slide's next pass, so x is 25, and the Lift now adds nothing.
  ExpectVector(m->GetValue2(1250), 25, 0);  // Grow has stopped: weight 0
  EXPECT_EQ(libs.funcs.GetFunc(libs.funcs.IndexOfName("Lift"))->Weight, 1.0f);  // the clone took it
}

TEST(Morph, StartTimePropertyShiftsTheClockInSeconds) {
  Libraries libs;
  libs.Functions(R"(<Function Name="Fly" Dim="2" Type="piecewise"><Script>Path (0,0) -- (100,0);</Script></Function>)");
  TKavMorph* m = libs.Morph(R"(<Morph Name="Late" Dim="2"><Functions><Function Name="Fly"/></Functions>
      <Properties><Property Name="StartTime">0.25</Property></Properties></Morph>)");
  // The property is given in seconds: 0.25 s becomes 250 ms.
  EXPECT_EQ(m->TimeShift(), 250);
  // The shift is added to the clock, so at 250 ms the path is read 500 ms in, giving half of
  // (100,0); the StartTime attribute in the first morph test delays the path instead.
  ExpectVector(m->GetValue2(250), 50, 0);
}

TEST(Morph, ChildMorphsCannotFormACircleOrGrowWithoutBound) {
  Libraries libs;
  libs.Functions(R"(<Function Name="One" Dim="2" Type="constant"><Value>(1,1)</Value></Function>)");
  TKavMorph* a = libs.Morph(R"(<Morph Name="A" Dim="2"><Functions><Function Name="One"/></Functions></Morph>)");
  TKavMorph* b = libs.Morph(R"(<Morph Name="B" Dim="2"><Properties><Property Name="Position">A</Property></Properties></Morph>)");
  // The Position property registers A as B's child.
  EXPECT_EQ(b->ChildMorphs().size(), 1u);
  // Adding B under A would close the loop A→B→A.
  EXPECT_EQ(a->AddChildMorph("B"), -1);  // B already uses A
  // A morph cannot be its own child, and an empty or unknown name finds no morph.
  EXPECT_EQ(a->AddChildMorph("A"), -1);
  EXPECT_EQ(a->AddChildMorph(""), -1);
  EXPECT_EQ(a->AddChildMorph("Nobody"), -1);
  // Each morph uses the two before it: the tree doubles at every step.
  libs.Morph(R"(<Morph Name="M0" Dim="2"/>)");
  libs.Morph(R"(<Morph Name="M1" Dim="2"><Properties><Property Name="Position">M0</Property></Properties></Morph>)");
  // The loop runs until the first call to Morph that throws, and this sentinel means none has
  // thrown yet.
  std::string error = "(no error)";
  int made = 2;
  // Each Mi names M(i-1) as Position and M(i-2) as Scale, so its node count is 1 + count(M(i-1)) +
  // count(M(i-2)): 1, 2, 4, 7, 12, … from M0 on.
  for (; made < 30 && error == "(no error)"; ++made) {
    const int i = made;
    const std::string xml = "<Morph Name=\"M" + std::to_string(i) + "\" Dim=\"2\"><Properties>" +
                            "<Property Name=\"Position\">M" + std::to_string(i - 1) + "</Property>" +
                            "<Property Name=\"Scale\">M" + std::to_string(i - 2) + "</Property></Properties></Morph>";
    error = ErrorOf([&] { libs.Morph(xml); });
  }
  // made is incremented once more after the failing M(made-1), and the child named is M(made-3),
  // which is its Scale child: the Position child is accepted and the second reference breaks the
  // bound. A failure at M12, for example, leaves made at 13 and names M10.
  EXPECT_EQ(error, "[TKavMorph.AddParamByTag]: Child morph \"M" + std::to_string(made - 3) + "\" of morph \"M" +
                       std::to_string(made - 1) + "\" makes the morph tree circular or too large");
  // The bound must be reached before the twentieth morph.
  EXPECT_LT(made, 20);
}

// ---- XML ------------------------------------------------------------------------------------

TEST(Morph, WeightAttributeOfAReferenceChangesTheLibraryFunction) {
  Libraries libs;
  libs.Functions(R"(<Function Name="C" Dim="2" Type="constant"><Value>(1,1)</Value></Function>
                    <Function Name="Flat" Dim="1" Type="constant"><Value>5</Value></Function>)");
  // Names match without regard to case, so "c" finds C. Unknown and the one-dimensional Flat are
  // skipped without error, and their Weight "x" is never parsed.
  TKavMorph* m = libs.Morph(R"(<Morph Name="M" Dim="2"><Functions>
      <Function Name="c" Weight="3"/><Function Name="Unknown" Weight="x"/><Function Name="Flat" Weight="x"/>
      </Functions></Morph>)");
  EXPECT_EQ(m->FuncCount(), 1);
  EXPECT_FALSE(m->IsFuncCloned(0));
  // Without Clone, the Weight attribute is written into the library function itself, so every
  // morph that refers to C sees weight 3.
  EXPECT_EQ(libs.funcs.GetFunc(0)->Weight, 3.0f);
  // 3·(1,1).
  ExpectVector(m->GetValue2(0), 3, 3);
}

TEST(Morph, PropertiesOfTheXml) {
  Libraries libs;
  libs.Functions(R"(<Function Name="Fly" Dim="3" Type="piecewise"><Script>Path (0,0,0) -- (1,0,0);</Script></Function>)");
  TKavMorph* m = libs.Morph(R"(<Morph Name="M" Dim="3"><Functions><Function Name="Fly" Clone="true"/></Functions>
      <Properties>
        <Property Name="Position">(0,0,0)</Property>
        <Property Name="Scale">(2,2,2)</Property>
        <Property Name="ViewportWidth">801</Property>
        <Property Name="ViewportHeight">-601</Property>
        <Property Name="CameraDistance">100.5</Property>
        <Property Name="RotationPattern">Z[1]</Property>
        <Property Name="Fly.Point[2]">(5,6,7)</Property>
        <Property Name="Fly.Weight">(0.5)</Property>
      </Properties></Morph>)");
  EXPECT_FALSE(m->HasPosition);  // an all-zero constant is ignored
  EXPECT_TRUE(m->HasScale);
  // Viewport sizes are stored halved, using C++ integer division, which truncates toward zero:
  // 801/2 = 400 and -601/2 = -300.
  EXPECT_EQ(m->ViewportWidth, 400);
  EXPECT_EQ(m->ViewportHeight, -300);
  EXPECT_EQ(m->CameraDistance, 100.5f);
  EXPECT_EQ(m->Rotator().Items().size(), 1u);
  EXPECT_TRUE(m->HasRotation);
  // A weight written as the one-component vector "(0.5)" is accepted, and it goes to the morph's
  // clone of Fly.
  EXPECT_EQ(m->GetFunc(0)->Weight, 0.5f);
  // Point[2] replaces the path's second point, so at the end of the one-second path the clone
  // reads (5,6,7).
  ExpectVector(m->GetFunc(0)->GetValue(1000), 5, 6, 7);
}

struct PropertyError {
  const char* name;
  const char* morph;
  const char* message;
};

class MorphXmlError : public ::testing::TestWithParam<PropertyError> {};

TEST_P(MorphXmlError, Raises) {
  Libraries libs;
  libs.Functions(R"(<Function Name="F1" Dim="2" Type="constant"><Value>(1,1)</Value></Function>)");
  // Make builds the morph without adding it, and each case must throw exactly this message.
  EXPECT_EQ(ErrorOf([&] { libs.Make(GetParam().morph); }), GetParam().message);
}

// Puts the body after a valid <Functions> section that refers to F1, so each case can fail only on
// its body; the adjacent string literals join into one.
#define MORPH(body) "<Morph Name=\"M\" Dim=\"2\"><Functions><Function Name=\"F1\"/></Functions>" body "</Morph>"

// The cases cover the <Property> tag and its Name (function name, dot and parameter), the children
// of <Functions>, values that the number and vector converters reject, the rotation pattern, and
// the <Morph> attributes. A bare range "1..2" reaches the float converter whole, while ranges of
// bracketed vectors parse.
INSTANTIATE_TEST_SUITE_P(
    Errors, MorphXmlError,
    ::testing::Values(
        PropertyError{"InvalidPropertiesChild", MORPH("<Properties><Prop Name=\"Position\"/></Properties>"),
                      "[TKavMorph.AddParamByTag]: Morph + \"M\" <Properties> tag contains invalid tag \"Prop\""},
        PropertyError{"PropertyWithoutName", MORPH("<Properties><Property>(1,1)</Property></Properties>"),
                      "[TKavMorph.AddParamByTag]: <Property> tag has no \"Name\" attribute"},
        PropertyError{"LeadingDot", MORPH("<Properties><Property Name=\".Weight\">1</Property></Properties>"),
                      "[TKavMorph.AddParamByTag]: <Property> tag \"Name\" attribute has invalid value \".Weight\""},
        PropertyError{"NoDot", MORPH("<Properties><Property Name=\"Weight\">1</Property></Properties>"),
                      "[TKavMorph.AddParamByTag]: <Property> tag \"Name\" attribute has invalid value \"Weight\""},
        PropertyError{"UnknownFunction", MORPH("<Properties><Property Name=\"F2.Weight\">1</Property></Properties>"),
                      "[TKavMorph.AddParamByTag]: <Property> tag \"Name\" attribute value contains unknown Function "
                      "name \"F2\""},
        PropertyError{"UnknownParameter", MORPH("<Properties><Property Name=\"F1.Speed\">1</Property></Properties>"),
                      "[TKavMorphFunc.GetParamIdx]: Invalid TKavConstantFunc function \"F1\" parameter \"Speed\""},
        PropertyError{"InvalidFunctionsChild", "<Morph Name=\"M\" Dim=\"2\"><Functions><Func/></Functions></Morph>",
                      "[TKavMorph.AddFuncByTag]: <Functions> tag contains invalid child tag <Func>"},
        PropertyError{"FunctionWithoutName", "<Morph Name=\"M\" Dim=\"2\"><Functions><Function/></Functions></Morph>",
                      "[TKavMorph.AddFuncByTag]: <Function> tag has no \"Name\" attribute"},
        PropertyError{"BadWeight", "<Morph Name=\"M\" Dim=\"2\"><Functions><Function Name=\"F1\" Weight=\"a\"/>"
                                   "</Functions></Morph>",
                      "'a' is not a valid floating point value"},
        PropertyError{"BadVector", MORPH("<Properties><Property Name=\"Scale\">(1,2,3,4)</Property></Properties>"),
                      "[StrToVect]: \"(1,2,3,4)\" string-to-vector convertation failed"},
        PropertyError{"RangeTooEarly", MORPH("<Properties><Property Name=\"Scale\">1..2</Property></Properties>"),
                      "'1..2' is not a valid floating point value"},
        PropertyError{"BadPattern", "<Morph Name=\"M\" Dim=\"3\"><Properties><Property Name=\"RotationPattern\">"
                                    "X[4]</Property></Properties></Morph>",
                      "[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index"},
        PropertyError{"NoDim", "<Morph Name=\"M\"/>", "[CreateMorphByTag]: <Morph> tag has no \"Dim\" attribute"},
        PropertyError{"NoName", "<Morph Dim=\"2\"/>", "[CreateMorphByTag]: <Morph> tag has no \"Name\" attribute"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MorphLib, AddKeepsTheFirstOfAName) {
  TKavMorphLib lib;
  EXPECT_EQ(AddMorphToLib(&lib, std::make_unique<TKavMorph>("Glow", 2)), 0);
  // The name match ignores case, so "glow" returns the index of "Glow", and the stored morph keeps
  // Dim 2.
  EXPECT_EQ(AddMorphToLib(&lib, std::make_unique<TKavMorph>("glow", 1)), 0);
  EXPECT_EQ(lib.GetMorph(0)->Dim(), 2);
  // A null library or a null morph throws instead of returning an index.
  EXPECT_EQ(ErrorOf([] { AddMorphToLib(nullptr, std::make_unique<TKavMorph>()); }),
            "[AddMorphToLib]: Library reference is invalid");
  EXPECT_EQ(ErrorOf([&] { AddMorphToLib(&lib, nullptr); }), "[AddMorphToLib]: Morph reference is invalid");
  EXPECT_EQ(GlobalMorphsLibrary().GetName(), "GlobalMorphsLibrary");
  // Unless MorphLib is reassigned, as it is for the copy below, a morph refers to the global
  // library.
  EXPECT_EQ(TKavMorph().MorphLib, &GlobalMorphsLibrary());
}

// ---- Copying ------------------------------------------------------------------------------

TEST(Morph, AssignRebuildsFromItsOwnLibraries) {
  Libraries source, target;
  const char* functions = R"(<Function Name="C" Dim="2" Type="constant"><Value>(1,1)</Value></Function>
      <Function Name="P" Dim="2" Type="piecewise"><Script>Path (0,0) -- (10,0);</Script></Function>)";
  source.Functions(functions);
  // Both libraries receive the same functions and the same child, in the same order, so their
  // indexes match too.
  target.Functions(functions);
  const char* child = R"(<Morph Name="Kid" Dim="2"><Functions><Function Name="P"/></Functions></Morph>)";
  source.Morph(child);
  target.Morph(child);
  TKavMorph* m = source.Morph(R"(<Morph Name="M" Dim="2" StartTime="100">
      <Functions><Function Name="C" Clone="true" Weight="4"/><Function Name="P"/></Functions>
      <Properties><Property Name="Position">Kid</Property><Property Name="Scale">(1,1)..(2,2)</Property>
      <Property Name="Rotation">0.5</Property></Properties></Morph>)");
  TKavMorph copy;
  // The copy's libraries are set before Assign, which looks up function references and child
  // morphs by name in them.
  copy.FuncLib = &target.funcs;
  copy.MorphLib = &target.morphs;
  ASSERT_TRUE(copy.Assign(m));
  EXPECT_EQ(copy.GetName(), "M");
  EXPECT_EQ(copy.StartTime(), 100);
  ASSERT_EQ(copy.FuncCount(), 2);
  EXPECT_TRUE(copy.IsFuncCloned(0));
  EXPECT_EQ(copy.GetFunc(0)->Weight, 4.0f);  // the private copy keeps what the XML gave it
  // The clone is a new object, not the source's.
  EXPECT_NE(copy.GetFunc(0), m->GetFunc(0));
  EXPECT_EQ(copy.GetFunc(1), target.funcs.GetFunc(1));  // a reference into its own library
  ASSERT_EQ(copy.ChildMorphs().size(), 1u);
  // Child morphs are looked up again by name in the copy's library.
  EXPECT_EQ(copy.ChildMorphs()[0].Morph, target.morphs.FindMorph("Kid"));
  ASSERT_EQ(copy.DynamicParams().size(), 2u);
  // Dynamic parameters keep the order of the XML properties: the child Position first, then the
  // Scale range.
  EXPECT_EQ(copy.DynamicParams()[0].Kind, kValueChild);
  EXPECT_EQ(copy.DynamicParams()[1].Kind, kValueRange);
  EXPECT_TRUE(copy.HasRotation);
  // A constant Rotation property on a two-dimensional morph sets one angle and turns rotation on.
  EXPECT_FLOAT_EQ(copy.RotationAngle(), 0.5f);
  // The same seed before each Initialize gives both morphs the same Scale draw, so their values
  // agree only if the copy draws in the same order as the source.
  RandSeed(7);
  m->Initialize();
  RandSeed(7);
  copy.Initialize();
  EXPECT_EQ(copy.GetValue2(600), m->GetValue2(600));
}
