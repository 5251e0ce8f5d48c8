#pragma once
// For its lifetime, the global log writes to a temporary file of its own, one message a
// line with its kind first, so that what the game's code reports can be read back (and
// nothing lands in a log file beside the program). Catches nest: the innermost one
// gets the messages.
#include <string>
#include <vector>

namespace kav {
class TLogFile;
}

namespace scenecheck {

class TLogCatch {
 public:
  TLogCatch();
  ~TLogCatch();
  TLogCatch(const TLogCatch&) = delete;
  TLogCatch& operator=(const TLogCatch&) = delete;

  // The warning and error messages written so far, in order.
  std::vector<std::string> Problems();

 private:
  std::string path_;
  kav::TLogFile* saved_ = nullptr;
  kav::TLogFile* log_ = nullptr;
};

}  // namespace scenecheck
