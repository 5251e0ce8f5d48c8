#pragma once
// Requests as the game writes them and answers as the score server must write them,
// spelled out byte by byte for the score server's tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "scores/ScoreWire.h"

namespace scores::test {

// A view request of player 1 from a new installation, and a fresh server's answer.
inline const std::string kViewRequest =
    "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"1\" modes=\"1\" extracts=\"Day\" "
    "birthmark=\"Real Eng 1\" copy_number=\"-1\" betta_mark=\"0\">\r\n\t<Mode name=\"0\" length=\"0\" />\r\n"
    "</HighestScores>\r\n";
inline const std::string kFreshAnswer =
    "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
    "\t</Mode>\r\n</HighestScores>\r\n";

inline std::string Dat(std::string_view text) { return "dat=" + EncodeData(text); }

// The root of a request around `modes` (Mode elements, each ending in CR LF). Values
// are written as they stand in the XML text.
inline std::string Request(std::string_view extracts, std::string_view copy, std::string_view sender,
                           std::string_view modes) {
  return "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"" + std::string(sender) +
         "\" modes=\"1\" extracts=\"" + std::string(extracts) + "\" birthmark=\"Real Eng 1\" copy_number=\"" +
         std::string(copy) + "\" betta_mark=\"0\">\r\n" + std::string(modes) + "</HighestScores>\r\n";
}
inline std::string ViewMode(std::string_view mode) {
  return "\t<Mode name=\"" + std::string(mode) + "\" length=\"0\" />\r\n";
}
inline std::string SentRow(std::string_view name, std::string_view id, std::string_view score) {
  return "\t\t<Player name=\"" + std::string(name) + "\" id=\"" + std::string(id) + "\" score=\"" +
         std::string(score) + "\" />\r\n";
}
inline std::string SubmitMode(std::string_view mode, std::string_view rows, int count) {
  return "\t<Mode name=\"" + std::string(mode) + "\" length=\"" + std::to_string(count) + "\">\r\n" +
         std::string(rows) + "\t</Mode>\r\n";
}

// An answer: the root around `modes`.
inline std::string Answer(std::int32_t copy, std::string_view modes) {
  return "<HighestScores copy_number=\"" + std::to_string(copy) + "\">\r\n" + std::string(modes) +
         "</HighestScores>\r\n";
}
inline std::string Listed(std::string_view name, std::int32_t score, std::int32_t id) {
  return "\t\t<Player name=\"" + std::string(name) + "\" score=\"" + std::to_string(score) + "\" id=\"" +
         std::to_string(id) + "\" />\r\n";
}
inline std::string AnswerMode(int mode, std::int32_t place, std::string_view name, std::string_view listed = {}) {
  return "\t<Mode name=\"" + std::to_string(mode) + "\">\r\n\t\t<CurrentPlayer score=\"" + std::to_string(place) +
         "\" name=\"" + std::string(name) + "\" />\r\n" + std::string(listed) + "\t</Mode>\r\n";
}

}  // namespace scores::test
