// The score server's address as configured, the period names, and what the exchange
// does when no usable server is set: nothing sent, one line in the log, once.
#include <gtest/gtest.h>

#include <string>

#include "scores/OnlineScoreEx.h"
#include "tests/scores/ScoreClientSupport.h"

namespace {

using scores::ParseScoreServer;

struct AddressCase {
  const char* label;
  std::string value;
  std::string base;  // "" when off or refused
  bool refused;
};
// Lets gtest print each parameter by its label alone, so a failing case shows a readable name
// instead of the struct's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class ParseScoreServerReads : public ::testing::TestWithParam<AddressCase> {};

// An off value and an accepted one both leave Error empty and differ only in Base; a refused value
// must have an empty Base and an Error quoting the value, e.g. "garbage" must appear as
// "\"garbage\"".
TEST_P(ParseScoreServerReads, OffABaseOrARefusalNamingTheValue) {
  const AddressCase& c = GetParam();
  const scores::TScoreServer s = ParseScoreServer(c.value);
  EXPECT_EQ(s.Base, c.base);
  if (c.refused) {
    EXPECT_NE(s.Error.find("\"" + c.value + "\""), std::string::npos) << s.Error;
  } else {
    EXPECT_EQ(s.Error, "");
  }
}

// Blank input means off, not refused. Accepted addresses are trimmed of surrounding whitespace and
// get one trailing slash, keeping the scheme's case and any path. Refused are: other schemes, no
// host, port 0 or 99999 or empty, a space in the host, user info, and a query. The last argument
// names each instance by its label.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseScoreServerReads,
    ::testing::Values(AddressCase{"Empty", "", "", false}, AddressCase{"Blank", " \t\r\n", "", false},
                      AddressCase{"NoTrailingSlash", "http://scores.example.org:8080",
                                  "http://scores.example.org:8080/", false},
                      AddressCase{"TrailingSlash", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/", false},
                      AddressCase{"Https", "https://scores.example.org", "https://scores.example.org/", false},
                      AddressCase{"WithAPath", "https://example.org/games/tavorin", "https://example.org/games/tavorin/",
                                  false},
                      AddressCase{"SchemeInCapitals", "HTTP://Example.org/", "HTTP://Example.org/", false},
                      AddressCase{"SpacesAround", "  http://host/\n", "http://host/", false},
                      AddressCase{"Ipv6", "http://[::1]:8080/", "http://[::1]:8080/", false},
                      AddressCase{"File", "file:///etc/passwd", "", true},
                      AddressCase{"Ftp", "ftp://scores.example.org/", "", true},
                      AddressCase{"Mailto", "mailto:someone@example.org", "", true},
                      AddressCase{"Garbage", "garbage", "", true},
                      AddressCase{"NoHost", "http://", "", true},
                      AddressCase{"OnlyAPort", "http://:8080/", "", true},
                      AddressCase{"PortOutOfRange", "http://host:99999/", "", true},
                      AddressCase{"PortZero", "http://host:0/", "", true},
                      AddressCase{"EmptyPort", "http://host:/", "", true},
                      AddressCase{"SpaceInHost", "http://ho st/", "", true},
                      AddressCase{"UserInfo", "http://user:pw@host/", "", true},
                      AddressCase{"Query", "http://host/?a=1", "", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Indices 0..3 map to Day, Week, Month, All both ways. The lookup by name ignores case ("MONTH"
// gives 2), unknown or empty names give -1, and an index outside 0..3 gives an empty name.
TEST(Periods, NamesAndIndicesBothWays) {
  const char* names[] = {"Day", "Week", "Month", "All"};
  for (int p = 0; p < 4; ++p) {
    EXPECT_STREQ(scores::PeriodName(p), names[p]);
    EXPECT_EQ(scores::PeriodIndex(names[p]), p);
  }
  EXPECT_EQ(scores::PeriodIndex("MONTH"), 2);
  EXPECT_EQ(scores::PeriodIndex("all"), 3);
  EXPECT_EQ(scores::PeriodIndex("Year"), -1);
  EXPECT_EQ(scores::PeriodIndex(""), -1);
  EXPECT_STREQ(scores::PeriodName(4), "");
  EXPECT_STREQ(scores::PeriodName(-1), "");
}

struct OffCase {
  const char* label;
  std::string value;
  // One of 'E', 'W' or 'H', the kinds TestLog writes first on each line.
  char kind;             // the one line's kind
  std::string line;      // its text
};
void PrintTo(const OffCase& c, std::ostream* os) { *os << c.label; }

class ExchangeWithoutAServer : public ::testing::TestWithParam<OffCase> {};

// Connection is called twice so the single expected log line proves the message is written once
// per exchange, not once per call.
TEST_P(ExchangeWithoutAServer, SendsNothingAndSaysSoOnce) {
  const OffCase& c = GetParam();
  scores::test::OutputFolder folder("off");
  scores::test::TestLog log(folder.PathOf("log.txt"));
  int stored = 0;
  scores::TOnlineScoreEx::TSettings settings;
  settings.Server = ParseScoreServer(c.value);
  settings.StoreCopyNumber = [&](std::int32_t) { ++stored; };
  scores::TOnlineScoreEx ex(settings, log.Engine());
  EXPECT_FALSE(ex.Configured());
  scores::TScoreRequest request;
  request.Modes = {0};
  request.Period = "Day";
  // Starting with an entry shows that Connection empties the list of sent rows even when it sends
  // nothing.
  std::vector<std::size_t> sent = {3};
  EXPECT_FALSE(ex.Connection(request, &sent));
  EXPECT_FALSE(ex.Connection(request, &sent));
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(ex.Sent);
  EXPECT_FALSE(ex.Received);
  EXPECT_EQ(ex.Response(0, 0), nullptr);
  EXPECT_EQ(stored, 0);
  const std::vector<std::string> lines = log.Lines(c.kind);
  EXPECT_EQ(lines, std::vector<std::string>{c.line});
  // Errors, warnings and hint lines together must total one, so no line of another kind slipped
  // in; hints are counted from the file because TestLog keeps no hint counter.
  EXPECT_EQ(log.Errors() + log.Warnings() + static_cast<std::int64_t>(log.Lines('H').size()), 1);
}

// An unset address is a hint; a refused one is an error that quotes the value and gives the
// reason, matching what ParseScoreServer reported.
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeWithoutAServer,
    ::testing::Values(OffCase{"Unset", "", 'H', "TOnlineScoreEx - no score server configured"},
                      OffCase{"File", "file:///tmp/x", 'E',
                              "TOnlineScoreEx - score server \"file:///tmp/x\" refused: only http and https are allowed"},
                      OffCase{"Malformed", "http://", 'E', "TOnlineScoreEx - score server \"http://\" refused: no host"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
