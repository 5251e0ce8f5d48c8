// Index: text helpers (XmlText*), tokeniser (XmlTokeniser*), tree building
// (XmlTree*), start tags (XmlStartTag*), lookups and queries (XmlLookup*, XmlQuery*),
// editing and copying (XmlEdit*), serialising (XmlWrite*), files and streams and
// round trips (XmlRoundTrip*), one-pass versus two-step loading (XmlLoadPaths*),
// reuse of element memory (XmlMemory*), hostile input (XmlHostile*).
#include "engine/core/KavParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kav {
namespace {

// ---- Helpers ------------------------------------------------------------------------------

// A compact picture of a subtree: name, " k=v" per attribute, " 'text'", " {children}".
std::string Outline(const TKavXMLTag& t) {
  // Attributes are listed in stored order, so duplicates and reordering show up in comparisons.
  // Text is left out when empty, and braces appear only when there are children, so a leaf is just
  // its name. Example: w with n=1, a child b and a child c holding text t gives "w n=1 {b; c
  // 't'}".
  std::string s = t.Name;
  for (const auto& a : t.Attributes) s += " " + a.Name + "=" + a.Value;
  if (!t.Text.empty()) s += " '" + t.Text + "'";
  if (t.Tags.empty()) return s;
  s += " {";
  // The "; " separator goes only before the second and later children. The call recurses once per
  // tree level, which is why it is applied only to shallow trees and never to the 100,000-deep one
  // below.
  for (std::size_t i = 0; i < t.Tags.size(); ++i) s += (i ? "; " : "") + Outline(*t.Tags[i]);
  return s + "}";
}

// Copies each entry of Lines into a std::string so gtest can compare and print the result. Reading
// Lines here is a first use, which matters for the lazily made typified lines tested further down.
std::vector<std::string> LinesOf(const TKavParser& p) {
  std::vector<std::string> r;
  for (const std::string_view line : p.Lines) r.emplace_back(line);
  return r;
}

// Parents must point at the element that owns the child.
bool ParentsConsistent(const TKavXMLTag& t) {
  // A leaf returns true. The walk stops at the first child whose Parent is not the element that
  // holds it in Tags, so one bad link anywhere in the subtree fails the whole check.
  for (const auto& c : t.Tags)
    if (c->Parent != &t || !ParentsConsistent(*c)) return false;
  return true;
}

// A count of zero or less gives an empty string.
std::string Repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The five replacements done literally, one after the other.
std::string DecodeByReplacing(std::string s) {
  // This is a reference model for DecodeXMLEntities, and the order of the steps is the point.
  // "&amp;quot;" passes the &lt; step unchanged, becomes "&quot;" at the &amp; step, and then
  // becomes a double quote at the last step. "&amp;lt;" ends as "&lt;" because the &lt; step has
  // already run.
  const std::pair<std::string, std::string> steps[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}};
  for (const auto& [from, to] : steps) {
    std::string out;
    std::size_t pos = 0;
    // Each pass scans left to right and resumes just after the replacement, so its own output is
    // not rescanned. With the &amp; step, "&amp;amp;" becomes "&amp;", not "&".
    for (std::size_t at; (at = s.find(from, pos)) != std::string::npos; pos = at + from.size())
      out += s.substr(pos, at - pos) + to;
    // The tail after the last match is added unchanged. A string with no match comes back as it
    // went in.
    s = out + s.substr(pos);
  }
  return s;
}

// ---- Text helpers -------------------------------------------------------------------------

struct TextCase {
  std::string input;
  std::string expected;
};
// gtest prints only the input when a parameter fails, quoted and escaped, so control bytes and
// bytes above 127 show up readably.
void PrintTo(const TextCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }


class XmlTextDecode : public testing::TestWithParam<TextCase> {};

TEST_P(XmlTextDecode, ReplacesTheFiveEntitiesInOrder) {
  EXPECT_EQ(DecodeXMLEntities(GetParam().input), GetParam().expected);
}

// "&amp;&amp;quot;" shows the model at work. The &amp; step turns both ampersand entities into "&"
// to give "&&quot;", and the &quot; step then gives "&\"". Unknown or unfinished entities such as
// "&nbsp;" or "&lt" stay as written, and bytes above 127 pass through.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTextDecode,
    testing::Values(TextCase{"&lt;b&gt; &apos;x&apos; &quot;y&quot;", "<b> 'x' \"y\""},
                    TextCase{"x &amp; y", "x & y"},
                    TextCase{"&amp;quot;", "\""},          // "&amp;" goes before "&quot;"
                    TextCase{"&amp;apos;", "'"},
                    TextCase{"&amp;lt;", "&lt;"},          // "&lt;" went before "&amp;"
                    TextCase{"&amp;amp;quot;", "&amp;quot;"},
                    TextCase{"&amp;&amp;quot;", "&\""},
                    TextCase{"&lt &nbsp; & &;", "&lt &nbsp; & &;"},
                    TextCase{"\xC3\xA9&lt;\x80", "\xC3\xA9<\x80"},
                    TextCase{"", ""}));

// Strings made only of entity fragments make the steps feed one another, so any one-pass shortcut
// in DecodeXMLEntities must give the same result as the five ordered replacements.
TEST(XmlTextDecode, OnePassEqualsFiveReplacementsInARow) {
  // Strings built from entity fragments, so that the passes can interact.
  const char* pieces[] = {"&", "amp;", "lt;", "gt;", "quot;", "apos;", "a", ";", "&amp;", "q"};
  // The seed is fixed, so every run checks the same 5000 strings and any failure can be
  // reproduced.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 5000; ++round) {
    std::string s;
    for (int i = 0; i < 8; ++i) {
      // This is a linear congruential step on 32-bit unsigned values, where wraparound is defined.
      seed = seed * 1664525u + 1013904223u;
      // The bits from 16 upward choose one of the ten pieces, and each string is eight pieces
      // long.
      s += pieces[(seed >> 16) % 10];
    }
    // ASSERT stops at the first mismatch and prints the string that caused it.
    ASSERT_EQ(DecodeXMLEntities(s), DecodeByReplacing(s)) << s;
  }
}

class XmlTextEncode : public testing::TestWithParam<TextCase> {};

// The ampersand must be escaped before the other characters. If "<" were escaped first, the "&" it
// introduces would be escaped again. The case "&lt;" becoming "&amp;lt;" shows that input which
// already looks like an entity is escaped, not kept.
TEST_P(XmlTextEncode, EscapesAmpersandFirst) {
  EXPECT_EQ(EncodeXMLEntities(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlTextEncode,
                         testing::Values(TextCase{"a<b>'c'\"d\"", "a&lt;b&gt;&apos;c&apos;&quot;d&quot;"},
                                         TextCase{"&lt;", "&amp;lt;"},
                                         TextCase{"x & y", "x &amp; y"},
                                         TextCase{"plain \xE4", "plain \xE4"}));

class XmlTextLineBreaks : public testing::TestWithParam<TextCase> {};

TEST_P(XmlTextLineBreaks, TurnsCrLfPairsAndTabsIntoOneSpaceEach) {
  EXPECT_EQ(LineBreaksToSpaces(GetParam().input), GetParam().expected);
}

// Only a CR LF pair or a tab becomes a space. In "a\r\r\nb" the first CR stands alone and stays,
// and the CR LF after it becomes one space, giving "a\r b".
INSTANTIATE_TEST_SUITE_P(Cases, XmlTextLineBreaks,
                         testing::Values(TextCase{"a\r\nb", "a b"}, TextCase{"a\t\tb", "a  b"},
                                         TextCase{"a\r\n\r\nb", "a  b"},
                                         TextCase{"a\nb\rc", "a\nb\rc"},  // lone breaks stay
                                         TextCase{"a\r\r\nb", "a\r b"}));

TEST(XmlTextNumbers, StrToFloatZeroReadsTrimmedDotNumbersElseZero) {
  // The cases require that surrounding blanks be trimmed, that an exponent be read, and that a
  // comma not count as a decimal point. Text that is empty, blank or not a number reads as 0.
  const std::pair<const char*, double> cases[] = {
      {" 1.5 ", 1.5}, {"-2e3", -2000.0}, {"7", 7.0}, {"1,5", 0.0}, {"abc", 0.0}, {"", 0.0}, {" ", 0.0}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(StrToFloatZero(text), value) << text;
}

TEST(XmlTextSearch, PosFromIsOneBasedAndZeroWhenAbsent) {
  struct Case {
    const char* sub;
    const char* s;
    std::size_t start;
    std::size_t expected;
  };
  // Positions are one-based both for start and for the result. Searching for "b" in "abcb" from 3
  // skips the b at 2 and returns 4. A start past the end, an empty needle and an empty haystack
  // all give 0.
  const Case cases[] = {{"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"b", "abcb", 5, 0},
                        {"cb", "abcb", 1, 3}, {"x", "abc", 1, 0}, {"", "abc", 1, 0},
                        {"a", "", 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(PosFrom(c.sub, c.s, c.start), c.expected) << c.sub << " in " << c.s;
}

TEST(XmlTextSearch, TextBetweenTakesFirstOpenThenFirstCloseAfterIt) {
  struct Case {
    const char* s;
    const char* open;
    const char* close;
    std::size_t start;
    const char* expected;
  };
  // The open marker is searched from start and the close marker from after the open one. For
  // "a[12]b[3]" from 3, the next "[" is at 7, so the result is "3". If the close marker is
  // missing, or appears only before the open one, the result is empty. Markers may be several
  // characters long.
  const Case cases[] = {{"a[12]b[3]", "[", "]", 1, "12"}, {"a[12]b[3]", "[", "]", 3, "3"},
                        {"x\"t\"y", "\"", "\"", 1, "t"},  {"a[12", "[", "]", 1, ""},
                        {"a]1[", "[", "]", 1, ""},        {"<<x>>", "<<", ">>", 1, "x"}};
  for (const Case& c : cases) EXPECT_EQ(TextBetween(c.s, c.open, c.close, c.start), c.expected) << c.s;
}

TEST(XmlTextLineList, SetTextCutsAtEveryKindOfLineBreak) {
  // CR LF, a lone LF and a lone CR each end a line, and a final break adds no empty line. "\n\r"
  // counts as two breaks, so "a\n\rb" gives a, an empty line, and b. Empty text gives no lines.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"\n\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}}};
  for (const auto& [text, expected] : cases) {
    TKavLineList lines;
    lines.SetText(text);
    std::vector<std::string> got(lines.begin(), lines.end());
    EXPECT_EQ(got, expected) << testing::PrintToString(text);
  }
}

// ---- Tokeniser ------------------------------------------------------------------------------

struct TokenCase {
  // The name becomes the suffix of the test name through the generator lambda, so it must be a
  // valid identifier.
  std::string name;
  std::string document;
  std::vector<std::string> lines;
};
void PrintTo(const TokenCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }


class XmlTokeniser : public testing::TestWithParam<TokenCase> {};

// The cases show that the first character of each line gives the token kind: 0 for text, 1 for a
// closing tag, 2 for an empty-element tag, 3 for an opening tag and 4 for the head. The rest of
// the line is the tag body, or the text with its ends trimmed.
TEST_P(XmlTokeniser, GivesTypifiedLines) {
  TKavParser p;
  p.LoadFromString(GetParam().document);
  EXPECT_EQ(LinesOf(p), GetParam().lines);
}

// Tag bodies keep their entities, which are decoded only when attributes are read. Text is decoded
// and has its line breaks turned into spaces, so "\n\r" gives two spaces. A comment or head end is
// searched only after its own opener, so "<!-->x-->" is one comment. A "<" with no later ">" ends
// the text, and the first ">" ends a tag even when another "<" comes before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTokeniser,
    testing::Values(
        TokenCase{"Opening", "<Window Name=\"WTitle\">", {"3Window Name=\"WTitle\""}},
        TokenCase{"TextTrimmedInnerSpacesKept", "<a>  x  y  </a>", {"3a", "0x  y", "1a"}},
        TokenCase{"CrLfInTextIsOneSpace", "<a>one\r\ntwo</a>", {"3a", "0one two", "1a"}},
        TokenCase{"LfInTextIsOneSpace", "<a>one\ntwo</a>", {"3a", "0one two", "1a"}},
        TokenCase{"CrInTextIsOneSpace", "<a>one\rtwo</a>", {"3a", "0one two", "1a"}},
        TokenCase{"LfCrIsTwoBreaks", "<a>one\n\rtwo</a>", {"3a", "0one  two", "1a"}},
        TokenCase{"TextDecoded", "<a>&lt;b&gt; &amp;quot;</a>", {"3a", "0<b> \"", "1a"}},
        TokenCase{"EmptyElement", "<b x=\"1\" />", {"2b x=\"1\""}},
        TokenCase{"EmptyElementTagNotDecoded", "<b x=\"&amp;\"/>", {"2b x=\"&amp;\""}},
        TokenCase{"ClosingKeepsItsSpaces", "</ a >", {"1 a "}},
        TokenCase{"SlashThenSpaceIsOpening", "<a/ >", {"3a/"}},
        TokenCase{"EmptyAngles", "<></>", {"3", "1"}},
        TokenCase{"MultiLineTagBody", "<a\r\n\tx=\"1\"\r\n\ty=\"2\">", {"3a  x=\"1\"  y=\"2\""}},
        TokenCase{"Head", "<?xml version=\"1.0\"?>", {"4xml version=\"1.0\""}},
        TokenCase{"HeadNotTrimmed", "<? x\ty ?>", {"4 x y "}},
        TokenCase{"Comment", "<a><!-- <b/> --></a>", {"3a", "1a"}},
        TokenCase{"CommentBetweenChildLines", "<a>\r\n<b/>\r\n<!-- c\r\nd -->\r\n<e/></a>",
                  {"3a", "2b", "2e", "1a"}},
        TokenCase{"CommentEndSearchedAfterItsStart", "<!-->x-->", {}},
        TokenCase{"HeadEndSearchedAfterItsStart", "<?>x?>", {"4>x"}},
        TokenCase{"LoneGreaterThanInTextIsHarmless", "a > b", {"0a > b"}},
        TokenCase{"LessThanWithoutCloserSplitsText", "x < y", {"0x", "0y"}},
        TokenCase{"FirstGreaterThanEndsTag", "<a<b>c", {"3a<b", "0c"}},
        TokenCase{"BytesAbove127PassThrough", "<a t=\"\xE9\">\xC3\xA9</a>", {"3a t=\"\xE9\"", "0\xC3\xA9", "1a"}}),
    [](const auto& info) { return info.param.name; });

struct BrokenCase {
  std::string document;
  std::string error;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << testing::PrintToString(c.document); }


class XmlTokeniserFault : public testing::TestWithParam<BrokenCase> {};

// The comparison is between Lines and the raw text split by SetText, not typified lines. So after
// a tokeniser fault, Lines still holds the document as loaded.
TEST_P(XmlTokeniserFault, FailsWithItsMessageAnEmptyTreeAndTheDocumentLines) {
  TKavParser p;
  // A successful earlier load is done first, so the test also proves that a failed load clears the
  // old tree back to a bare root.
  p.LoadFromString("<Old a=\"1\"/>");
  EXPECT_FALSE(p.LoadFromString(GetParam().document));
  EXPECT_EQ(p.LastError, GetParam().error);
  // The parser is itself the root element, named "root" until a head renames it.
  EXPECT_EQ(Outline(p), "root");
  TKavLineList documentLines;
  documentLines.SetText(GetParam().document);
  EXPECT_EQ(LinesOf(p), std::vector<std::string>(documentLines.begin(), documentLines.end()));
}

// The third document has a complete head first. Only the later "<?xml" with no "?>" is the fault,
// so a good head earlier does not hide a broken one later. "<!-->" fails because the "-->" cannot
// overlap the opener.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTokeniserFault,
    testing::Values(
        BrokenCase{"<a>\r\n<b/>\r\n<!-- never ended\r\n<c/></a>",
                   "[TKavXMLTag.MakeTypifiedLines] Comments started, but never ended!"},
        BrokenCase{"<!-->", "[TKavXMLTag.MakeTypifiedLines] Comments started, but never ended!"},
        BrokenCase{"<?xml version=\"1.0\"?>\n3a\n<b>text<?xml x",
                   "[TKavXMLTag.MakeTypifiedLines] XML Head started, but never ended!"}));

// ---- Tree building --------------------------------------------------------------------------

struct TreeCase {
  std::string name;
  std::string document;
  std::string outline;
};
void PrintTo(const TreeCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }


class XmlTree : public testing::TestWithParam<TreeCase> {};

// The parser is the top of the tree, so it has no parent. Every element below it must point back
// to the element that holds it.
TEST_P(XmlTree, BuildsTheTree) {
  TKavParser p;
  EXPECT_TRUE(p.LoadFromString(GetParam().document));
  EXPECT_EQ(Outline(p), GetParam().outline);
  EXPECT_TRUE(ParentsConsistent(p));
  EXPECT_EQ(p.Parent, nullptr);
}

// A later text piece replaces an earlier one in the same element. A head renames the root, gives
// it the head's attributes and drops the elements read before it. Inside an element, a head sends
// the following content back to the root. A closing tag closes the innermost open element whatever
// its name, and one at root level does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTree,
    testing::Values(
        TreeCase{"Nesting", "<w n=\"1\"><b/><c>t</c></w><x/>", "root {w n=1 {b; c 't'}; x}"},
        TreeCase{"LastTextPieceWins", "<a>one<b/>two</a>", "root {a 'two' {b}}"},
        TreeCase{"HeadRenamesRoot", "<?xml version=\"1.0\"?><Root/>", "xml version=1.0 {Root}"},
        TreeCase{"HeadWithTrailingBlank", "<?xml version=\"1.0\" ?><R/>", "xml version=1.0 {R}"},
        TreeCase{"HeadDropsEarlierElements", "<a/><?xml v=\"1\"?><b/>", "xml v=1 {b}"},
        TreeCase{"HeadInsideElementContinuesAtRoot", "<a><?xml v=\"1\"?><b/></a><c/>",
                 "xml v=1 {b; c}"},
        TreeCase{"ClosingNameNotCompared", "<a><b></a><c/>", "root {a {b; c}}"},
        TreeCase{"StrayClosingTagsIgnored", "</x><a></a></a></a><b/>", "root {a; b}"},
        TreeCase{"UnclosedAtEnd", "<a><b>", "root {a {b}}"},
        TreeCase{"TextOutsideElementsGoesToRoot", "lead<a/>", "root 'lead' {a}"},
        TreeCase{"OnlyText", "hello", "root 'hello'"},
        TreeCase{"DuplicateAttributesKept", "<a k=\"1\" k=\"2\"/>", "root {a k=1 k=2}"}),
    [](const auto& info) { return info.param.name; });

// The typified lines from the load are still there afterward, so MakeTags can be run again on
// them. It must clear the first tree rather than add to it.
TEST(XmlTree, MakeTagsAgainRebuildsTheSameTree) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<?xml v=\"1\"?><a x=\"1\">t<b/></a>"));
  const std::string first = Outline(p);
  ASSERT_TRUE(p.MakeTags());
  EXPECT_EQ(Outline(p), first);
  EXPECT_TRUE(ParentsConsistent(p));
}

// Blank text and a comment alone give no tokens. The load then fails with its own message, resets
// the tree and leaves Lines empty.
TEST(XmlTree, DocumentWithoutTokensFailsCleanly) {
  for (const char* document : {"", "  \r\n\t ", "<!-- only a comment -->"}) {
    TKavParser p;
    // The earlier load shows that the tree, not just the result, is reset.
    p.LoadFromString("<Old/>");
    EXPECT_FALSE(p.LoadFromString(document)) << document;
    EXPECT_EQ(p.LastError, "[TKavXMLTag.MakeTags] The document holds no tags and no text!");
    EXPECT_EQ(Outline(p), "root");
    EXPECT_TRUE(p.Lines.empty());
  }
}

// The second load must also drop the head's root name, the root's stray text and the previous
// error.
TEST(XmlTree, ALoadReplacesEverythingAnEarlierLoadLeft) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<?xml version=\"1.0\"?>stray<a/>"));
  ASSERT_TRUE(p.LoadFromString("<b/>"));
  EXPECT_EQ(Outline(p), "root {b}");
  EXPECT_EQ(p.LastError, "");
}

// ---- Start tags --------------------------------------------------------------------------

struct StartTagCase {
  std::string name;
  std::string input;
  std::string outline;
  std::string error;
};
void PrintTo(const StartTagCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }


class XmlStartTag : public testing::TestWithParam<StartTagCase> {};

// AddTagByString takes a tag body without its angle brackets or type digit. It appends the new
// element as the last child, sets its Parent, and writes any fault to the optional error string.
TEST_P(XmlStartTag, ReadsNameAndAttributes) {
  TKavXMLTag parent("p");
  std::string error;
  TKavXMLTag* tag = parent.AddTagByString(GetParam().input, &error);
  ASSERT_EQ(parent.LastTag(), tag);
  EXPECT_EQ(tag->Parent, &parent);
  EXPECT_EQ(Outline(*tag), GetParam().outline);
  EXPECT_EQ(error, GetParam().error);
}

// The tag name is added after this prefix in double quotes, followed by a period.
const char kNameFault[] = "[TKavXMLTag.AddTagByString] Expected Attribute name but found nothing! Tag name: ";

// Reading stops at the first fault, and the attributes read before it are kept. No space is needed
// between attributes, and blanks around "=" are allowed. Values must be in double quotes and are
// decoded. Trailing blanks end the list without any error.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlStartTag,
    testing::Values(
        StartTagCase{"NameOnly", "Button", "Button", ""},
        StartTagCase{"Attributes", "Button Name=\"BPlay\" Left=\"10\"", "Button Name=BPlay Left=10", ""},
        StartTagCase{"NoSpaceBetween", "Tag a=\"1\"b=\"2\"", "Tag a=1 b=2", ""},
        StartTagCase{"SpacesAroundEquals", "Tag a = \"1\"", "Tag a=1", ""},
        StartTagCase{"ValueDecoded", "Tag a=\"x &amp; y\"", "Tag a=x & y", ""},
        StartTagCase{"EmptyValue", "Tag a=\"\"", "Tag a=", ""},
        StartTagCase{"TrailingBlanksEndTheList", "xml version=\"1.0\"  ", "xml version=1.0", ""},
        StartTagCase{"NameWithTrailingSpace", "xml ", "xml", ""},
        StartTagCase{"MissingName", "Tag a=\"1\" b", "Tag a=1", std::string(kNameFault) + "\"Tag\"."},
        StartTagCase{"MissingOpenQuote", "Tag a=1",  "Tag",
                     "[TKavXMLTag.AddTagByString] Expected open\" in Attribute value but found "
                     "nothing! Tag name: \"Tag\", Attribute name: \"a\"."},
        StartTagCase{"SingleQuotesRefused", "Tag x=\"0\" a='1'", "Tag x=0",
                     "[TKavXMLTag.AddTagByString] Expected open\" in Attribute value but found "
                     "nothing! Tag name: \"Tag\", Attribute name: \"a\"."},
        StartTagCase{"MissingCloseQuote", "Tag x=\"0\" b = \"1", "Tag x=0",
                     "[TKavXMLTag.AddTagByString] Expected closed\" in Attribute value but found "
                     "nothing! Tag name: \"Tag\", Attribute name: \"b\"."}),
    [](const auto& info) { return info.param.name; });

// A fault in a start tag does not fail the load. The element keeps the attributes read before the
// fault and still takes its children. The message is left in LastError.
TEST(XmlStartTag, FaultKeepsTheElementAndTheDocumentGoesOn) {
  TKavParser p;
  EXPECT_TRUE(p.LoadFromString("<Tag a=\"1\" b><c/></Tag><d e=\"2\"/>"));
  EXPECT_EQ(Outline(p), "root {Tag a=1 {c}; d e=2}");
  EXPECT_EQ(p.LastError, std::string(kNameFault) + "\"Tag\".");
}

// An element with 100,000 attributes (a name given twice, entities in some values)
// reads every one of them in document order on both load paths; the list grows in
// amortised constant time per attribute, so this takes milliseconds, not seconds.
TEST(XmlStartTag, VeryManyAttributesAreAllReadInOrder) {
  constexpr int kCount = 100000;
  std::string document = "<e";
  for (int i = 0; i < kCount; ++i)
    document += " a" + std::to_string(i) + "=\"" + (i % 1000 == 0 ? "&lt;" : "") + std::to_string(i) + "\"";
  // Repeating a7 at the end makes kCount + 1 attributes and tests which duplicate a name lookup
  // returns.
  document += " a7=\"again\"/>";
  TKavParser fused;
  ASSERT_TRUE(fused.LoadFromString(document));
  TKavParser stepwise;
  // The two-step path starts from the raw text split into lines and then runs both steps.
  stepwise.Lines.SetText(document);
  ASSERT_TRUE(stepwise.MakeTypifiedLines() && stepwise.MakeTags());
  for (const TKavParser* p : {&fused, &stepwise}) {
    const TKavXMLTag* e = p->GetTagByName("e");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Attributes.size(), static_cast<std::size_t>(kCount + 1));
    // The stride of 997 samples about a hundred spread-out indices. Of these, only 0 is a multiple
    // of 1000, so only the first sample expects the decoded "<", giving "<0".
    for (int i = 0; i < kCount; i += 997) {
      EXPECT_EQ(e->Attributes[i].Name, "a" + std::to_string(i));
      EXPECT_EQ(e->Attributes[i].Value, (i % 1000 == 0 ? "<" : "") + std::to_string(i));
    }
    EXPECT_EQ(e->Attributes[kCount].Value, "again");
    // A name lookup returns the first attribute with that name, so the result is "7", not the
    // later "again".
    EXPECT_EQ(e->GetAttributeByName("a7")->Value, "7") << "the first of a repeated name";
  }
}

TEST(XmlStartTag, FaultWithoutErrorTargetIsSilent) {
  TKavXMLTag parent;
  // With no error target the missing closing quote is swallowed. The element "T" is still added,
  // without the attribute.
  EXPECT_EQ(Outline(*parent.AddTagByString("T a=\"1")), "T");
}

// ---- Lookups and queries ----------------------------------------------------------------

TEST(XmlLookup, IndexLookupsOutOfRangeGiveNone) {
  TKavXMLTag t("t");
  t.AddTag("a");
  t.AddAttribute("k", "v");
  EXPECT_EQ(t.GetTag(0)->Name, "a");
  EXPECT_EQ(t.GetAttribute(0)->Value, "v");
  // The index is signed, and a negative or too-large index gives nullptr, never a failure.
  for (int i : {-1, 1, 1000}) {
    EXPECT_EQ(t.GetTag(i), nullptr) << i;
    EXPECT_EQ(t.GetAttribute(i), nullptr) << i;
  }
  // LastTag on an element with no children gives nullptr.
  EXPECT_EQ(TKavXMLTag().LastTag(), nullptr);
}

TEST(XmlLookup, ByNameFindsFirstAndComparesCase) {
  TKavParser p;
  // The first a has k, K and k, so the first match and case sensitivity can both be seen in one
  // element.
  ASSERT_TRUE(p.LoadFromString("<a k=\"1\" K=\"2\" k=\"3\"/><b n=\"1\"/><b n=\"2\"/>"));
  EXPECT_EQ(p.GetTagByName("b")->GetAttributeByName("n")->Value, "1");
  EXPECT_EQ(p.GetTag(0)->GetAttributeByName("k")->Value, "1");
  EXPECT_EQ(p.GetTag(0)->GetAttributeByName("K")->Value, "2");
  EXPECT_EQ(p.GetTagByName("B"), nullptr);
  EXPECT_EQ(p.GetTag(0)->GetAttributeByName("x"), nullptr);
}

// "deep" is found before "shallow" because b's subtree is searched completely before a's next
// child. The search on the parser finds a, since children are examined but the element searched
// from is not.
TEST(XmlLookup, FindTagSearchesDepthFirstPreOrderBelowTheElement) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<a><b><x n=\"deep\"/></b><x n=\"shallow\"/></a><x n=\"top\"/>"));
  TKavXMLTag* a = p.GetTag(0);
  EXPECT_EQ(a->FindTag("x")->GetAttributeByName("n")->Value, "deep");
  EXPECT_EQ(p.FindTag("a"), a);
  EXPECT_EQ(a->FindTag("a"), nullptr);  // the element itself is not examined
  EXPECT_EQ(p.FindTag("none"), nullptr);
}

class XmlQuery : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc.LoadFromString(
        "<o c=\"TKavDefaults\" n=\"A\">first</o>"
        "<o c=\"Other\" n=\"B\">second</o>"
        "<p c=\"TKavDefaults\"/>"
        "<o c=\"TKavDefaults\" n=\"C\"/>"));
  }
  // Maps a returned element to its index among the root's children. Both nullptr and any deeper
  // element give -1.
  int IndexOf(const TKavXMLTag* t) const {
    for (std::size_t i = 0; i < doc.Tags.size(); ++i)
      if (doc.Tags[i].get() == t) return static_cast<int>(i);
    return -1;
  }
  TKavParser doc;
};

TEST_F(XmlQuery, TagQueriesCombineNameIndexTextAndAttributeQuery) {
  // A query joins a name, a bracketed index, quoted text and a bracketed attribute name with
  // optional quoted value, in any order. Worked example: "o[1](c\"TKavDefaults\")" looks only at
  // child 1, an o whose c is "Other", so it gives -1. An index that is not a number or is out of
  // range is ignored, and the empty query returns the first child.
  const std::pair<const char*, int> cases[] = {
      {"o", 0},
      {"o[1]", 1},
      {"o[x]", 0},   // not a number: every child is examined
      {"o[9]", 0},   // out of range: the same
      {"o[-1]", 0},
      {"p[1]", -1},  // a valid index examines that child only
      {"[2]", 2},
      {"\"second\"", 1},
      {"o\"second\"", 1},
      {"o(c\"TKavDefaults\")", 0},
      {"p(c\"TKavDefaults\")", 2},
      {"(n\"C\")", 3},
      {"(c\"Other\")o", 1},
      {"\"first\"(n\"A\")o[0]", 0},
      {"o[1](c\"TKavDefaults\")", -1},
      {"o(n)", 0},
      {"o(x)", -1},
      {"q", -1},
      {"O", -1},
      {"", 0}};
  // The conditions act as filters. "o(n)" needs only an attribute named n to be present, and
  // "p[1]" fails because child 1 is an o.
  for (const auto& [query, expected] : cases) EXPECT_EQ(IndexOf(doc.GetTagByQuery(query)), expected) << query;
}

TEST_F(XmlQuery, AttributeQueriesCombineNameIndexAndValue) {
  // The first o holds c at index 0 and n at index 1. So "[1]" gives n's value "A", while "c[1]"
  // and "n[0]" name an attribute that is not at that index and give nullptr.
  const TKavXMLTag& o = *doc.GetTag(0);
  const std::pair<const char*, const char*> cases[] = {
      {"n", "A"}, {"[1]", "A"}, {"\"A\"", "A"}, {"c\"TKavDefaults\"", "TKavDefaults"},
      {"c[1]", nullptr}, {"n[0]", nullptr}, {"c\"Other\"", nullptr}, {"z", nullptr}};
  for (const auto& [query, value] : cases) {
    const TKavParserAttribute* a = o.GetAttributeByQuery(query);
    if (value == nullptr)
      EXPECT_EQ(a, nullptr) << query;
    else
      EXPECT_TRUE(a && a->Value == value) << query;
  }
}

// ---- Editing and copying ----------------------------------------------------------------

TEST(XmlEdit, DeletesRemoveOneItemAndIgnoreWhatIsNotThere) {
  TKavParser p;
  // a has k=1, j=2 and k=3. Deleting by name removes only the first k. After that, a holds two
  // attributes, so the indexes -1 and 2 are out of range and ignored.
  ASSERT_TRUE(p.LoadFromString("<a k=\"1\" j=\"2\" k=\"3\"/><b/><a/><c/>"));
  TKavXMLTag* a = p.GetTag(0);
  a->DeleteAttributeByName("k");
  a->DeleteAttributeByName("none");
  a->DeleteAttribute(-1);
  a->DeleteAttribute(2);
  EXPECT_EQ(Outline(*a), "a j=2 k=3");
  a->DeleteAttribute(0);
  EXPECT_EQ(Outline(*a), "a k=3");
  // Only the first of the two a children is removed, which leaves b, a and c. That makes index 3
  // out of range and index 1 the second a.
  p.DeleteTagByName("a");
  p.DeleteTagByName("none");
  p.DeleteTag(-1);
  p.DeleteTag(3);
  EXPECT_EQ(Outline(p), "root {b; a; c}");
  p.DeleteTag(1);
  EXPECT_EQ(Outline(p), "root {b; c}");
  p.ClearTags();
  p.ClearAttributes();
  EXPECT_EQ(Outline(p), "root");
}

TEST(XmlEdit, AddTagAddAttributeAndSettersStoreAsGiven) {
  TKavXMLTag t("t");
  // AddTag, AddAttribute and the setters store their strings raw, with no entity decoding. So the
  // value "&gt;" appears literally in the outline.
  TKavXMLTag* c = t.AddTag("c", "&amp;");
  c->AddAttribute("k", "&lt;")->SetValue("&gt;");
  c->SetName("d");
  c->SetText("x");
  EXPECT_EQ(t.LastTag(), c);
  EXPECT_EQ(c->Parent, &t);
  EXPECT_EQ(Outline(t), "t {d k=&gt; 'x'}");
}

// The target first has its own name, text, attribute and child. Assign must replace all of them,
// keep the target under holder, and reparent the copied children to the target.
TEST(XmlEdit, AssignMakesAnIndependentDeepCopyAndKeepsParent) {
  TKavParser src;
  ASSERT_TRUE(src.LoadFromString("<w n=\"1\">t<b k=\"v\"><c/></b><d/></w>"));
  TKavXMLTag holder("h");
  TKavXMLTag* target = holder.AddTag("old", "old text");
  target->AddAttribute("old", "1");
  target->AddTag("oldChild");
  target->Assign(*src.GetTag(0));
  EXPECT_EQ(Outline(*target), "w n=1 't' {b k=v {c}; d}");
  EXPECT_EQ(target->Parent, &holder);
  EXPECT_TRUE(ParentsConsistent(*target));
  // Renaming the copy's child leaves the source's child alone, which shows that the children were
  // copied and not shared.
  target->GetTag(0)->SetName("changed");
  EXPECT_EQ(src.GetTag(0)->GetTag(0)->Name, "b");
}

TEST(XmlEdit, AssignFromOwnDescendantOrAncestorIsSafe) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<a x=\"1\"><b y=\"2\"><c/></b></a>"));
  TKavXMLTag* a = p.GetTag(0);
  a->Assign(*a->GetTag(0));  // the source is freed by the assignment itself
  EXPECT_EQ(Outline(p), "root {b y=2 {c}}");
  TKavXMLTag* c = p.GetTag(0)->GetTag(0);
  // The copy is taken from b as it stood before the assignment. Here b is y=2 with the child c,
  // and it is placed where c was, giving b inside b.
  c->Assign(*p.GetTag(0));  // the target is inside the source
  EXPECT_EQ(Outline(p), "root {b y=2 {b y=2 {c}}}");
  EXPECT_TRUE(ParentsConsistent(p));
  a = p.GetTag(0);
  // Assigning an element to itself must leave the tree unchanged.
  a->Assign(*a);
  EXPECT_EQ(Outline(p), "root {b y=2 {b y=2 {c}}}");
}

// ---- Serialising --------------------------------------------------------------------------

struct WriteCase {
  std::string name;
  std::string document;
  int indent;
  std::string xml;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }


class XmlWrite : public testing::TestWithParam<WriteCase> {};

// The argument is the number of tabs before the element's own lines. Children get one more tab,
// and every line ends with CR LF.
TEST_P(XmlWrite, WritesFirstElementWithTabsAndCrLf) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString(GetParam().document));
  EXPECT_EQ(p.GetTag(0)->GetXMLString(GetParam().indent), GetParam().xml);
}

// These lengths sit on either side of the limit between writing text inline and writing it on its
// own line.
const std::string k79(79, 'x');
const std::string k80(80, 'x');

// Text of 79 characters stays inline. Text of 80 goes on its own line at the element's own
// indentation. Short text is followed by the child on the same line after a tab. Long text
// followed by a child is written at the element's level, here with no tabs. Values and text are
// encoded again.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlWrite,
    testing::Values(
        WriteCase{"Empty", "<Item Name=\"a\"/>", 0, "<Item Name=\"a\" />\r\n"},
        WriteCase{"InlineText", "<Caption>Play</Caption>", 0, "<Caption>Play</Caption>\r\n"},
        WriteCase{"Child", "<Window Name=\"WTitle\"><Button Name=\"BPlay\"/></Window>", 0,
                  "<Window Name=\"WTitle\">\r\n\t<Button Name=\"BPlay\" />\r\n</Window>\r\n"},
        WriteCase{"Indented", "<a><b/></a>", 2, "\t\t<a>\r\n\t\t\t<b />\r\n\t\t</a>\r\n"},
        WriteCase{"Text79Inline", "<T>" + k79 + "</T>", 1, "\t<T>" + k79 + "</T>\r\n"},
        WriteCase{"Text80OwnLine", "<T>" + k80 + "</T>", 1,
                  "\t<T>\r\n\t" + k80 + "\r\n\t</T>\r\n"},
        WriteCase{"ChildFollowsInlineText", "<a>text<b/></a>", 0, "<a>text\t<b />\r\n</a>\r\n"},
        WriteCase{"ChildAfterLongText", "<a>" + k80 + "<b/></a>", 0,
                  "<a>\r\n" + k80 + "\r\n\t<b />\r\n</a>\r\n"},
        WriteCase{"EntitiesEncoded", "<a v=\"x &amp; y\">&lt;&apos;&quot;&gt;</a>", 0,
                  "<a v=\"x &amp; y\">&lt;&apos;&quot;&gt;</a>\r\n"}),
    [](const auto& info) { return info.param.name; });

// Only a root named "xml" produces a head line, made from the root's attributes. The encoding
// value was decoded to "a&b" on load and is encoded again here. After MakeLines, Lines holds one
// written line per entry, with no CR LF.
TEST(XmlWrite, MakeLinesWritesTheHeadOnlyForARootNamedXml) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<?xml version=\"1.0\" encoding=\"a&amp;b\"?><Root><A/></Root>"));
  p.MakeLines();
  EXPECT_EQ(LinesOf(p), (std::vector<std::string>{"<?xml version=\"1.0\" encoding=\"a&amp;b\"?>",
                                                  "<Root>", "\t<A />", "</Root>"}));
  // Without a head the root keeps the name "root". Each top-level child is then written at
  // indentation zero, and no head line appears.
  ASSERT_TRUE(p.LoadFromString("<Root/><Second/>"));
  p.MakeLines();
  EXPECT_EQ(LinesOf(p), (std::vector<std::string>{"<Root />", "<Second />"}));
}

// The 70 levels below top go past 64, so the deepest elements all share 64 tabs. Parsing the
// capped output must still give back the same nesting.
TEST(XmlWrite, DeepIndentationIsCappedAt64Tabs) {
  TKavXMLTag top("t");
  TKavXMLTag* t = &top;
  for (int i = 0; i < 70; ++i) t = t->AddTag("t");
  const std::string xml = top.GetXMLString(0);
  EXPECT_NE(xml.find(std::string(64, '\t') + "<t />\r\n"), std::string::npos);
  EXPECT_EQ(xml.find(std::string(65, '\t')), std::string::npos);
  TKavParser back;
  ASSERT_TRUE(back.LoadFromString(xml));
  EXPECT_EQ(Outline(back), "root {" + Outline(top) + "}");
}

// ---- Files, streams and round trips ------------------------------------------------------

const char kInterface[] =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<KavInterface>\r\n"
    "\t<!-- title window -->\r\n"
    "\t<Window Name=\"WTitle\" Left=\"0\" Top=\"0\" Width=\"800\" Height=\"600\">\r\n"
    "\t\t<Button Name=\"BPlay\" Caption=\"Play &amp; &quot;win&quot;\" Left=\"10\" />\r\n"
    "\t\t<Label Name=\"LInfo\" Font=\"Main\">Press &lt;Play&gt; to start</Label>\r\n"
    "\t\t<Memo Name=\"MText\">A long text that goes on and on over more than eighty characters, "
    "so it is written on its own line</Memo>\r\n"
    "\t</Window>\r\n"
    "</KavInterface>\r\n";

// The first save drops the comment in kInterface, so it cannot be compared with the source text.
// Instead, saving the reloaded tree must reproduce the first save byte for byte.
TEST(XmlRoundTrip, LoadSaveLoadKeepsTheTreeAndTheText) {
  const std::string documents[] = {kInterface,
                                   "<Options><o c=\"TKavDefaults\" n=\"Volume\" v=\"0.75\"/></Options>",
                                   "<a>x<b>y<c/></b>z</a><d v=\"'&lt;&gt;'\"/>"};
  for (const std::string& document : documents) {
    TKavParser first;
    ASSERT_TRUE(first.LoadFromString(document));
    std::ostringstream saved;
    ASSERT_TRUE(first.SaveToStream(saved));
    TKavParser second;
    ASSERT_TRUE(second.LoadFromString(saved.str()));
    EXPECT_EQ(Outline(second), Outline(first));
    std::ostringstream savedAgain;
    second.SaveToStream(savedAgain);
    EXPECT_EQ(savedAgain.str(), saved.str());
  }
}

TEST(XmlRoundTrip, SavedTextEndsEveryLineWithCrLfAndReEncodesEntities) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<Tag a=\"x &amp; y\"/>\n<B>t</B>\n"));
  std::ostringstream saved;
  ASSERT_TRUE(p.SaveToStream(saved));
  // The input has LF breaks, but every saved line ends in CR LF. "&amp;" read as "&" is written as
  // "&amp;" again, and an empty element gets a space before "/>".
  EXPECT_EQ(saved.str(), "<Tag a=\"x &amp; y\" />\r\n<B>t</B>\r\n");
}

class XmlRoundTripFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Using the fixture's address in the name keeps tests that run at the same time apart.
    // TearDown removes the whole folder.
    dir = std::filesystem::temp_directory_path() /
          ("kav_parser_test_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(XmlRoundTripFiles, SaveToFileThenLoadFromFile) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString(kInterface));
  const std::string path = (dir / "Interface.xml").string();
  ASSERT_TRUE(p.SaveToFile(path));
  TKavParser back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(Outline(back), Outline(p));
  // Opening in binary keeps the CR LF bytes as saved, so the stream load reads exactly the file's
  // content.
  std::ifstream in(path, std::ios::binary);
  TKavParser viaStream;
  ASSERT_TRUE(viaStream.LoadFromStream(in));
  EXPECT_EQ(Outline(viaStream), Outline(p));
}

TEST_F(XmlRoundTripFiles, MissingFileFailsAndLeavesTheTree) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString("<Kept/>"));
  const std::string path = (dir / "missing.xml").string();
  EXPECT_FALSE(p.LoadFromFile(path));
  // A missing file fails before any parsing. Unlike a parse fault, it leaves the previous tree in
  // place, and the error names the path.
  EXPECT_EQ(p.LastError, "[TKavParser.LoadFromFile] Can't read the file \"" + path + "\".");
  EXPECT_EQ(Outline(p), "root {Kept}");
  // The nested folders do not exist, so saving there fails.
  EXPECT_FALSE(p.SaveToFile((dir / "no" / "such" / "folder.xml").string()));
}

TEST(XmlRoundTrip, LoadFromStreamReadsFromTheCurrentPosition) {
  std::istringstream in("skipped<a/>");
  // "skipped" is 7 characters long, so the load starts at "<a/>".
  in.seekg(7);
  TKavParser p;
  ASSERT_TRUE(p.LoadFromStream(in));
  EXPECT_EQ(Outline(p), "root {a}");
}

// ---- One-pass versus two-step loading ---------------------------------------------------------

class XmlLoadPaths : public testing::TestWithParam<std::string> {};

TEST_P(XmlLoadPaths, OnePassLoadEqualsTokenisingThenBuilding) {
  const std::string& document = GetParam();
  TKavParser fused;
  // LoadFromMemory loads in one pass. The other parser runs the same work as separate splitting,
  // tokenising and building steps. The test requires both paths to give the same result flag,
  // error, lines and tree.
  const bool fusedOk = fused.LoadFromMemory(document.data(), document.size());
  TKavParser stepwise;
  stepwise.Lines.SetText(document);
  const bool stepwiseOk = stepwise.MakeTypifiedLines() && stepwise.MakeTags();
  EXPECT_EQ(fusedOk, stepwiseOk);
  EXPECT_EQ(fused.LastError, stepwise.LastError);
  EXPECT_EQ(LinesOf(fused), LinesOf(stepwise));
  EXPECT_EQ(Outline(fused), Outline(stepwise));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlLoadPaths,
    testing::Values(kInterface, "<a>one\ntwo\r\nthree\rfour\n\r</a>",
                    "<a\nx=\"1\"\r\ny=\"2\"\r/>\n<b>\t t \t</b>", "<?xml\nversion=\"1.0\"\n?>\n<R/>\n",
                    "<a>\n<!-- c\n -->text</a>", "<a><!-- never", "<?xml", "", "\n\n", "x < y <z",
                    "<Tag a=\"1\" b><c d=\"2/></Tag>", "</x><a/><?h k=\"v\"?>tail"));

// The typified lines of a load are made when Lines is first used; whatever happens to
// the tree or the list before that, Lines must read as the two-step path leaves it.
std::vector<std::string> TypifiedLinesOf(const std::string& document) {
  TKavParser stepwise;
  stepwise.Lines.SetText(document);
  // A non-fatal check, since a fatal assertion cannot return from a helper that returns a value.
  EXPECT_TRUE(stepwise.MakeTypifiedLines());
  return LinesOf(stepwise);
}

// This loads to five typified lines: the head, "3a" with its body still encoded, "2b", the trimmed
// text "0t" and "1a".
constexpr char kSmallDocument[] = "<?xml v=\"1\"?>\r\n<a x=\"&amp;\">\r\n\t<b/> t\r\n</a>";

TEST(XmlLoadPaths, LinesReadAfterTheTreeChangedStillHoldTheLoadedTokens) {
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString(kSmallDocument));
  // Renaming, adding a child and clearing the root's attributes must not show through Lines, which
  // still give the tokens of the load.
  p.GetTag(0)->SetName("changed");
  p.GetTag(0)->AddTag("added");
  p.ClearAttributes();
  EXPECT_EQ(LinesOf(p), TypifiedLinesOf(kSmallDocument));
  EXPECT_EQ(p.Lines.size(), 5u);
  EXPECT_EQ(p.Lines[1], "3a x=\"&amp;\"");
}

TEST(XmlLoadPaths, ChangingLinesRightAfterALoadStartsFromTheTypifiedLines) {
  TKavParser appended;
  ASSERT_TRUE(appended.LoadFromString(kSmallDocument));
  // Changing Lines before reading them must work on the typified lines, so the new line comes
  // after all five.
  appended.Lines.push_back("2c");
  std::vector<std::string> expected = TypifiedLinesOf(kSmallDocument);
  expected.push_back("2c");
  EXPECT_EQ(LinesOf(appended), expected);

  TKavParser copied;
  ASSERT_TRUE(copied.LoadFromString(kSmallDocument));
  const TKavLineList copy = copied.Lines;  // taken before anything read the lines
  TKavLineList swapped;
  // Swapping out the unread lines must move their typified content, and the copy taken before must
  // hold the same content.
  swapped.swap(copied.Lines);
  EXPECT_TRUE(copied.Lines.empty());
  EXPECT_EQ(std::vector<std::string>(copy.begin(), copy.end()), TypifiedLinesOf(kSmallDocument));
  EXPECT_EQ(std::vector<std::string>(swapped.begin(), swapped.end()), TypifiedLinesOf(kSmallDocument));
  EXPECT_EQ(copy.Join("|"), swapped.Join("|"));
}

TEST(XmlLoadPaths, LinesLeftUnreadAreReplacedByTheNextStep) {
  TKavParser written;
  ASSERT_TRUE(written.LoadFromString(kSmallDocument));
  // MakeLines must replace the unread typified lines with written XML. Here the short text is
  // written inline before the child: "t", then a tab, then "<b />".
  written.MakeLines();
  EXPECT_EQ(LinesOf(written),
            (std::vector<std::string>{"<?xml v=\"1\"?>", "<a x=\"&amp;\">t\t<b />", "</a>"}));

  TKavParser rebuilt;
  ASSERT_TRUE(rebuilt.LoadFromString(kSmallDocument));
  // Rebuilding after ClearTags works from the load's typified lines. So the attribute is decoded
  // again to "&" and the head still renames the root.
  rebuilt.ClearTags();
  ASSERT_TRUE(rebuilt.MakeTags());  // from the typified lines of the load
  EXPECT_EQ(Outline(rebuilt), "xml v=1 {a x=& 't' {b}}");

  TKavParser retokenised;
  ASSERT_TRUE(retokenised.LoadFromString(kSmallDocument));
  // The typified lines contain no angle brackets, so tokenising them again reads them as text.
  // They are joined by single spaces, given the text digit 0 in front, and their entities are
  // decoded, which turns "&amp;" into "&".
  ASSERT_TRUE(retokenised.MakeTypifiedLines());  // the typified lines joined: one text
  EXPECT_EQ(LinesOf(retokenised), (std::vector<std::string>{"04xml v=\"1\" 3a x=\"&\" 2b 0t 1a"}));

  TKavParser reloaded;
  ASSERT_TRUE(reloaded.LoadFromString(kSmallDocument));
  // A failed load must not keep the previous load's lines either.
  EXPECT_FALSE(reloaded.LoadFromString(" "));
  EXPECT_TRUE(reloaded.Lines.empty());
}

TEST(XmlLoadPaths, FileStreamAndMemoryLoadsGiveTheSameLines) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kav_parser_lines.xml";
  { std::ofstream(path, std::ios::binary) << kSmallDocument; }
  TKavParser fromFile, fromStream, fromMemory;
  ASSERT_TRUE(fromFile.LoadFromFile(path.string()));
  std::istringstream in(kSmallDocument);
  ASSERT_TRUE(fromStream.LoadFromStream(in));
  ASSERT_TRUE(fromMemory.LoadFromString(kSmallDocument));
  // The file is removed before the checks, so a failing expectation cannot leave it behind.
  std::filesystem::remove(path);
  EXPECT_EQ(LinesOf(fromFile), TypifiedLinesOf(kSmallDocument));
  EXPECT_EQ(LinesOf(fromStream), TypifiedLinesOf(kSmallDocument));
  EXPECT_EQ(LinesOf(fromMemory), TypifiedLinesOf(kSmallDocument));
}

// Attribute values are found with wide reads that stop at the end of the start tag:
// every distance of the quotes and entities from that end must read the same.
TEST(XmlStartTag, ValuesReadAlikeAtEveryDistanceFromTheTagEnd) {
  // Changing the padding and the value length moves the quotes and the entity to every offset from
  // the end of the tag. Each tail also changes what comes just before that end.
  for (int pad = 0; pad < 40; ++pad) {
    for (const char* tail : {"", "/", " /", "x=\"\"", "  y=\"&quot;\" "}) {
      const std::string value = "v&amp;" + std::string(static_cast<std::size_t>(pad % 7), 'w');
      const std::string inner = "e " + std::string(static_cast<std::size_t>(pad), '\t') + "a=\"" + value +
                                "\" b = \"" + std::string(static_cast<std::size_t>(pad), 'z') + "\"" + tail;
      TKavParser p;
      ASSERT_TRUE(p.LoadFromString("<" + inner + ">"));
      const TKavXMLTag* e = p.GetTag(0);
      ASSERT_NE(e, nullptr) << inner;
      ASSERT_NE(e->GetAttributeByName("a"), nullptr) << inner;
      ASSERT_NE(e->GetAttributeByName("b"), nullptr) << inner;
      EXPECT_EQ(e->GetAttributeByName("a")->Value, DecodeXMLEntities(value)) << inner;
      EXPECT_EQ(e->GetAttributeByName("b")->Value, std::string(static_cast<std::size_t>(pad), 'z')) << inner;
      TKavXMLTag direct;
      std::string error;
      // Loading drops the "/" of an empty element, so it is cut off here too. The body given to
      // AddTagByString must then read the same as the loaded element.
      const std::string start = inner.ends_with('/') ? inner.substr(0, inner.size() - 1) : inner;
      EXPECT_EQ(Outline(*direct.AddTagByString(start, &error)), Outline(*e)) << inner;
    }
  }
}

TEST(XmlStartTag, LongAttributeListsKeepTheirOrder) {
  std::string tag = "<many";
  std::string outline = "many";
  for (int i = 0; i < 70; ++i) {
    tag += " k" + std::to_string(i) + "=\"" + std::to_string(i * i) + "\"";
    outline += " k" + std::to_string(i) + "=" + std::to_string(i * i);
  }
  TKavParser p;
  ASSERT_TRUE(p.LoadFromString(tag + "/>"));
  EXPECT_EQ(Outline(*p.GetTag(0)), outline);
  // Of the 70 attributes, the first is removed and one is appended, leaving 70. The new one is at
  // index 69, and k1 moves to index 0.
  p.GetTag(0)->DeleteAttribute(0);
  p.GetTag(0)->AddAttribute("last", "1");
  EXPECT_EQ(p.GetTag(0)->GetAttribute(69)->Name, "last");
  EXPECT_EQ(p.GetTag(0)->GetAttribute(0)->Name, "k1");
}

// ---- Memory reuse ------------------------------------------------------------------------

TEST(XmlMemory, ElementsFreedOnAnotherThreadDoNotDisturbLiveOnes) {
  TKavParser kept;
  ASSERT_TRUE(kept.LoadFromString("<a x=\"1\"/>"));
  std::unique_ptr<TKavParser> made;
  // The thread is joined before made is touched again, so the other thread's elements are freed on
  // the main thread with no overlap.
  std::thread([&made] {
    made = std::make_unique<TKavParser>();
    made->LoadFromString("<b y=\"2\"><c/></b>");
  }).join();
  made.reset();  // frees the other thread's elements here
  // Later loads on this thread, and the tree made before, must stay whole after memory from the
  // other thread has been freed.
  for (int i = 0; i < 3; ++i) {
    TKavParser next;
    ASSERT_TRUE(next.LoadFromString("<d z=\"3\"><e w=\"4\"/></d>"));
    EXPECT_EQ(Outline(next), "root {d z=3 {e w=4}}");
  }
  EXPECT_EQ(Outline(kept), "root {a x=1}");
}

TEST(XmlMemory, FreedSlotsAreReusedWithoutMixingUpElements) {
  TKavXMLTag top("top");
  for (int round = 0; round < 50; ++round) {
    // Each round adds t0 to t99. Deleting by name removes the first match, and the even names from
    // earlier rounds are already gone, so each round removes only its own even-named elements and
    // adds 50 to the count.
    for (int i = 0; i < 100; ++i) top.AddTag("t" + std::to_string(i))->AddAttribute("r", std::to_string(round));
    for (int i = 0; i < 100; i += 2) top.DeleteTagByName("t" + std::to_string(i));
    ASSERT_EQ(top.Tags.size(), static_cast<std::size_t>(50 * (round + 1)));
  }
  // Only odd names survive. The first is t1 from round 0, and the last is t99 from round 49, whose
  // r value is "49".
  EXPECT_EQ(top.GetTag(0)->Name, "t1");
  EXPECT_EQ(top.LastTag()->Name, "t99");
  EXPECT_EQ(top.LastTag()->GetAttributeByName("r")->Value, "49");
}

// ---- Hostile input -------------------------------------------------------------------------

TEST(XmlHostile, HundredThousandNestedElementsLoadCopyWriteAndFree) {
  constexpr int kDepth = 100000;
  TKavParser p;
  // The 100,000 "<a>" tags are never closed, so each nests inside the one before it. The leaf sits
  // at the bottom.
  ASSERT_TRUE(p.LoadFromString(Repeat("<a>", kDepth) + "<leaf/>"));
  const TKavXMLTag* leaf = p.FindTag("leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(p.FindTag("none"), nullptr);
  int depth = 0;
  // Walking the Parent links from the leaf's parent up to the root counts every a exactly once.
  for (const TKavXMLTag* t = leaf->Parent; t != &p; t = t->Parent) ++depth;
  EXPECT_EQ(depth, kDepth);
  {
    TKavXMLTag copy;
    // The copy is a local variable, so it is freed at the end of the block. That frees the deep
    // copy as well.
    copy.Assign(p);
    EXPECT_NE(copy.FindTag("leaf"), nullptr);
  }
  const std::string xml = p.GetTag(0)->GetXMLString(0);
  // Each element writes an opening and a closing line. Since indentation stops at 64 tabs, "<a>"
  // with its tabs and CR LF takes 69 bytes, well under this bound of 160 bytes per element.
  EXPECT_LT(xml.size(), static_cast<std::size_t>(kDepth) * 2 * 80);
  // Assigning the top element from its own child and then deleting it must both finish on this
  // depth and leave the root with no children.
  p.GetTag(0)->Assign(*p.GetTag(0)->GetTag(0));
  p.DeleteTag(0);
  EXPECT_TRUE(p.Tags.empty());
}

TEST(XmlHostile, MalformedInputNeverCrashes) {
  // The NUL-containing document is built with an explicit length of 16 so the NULs are kept.
  // Results are ignored because the only requirement is that loading, querying, searching and
  // saving all finish.
  const std::string documents[] = {
      Repeat("<", 100000),
      Repeat("<a b=\"", 20000),
      Repeat("<!--", 1000),
      Repeat("</a>", 10000),
      Repeat("<?", 1000) + "?>",
      std::string("<a\0b c=\"\0\">\0</a>", 16),
      "<a b=\"1\" c=\"2\" d=\">",
      "<\xFF\xFE><\x80 \x81=\"\x82\"/>"};
  for (const std::string& document : documents) {
    TKavParser p;
    p.LoadFromString(document);
    // The first 20 bytes of each document are used as a query string, so the query reader also
    // gets malformed input.
    p.GetTagByQuery(document.substr(0, 20));
    p.FindTag("a");
    std::ostringstream out;
    p.SaveToStream(out);
  }
}

TEST(XmlHostile, NulAndHighBytesPassThroughUnchanged) {
  TKavParser p;
  static const char kDocument[] = "<a k=\"\0\xFF\">x\0y\x80</a>";
  // Taking sizeof minus one drops the terminating NUL while keeping the one inside the document.
  // The NUL and high bytes must reach the attribute value and the text unchanged.
  ASSERT_TRUE(p.LoadFromString(std::string(kDocument, sizeof kDocument - 1)));
  EXPECT_EQ(p.GetTag(0)->GetAttributeByName("k")->Value, std::string("\0\xFF", 2));
  EXPECT_EQ(p.GetTag(0)->Text, std::string("x\0y\x80", 4));
}

}  // namespace
}  // namespace kav
