/*
 * Tests the archive reader against archives assembled byte by byte. Each archive has an 8-byte
 * header of four little-endian 16-bit fields, then one 48-byte directory entry per file, then the
 * files' bytes. Each entry's offset is counted from the start of that data area. FileFolderTest
 * writes the archives into a temporary folder and captures the main log, so the tests can check
 * both what TFileFolder returns and the exact log lines with their "\r\n" endings. Parameterised
 * suites feed damaged headers and directories through opening, and later tests cover name lookup,
 * reloading of entry streams, and wildcard listing of archives and of disk folders.
 */
#include "engine/render/FileFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// ---------------------------------------------------------------------------------
// Archives built byte by byte, so that damaged layouts can be made as easily as
// sound ones.

void PutU16(std::string& out, std::uint32_t v) {
  // The low byte is written first, and bits above 16 are dropped.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void PutI32(std::string& out, std::int64_t v) {
  // The cast keeps the two's-complement bits, so -1 is written as four 0xFF bytes.
  const auto u = static_cast<std::uint32_t>(v);
  PutU16(out, u & 0xFFFF);
  PutU16(out, u >> 16);
}

// A sound archive stores notCount as count ^ 0xFFFF, as Archive does; the other tests pass
// mismatched values on purpose.
std::string Header(std::uint32_t count, std::uint32_t notCount, std::uint32_t label = 12345,
                   std::uint32_t version = 0) {
  std::string h;
  PutU16(h, label);
  PutU16(h, version);
  PutU16(h, count);
  PutU16(h, notCount);
  return h;
}

// One 48-byte directory entry; lengthByte < 0 stores the name's own length.
std::string DirEntry(const std::string& name, std::int64_t offset, std::int64_t size, int lengthByte = -1) {
  // A non-negative lengthByte lets a damaged entry claim a name length it does not hold. The char
  // cast keeps the low 8 bits, so 200 is stored as a single byte.
  std::string e(1, static_cast<char>(lengthByte < 0 ? name.size() : static_cast<std::size_t>(lengthByte)));
  // Names longer than 35 bytes are cut, which keeps every entry at 1 + 35 + 3 * 4 = 48 bytes.
  e += name.substr(0, 35);
  e.resize(36, '?');  // the bytes after the name are undefined: not zeros on purpose
  PutI32(e, offset);
  PutI32(e, size);
  PutI32(e, 0x5A5A5A5A);
  return e;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A sound archive: header, directory, the files' bytes one after the other.
std::string Archive(const Files& files) {
  const auto n = static_cast<std::uint32_t>(files.size());
  std::string out = Header(n, n ^ 0xFFFF), data;
  for (const auto& [name, bytes] : files) {
    // Each offset is the running total of the earlier files' sizes. For example, Sounds.xml (9
    // bytes) gets offset 0, Empty.dat gets offset 9 and size 0, and the next file gets offset 9
    // and size 6.
    out += DirEntry(name, static_cast<std::int64_t>(data.size()), static_cast<std::int64_t>(bytes.size()));
    data += bytes;
  }
  return out + data;
}

// Turns a null stream into a printable value, so a failed lookup shows in the assertion message
// instead of dereferencing null.
std::string Contents(TKavMemoryStream* s) { return s == nullptr ? "<null>" : s->Bytes; }

// A temporary folder, and the main log captured for the test's duration.
class FileFolderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
  std::string Log() const { return log_.Text(); }

  test::TempFolder folder_;
  // This member is declared after folder_ because members initialise in declaration order; it
  // refers to the path that folder_ owns.
  const fs::path& dir_ = folder_.Path();

 private:
  // The log is captured from the fixture's construction to its destruction, so Log() sees
  // everything the test caused.
  test::CapturedLog log_;
};

// ---------------------------------------------------------------------------------
// Opening

TEST_F(FileFolderTest, OpensSoundArchiveAndHandsOutEveryFile) {
  const std::string path = Write("game.zxc", Archive({{"Sounds.xml", "<Sounds/>"},
                                                      {"Empty.dat", ""},
                                                      {"AvantGarde_20.png", std::string("\x89PNG\0\1", 6)}}));
  TFileFolder archive(path);
  EXPECT_EQ(archive.Path(), path);
  EXPECT_EQ(archive.Header().FileCount, 3);
  ASSERT_EQ(archive.FileCount(), 3);
  EXPECT_EQ(archive.Entry(2).Name, "AvantGarde_20.png");
  EXPECT_EQ(Contents(archive.GetFileStream("Sounds.xml")), "<Sounds/>");
  EXPECT_EQ(Contents(archive.GetFileStream("AvantGarde_20.png")), std::string("\x89PNG\0\1", 6));
  TKavMemoryStream* empty = archive.GetFileStream("Empty.dat");
  // An entry of size 0 still yields a non-null stream, unlike a missing or damaged entry.
  ASSERT_NE(empty, nullptr) << "a file of size 0 loads as an empty stream";
  EXPECT_EQ(empty->Size(), 0u);

  IKavFileSource& source = archive;
  // Lookups through the base interface ignore case just as the class's own lookups do, and they
  // return the very same stream object.
  EXPECT_EQ(source.GetFileStream("sounds.XML"), archive.GetFileStream("Sounds.xml"));

  const std::string log = Log();
  // The second logged number is the complement of the stored NotFileCount: 0xFFFC ^ 0xFFFF = 3,
  // which matches the count.
  EXPECT_THAT(log, HasSubstr("TFileFolder.Create BlockRead(F,Header,SizeOf(THeader),NumRead) "
                             "Header.FolderLabel=12345 FolderLabelConst=12345\r\n"));
  EXPECT_THAT(log, HasSubstr("TFileFolder.Create BlockRead(F,Header,SizeOf(THeader),NumRead) "
                             "Header.FileCount=3 not Header.NotFileCount=3\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("ERROR")));
  EXPECT_FALSE(archive.Damaged()) << archive.Damage();
}

TEST_F(FileFolderTest, EmptyArchiveOpensCleanlyAndFindsNothing) {
  // No entries, and the complement of 0xFFFF is 0, which matches the count, so this archive passes
  // every check.
  TFileFolder archive(Write("empty.zxc", Header(0, 0xFFFF)));
  EXPECT_FALSE(archive.Damaged()) << archive.Damage();
  EXPECT_EQ(archive.FileCount(), 0);
  EXPECT_EQ(archive.GetFileIndex("Sounds.xml"), -1);
  EXPECT_EQ(archive.GetFileIndex(""), -1);
  EXPECT_EQ(archive.GetFileStream("Sounds.xml"), nullptr);
  EXPECT_EQ(GetFileListByMaskFromFolder(archive, ""), "");
  EXPECT_THAT(Log(), Not(HasSubstr("ERROR")));
}

TEST_F(FileFolderTest, MissingArchiveIsEmptyWithItsPathCleared) {
  fs::create_directories(dir_ / "folder.zxc");
  // A directory in place of the archive file counts as missing too.
  for (const std::string& path : {(dir_ / "none.zxc").string(), (dir_ / "folder.zxc").string()}) {
    TFileFolder archive(path);
    EXPECT_EQ(archive.Path(), "");
    EXPECT_FALSE(archive.Damaged()) << "missing is not damaged: the owner tells them apart";
    EXPECT_EQ(archive.FileCount(), 0);
    EXPECT_EQ(archive.GetFileStream("a"), nullptr);
    EXPECT_THAT(Log(), HasSubstr("Warning! TFileFolder.Create (" + path + ") file not exist\r\n"));
  }
}

TEST_F(FileFolderTest, PathWrittenWithBackslashesAndOtherCaseIsFound) {
  Write("Data/Game.zxc", Archive({{"a.txt", "A"}}));
  // The written path uses backslashes and a case that differs from the file on disk; Path() keeps
  // it as written.
  const std::string written = dir_.string() + "\\data\\GAME.ZXC";
  TFileFolder archive(written);
  EXPECT_EQ(archive.Path(), written);
  EXPECT_EQ(Contents(archive.GetFileStream("A.TXT")), "A");
}

// A damaged header or directory is logged; opening goes on with what was read.
struct HeaderCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> errors;  // expected, in this order
  // The log writes this as "count not Header.NotFileCount=complement".
  std::string countHint;            // the second hint's numbers
  int entries;                      // complete entries read
};

class FileFolderHeaderTest : public FileFolderTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(FileFolderHeaderTest, LogsEachFailedCheck) {
  const HeaderCase& c = GetParam();
  TFileFolder archive(Write("h.zxc", c.bytes));
  EXPECT_EQ(archive.FileCount(), c.entries);
  // Damage() holds the first fault only, and is empty when no check failed.
  EXPECT_EQ(archive.Damage(), c.errors.empty() ? "" : c.errors.front()) << "the first fault is the damage";
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("Header.FileCount=" + c.countHint + "\r\n"));
  std::size_t at = 0;
  for (const std::string& e : c.errors) {
    // Each search starts where the previous match was found, so the errors must appear in the
    // listed order.
    at = log.find("ERROR !!! " + e + "\r\n", at);
    EXPECT_NE(at, std::string::npos) << "missing or out of order: " << e << "\n" << log;
  }
  const auto count = [&](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t p = log.find(s); p != std::string::npos; p = log.find(s, p + 1)) ++n;
    return n;
  };
  // The total count of error lines must also match, so no error beyond the expected ones may be
  // logged.
  EXPECT_EQ(count("ERROR !!!"), c.errors.size()) << log;
}

// One entry for a.txt at offset 0 with size 1, followed by its single byte: 49 bytes in all.
const std::string kOneFile = DirEntry("a.txt", 0, 1) + "A";

// For Header(1, 1) the complement 65534 differs from the count, so sizing fails while the entry is
// still read. For Header(65535, 0) the complement 65535 equals the count, so sizing passes, but
// the directory would need 65535 * 48 bytes and only one whole entry is present.
INSTANTIATE_TEST_SUITE_P(
    Checks, FileFolderHeaderTest,
    ::testing::Values(
        HeaderCase{"count0_not_ffff_passes", Header(0, 0xFFFF), {}, "0 not Header.NotFileCount=0", 0},
        HeaderCase{"not_equal_to_count_fails", Header(0, 0), {"Cannot open FileFolder (wrong sizing)"},
                   "0 not Header.NotFileCount=65535", 0},
        HeaderCase{"one_entry_not_equal_fails", Header(1, 1) + kOneFile,
                   {"Cannot open FileFolder (wrong sizing)"}, "1 not Header.NotFileCount=65534", 1},
        HeaderCase{"broken_label", Header(1, 0xFFFE, 54321) + kOneFile,
                   {"Cannot open FileFolder (broked label)"}, "1 not Header.NotFileCount=1", 1},
        HeaderCase{"newer_version", Header(1, 0xFFFE, 12345, 1) + kOneFile,
                   {"Cannot open FileFolder (wrong version)"}, "1 not Header.NotFileCount=1", 1},
        HeaderCase{"short_header", std::string("\x39\x30\x00\x00\x01", 5),
                   {"Cannot open FileFolder (wrong file size)", "Cannot open FileFolder (wrong sizing)",
                    "Cannot open Dir (wrong size)"},
                   "1 not Header.NotFileCount=65535", 0},
        HeaderCase{"zero_length_file", "",
                   {"Cannot open FileFolder (wrong file size)", "Cannot open FileFolder (broked label)",
                    "Cannot open FileFolder (wrong sizing)"},
                   "0 not Header.NotFileCount=65535", 0},
        HeaderCase{"directory_cut_in_second_entry", Header(2, 0xFFFD) + kOneFile.substr(0, 48) + "half",
                   {"Cannot open Dir (wrong size)"}, "2 not Header.NotFileCount=2", 1},
        HeaderCase{"count_far_beyond_file", Header(65535, 0) + kOneFile, {"Cannot open Dir (wrong size)"},
                   "65535 not Header.NotFileCount=65535", 1}),
    [](const auto& info) { return std::string(info.param.what); });

// The two whole entries end at byte 104, but the data area for three claimed entries would begin
// at 8 + 3 * 48 = 152. So a.txt fails even though its entry is complete.
TEST_F(FileFolderTest, DirectoryCutShortKeepsTheWholeEntries) {
  const std::string bytes = Header(3, 0xFFFC) + DirEntry("a.txt", 0, 1) + DirEntry("b.txt", 1, 1);
  TFileFolder archive(Write("cut.zxc", bytes));
  ASSERT_EQ(archive.FileCount(), 2);
  EXPECT_EQ(archive.GetFileIndex("b.txt"), 1);
  EXPECT_EQ(archive.GetFileStream("a.txt"), nullptr) << "the data area begins after 3 entries, past the end";
}

// ---------------------------------------------------------------------------------
// Damaged archives: the checks at opening say what is wrong, and a damaged archive
// still hands out the entries that lie whole inside the file.

std::string SoundArchive(int files, std::size_t bytesEach) {
  Files list;
  for (int i = 0; i < files; ++i)
    list.emplace_back("file" + std::to_string(i) + ".png", std::string(bytesEach, static_cast<char>('a' + i % 26)));
  return Archive(list);
}

std::string RandomBytes(std::size_t n) {
  // The seed is fixed, and std::mt19937's sequence is defined by the standard, so this test case
  // gets the same bytes on every run.
  std::mt19937 random(27);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

std::string Cut(std::string bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct DamageCase {
  const char* what;
  std::string bytes;
  std::string damage;  // the start of the expected Damage()
  // This entry must still load despite the damage; it is checked only when not null.
  const char* loads;   // an entry that still loads, or nullptr
};

class FileFolderDamageTest : public FileFolderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FileFolderDamageTest, IsReportedAsDamaged) {
  const DamageCase& c = GetParam();
  const std::string path = Write("game.zxc", c.bytes);
  TFileFolder archive(path);
  // The path is kept for a damaged archive, whereas a missing archive has its path cleared.
  EXPECT_EQ(archive.Path(), path) << "a damaged archive is there, unlike a missing one";
  EXPECT_TRUE(archive.Damaged());
  EXPECT_EQ(archive.Damage().substr(0, c.damage.size()), c.damage) << archive.Damage();
  if (c.loads != nullptr) {
    EXPECT_NE(archive.GetFileStream(c.loads), nullptr) << c.loads;
  }
}

// The directory takes 8 + 40 * 48 = 1928 bytes, and 40 files of 300 bytes add 12000.
const std::string kBig = SoundArchive(40, 300);  // directory 1928 bytes, 13928 in all

INSTANTIATE_TEST_SUITE_P(
    Archives, FileFolderDamageTest,
    ::testing::Values(
        DamageCase{"random_bytes", RandomBytes(20000), "Cannot open FileFolder (broked label)", nullptr},
        DamageCase{"cut_to_1000_bytes", Cut(kBig, 1000), "Cannot open Dir (wrong size)", nullptr},
        DamageCase{"cut_in_half", Cut(kBig, kBig.size() / 2), "Cannot open Dir (entry 16: offset 4800 and size 300",
                   "file0.png"},
        DamageCase{"cut_by_one_byte", Cut(kBig, kBig.size() - 1), "Cannot open Dir (entry 39: ", "file38.png"},
        DamageCase{"entry_passes_the_end",
                   Header(2, 0xFFFD) + DirEntry("a.txt", 0, 2) + DirEntry("b.txt", 2, 3) + "aabb",
                   "Cannot open Dir (entry 1: offset 2 and size 3 outside the file)", "a.txt"},
        DamageCase{"offset_and_size_overflow_32_bits",
                   Header(1, 0xFFFE) + DirEntry("a.txt", 0x7FFFFFFF, 0x7FFFFFFF) + "a",
                   "Cannot open Dir (entry 0: offset 2147483647 and size 2147483647 outside", nullptr},
        DamageCase{"negative_offset", Header(1, 0xFFFE) + DirEntry("a.txt", -1, 1) + "a",
                   "Cannot open Dir (entry 0: offset -1 and size 1", nullptr},
        DamageCase{"empty_entry_pointing_past_the_end", Header(1, 0xFFFE) + DirEntry("a.txt", 2, 0) + "a",
                   "Cannot open Dir (entry 0: offset 2 and size 0", nullptr},
        DamageCase{"huge_entry_count", Header(65535, 0) + kOneFile, "Cannot open Dir (wrong size)", nullptr},
        DamageCase{"count_and_check_disagree", Header(2, 0xFFFE) + kOneFile + kOneFile,
                   "Cannot open FileFolder (wrong sizing)", nullptr},
        DamageCase{"empty_name", Header(1, 0xFFFE) + DirEntry("", 0, 1) + "a", "Cannot open Dir (entry 0: name length 0)",
                   nullptr},
        DamageCase{"name_length_past_35", Header(1, 0xFFFE) + DirEntry(std::string(35, 'x'), 0, 1, 200) + "a",
                   "Cannot open Dir (entry 0: name length 200)", nullptr},
        DamageCase{"control_character_in_name", Header(1, 0xFFFE) + DirEntry(std::string("a\nb", 3), 0, 1) + "a",
                   "Cannot open Dir (entry 0: a control character in the name)", nullptr},
        DamageCase{"header_only_half", std::string("\x39\x30\x00", 3), "Cannot open FileFolder (wrong file size)",
                   nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Faults in single entries are not logged at opening, unlike the header errors above. They are
// logged only when a faulty entry is loaded.
TEST_F(FileFolderTest, EntryFaultsAreKeptForTheOwnerAndLoggedWhenRead) {
  TFileFolder archive(Write("cut.zxc", Cut(kBig, kBig.size() / 2)));
  EXPECT_THAT(Log(), Not(HasSubstr("ERROR"))) << "the owner of the archive reports the damage";
  EXPECT_EQ(archive.GetFileStream("file39.png"), nullptr);
  EXPECT_THAT(Log(), HasSubstr("(file39.png) Cannot load file (wrong file size)"));
}

// ---------------------------------------------------------------------------------
// Names

TEST_F(FileFolderTest, NamesCompareWithoutCaseAndTheFirstEqualEntryWins) {
  // Two entries differ only in case; every lookup finds the first one.
  TFileFolder archive(Write("n.zxc", Archive({{"Readme.TXT", "first"}, {"readme.txt", "second"}, {"b", "B"}})));
  for (const char* name : {"Readme.TXT", "readme.txt", "README.TXT", "rEADME.tXT"}) {
    EXPECT_EQ(archive.GetFileIndex(name), 0) << name;
    EXPECT_EQ(Contents(archive.GetFileStream(name)), "first") << name;
  }
  EXPECT_EQ(archive.GetFileIndex("B"), 2);
  // A name must match in full: neither a prefix nor a trailing space matches.
  EXPECT_EQ(archive.GetFileIndex("Readme"), -1);
  EXPECT_EQ(archive.GetFileIndex("Readme.TXT "), -1);
}

TEST_F(FileFolderTest, LongestNameIs35AndLongerNamesAreNeverFound) {
  const std::string name35(35, 'n');
  // A damaged entry claims 36 and 255 name bytes: only the 35 the entry holds count.
  const std::string bytes = Header(3, 0xFFFC) + DirEntry(name35, 0, 1) + DirEntry(std::string(35, 'x'), 0, 1, 36) +
                            DirEntry(std::string(35, 'y'), 0, 1, 255) + "Z";
  TFileFolder archive(Write("long.zxc", bytes));
  EXPECT_EQ(archive.GetFileIndex(name35), 0);
  EXPECT_EQ(Contents(archive.GetFileStream(name35)), "Z");
  EXPECT_EQ(archive.GetFileIndex(name35 + "n"), -1);
  EXPECT_EQ(archive.GetFileIndex(std::string(36, 'x')), -1);
  EXPECT_EQ(archive.GetFileIndex(std::string(300, 'y')), -1);
  // Even an entry whose length byte claims 255 keeps a name of at most 35 bytes.
  EXPECT_LE(archive.Entry(2).Name.size(), 35u);
  EXPECT_EQ(archive.GetFileStream(std::string(36, 'x')), nullptr);
}

TEST_F(FileFolderTest, UnknownNameThrowsAfterTheHint) {
  TFileFolder archive(Write("u.zxc", Archive({{"a.txt", "A"}})));
  EXPECT_EQ(archive.GetFileStream("nope.txt"), nullptr);
  try {
    archive.LoadFileToMemory("nope.txt");
    FAIL() << "no exception";
  } catch (const TFileFolderError& e) {
    EXPECT_STREQ(e.what(), "Cannot load file (wrong file name)");
  }
  // The hint is logged before the exception is thrown.
  EXPECT_THAT(Log(), HasSubstr("TFileFolder.LoadFileToMemory (nope.txt) Cannot load file (wrong file name)\r\n"));
}

// ---------------------------------------------------------------------------------
// Loading

TEST_F(FileFolderTest, TruncatedArchiveFailsForTheLastFileOnly) {
  std::string bytes = Archive({{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "charlie"}});
  // Cutting three bytes leaves charlie with 4 of its 7 bytes, while alpha and bravo stay whole.
  bytes.resize(bytes.size() - 3);
  TFileFolder archive(Write("t.zxc", bytes));
  EXPECT_TRUE(archive.Damaged()) << "the directory already tells that c.txt passes the end";
  EXPECT_EQ(archive.GetFileStream("c.txt"), nullptr);
  try {
    archive.LoadFileToMemory("c.txt");
    FAIL() << "no exception";
  } catch (const TFileFolderError& e) {
    EXPECT_STREQ(e.what(), "Cannot load file (wrong file size)");
  }
  EXPECT_THAT(Log(), HasSubstr("TFileFolder.LoadFileToMemory (c.txt) Cannot load file (wrong file size)\r\n"));
  EXPECT_EQ(Contents(archive.GetFileStream("a.txt")), "alpha");
  EXPECT_EQ(Contents(archive.GetFileStream("b.txt")), "bravo");
}

// Offsets and sizes come from the file: whatever they say, only the good entry loads
// and nothing is read or allocated outside the file.
TEST_F(FileFolderTest, HostileOffsetsAndSizesFailEachEntryAlone) {
  struct Bad {
    const char* name;
    std::int64_t offset, size;
  };
  const std::vector<Bad> bad = {{"negative_offset", -10, 2},      {"negative_size", 0, -1},
                                {"offset_past_end", 1000, 1},     {"size_past_end", 0, 7},
                                {"huge_size", 0, 0x7FFFFFFF},     {"offset_and_size_max", 0x7FFFFFFF, 0x7FFFFFFF},
                                {"into_directory", -60, 4},       {"min_offset", -0x7FFFFFFF - 1, 1}};
  const auto n = static_cast<std::uint32_t>(bad.size() + 1);
  std::string bytes = Header(n, n ^ 0xFFFF) + DirEntry("good", 0, 6);
  for (const Bad& b : bad) bytes += DirEntry(b.name, b.offset, b.size);
  // These six bytes are the whole data area, which belongs to the entry named good.
  bytes += "sixsix";
  TFileFolder archive(Write("hostile.zxc", bytes));
  // Every entry is kept after opening; each fault shows only when that entry is loaded.
  ASSERT_EQ(archive.FileCount(), static_cast<int>(n));
  for (const Bad& b : bad) {
    EXPECT_EQ(archive.GetFileStream(b.name), nullptr) << b.name;
    EXPECT_THAT(Log(), HasSubstr("(" + std::string(b.name) + ") Cannot load file (wrong file size)"));
  }
  EXPECT_EQ(Contents(archive.GetFileStream("good")), "sixsix");
}

TEST_F(FileFolderTest, EmptyEntryLoadsWhereverItPoints) {
  // The file ends right after the directory, so neither entry has any data bytes. The far entry
  // still counts as damage at opening, as in empty_entry_pointing_past_the_end, yet it loads.
  const std::string bytes = Header(2, 0xFFFD) + DirEntry("far", 5000, 0) + DirEntry("back", -1, 0);
  TFileFolder archive(Write("z.zxc", bytes));
  ASSERT_NE(archive.GetFileStream("far"), nullptr) << "no byte has to be read";
  EXPECT_EQ(archive.GetFileStream("back"), nullptr) << "a negative offset is damage all the same";
}

TEST_F(FileFolderTest, EachRequestReReadsIntoTheSameStreamAtPositionZero) {
  const std::string path = Write("r.zxc", Archive({{"a.txt", "alpha"}, {"b.txt", "bravo"}}));
  TFileFolder archive(path);
  TKavMemoryStream* first = archive.GetFileStream("a.txt");
  ASSERT_NE(first, nullptr);
  first->Bytes = "scribbled over";
  first->Position = 9;
  TKavMemoryStream* again = archive.GetFileStream("A.TXT");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->Bytes, "alpha");
  EXPECT_EQ(again->Position, 0u);
  EXPECT_NE(archive.GetFileStream("b.txt"), first) << "one stream per entry";

  // The bytes are read anew from the file on every request.
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    // 8 + 2 * 48 = 104 is where a.txt's bytes start in this two-entry archive.
    f.seekp(8 + 2 * 48);
    f.write("ALPHA", 5);
  }
  EXPECT_EQ(Contents(archive.GetFileStream("a.txt")), "ALPHA");
}

TEST_F(FileFolderTest, ArchiveCutShortAfterOpeningFailsAndEmptiesTheStream) {
  const std::string path = Write("s.zxc", Archive({{"a.txt", "alpha"}, {"b.txt", std::string(10000, 'b')}}));
  TFileFolder archive(path);
  TKavMemoryStream* b = archive.GetFileStream("b.txt");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Size(), 10000u);
  // Keeps the header, the directory, "alpha" and the first 100 of b.txt's 10000 bytes.
  fs::resize_file(path, 8 + 2 * 48 + 5 + 100);
  EXPECT_EQ(archive.GetFileStream("b.txt"), nullptr);
  EXPECT_EQ(b->Size(), 0u) << "a failed load leaves the stream empty";
  EXPECT_EQ(Contents(archive.GetFileStream("a.txt")), "alpha");
}

TEST_F(FileFolderTest, ArchiveReplacedOnDiskKeepsReadingTheOneItOpened) {
  const std::string path = Write("p.zxc", Archive({{"a.txt", "alpha"}}));
  TFileFolder archive(path);
  Write("next.zxc", Archive({{"zz.txt", "other bytes"}}));
  // Renaming another archive over the same path leaves the opened archive reading its original
  // bytes.
  fs::rename(dir_ / "next.zxc", path);
  EXPECT_EQ(Contents(archive.GetFileStream("a.txt")), "alpha");
}

// ---------------------------------------------------------------------------------
// Masks

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

// '*' matches any run, including an empty one, and '?' matches exactly one character. Brackets
// hold sets and ranges, negated by '!' or '^'. A ']' placed first and a '-' placed last are
// literal, and an unclosed '[' is a plain character. Case is ignored, ranges included. The empty
// mask matches only the empty name.
TEST(FileFolderMaskTest, WildcardsIgnoreCase) {
  const std::vector<MaskCase> cases = {
      {"efFire.xml", "ef*.xml", true},      {"EFFIRE.XML", "ef*.xml", true},
      {"ef.xml", "ef*.xml", true},          {"efFire.xml.bak", "ef*.xml", false},
      {"xefFire.xml", "ef*.xml", false},    {"a.png", "*.png", true},
      {"a.png", "*.jpg", false},            {"Scene1.xml", "Scene?.xml", true},
      {"Scene12.xml", "Scene?.xml", false}, {"Scene.xml", "Scene?.xml", false},
      {"Scene12.xml", "Scene??.xml", true}, {"readme", "*.*", true},
      {"a.b.c", "*.*", true},               {"", "*", true},
      {"Readme", "Readme.*", true},         {"Readme.txt", "Readme.*", true},
      {"Readmetxt", "Readme.*", false},     {"abc", "a*c", true},
      {"ac", "a*c", true},                  {"abcbc", "a*bc", true},
      {"abcb", "a*bc", false},              {"aXbXc", "a*b*c", true},
      {"b1.png", "[abc]1.png", true},       {"B1.png", "[abc]1.png", true},
      {"d1.png", "[abc]1.png", false},      {"q", "[A-Z]", true},
      {"Q", "[a-z]", true},                 {"5", "[a-z]", false},
      {"5", "[!a-z]", true},                {"5", "[^a-z]", true},
      {"x", "[!a-z]", false},               {"X", "[!a-z]", false},
      {"]", "[]]", true},                   {"-", "[a-]", true},
      {"b", "[a-]", false},                 {"[ab", "[ab", true},
      {"a", "[ab", false},                  {"file[1].txt", "file[[]1].txt", true},
      {"*", "[*]", true},                   {"x", "[*]", false},
      {"name", "", false},                  {"", "", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << '"' << c.name << "\" against \"" << c.mask << '"';
  }
}

// A name listed once stays listed once, also when a later entry differs in case.
TEST_F(FileFolderTest, ArchiveListingNamesEachMatchOnceInDirectoryOrder) {
  TFileFolder archive(Write("l.zxc", Archive({{"efSnow.xml", "1"},
                                              {"Sounds.xml", "2"},
                                              {"EFRAIN.XML", "3"},
                                              {"efSnow.png", "4"},
                                              {"ef.xml", "5"},
                                              {"EFSNOW.xml", "6"}})));
  // Masks are separated by ';'. EFSNOW.xml equals efSnow.xml when case is ignored, so it is left
  // out, and the second mask adds nothing that the first has not already listed.
  EXPECT_EQ(GetFileListByMaskFromFolder(archive, "ef*.xml;EF*.XML"), "efSnow.xml\r\nEFRAIN.XML\r\nef.xml\r\n");
  // Spaces around a mask are dropped and the empty mask between ";;" is skipped. Names appear mask
  // by mask, in directory order within each mask, which puts efSnow.png before Sounds.xml.
  EXPECT_EQ(GetFileListByMaskFromFolder(archive, " *.png ;; s*.xml"), "efSnow.png\r\nSounds.xml\r\n");
  // An empty mask list gives every distinct name once, which again drops EFSNOW.xml.
  EXPECT_EQ(GetFileListByMaskFromFolder(archive, ""),
            "efSnow.xml\r\nSounds.xml\r\nEFRAIN.XML\r\nefSnow.png\r\nef.xml\r\n");
  EXPECT_EQ(GetFileListByMaskFromFolder(archive, "*.ogg"), "");
}

TEST_F(FileFolderTest, FolderListingHasPlainFilesOnly) {
  const fs::path folder = dir_ / "Game";
  fs::create_directories(folder / "efFolder.xml");
  for (const std::string name : {"efB.xml", "efA.xml", "EFC.XML", "Sounds.xml", "noext"}) Write("Game/" + name, "x");
  // A link to a real file is listed, while a dangling link and the directory named like a match
  // are not.
  fs::create_symlink(folder / "efA.xml", folder / "efLink.xml");
  fs::create_symlink(folder / "missing.xml", folder / "efDangling.xml");
  const std::string text = GetFileListByMask(folder.string(), "ef*.xml;EF*.XML");
  // The order is byte order, so upper-case names come before lower-case ones.
  EXPECT_EQ(text, "EFC.XML\r\nefA.xml\r\nefB.xml\r\nefLink.xml\r\n");
  // The folder is written with backslashes, a different case and a trailing separator, and "*.*"
  // matches a name without an extension as well.
  EXPECT_EQ(GetFileListByMask(dir_.string() + "\\GAME\\", "*.*"),
            "EFC.XML\r\nSounds.xml\r\nefA.xml\r\nefB.xml\r\nefLink.xml\r\nnoext\r\n");
  EXPECT_THAT(Log(), Not(HasSubstr("ERROR")));
}

TEST_F(FileFolderTest, FolderListingOfMissingFolderIsEmptyAndLogged) {
  const std::string folder = (dir_ / "nothing").string();
  EXPECT_EQ(GetFileListByMask(folder, "ef*.xml"), "");
  EXPECT_THAT(Log(), HasSubstr("ERROR !!! GetFileListByMask(" + folder + ",ef*.xml) - Error searching files!\r\n"));
}

}  // namespace
}  // namespace kav
