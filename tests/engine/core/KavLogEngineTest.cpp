/*
 * Tests for the log engine, most of which compare whole files byte for byte. The fixture builds an
 * engine with fixed system strings, a fixed date and a fake clock, and points its main log at a
 * file in a temporary folder. Tests call the engine's Add methods and then read the file back,
 * expecting header, lines and footer built by the helpers below. Other groups call Format,
 * FormatDateTime and the system-information helpers directly. The last test runs the global engine
 * in a child process that calls exit, to check how footers are written at program end.
 */
#include "engine/core/KavLogEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/Clock.h"
#include "platform/SysInfo.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // Two random_device draws in the name make it unlikely that separate runs share a folder; the
    // trailing slash lets Path join a bare file name.
    std::random_device rd;
    path_ = (fs::temp_directory_path() / ("kavlog-" + std::to_string(rd()) + std::to_string(rd())))
                .string() + "/";
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload of remove_all reports failure in ec instead of throwing, so a folder
    // that cannot be removed never throws out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Path("") returns the folder itself with its slash, which tests compare against a file's
  // FolderName.
  std::string Path(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  // Binary mode keeps CR LF line breaks as they are. A file that cannot be opened inserts nothing,
  // so the result is an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count; for example
  // "aa" occurs twice in "aaa". It is used to show that a footer appears exactly once.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Tuesday, 5 March 2024, 14:07:09.021
constexpr platform::LocalDateTime kFixedDate{2024, 3, 5, 2, 14, 7, 9, 21};

const std::string kCrLf = "\r\n";
// Default DateTimeFormat applied to kFixedDate: the day is not zero-padded, and the parts are
// separated by two spaces. It is 29 characters long.
const std::string kHeaderDate = "Tuesday  5-Mar-2024  14:07:09";

// The header exactly as the file holds it (including the line break written after it).
std::string ExpectedHeader(const std::string& mode = "[Errors, Warnings, Hints]") {
  // Title line is 80 wide: "Log: 1.50 " (10) plus mode padded to 25 plus date right-aligned in 45.
  // The date is 29 characters, so it gets 16 spaces; the default mode is exactly 25, and
  // "[Errors]" (8) gets 17.
  return std::string(80, '=') + kCrLf +
         "Log: 1.50 " + mode + std::string(25 - mode.size(), ' ') +
         std::string(45 - kHeaderDate.size(), ' ') + kHeaderDate + kCrLf +
         kCrLf +
         "System Information:" + kCrLf +
         "  Processor     : Test CPU 3000 (MMX SSE SSE2)" + kCrLf +
         "  Total Memory  : 2048 Mb" + kCrLf +
         "  Free HD Space : 777 Mb" + kCrLf +
         "  OS            : Test OS 1.0 (Build 42)" + kCrLf +
         std::string(80, '-') + kCrLf;
}

std::string ExpectedFooter(const std::string& counts) {
  // Footer is a dashed rule, the counts line, and three lines of 80 spaces, each ending in CR LF.
  const std::string blank(80, ' ');
  return std::string(80, '-') + kCrLf + counts + kCrLf + blank + kCrLf + blank + kCrLf + blank + kCrLf;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  // Every line, the last included, ends in CR LF, as the engine writes them.
  for (const auto& line : lines) out += line + kCrLf;
  return out;
}

// An engine on a fake clock whose main log is "Test.txt" in a temporary folder, with
// fixed system strings and a fixed date so that whole files can be compared.
class LogEngineTest : public ::testing::Test {
 protected:
  LogEngineTest() {
    // Start.txt is the engine's start-up log; tests check it is never created when nothing is
    // written to it. The system strings and DateSource are replaced so the header is the same on
    // every machine.
    engine = std::make_unique<TKavLogEngine>(dir.Path("Start.txt"));
    engine->Processor = "Test CPU 3000 (MMX SSE SSE2)";
    engine->TotalMemory = "2048 Mb";
    engine->FreeHDSpace = "777 Mb";
    engine->OS = "Test OS 1.0 (Build 42)";
    engine->DateSource = [] { return kFixedDate; };
    // Making Test.txt the main log sends AddError, AddWarning, AddHint and AddMessage there.
    log = engine->AddLogFile(dir.Path("Test.txt"));
    engine->MainLog = log;
  }

  std::string Contents() const { return ReadAll(dir.Path("Test.txt")); }

  // Members are destroyed in reverse order: the engine goes first, writing its footers while the
  // fake clock is still installed and the folder still exists. Only then are the folder removed
  // and the clock restored.
  platform::FakeClock clock;
  platform::ScopedClock useClock{clock};
  TempFolder dir;
  std::unique_ptr<TKavLogEngine> engine;
  TLogFile* log = nullptr;
};

// ---------------------------------------------------------------------------------
// Whole files

TEST_F(LogEngineTest, FirstMessageWritesHeaderThenLine) {
  // Times in the prefix count from the engine's start on the fake clock, so 1500 ms reads
  // 00:00:01:500. The first written message opens the file and writes the header.
  clock.Advance(1500);
  engine->AddError("TDialog.LoadFromFile (a.xml, True,...)");
  EXPECT_EQ(Contents(), ExpectedHeader() +
                            Lines({"(00:00:01:500) .ERROR !!! TDialog.LoadFromFile (a.xml, True,...)"}));
  EXPECT_TRUE(log->Opened);
}

// The first "boom" gets the "." marker. The next two are held back until a different message
// arrives, then written as one "*2" line stamped with the time of the last repeat. All three still
// count toward ErrorsCount.
TEST_F(LogEngineTest, SameErrorThreeTimesThenHintCollapsesWithCount) {
  clock.Advance(1000);
  engine->AddError("boom");
  clock.Advance(10);
  engine->AddError("boom");
  engine->AddError("boom");
  clock.Advance(10);
  engine->AddHint("Start");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:01:000) .ERROR !!! boom",
                                                  "(00:00:01:020) *2 ERROR !!! boom",
                                                  "(00:00:01:020)  Start"}));
  EXPECT_EQ(log->ErrorsCount, 3);
  EXPECT_EQ(log->HintsCount, 1);
}

// A single repeat is written again in full, with a space in place of the "." marker and no "*n"
// count.
TEST_F(LogEngineTest, SameMessageTwiceThenAnotherSummaryHasNoCount) {
  engine->AddWarning("careful");
  engine->AddWarning("careful");
  engine->AddMessage("next");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:00:000) .Warning! careful",
                                                  "(00:00:00:000)  Warning! careful",
                                                  "(00:00:00:000)  next"}));
}

struct RepeatCase {
  std::uint8_t type;
  int repeats;  // further occurrences after the first
  std::string first;
  std::string summary;
};

// Each row adds "x" repeats+1 times with one type, then "other" flushes the held repeats. A count
// is shown only from two repeats on, and hints and plain messages have no type text or marker.
class LogRepeatShapes : public LogEngineTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(LogRepeatShapes, FirstLineAndSummaryLine) {
  const RepeatCase& c = GetParam();
  for (int i = 0; i <= c.repeats; ++i) engine->AddMessageToFile("x", c.type, "Test.txt");
  engine->AddMessageToFile("other", kLogMessage, "Test.txt");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({c.first, c.summary, "(00:00:00:000)  other"}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, LogRepeatShapes,
    ::testing::Values(RepeatCase{kLogError, 1, "(00:00:00:000) .ERROR !!! x", "(00:00:00:000)  ERROR !!! x"},
                      RepeatCase{kLogError, 4, "(00:00:00:000) .ERROR !!! x", "(00:00:00:000) *4 ERROR !!! x"},
                      RepeatCase{kLogWarning, 1, "(00:00:00:000) .Warning! x", "(00:00:00:000)  Warning! x"},
                      RepeatCase{kLogWarning, 12, "(00:00:00:000) .Warning! x", "(00:00:00:000) *12 Warning! x"},
                      RepeatCase{kLogHint, 1, "(00:00:00:000)  x", "(00:00:00:000)  x"},
                      RepeatCase{kLogHint, 2, "(00:00:00:000)  x", "(00:00:00:000) *2 x"},
                      RepeatCase{kLogMessage, 3, "(00:00:00:000)  x", "(00:00:00:000) *3 x"}));

TEST_F(LogEngineTest, SameTextWithAnotherTypeIsNotARepeat) {
  engine->AddError("x");
  engine->AddWarning("x");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:00:000) .ERROR !!! x",
                                                  "(00:00:00:000) .Warning! x"}));
}

// At level 1, errors and plain messages reach the file, but warnings and hints do not. The footer
// still counts every warning and hint, and the mode in the header shrinks to "[Errors]".
TEST_F(LogEngineTest, DetalizationOneWritesErrorsOnlyButFooterCountsAll) {
  log->Detalization = 1;
  engine->AddError("e");
  engine->AddWarning("w1");
  engine->AddHint("h");
  engine->AddWarning("w2");
  engine->AddMessage("plain");
  engine->CloseAll();
  EXPECT_EQ(Contents(), ExpectedHeader("[Errors]") +
                            Lines({"(00:00:00:000) .ERROR !!! e", "(00:00:00:000)  plain"}) +
                            ExpectedFooter("[ Errors : 1 ,  Warnings : 2 ,  Hints : 1 ]"));
}

struct DetalizationCase {
  int level;
  std::string written;  // types whose message reaches the file, as digits
};

class LogDetalization : public LogEngineTest, public ::testing::WithParamInterface<DetalizationCase> {};

TEST_P(LogDetalization, WritesTypesUpToTheLevel) {
  log->Detalization = GetParam().level;
  // Types 0 to 3 are passed as raw numbers. The rows show that type 0, the plain message, is
  // written at every level including 0.
  for (std::uint8_t type = 0; type <= 3; ++type)
    engine->AddMessageToFile("type" + std::to_string(type) + "-msg", type, "Test.txt");
  std::string written;
  for (int type = 0; type <= 3; ++type)
    if (Contents().find("type" + std::to_string(type) + "-msg") != std::string::npos)
      written += std::to_string(type);
  EXPECT_EQ(written, GetParam().written);
  // Only three of the four types feed the counters, and they count even when filtered out, so the
  // sum is 3 at every level.
  EXPECT_EQ(log->ErrorsCount + log->WarningsCount + log->HintsCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, LogDetalization,
                         ::testing::Values(DetalizationCase{0, "0"}, DetalizationCase{1, "01"},
                                           DetalizationCase{2, "012"}, DetalizationCase{3, "0123"}));

// Closing flushes the held repeats, stamped with the close time 00:00:02:000. The second CloseAll
// and the direct Close add no second footer.
TEST_F(LogEngineTest, CloseWritesPendingRepeatsThenFooterOnce) {
  engine->AddError("x");
  engine->AddError("x");
  engine->AddError("x");
  clock.Advance(2000);
  engine->CloseAll();
  engine->CloseAll();  // the application's close, then the one at exit
  log->Close();
  EXPECT_EQ(Contents(), ExpectedHeader() +
                            Lines({"(00:00:00:000) .ERROR !!! x", "(00:00:02:000) *2 ERROR !!! x"}) +
                            ExpectedFooter("[ Errors : 3 ,  Warnings : 0 ,  Hints : 0 ]"));
  EXPECT_FALSE(log->Opened);
}

// After a close the next message reopens the file. The earlier stretch, footer included, is kept,
// and a new header is appended. Counts carry on, so the second footer reports 2 errors.
TEST_F(LogEngineTest, MessageAfterCloseStartsNewStretchBehindFooter) {
  engine->AddError("x");
  engine->CloseAll();
  clock.Advance(5);
  engine->AddError("x");  // not collapsed into the closed stretch
  // Resetting the unique_ptr destroys the engine, which closes the reopened file and writes its
  // footer.
  engine = nullptr;       // destruction closes again
  const std::string footer = ExpectedFooter("[ Errors : 2 ,  Warnings : 0 ,  Hints : 0 ]");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:00:000) .ERROR !!! x"}) +
                            ExpectedFooter("[ Errors : 1 ,  Warnings : 0 ,  Hints : 0 ]") +
                            ExpectedHeader() + Lines({"(00:00:00:005) .ERROR !!! x"}) + footer);
}

// ---------------------------------------------------------------------------------
// Opening, re-creation and failures

TEST_F(LogEngineTest, FileWithoutWrittenMessagesIsNeverCreated) {
  // Level 0 filters all three messages. The file is only opened when a line is actually written,
  // so neither log file is created.
  log->Detalization = 0;
  engine->AddError("filtered");
  engine->AddWarning("filtered");
  engine->AddHint("filtered");
  engine = nullptr;  // closes every file
  EXPECT_FALSE(fs::exists(dir.Path("Test.txt")));
  EXPECT_FALSE(fs::exists(dir.Path("Start.txt")));  // the start-up log stays absent
}

TEST_F(LogEngineTest, RewriteOnOpenEmptiesOldFile) {
  // Leaves a previous run's content in the file before the engine first opens it.
  std::ofstream(dir.Path("Test.txt"), std::ios::binary) << "last run\r\n";
  engine->AddMessage("m");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:00:000)  m"}));
}

TEST_F(LogEngineTest, WithoutRewriteOnOpenAppendsToOldFile) {
  std::ofstream(dir.Path("Test.txt"), std::ios::binary) << "last run\r\n";
  log->RewriteOnOpen = false;
  engine->AddMessage("m");
  EXPECT_EQ(Contents(), "last run\r\n" + ExpectedHeader() + Lines({"(00:00:00:000)  m"}));
}

// When the file has been deleted, the next message creates it again with a new header, stamped
// 00:01:00:000.
TEST_F(LogEngineTest, DeletedFileIsCreatedAgainWithNewHeader) {
  engine->AddMessage("first");
  fs::remove(dir.Path("Test.txt"));
  clock.Advance(60'000);
  engine->AddMessage("second");
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:01:00:000)  second"}));
}

TEST_F(LogEngineTest, FileInMissingFolderDropsMessagesSilently) {
  // AddLogFile still returns a file whose folder does not exist. The error is counted, but the
  // file stays unopened and the folder is not created.
  TLogFile* lost = engine->AddLogFile(dir.Path("missing/Lost.txt"));
  ASSERT_NE(lost, nullptr);
  engine->MainLog = lost;
  EXPECT_NO_THROW(engine->AddError("x"));
  EXPECT_EQ(lost->ErrorsCount, 1);
  EXPECT_FALSE(lost->Opened);
  EXPECT_FALSE(fs::exists(dir.Path("missing")));

  // Once the folder exists the same message is written: the dropped one did not
  // become the "last message" that a repeat would be collapsed into.
  fs::create_directories(dir.Path("missing"));
  // Once the folder exists, the same text is written with the "." marker of a first occurrence,
  // not held as a repeat.
  engine->AddError("x");
  EXPECT_EQ(ReadAll(dir.Path("missing/Lost.txt")), ExpectedHeader() + Lines({"(00:00:00:000) .ERROR !!! x"}));
}

TEST_F(LogEngineTest, PathThatIsAFolderDropsMessagesSilently) {
  // A folder named like the log file makes every open fail. Neither writing nor closing may throw,
  // and the folder is left in place.
  fs::create_directories(dir.Path("Folder.txt"));
  engine->MainLog = engine->AddLogFile(dir.Path("Folder.txt"));
  EXPECT_NO_THROW(engine->AddError("x"));
  EXPECT_NO_THROW(engine->CloseAll());
  EXPECT_TRUE(fs::is_directory(dir.Path("Folder.txt")));
}

// ---------------------------------------------------------------------------------
// Message text

struct CutCase {
  std::string message;
  std::string written;
};

class LogCut : public LogEngineTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LogCut, LongMessagesAreCutAt1000) {
  // MaxMessageLength defaults to 1000. Longer text is cut and " - Message was cut!" is appended.
  // In the last row, 999 bytes plus a two-byte character make 1001; cutting at 1000 would split
  // the character, so it is cut at 999.
  engine->AddMessage(GetParam().message);
  EXPECT_EQ(Contents(), ExpectedHeader() + Lines({"(00:00:00:000)  " + GetParam().written}));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LogCut,
    ::testing::Values(CutCase{std::string(1000, 'a'), std::string(1000, 'a')},
                      CutCase{std::string(1000, 'a') + "b", std::string(1000, 'a') + " - Message was cut!"},
                      CutCase{std::string(5000, 'c'), std::string(1000, 'c') + " - Message was cut!"},
                      // a two-byte UTF-8 character across the limit is dropped whole
                      CutCase{std::string(999, 'a') + "\xC3\xA9", std::string(999, 'a') + " - Message was cut!"}));

TEST_F(LogEngineTest, PercentAndSemicolonInMessagesAreWrittenAsTheyAre) {
  // Placeholders are expanded only in the line prefix; message text is written unchanged.
  engine->AddMessage("50% done; %OS; %Foo|3|x; %MessagesCount|999999999;");
  EXPECT_EQ(Contents(), ExpectedHeader() +
                            Lines({"(00:00:00:000)  50% done; %OS; %Foo|3|x; %MessagesCount|999999999;"}));
}

// ---------------------------------------------------------------------------------
// Files of the engine

TEST_F(LogEngineTest, AddLogFileWithListedNameReturnsItAndWarns) {
  // Files are matched by file name alone, so the same name in another folder returns the existing
  // entry with its folder unchanged. A warning goes to the main log. The two entries are the
  // start-up log and Test.txt.
  TLogFile* again = engine->AddLogFile(dir.Path("elsewhere/Test.txt"));
  EXPECT_EQ(again, log);
  EXPECT_EQ(log->FolderName, dir.Path(""));
  EXPECT_EQ(engine->LogFiles.size(), 2u);
  EXPECT_EQ(Contents(), ExpectedHeader() +
                            Lines({"(00:00:00:000) .Warning! TKavLogEngine.AddLogFile(Test.txt) - Log file already exists!"}));
}

TEST_F(LogEngineTest, FilesAreFoundByExactFileName) {
  // Lookup is exact and case-sensitive on the bare file name, so a full path also misses. A
  // message addressed to a name that matches no file is dropped and counted nowhere.
  EXPECT_EQ(engine->GetLogFile("Test.txt"), log);
  EXPECT_EQ(engine->GetLogFile("test.txt"), nullptr);
  EXPECT_EQ(engine->GetLogFile(dir.Path("Test.txt")), nullptr);
  engine->AddMessageToFile("lost", kLogError, "test.txt");
  EXPECT_EQ(log->ErrorsCount, 0);
  EXPECT_FALSE(fs::exists(dir.Path("test.txt")));
}

TEST_F(LogEngineTest, WindowsStylePathIsSplitAtBackslash) {
  // A backslash splits folder from file name just as a slash does, and FullPath rebuilds the path
  // with "/".
  TLogFile* file = engine->AddLogFile(dir.Path("") + "sub\\Win.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FileName, "Win.txt");
  EXPECT_EQ(file->FullPath(), dir.Path("sub/Win.txt"));
}

TEST_F(LogEngineTest, WithoutMainLogMessagesAreDropped) {
  // With no main log, the Add methods neither count nor write anything.
  engine->MainLog = nullptr;
  engine->AddError("x");
  engine->AddMessage("y");
  EXPECT_EQ(log->ErrorsCount, 0);
  EXPECT_FALSE(fs::exists(dir.Path("Test.txt")));
}

TEST_F(LogEngineTest, CloseAllClosesEveryOpenedFile) {
  TLogFile* second = engine->AddLogFile(dir.Path("Second.txt"));
  engine->AddMessageToFile("a", kLogHint, "Test.txt");
  engine->AddMessageToFile("b", kLogWarning, "Second.txt");
  engine->CloseAll();
  EXPECT_THAT(Contents(), EndsWith(ExpectedFooter("[ Errors : 0 ,  Warnings : 0 ,  Hints : 1 ]")));
  EXPECT_THAT(ReadAll(dir.Path("Second.txt")),
              EndsWith(ExpectedFooter("[ Errors : 0 ,  Warnings : 1 ,  Hints : 0 ]")));
  EXPECT_FALSE(second->Opened);
  // The start-up log was never written to, so closing it creates nothing.
  EXPECT_FALSE(fs::exists(dir.Path("Start.txt")));  // never opened, so never closed
}

TEST_F(LogEngineTest, NewFileStartsWithTheDefaults) {
  EXPECT_EQ(log->FileName, "Test.txt");
  // Traced for a first error: "(00:00:00:000) " + "" (no count) + ".ERROR !!!" + " " gives
  // "(00:00:00:000) .ERROR !!! x". For a fourth repeat the count gives "*4" and the marker turns
  // into a space: "*4 ERROR !!! x".
  EXPECT_EQ(log->LinePrefix, "(%TimeFromStart||hh:nn:ss:zzz;) %MessagesCount||*;%MessageType||.; ");
  EXPECT_EQ(log->DateTimeFormat, "dddd  d-mmm-yyyy  hh:nn:ss");
  EXPECT_EQ(log->TimeFormat, "hh:nn:ss:zzz");
  EXPECT_EQ(log->Detalization, 3);
  EXPECT_TRUE(log->RewriteOnOpen);
  EXPECT_EQ(log->MaxMessageLength, 1000);
  EXPECT_EQ(log->ErrorText, "ERROR !!!");
  EXPECT_EQ(log->WarningText, "Warning!");
  EXPECT_EQ(log->HintText, "");
  std::vector<std::string> names;
  for (const auto& c : log->Constants) names.push_back(c.first);
  // Constants are kept in insertion order as name/value pairs. Callers can append more, as a later
  // test does.
  EXPECT_THAT(names, ::testing::ElementsAre("LogVersion", "Processor", "TotalMemory", "OS", "FreeHDSpace",
                                            "DetalizationMode", "DateTime", "TimeFromStart",
                                            "MessagesCount", "MessageType", "ErrorsCount",
                                            "WarningsCount", "HintsCount"));
  EXPECT_EQ(log->Constants[0].second, "1.50");
}

// ---------------------------------------------------------------------------------
// Placeholders

struct FormatCase {
  std::string templ;
  std::string expected;
};

// State for every row: level 3, 7 errors, 12 warnings, no hints, no repeats, last
// type 0, 01:02:03.004 since start, the fixed date.
class LogFormat : public LogEngineTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LogFormat, ExpandsTemplate) {
  log->ErrorsCount = 7;
  log->WarningsCount = 12;
  // 3,723,004 ms is 1 h (3,600,000) + 2 min (120,000) + 3 s (3,000) + 4 ms, so the time reads
  // 01:02:03:004.
  clock.Advance(3'723'004);
  EXPECT_EQ(log->Format(GetParam().templ), GetParam().expected);
}

// The rows pin the form %Name|width|before|after; where names are case-sensitive. An unknown name,
// or a missing ";", leaves the text minus the ";". A bad width is ignored. Counts and times are
// right-aligned and keep their tail, so 12 at width 1 gives "2". DetalizationMode is cut from the
// right, and Processor is not cut. An empty width lets a third field set the picture.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, LogFormat,
    ::testing::Values(
        FormatCase{"%Foo|3|x;", "%Foo|3|x"}, FormatCase{"%Foo;", "%Foo"},
        FormatCase{"%Foo||x|y;", "%Foo|x|y"}, FormatCase{"%;", "%"},
        FormatCase{"a%Foo|3|x", "a%Foo|3|x"}, FormatCase{"100%", "100%"},
        FormatCase{"plain; text", "plain; text"},
        FormatCase{"%logversion;", "%logversion"},
        FormatCase{"%LogVersion;", "1.50"}, FormatCase{"%LogVersion|5;", "1.50 "},
        FormatCase{"%LogVersion|2;", "1."}, FormatCase{"%LogVersion|0;", ""},
        FormatCase{"%LogVersion|abc;", "1.50"}, FormatCase{"%LogVersion|-3;", "1.50"},
        FormatCase{"[%LogVersion;|%ErrorsCount;]", "[1.50|7]"},
        FormatCase{"%Processor|3;", "Test CPU 3000 (MMX SSE SSE2)"},
        FormatCase{"%TotalMemory;/%FreeHDSpace;/%OS;", "2048 Mb/777 Mb/Test OS 1.0 (Build 42)"},
        FormatCase{"%DetalizationMode|25|[|];", "[Errors, Warnings, Hints]"},
        FormatCase{"%DetalizationMode|10|<|>;", "<Errors, W"},
        FormatCase{"%DetalizationMode;", "Errors, Warnings, Hints"},
        FormatCase{"%ErrorsCount;", "7"}, FormatCase{"%ErrorsCount|4;", "   7"},
        FormatCase{"%WarningsCount|1;", "2"}, FormatCase{"%HintsCount|3;", "  0"},
        FormatCase{"%TimeFromStart;", "01:02:03:004"},
        FormatCase{"%TimeFromStart|14;", "  01:02:03:004"},
        FormatCase{"%TimeFromStart|5;", "3:004"},
        FormatCase{"%TimeFromStart||h:n:s;", "1:2:3"},
        FormatCase{"%DateTime;", kHeaderDate}, FormatCase{"%DateTime|10;", "  14:07:09"},
        FormatCase{"%DateTime|45;", std::string(16, ' ') + kHeaderDate},
        FormatCase{"%DateTime||yyyy-mm-dd;", "2024-03-05"},
        FormatCase{"%MessagesCount;", ""}, FormatCase{"%MessagesCount|2|<|>;", "    "},
        FormatCase{"%MessageType||.;", ""}));

TEST_F(LogEngineTest, DetalizationModeNamesPaddedTo25) {
  const std::pair<int, std::string> cases[] = {{1, "[Errors]" + std::string(17, ' ')},
                                                {2, "[Errors, Warnings]" + std::string(7, ' ')},
                                                {3, "[Errors, Warnings, Hints]"},
                                                {7, "[]" + std::string(23, ' ')}};
  for (const auto& [level, expected] : cases) {
    log->Detalization = level;
    // Level 7 has no names, giving "[]" padded to 25.
    EXPECT_EQ(log->Format("%DetalizationMode|25|[|];"), expected) << "level " << level;
  }
}

struct RepeatStateCase {
  std::uint8_t lastType;
  int repeatCount;
  std::string templ;
  std::string expected;
};

class LogRepeatPlaceholders : public LogEngineTest, public ::testing::WithParamInterface<RepeatStateCase> {};

TEST_P(LogRepeatPlaceholders, FollowRepeatState) {
  log->LastType = GetParam().lastType;
  log->RepeatCount = GetParam().repeatCount;
  EXPECT_EQ(log->Format(GetParam().templ), GetParam().expected);
}

// The "." marker shows only while RepeatCount is 0; after that it is replaced by as many spaces
// ("..", count 5, gives two). MessagesCount is empty below 2. At width 3, 123456 keeps "456". An
// empty count fills before, width and after with spaces: 1+4+1 gives six.
INSTANTIATE_TEST_SUITE_P(
    States, LogRepeatPlaceholders,
    ::testing::Values(RepeatStateCase{kLogError, 0, "%MessageType||.;", ".ERROR !!!"},
                      RepeatStateCase{kLogError, 1, "%MessageType||.;", " ERROR !!!"},
                      RepeatStateCase{kLogError, 5, "%MessageType||..;", "  ERROR !!!"},
                      RepeatStateCase{kLogWarning, 0, "%MessageType||.;", ".Warning!"},
                      RepeatStateCase{kLogWarning, 2, "%MessageType;", "Warning!"},
                      RepeatStateCase{kLogHint, 0, "%MessageType||.;", ""},
                      RepeatStateCase{kLogMessage, 3, "%MessageType||.;", ""},
                      RepeatStateCase{kLogError, 0, "%MessagesCount||*;", ""},
                      RepeatStateCase{kLogError, 1, "%MessagesCount||*;", ""},
                      RepeatStateCase{kLogError, 2, "%MessagesCount||*;", "*2"},
                      RepeatStateCase{kLogError, 12, "%MessagesCount|4|*|x;", "*  12x"},
                      RepeatStateCase{kLogError, 123456, "%MessagesCount|3|*;", "*456"},
                      RepeatStateCase{kLogError, 1, "%MessagesCount|4|*|x;", "      "}));

TEST_F(LogEngineTest, HintTextIsUsedWhenSet) {
  // An empty HintText gives hints no type text; a set one is used.
  log->HintText = "hint:";
  log->LastType = kLogHint;
  EXPECT_EQ(log->Format("%MessageType||.;"), "hint:");
}

TEST_F(LogEngineTest, ConstantAddedByCallerIsLeftAligned) {
  log->Constants.emplace_back("Game", "Tavorin");
  // A caller's constant is left-aligned and padded: "Tavorin" is 7, so width 9 adds two spaces.
  EXPECT_EQ(log->Format("<%Game|9;>"), "<Tavorin  >");
}

TEST_F(LogEngineTest, TimeFromStartWrapsAfter24Hours) {
  // 25 h + 61,001 ms is 1 h 1 min 1 s 1 ms once whole days are dropped, so the hours wrap at 24.
  clock.Advance(25 * 3'600'000 + 61'001);
  EXPECT_EQ(log->Format("%TimeFromStart;"), "01:01:01:001");
}

TEST_F(LogEngineTest, ClockBeforeStartShowsZero) {
  // A clock reading before the engine's start shows zero rather than a negative time.
  clock.Set(platform::kTickOrigin - 5000);
  EXPECT_EQ(log->Format("%TimeFromStart;"), "00:00:00:000");
}

// ---------------------------------------------------------------------------------
// Date and time pictures

TEST(LogDateTimeFormat, Pictures) {
  // Picture letters ignore case, and "m" right after an hour means minutes. Single-letter fields
  // are unpadded, so "z" gives 21 and "zzz" 021. Quoted text is copied as is, an unclosed quote
  // runs to the end, and other characters pass through.
  const std::pair<std::string, std::string> cases[] = {
      {"dddd  d-mmm-yyyy  hh:nn:ss", "Tuesday  5-Mar-2024  14:07:09"},
      {"dd/mm/yy", "05/03/24"},
      {"ddd d mmmm", "Tue 5 March"},
      {"h:n:s.z", "14:7:9.21"},
      {"hh:nn:ss:zzz", "14:07:09:021"},
      {"hh:mm", "14:07"},  // minutes right after an hour
      {"m/mm", "3/03"},
      {"HH:NN DDDD", "14:07 Tuesday"},
      {"'dd' \"yyyy\" dd", "dd yyyy 05"},
      {"'open", "open"},
      {"", ""},
      {"[x]", "[x]"},
  };
  for (const auto& [format, expected] : cases)
    EXPECT_EQ(FormatDateTime(format, kFixedDate), expected) << format;
}

TEST(LogDateTimeFormat, OutOfRangeFieldsDoNotCrash) {
  // With day 2 as Tuesday, 0 is Sunday; a day of -1 reads as Saturday, and month 13 reads as
  // December.
  platform::LocalDateTime odd;
  odd.month = 13;
  odd.dayOfWeek = -1;
  EXPECT_EQ(FormatDateTime("mmm dddd", odd), "Dec Saturday");
}

// ---------------------------------------------------------------------------------
// System information

TEST(LogSysInfo, ProcessorText) {
  // The brand is trimmed at both ends, then the set features follow in a fixed order inside " ()".
  // The brackets are written even when no feature is set.
  platform::CpuFeatures none;
  none.brand = "  Some CPU  ";
  EXPECT_EQ(TKavLogEngine::ProcessorText(none), "Some CPU ()");

  platform::CpuFeatures all;
  all.brand = "X";
  all.mmx = all.sse = all.sse2 = all.mmx2 = all.now3d = all.now3d2 = true;
  EXPECT_EQ(TKavLogEngine::ProcessorText(all), "X (MMX SSE SSE2 MMX2 3DNow 3DNow2)");

  platform::CpuFeatures some;
  some.brand = "Y";
  some.sse2 = some.now3d = true;
  EXPECT_EQ(TKavLogEngine::ProcessorText(some), "Y (SSE2 3DNow)");
}

TEST(LogSysInfo, MebibytesText) {
  // Bytes are divided by 1,048,576 and truncated, so 1,048,575 reads 0 and 3 MiB + 5 reads 3. 16
  // TiB shows the value fits in 64 bits.
  EXPECT_EQ(TKavLogEngine::MebibytesText(0), "0 Mb");
  EXPECT_EQ(TKavLogEngine::MebibytesText(1048575), "0 Mb");
  EXPECT_EQ(TKavLogEngine::MebibytesText(3 * 1048576ull + 5), "3 Mb");
  EXPECT_EQ(TKavLogEngine::MebibytesText(16ull << 40), "16777216 Mb");
}

TEST(LogSysInfo, StringsOfThisMachineHaveTheirForm) {
  // An empty start-up path leaves the engine with no files and no main log. The system strings
  // come from this machine.
  const TKavLogEngine engine{std::string_view()};
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_THAT(engine.Processor, EndsWith(")"));
  EXPECT_THAT(engine.Processor, HasSubstr(" ("));
  EXPECT_THAT(engine.Processor, HasSubstr("SSE2"));  // every x86-64 processor has it
#endif
  EXPECT_THAT(engine.TotalMemory, MatchesRegex("[1-9][0-9]* Mb"));
  EXPECT_THAT(engine.FreeHDSpace, MatchesRegex("[0-9]+ Mb"));
  EXPECT_FALSE(engine.OS.empty());
  EXPECT_THAT(engine.OS, HasSubstr("(Build "));
  EXPECT_EQ(engine.MainLog, nullptr);
  EXPECT_TRUE(engine.LogFiles.empty());
}

TEST(LogSysInfo, ExecutableDirHoldsThisTestProgram) {
  // The test binary sits in ExecutableDir under the name core_tests, and the folder ends with a
  // slash.
  const std::string folder = platform::ExecutableDir();
  ASSERT_THAT(folder, EndsWith("/"));
  EXPECT_TRUE(fs::exists(folder + "core_tests"));
}

// ---------------------------------------------------------------------------------
// The global engine

TEST(LogEngineGlobal, DefaultMainLogIsLogTxtInProgramFolder) {
  // The default constructor makes Log.txt in the program folder the only file and the main log.
  // LogEngine() returns the same engine on every call.
  const TKavLogEngine engine;
  ASSERT_NE(engine.MainLog, nullptr);
  EXPECT_EQ(engine.MainLog->FileName, "Log.txt");
  EXPECT_EQ(engine.MainLog->FolderName, platform::ExecutableDir());
  EXPECT_EQ(engine.LogFiles.size(), 1u);
  EXPECT_EQ(&LogEngine(), &LogEngine());
}

// The program ends with exit(): the footers are written by the engine's own
// finalisation, exactly once, whether or not the application closed the logs first.
class LogEngineDeathTest : public ::testing::TestWithParam<bool> {};

TEST_P(LogEngineDeathTest, ProgramExitWritesFooterOnce) {
  const TempFolder dir;
  const std::string path = dir.Path("Exit.txt");
  const bool closeFirst = GetParam();
  // EXPECT_EXIT runs the block in a child process. std::exit runs the engine's end-of-program
  // teardown, which must flush the held repeat and write the footer. With CloseAll run first, it
  // must add nothing more.
  EXPECT_EXIT(
      {
        LogEngine().MainLog = LogEngine().AddLogFile(path);
        LogEngine().AddError("late");
        LogEngine().AddError("late");
        if (closeFirst) LogEngine().CloseAll();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent reads the file the child left; dir lives in the parent, so the file outlives the
  // child.
  const std::string text = ReadAll(path);
  EXPECT_THAT(text, StartsWith(std::string(80, '=') + kCrLf + "Log: 1.50 [Errors, Warnings, Hints]"));
  EXPECT_THAT(text, HasSubstr(") .ERROR !!! late\r\n"));
  EXPECT_THAT(text, HasSubstr(")  ERROR !!! late\r\n"));
  EXPECT_THAT(text, EndsWith(ExpectedFooter("[ Errors : 2 ,  Warnings : 0 ,  Hints : 0 ]")));
  // The footer appears exactly once, whichever way the parameter went.
  EXPECT_EQ(CountOf(text, "[ Errors :"), 1u);
}

INSTANTIATE_TEST_SUITE_P(CloseFirst, LogEngineDeathTest, ::testing::Bool());

}  // namespace
}  // namespace kav
