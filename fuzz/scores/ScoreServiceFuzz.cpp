// Feeds arbitrary request bodies to the score service on a fresh in-memory store. The
// first byte chooses the form: odd sends the rest as "dat=" + its hex, so that the
// fuzzer works on the request's XML; even sends the rest as it is. Beyond "never
// crash": the status is 200, 400 or 413; a 200 answer is the hex of its text, reads
// the same with the game's reader and with pugixml, and holds at most 8 modes of at
// most 500 players.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/KavParser.h"
#include "scores/ScoreWire.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"
#include "tests/scores/SameXmlTree.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckAnswer(const scores::TServiceAnswer& answer) {
  Check(answer.Status == 200 || answer.Status == 400 || answer.Status == 413);
  if (answer.Status != 200) return;
  Check(answer.Body == scores::EncodeData(answer.Text));
  std::string why;
  Check(scores::test::SameXmlTree(answer.Text, why));
  kav::TKavParser parser;
  Check(parser.LoadFromString(answer.Text) && parser.Tags.size() == 1);
  const kav::TKavXMLTag& root = *parser.Tags.front();
  Check(root.Name == "HighestScores" && root.Tags.size() <= 8);
  for (const auto& mode : root.Tags) Check(mode->Name == "Mode" && mode->Tags.size() <= 501);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string body = (data[0] & 1) ? "dat=" + scores::EncodeData(rest) : std::string(rest);
  std::string error;
  const std::unique_ptr<scores::SqliteScoreStore> store =
      scores::SqliteScoreStore::Open(":memory:", [] { return std::int64_t{1'800'000'000}; }, error);
  Check(store != nullptr);
  CheckAnswer(scores::ScoreService(body, 1'800'000'000, *store, scores::kDefaultMaxRows));
  return 0;
}
