#pragma once
// The exchange with the score server: one HTTP POST per request, the answer read into
// a small cache by mode and period.
//
// The request names the modes and the period wanted and, for a submission, carries the
// current player's results not yet sent. The answer lists each mode's best results of
// that period and the requester's own place. See ScoreWire.h for the transport
// encoding.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scores/HighScores.h"
#include "scores/ScoreWire.h"

namespace kav {
class TKavLogEngine;
}

namespace scores {

// The score server as configured: the base address ending in "/", or off.
struct TScoreServer {
  std::string Base;   // empty: no server (off, or refused)
  std::string Error;  // why a value that was set was refused; empty when it was not
};
// A value of <ScoreServer> or TAVORIN_SCORE_SERVER: empty is off; an http or https
// address gets a final "/" when it lacks one; anything else is refused.
TScoreServer ParseScoreServer(std::string_view value);

// What one request is built from.
struct TScoreRequest {
  std::vector<int> Modes;
  std::string Period;        // "Day", "Week", "Month" or "All"
  bool Submit = false;       // carry the player's unsent results
  std::string SubmitName;    // typed in the comments window (UTF-8)
  std::string SubmitComment;
  std::int32_t SenderId = -1;       // the current profile's Player_id; -1 with none
  std::string CurrentPlayerName;    // the current profile's name
  int ShownMode = 0;                // the mode the window shows
  std::int32_t Version = 1;         // the options' Version
  std::int32_t CopyNumber = -1;     // the options' Copy_n
  const THighScores* Table = nullptr;
  // The Player_id of the profile with that name; -1 when there is none.
  std::function<std::int32_t(const std::string& name)> ProfileId;
};
// The request's XML text (CR LF lines, tabs, no head) and, when `sentRows` is given,
// the table indices of the entries it carries.
std::string FormXMLTabl(const TScoreRequest& request, std::vector<std::size_t>* sentRows);

struct TScoreRow {
  std::string Name;  // UTF-8, entities decoded; may carry "<small>comment</small>"
  std::int32_t Score = 0;
  std::int32_t Id = -1;
};
struct TScoreAnswerMode {
  int Mode = 0;
  std::int32_t Place = 0;   // the requester's 1-based place; 0 when not placed
  std::string OnlineName;   // the requester's name as the server lists it
  std::vector<TScoreRow> Rows;
};
struct TScoreAnswer {
  std::optional<std::int32_t> CopyNumber;  // only an integer >= 1 is taken
  std::vector<TScoreAnswerMode> Modes;
};
// Reads a decoded answer. False, with `error` set, when it is no XML document with
// the root "HighestScores", or a damaged one (the reader met a fault inside a start
// tag, e.g. a raw ">" in a value, and would lose elements). Caps: 8 modes, 1000 rows per mode, 1024 bytes per name;
// bad rows and modes outside 0..7 are skipped; `warning` summarises what was skipped
// or capped (empty when nothing was).
bool ReadScoreAnswer(std::string_view text, TScoreAnswer& answer, std::string& warning, std::string& error);

class TOnlineScoreEx {
 public:
  struct TSettings {
    TScoreServer Server;
    std::string UserAgent = "Tavorin/1";
    long ConnectTimeoutMs = 5000;
    long TotalTimeoutMs = 15000;
    std::size_t MaxBytes = 4u << 20;
    // DebugMode 913: the request and the answer are written to this folder as
    // "online_score_send_….xml" and "online_score_get_….xml".
    bool Debug = false;
    std::string DumpFolder;
    // The options' Copy_n: the answer's copy number is stored (and saved) through it.
    std::function<void(std::int32_t)> StoreCopyNumber;
  };

  TOnlineScoreEx(TSettings settings, kav::TKavLogEngine* log);

  bool Configured() const { return !settings_.Server.Base.empty(); }
  const TSettings& Settings() const { return settings_; }
  void SetServer(TScoreServer server) { settings_.Server = std::move(server); }

  // One complete exchange for `request`: builds it, posts it, and on a valid answer
  // stores it in the slot (first mode, period) and stores its copy number. True when
  // that happened. `sentRows` gets the table indices the request carried. With no
  // server configured nothing is sent ("TOnlineScoreEx - no score server configured"
  // once) and the result is false.
  bool Connection(const TScoreRequest& request, std::vector<std::size_t>* sentRows);
  // Clears Sent, Received and Data.
  void ResetConnection();

  // The cached answer of (mode, period); nullptr when that slot is empty.
  const TScoreAnswer* Response(int mode, int period) const;
  void DropResponse(int mode, int period);
  void ClearResponses();

  bool Sent = false;      // a 2xx status arrived
  bool Received = false;  // the whole body arrived and is clean hex
  std::string Data;       // the decoded answer text of the last exchange
  std::int32_t Place = 0;
  int CurrentMode = 0;
  int CurrentPeriod = 0;

 private:
  bool CheckServer();
  bool Exchange(const std::string& text, const TScoreRequest& request);
  bool TakeAnswer(const TScoreRequest& request);
  void Dump(const std::string& name, std::string_view text) const;
  void Hint(const std::string& text) const;
  void Warning(const std::string& text) const;
  void Error(const std::string& text) const;

  TSettings settings_;
  kav::TKavLogEngine* log_ = nullptr;
  bool offLogged_ = false;
  bool refusedLogged_ = false;
  std::optional<TScoreAnswer> responses_[kModeCount][kPeriodCount];
};

}  // namespace scores
