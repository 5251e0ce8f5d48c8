// Runs the zxcpack tool as the build does and reads what it wrote with the program's
// own archive reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The whole file as bytes; binary mode returns them unchanged.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // Creates any missing parent folders, then truncates and writes.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'
  // and reaches the tool as one word.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class ZxcPackTest : public ::testing::Test {
 protected:
  ZxcPackTest() {
    std::random_device rd;
    // Two random_device draws make the folder name unlikely to clash with a parallel run.
    root_ = fs::temp_directory_path() / ("tavorin-zxcpack-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    savedMain_ = kav::LogEngine().MainLog;
    // The log is saved here and put back in the destructor, so other tests see it as it was.
    kav::LogEngine().MainLog = nullptr;  // the reader's hints are not under test here
  }
  ~ZxcPackTest() override {
    kav::LogEngine().MainLog = savedMain_;
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    fs::remove_all(root_, ec);
  }

  // Runs zxcpack with the arguments; returns its exit code, stdout in out_, stderr in err_.
  int Run(const std::vector<std::string>& args) {
    std::string cmd = Quote(ZXCPACK_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    // The capture files sit in root_ itself, beside the subfolders the tests pack, not inside
    // them.
    cmd += " >" + Quote(Path("out.txt")) + " 2>" + Quote(Path("err.txt"));
    const int status = std::system(cmd.c_str());
    out_ = ReadAll(root_ / "out.txt");
    err_ = ReadAll(root_ / "err.txt");
    // -1 when system could not run the shell or the tool ended abnormally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  void File(const std::string& relative, const std::string& bytes) { WriteAll(root_ / relative, bytes); }

  fs::path root_;
  std::string out_, err_;

 private:
  kav::TLogFile* savedMain_ = nullptr;
};

// The same seed gives the same bytes, so a test can rebuild the expected content instead of
// storing it; each byte is the low 8 bits of one mt19937 draw.
std::string Binary(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST_F(ZxcPackTest, PacksTreesUnderBareNamesSortedAndReadable) {
  File("game/Sounds.xml", "<Sounds/>");
  File("game/pics/deep/AvantGarde_20.png", Binary(3000, 1));
  File("game/empty.dat", "");
  File("more/Zebra.ogg", Binary(10, 2));
  // Two roots are packed together; folders are dropped, so each entry is a bare file name.
  ASSERT_EQ(Run({"pack", Path("game.zxc"), Path("game"), Path("more")}), 0) << err_;

  EXPECT_EQ(Run({"list", Path("game.zxc")}), 0) << err_;
  // Each line is "SIZE\tNAME", sorted by byte value, which puts the capitalised names before
  // empty.dat; "<Sounds/>" is 9 bytes.
  EXPECT_EQ(out_, "3000\tAvantGarde_20.png\n9\tSounds.xml\n10\tZebra.ogg\n0\tempty.dat\n");

  kav::TFileFolder archive(Path("game.zxc"));
  ASSERT_EQ(archive.FileCount(), 4);
  EXPECT_EQ(archive.Header().FolderLabel, 12345);
  // The count field is stored with all 16 bits flipped: 4 ^ 0xFFFF = 65531.
  EXPECT_EQ(archive.Header().NotFileCount, 4 ^ 0xFFFF);
  // The reader finds entries without regard to case.
  EXPECT_EQ(archive.GetFileStream("avantgarde_20.PNG")->Bytes, Binary(3000, 1));
  EXPECT_EQ(archive.GetFileStream("Zebra.ogg")->Bytes, Binary(10, 2));
  // 8 header bytes, 48 bytes per entry and the data back to back: 8 + 192 + 3019 = 3219.
  EXPECT_EQ(fs::file_size(Path("game.zxc")), 8u + 4 * 48 + 3000 + 9 + 10);
}

TEST_F(ZxcPackTest, SameInputGivesTheSameBytes) {
  File("a/x.txt", "x");
  File("a/b/y.txt", "yy");
  File("a/c/z.txt", "zzz");
  ASSERT_EQ(Run({"pack", Path("one.zxc"), Path("a")}), 0) << err_;
  // A trailing slash on the root must not change the archive.
  ASSERT_EQ(Run({"pack", Path("two.zxc"), Path("a") + "/"}), 0) << err_;
  EXPECT_EQ(ReadAll(Path("one.zxc")), ReadAll(Path("two.zxc")));
}

TEST_F(ZxcPackTest, ExtractRestoresEveryFile) {
  File("in/Readme.txt", "Game folder\n");
  File("in/sub/blob.bin", Binary(70000, 3));
  File("in/none.dat", "");
  ASSERT_EQ(Run({"pack", Path("g.zxc"), Path("in")}), 0) << err_;
  ASSERT_EQ(Run({"extract", Path("g.zxc"), Path("out/x")}), 0) << err_;
  EXPECT_EQ(ReadAll(root_ / "out/x/Readme.txt"), "Game folder\n");
  EXPECT_EQ(ReadAll(root_ / "out/x/blob.bin"), Binary(70000, 3));
  // A zero-length entry still comes back as an empty file, and blob.bin lands at the top level
  // because names are bare.
  EXPECT_TRUE(fs::is_regular_file(root_ / "out/x/none.dat"));
  EXPECT_EQ(fs::file_size(root_ / "out/x/none.dat"), 0u);
}

TEST_F(ZxcPackTest, EmptyFolderGivesAHeaderOnly) {
  fs::create_directories(root_ / "empty");
  ASSERT_EQ(Run({"pack", Path("e.zxc"), Path("empty")}), 0) << err_;
  // An empty tree gives the eight header bytes and nothing more.
  EXPECT_EQ(ReadAll(Path("e.zxc")), std::string("\x39\x30\x00\x00\x00\x00\xFF\xFF", 8));
  EXPECT_EQ(Run({"list", Path("e.zxc")}), 0);
  EXPECT_EQ(out_, "");
}

TEST_F(ZxcPackTest, RefusesNamesTheArchiveCannotHold) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> said;
  };
  // 32 'n' plus ".txt" is 36 bytes, one past the limit; the 31-character name later makes exactly
  // 35.
  const std::string name36(32, 'n');
  const std::vector<Case> cases = {
      {"name of 36 bytes", {"a/" + name36 + ".txt"}, {"longer than 35 bytes", name36 + ".txt"}},
      {"names equal without case", {"a/x/Readme.txt", "b/README.TXT"},
       {"equal without regard to case", "a/x/Readme.txt", "b/README.TXT"}},
      {"same name in two folders", {"a/one/f.png", "a/two/f.png"}, {"a/one/f.png", "a/two/f.png"}},
  };
  for (const Case& c : cases) {
    // The roots are reset for each case so files from earlier cases cannot cause collisions.
    fs::remove_all(root_ / "a");
    fs::remove_all(root_ / "b");
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    for (const std::string& f : c.files) File(f, "data");
    EXPECT_EQ(Run({"pack", Path("r.zxc"), Path("a"), Path("b")}), 1) << c.what;
    for (const std::string& s : c.said) EXPECT_THAT(err_, HasSubstr(s)) << c.what;
    // A refused pack must leave no archive behind.
    EXPECT_FALSE(fs::exists(root_ / "r.zxc")) << c.what;
  }
  fs::remove_all(root_ / "a");
  File("a/" + std::string(31, 'n') + ".txt", "35 bytes fit");
  EXPECT_EQ(Run({"pack", Path("r.zxc"), Path("a")}), 0) << err_;
  kav::TFileFolder archive(Path("r.zxc"));
  // The only entry has index 0, and it is found through an upper-case query.
  EXPECT_EQ(archive.GetFileIndex(std::string(31, 'N') + ".TXT"), 0);
}

TEST_F(ZxcPackTest, RefusalLeavesTheOldArchiveUntouched) {
  File("ok/a.txt", "a");
  ASSERT_EQ(Run({"pack", Path("keep.zxc"), Path("ok")}), 0) << err_;
  const std::string before = ReadAll(Path("keep.zxc"));
  File("bad/A.TXT", "b");
  // A.TXT collides with a.txt without regard to case, so the pack is refused and keep.zxc keeps
  // its old bytes.
  EXPECT_EQ(Run({"pack", Path("keep.zxc"), Path("ok"), Path("bad")}), 1);
  EXPECT_EQ(ReadAll(Path("keep.zxc")), before);
}

TEST_F(ZxcPackTest, OutputInsideTheTreeIsNotPackedIntoItself) {
  File("tree/a.txt", "a");
  ASSERT_EQ(Run({"pack", Path("tree/game.zxc"), Path("tree")}), 0) << err_;
  // The second run finds game.zxc inside the tree and must leave it out, as the listing below
  // shows.
  ASSERT_EQ(Run({"pack", Path("tree/game.zxc"), Path("tree")}), 0) << err_;
  EXPECT_EQ(Run({"list", Path("tree/game.zxc")}), 0);
  EXPECT_EQ(out_, "1\ta.txt\n");
}

TEST_F(ZxcPackTest, UsageAndMissingInputs) {
  // 2 means a usage error, such as missing arguments or an unknown command; 1 means an input does
  // not exist.
  EXPECT_EQ(Run({}), 2);
  EXPECT_THAT(err_, HasSubstr("usage"));
  EXPECT_EQ(Run({"pack", Path("x.zxc")}), 2);
  EXPECT_EQ(Run({"list"}), 2);
  EXPECT_EQ(Run({"extract", Path("x.zxc")}), 2);
  EXPECT_EQ(Run({"unpack", Path("x.zxc")}), 2);
  EXPECT_EQ(Run({"pack", Path("x.zxc"), Path("nowhere")}), 1);
  EXPECT_THAT(err_, HasSubstr("not a folder"));
  EXPECT_EQ(Run({"list", Path("nowhere.zxc")}), 1);
  EXPECT_EQ(Run({"extract", Path("nowhere.zxc"), Path("o")}), 1);
}

// list and extract refuse a damaged archive, and extract writes nothing outside its
// folder whatever names the archive holds.
TEST_F(ZxcPackTest, DamagedArchivesAreRefusedOrExtractedSafely) {
  File("junk.zxc", "not an archive at all");
  EXPECT_EQ(Run({"list", Path("junk.zxc")}), 1);
  EXPECT_THAT(err_, HasSubstr("wrong label"));

  // Header for 2 entries: "../evil.txt" and "ok.txt", then 2 + 2 data bytes.
  std::string a("\x39\x30\x00\x00\x02\x00\xFD\xFF", 8);
  // Each entry is 48 bytes: a length byte, the name zero-padded to 36 bytes, a one-byte offset
  // with three zeros, then a one-byte size with seven zeros. Offset and size fit one byte here.
  const auto entry = [](const std::string& name, char offset, char size) {
    std::string e(1, static_cast<char>(name.size()));
    e += name;
    e.resize(36, '\0');
    e += std::string(1, offset) + std::string(3, '\0') + std::string(1, size) + std::string(7, '\0');
    return e;
  };
  // The data area holds "EV" for the first entry and "ok" for the second.
  a += entry("../evil.txt", 0, 2) + entry("ok.txt", 2, 2) + "EVok";
  File("evil.zxc", a);
  // list only prints names, so it accepts the unsafe one.
  EXPECT_EQ(Run({"list", Path("evil.zxc")}), 0);
  EXPECT_EQ(out_, "2\t../evil.txt\n2\tok.txt\n");
  fs::create_directories(root_ / "x/out");
  // extract refuses ../evil.txt with exit 1 but still writes ok.txt into its folder.
  EXPECT_EQ(Run({"extract", Path("evil.zxc"), Path("x/out")}), 1);
  EXPECT_THAT(err_, HasSubstr("unsafe name"));
  EXPECT_FALSE(fs::exists(root_ / "x/evil.txt"));
  EXPECT_EQ(ReadAll(root_ / "x/out/ok.txt"), "ok");

  // Dropping the last byte leaves ok.txt one byte short of its recorded size.
  a.resize(a.size() - 1);  // ok.txt now runs past the end
  File("cut.zxc", a);
  EXPECT_EQ(Run({"extract", Path("cut.zxc"), Path("y")}), 1);
  EXPECT_THAT(err_, HasSubstr("cannot read ok.txt"));
}

}  // namespace
