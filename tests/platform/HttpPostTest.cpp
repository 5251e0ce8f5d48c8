// The transport's refusals that need no server: schemes other than http and https are
// never spoken, so a file named by a "file:" address is not read; a malformed address
// fails with a reason. Exchanges with a server are tested with the score server's
// fault handlers (tests/scores).
#include "platform/HttpPost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

struct RefusedCase {
  const char* name;
  std::string url;  // "FILE" stands for the address of a readable file
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class HttpPostRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HttpPostRefuses, WithAReasonAndNothingRead) {
  const fs::path file = fs::temp_directory_path() / ("tavorin-http-" + std::to_string(std::random_device{}()));
  std::ofstream(file, std::ios::binary) << "secret";
  std::string url = GetParam().url;
  if (url == "FILE") url = "file://" + file.string();
  const platform::HttpPostResult r =
      platform::HttpPost(url, "dat=00", "application/x-www-form-urlencoded", "Tavorin/1", 1000, 1000, 1024);
  fs::remove(file);
  EXPECT_FALSE(r.Complete);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Body, "");
  EXPECT_FALSE(r.Error.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, HttpPostRefuses,
                         ::testing::Values(RefusedCase{"File", "FILE"}, RefusedCase{"Ftp", "ftp://127.0.0.1:9/x"},
                                           RefusedCase{"Gopher", "gopher://127.0.0.1:9/"},
                                           RefusedCase{"NoScheme", "://"}, RefusedCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpPost, InitHttpMayBeCalledAgain) {
  platform::InitHttp();
  platform::InitHttp();
  const platform::HttpPostResult r = platform::HttpPost("ftp://127.0.0.1:9/", "", "text/plain", "T", 100, 100, 1);
  EXPECT_FALSE(r.Complete);
}

}  // namespace
