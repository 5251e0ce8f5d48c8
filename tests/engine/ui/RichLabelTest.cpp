// Rich labels: the markup (colours, alignment, breaks, spaces, tables, links, literal
// braces), wrapping, and links that are clickable labels of their own.
#include <gtest/gtest.h>

#include "engine/ui/KavForm.h"
#include "engine/ui/KavRichLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// One laid-out text block as the markup tests compare it. The defaulted == compares all four
// fields, so whole vectors can be compared at once.
struct TextRun {
  std::string Text;
  int X, Y;
  std::uint32_t Color;
  bool operator==(const TextRun&) const = default;
};

// Lets gtest print a run readably when an expectation fails.
std::ostream& operator<<(std::ostream& os, const TextRun& r) {
  return os << "{" << r.Text << " @" << r.X << "," << r.Y << " c" << r.Color << "}";
}

// A 100 x 80 rich label with no position set, colour 1 and mouse-over colour 2, shown before each
// test.
class RichLabelTest : public ::testing::Test {
 protected:
  RichLabelTest() {
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                       Obj("TKavRichLabel", "W_RL", "W",
                           {{"Width", "100"}, {"Height", "80"}, {"Color", "1"}, {"MouseOverColor", "2"},
                            {"Visible", "True"}})));
    rich = rig.Get<TKavRichLabel>("W_RL");
    rig.ui.ShowModal("W");
  }
  // Reads, as UTF-8, the blocks that the last SetCaption laid out.
  std::vector<TextRun> Runs() const {
    std::vector<TextRun> runs;
    for (const TKavTextBlock& b : rich->TextBlocks) runs.push_back({Utf16ToUtf8(b.Text), b.X, b.Y, b.Color});
    return runs;
  }
  UiRig rig;
  TKavRichLabel* rich = nullptr;
};

struct MarkupCase {
  const char* Caption;
  std::vector<TextRun> Runs;
};

class MarkupTest : public RichLabelTest, public ::testing::WithParamInterface<MarkupCase> {};

// Worked spacing: in "ab cd" the second word starts at 16 + 4 = 20. The escaped "{{a}}" gives the
// three characters "{a}", so the next "{" is at 24 + 4 = 28. {BR 25/} adds 25 to the usual 10,
// which puts "c" at 35. {HR 10/} moves on by 10, so "b" sits at 18. Colours nest: {/$} goes back
// to the previous colour, and a spare {/$} keeps the default.
TEST_P(MarkupTest, LaysOutTheRuns) {
  rich->SetCaption(GetParam().Caption);
  // Center puts "ab" at (100 - 16) / 2 = 42. Justify spreads the 20 spare pixels of the first line
  // over four gaps of 5 and leaves the last line as it is. In a table, "bb" centred on 50 starts
  // at 42, and "c" right-aligned to 100 starts at 92. Unknown tags and a bad colour are skipped,
  // and an unclosed brace stays as text.
  EXPECT_EQ(Runs(), GetParam().Runs) << GetParam().Caption;
}

using R = std::vector<TextRun>;
// Characters 8 pixels, spaces 4, lines 10; the text area is 100 wide.
INSTANTIATE_TEST_SUITE_P(
    Tags, MarkupTest,
    ::testing::Values(
        MarkupCase{"ab cd", R{{"ab", 0, 0, 1}, {"cd", 20, 0, 1}}},
        MarkupCase{"a {$FF}b{/$} c", R{{"a", 0, 0, 1}, {"b", 12, 0, 255}, {"c", 24, 0, 1}}},
        MarkupCase{"{$FF}a{$FF00}b{/$}c{/$}d{/$}e", R{{"a", 0, 0, 255}, {"b", 8, 0, 65280}, {"c", 16, 0, 255},
                                                      {"d", 24, 0, 1}, {"e", 32, 0, 1}}},
        MarkupCase{"{{a}} {{", R{{"{a}", 0, 0, 1}, {"{", 28, 0, 1}}},
        MarkupCase{"aaaa bbbb cccc dddd", R{{"aaaa", 0, 0, 1}, {"bbbb", 36, 0, 1}, {"cccc", 0, 10, 1},
                                            {"dddd", 36, 10, 1}}},
        MarkupCase{"abcdefghijklmn", R{{"abcdefghijkl", 0, 0, 1}, {"mn", 0, 10, 1}}},
        MarkupCase{"a{BR/}b{BR 25/}c", R{{"a", 0, 0, 1}, {"b", 0, 10, 1}, {"c", 0, 35, 1}}},
        MarkupCase{"a{HR 10/}b", R{{"a", 0, 0, 1}, {"b", 18, 0, 1}}},
        MarkupCase{"{Center}ab{/Center}cd", R{{"ab", 42, 0, 1}, {"cd", 0, 10, 1}}},
        MarkupCase{"x{Right}ab{/Right}", R{{"x", 0, 0, 1}, {"ab", 84, 10, 1}}},
        MarkupCase{"{Justify}aa bb cc dd ee ff gg{/Justify}",
                   R{{"aa", 0, 0, 1}, {"bb", 21, 0, 1}, {"cc", 42, 0, 1}, {"dd", 63, 0, 1}, {"ee", 84, 0, 1},
                     {"ff", 0, 10, 1}, {"gg", 20, 10, 1}}},
        MarkupCase{"{Table}{TLeft 5/}a{TCenter 50/}bb{TRight 100/}c{BR/}{TLeft 5/}d{/Table}",
                   R{{"a", 5, 0, 1}, {"bb", 42, 0, 1}, {"c", 92, 0, 1}, {"d", 5, 10, 1}}},
        MarkupCase{"{Font Big extra}a{/F}b{Unknown}c", R{{"a", 0, 0, 1}, {"b", 8, 0, 1}, {"c", 16, 0, 1}}},
        MarkupCase{"a {$zz}b{/$}", R{{"a", 0, 0, 1}, {"b", 12, 0, 1}}},
        MarkupCase{"a {unclosed", R{{"a", 0, 0, 1}, {"{unclosed", 12, 0, 1}}}));

// {MO$…} sets a block's hover colour and {D$…} its disabled colour. A block without MO gets the
// label's MouseOverColor, 2. When drawn disabled, a block without D uses the label's default
// disabled colour.
TEST_F(RichLabelTest, HoverAndDisabledColoursComeFromTheirTags) {
  rich->SetCaption("a{MO$FF}b{/MO$}{D$FF00}c");
  ASSERT_EQ(rich->TextBlocks.size(), 3u);
  EXPECT_EQ(rich->TextBlocks[1].HoverColor, 255u);
  EXPECT_EQ(rich->TextBlocks[1].Color, 1u);
  EXPECT_EQ(rich->TextBlocks[2].HoverColor, 2u);
  EXPECT_EQ(rich->TextBlocks[2].DisabledColor, 65280u);
  rich->SetEnabled(false);
  rig.ui.Draw();
  const auto runs = rig.graphic->Of("Chars");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Color, TKavLabel::kDefaultDisabledColor);
  EXPECT_EQ(runs[2].Color, 65280u);
}

// Two lines of 10 make the text 20 high. Laid out at the bottom of the 80-high label, the text
// starts at 60.
TEST_F(RichLabelTest, LayoutMovesTheTextVertically) {
  rich->SetCaption("a{BR/}b");
  EXPECT_EQ(rich->TextHeight, 20);
  rich->SetLayout(TTextLayout::tlBottom);
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).Y, 60);
}

// The link text becomes a separate label at 28, after "see " (24 + 4), and it ends at 89. " ok"
// would need 109 of the 100 pixels, so it moves to the next line. The link's script runs the
// "Open" handler with the rich label as sender; clicking the plain text does not.
TEST_F(RichLabelTest, LinksAreClickableLabelsOverTheirText) {
  int opened = 0;
  rig.handlers.Register("Open", [&](TKavObject* sender) {
    ++opened;
    EXPECT_EQ(sender, rich);
  });
  rich->LinkColor = 0xFF0000;
  rich->SetLinkMouseOverColor(0x00FF00);
  rich->SetCaption("see {Link Action ExecMethod Method=\"Open\";}here now{/Link} ok");
  ASSERT_EQ(rich->Links.size(), 1u);
  const TKavLabel& link = *rich->Links[0];
  EXPECT_EQ(link.GetCaption(), "here now");
  EXPECT_EQ(rich->LinkPlaces[0].Script, "ExecMethod Method=\"Open\";");
  EXPECT_EQ(link.AbsLeft, 28);
  EXPECT_EQ(link.GetWidth(), 61);
  ASSERT_EQ(rich->TextBlocks.size(), 2u);
  EXPECT_EQ(rich->TextBlocks[1].X, 0);  // "ok" does not fit after the link: next line
  EXPECT_EQ(rich->TextBlocks[1].Y, 10);
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 30, 5);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 30, 5);
  EXPECT_EQ(opened, 1);
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 5, 5);  // the plain text is no link
  EXPECT_EQ(opened, 1);
  // Hovering the link also hovers the rich label. Its own runs switch to colour 2, and the link
  // draws in its mouse-over colour.
  rig.ui.MouseMove(0, 30, 5);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto runs = rig.graphic->Of("Chars");
  ASSERT_EQ(runs.size(), 3u);  // "see", "ok", then the link
  EXPECT_EQ(runs[0].Color, 2u);  // the rich label is hovered as well
  EXPECT_EQ(runs[2].Color, 0x00FF00u);  // hovered
  EXPECT_EQ(runs[2].X, 28);
  rich->SetEnabled(false);  // the links go with their label
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 30, 5);
  EXPECT_EQ(opened, 1);
  // A new caption without links drops the old link labels.
  rich->SetCaption("no links");
  EXPECT_TRUE(rich->Links.empty());
}

// Link labels keep their place when the form moves: with the form at 50, the link is at 50.
TEST_F(RichLabelTest, LinksFollowTheirLabel) {
  rich->SetCaption("{Link Action HideModal;}x{/Link}");
  rig.Get<TKavForm>("W")->SetLeft(50);
  EXPECT_EQ(rich->Links[0]->AbsLeft, 50);
}

}  // namespace
}  // namespace kav::test
