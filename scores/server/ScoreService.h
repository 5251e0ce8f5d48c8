#pragma once
// The score server's answer to one request, apart from HTTP.
//
// A request body is "dat=" + the hex of an XML text (see ScoreWire.h) whose root
// "HighestScores" names the period in `extracts`, the installation in `copy_number`,
// the player in `sender_id`, and holds up to 8 `Mode` elements, each with up to 100
// `Player` rows to store. The answer lists, for each mode asked for (in the order
// asked, each once, 0..7 only), the period's best 500 players and the requester's own
// place:
//
//   <HighestScores copy_number="C">
//   	<Mode name="0">
//   		<CurrentPlayer score="PLACE" name="NAME" />
//   		<Player name="NAME" score="SCORE" id="ID" />
//   	</Mode>
//   </HighestScores>
//
// Names are stored as UTF-8 (numeric entities decoded, control characters turned into
// spaces, at most 1024 bytes) and sent back as ASCII with numeric entities.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scores/server/ScoreStore.h"

namespace scores {

inline constexpr std::size_t kMaxRequestBytes = 256 * 1024;
inline constexpr std::int64_t kDefaultMaxRows = 1000000;
inline constexpr int kMaxRequestModes = 8;
inline constexpr int kMaxRequestRows = 100;  // per mode
inline constexpr std::size_t kMaxNameBytes = 1024;
inline constexpr std::size_t kMaxTableRows = 500;

struct TServiceAnswer {
  int Status = 200;
  std::string Text;  // 200: the answer's XML; otherwise the reason, one line
  std::string Body;  // what goes on the wire: the hex of Text for 200, else Text
};

// Answers `body` at time `now` (seconds). 413 for a body over kMaxRequestBytes; 400
// for anything but clean hex of even length, a document without the root
// "HighestScores" or an unknown period; 503 when the request carries rows and the
// store already holds `maxRows` results; 500 when the store fails. A request that is
// not answered 200 leaves the store as it was.
TServiceAnswer ScoreService(std::string_view body, std::int64_t now, ScoreStore& store, std::int64_t maxRows);

// A name as the server stores it (see above).
std::string StoredName(std::string_view wireName);

}  // namespace scores
