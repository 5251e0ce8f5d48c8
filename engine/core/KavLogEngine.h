#pragma once
// The log engine every part of the program reports through.
//
// The engine keeps one or more plain-text log files. Each file starts with a header
// describing the machine, holds one line per message prefixed with the time since the
// engine started, collapses runs of the same message into one summary line, filters
// by a per-file detail level and ends with a footer counting errors, warnings and
// hints. Every line is appended with its own open-write-flush-close, so a crash loses
// nothing that was logged before it.
//
// Logging never fails towards the caller: a line that cannot be written is dropped.
//
// The global engine, LogEngine(), is created before the first static object of any
// file that includes this header and is closed (footers written) and freed after the
// last one is gone. The application may close the logs earlier, at the end of its own
// shutdown, with LogEngine().CloseAll(); a message logged after that is appended
// behind the footer with a fresh header and closed again at exit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/SysInfo.h"

namespace kav {

class TKavLogEngine;

// Message types.
inline constexpr std::uint8_t kLogMessage = 0;
inline constexpr std::uint8_t kLogError = 1;
inline constexpr std::uint8_t kLogWarning = 2;
inline constexpr std::uint8_t kLogHint = 3;

inline constexpr const char* kLogVersion = "1.50";

// Date and time picture, letters case-insensitive: d dd ddd dddd (day, 2 digits, short
// and long English day name), m mm mmm mmmm (month likewise; m and mm right after an
// hour mean minutes), yy yyyy, h hh, n nn, s ss, z zzz (milliseconds, 3 digits).
// Text in single or double quotes and every other character is copied as it is.
std::string FormatDateTime(std::string_view format, const platform::LocalDateTime& t);

// One log file.
class TLogFile {
 public:
  // path: folder (with '/' or '\' separators) and file name. Nothing touches the disk.
  TLogFile(const TKavLogEngine& owner, std::string_view path);
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  std::string FileName;    // without folder; files are identified by it (case-sensitive)
  std::string FolderName;  // with trailing separator, or empty
  std::string HeaderTemplate;
  std::string FooterTemplate;
  std::string LinePrefix = "(%TimeFromStart||hh:nn:ss:zzz;) %MessagesCount||*;%MessageType||.; ";
  std::string DateTimeFormat = "dddd  d-mmm-yyyy  hh:nn:ss";
  std::string TimeFormat = "hh:nn:ss:zzz";
  int Detalization = 3;  // 1 errors, 2 and warnings, 3 and hints
  bool RewriteOnOpen = true;  // empty the file when it is first opened in this run
  int MaxMessageLength = 1000;
  std::string ErrorText = "ERROR !!!";
  std::string WarningText = "Warning!";
  std::string HintText;
  std::int64_t ErrorsCount = 0;
  std::int64_t WarningsCount = 0;
  std::int64_t HintsCount = 0;
  std::string LastMessage;  // repeat collapsing: the last written message,
  std::uint8_t LastType = kLogMessage;  // its type,
  std::int64_t RepeatCount = 0;         // and how often it came again unwritten
  bool Opened = false;  // the header of the current stretch of the file is written
  std::vector<std::pair<std::string, std::string>> Constants;  // placeholder names

  // Counts, cuts, filters, collapses repeats and writes the message.
  void AddMessage(std::string_view message, std::uint8_t type) noexcept;
  // For an opened file: pending repeat summary, then the footer. A later message
  // starts a new stretch with a new header behind the footer.
  void Close() noexcept;
  // Expands the %Name|width|before|after; placeholders of a template.
  std::string Format(std::string_view templ) const noexcept;

  std::string FullPath() const;  // FolderName + FileName as a path of this system

 private:
  struct Placeholder;

  void AddMessageUnguarded(std::string_view message, std::uint8_t type);
  void Count(std::uint8_t type);
  std::string Cut(std::string_view message) const;
  bool EnsureOpen();
  bool WriteLine(const std::string& line) const;
  bool WritePendingRepeats();
  std::string Expand(std::string_view placeholder) const;
  std::string ExpandListed(const Placeholder& p, const std::string& value) const;
  std::string MessagesCountText(const Placeholder& p) const;
  std::string MessageTypeText(const Placeholder& p) const;
  std::string TimeFromStartText(const Placeholder& p) const;
  std::string DateTimeText(const Placeholder& p) const;

  const TKavLogEngine* owner_;
  bool everOpened_ = false;  // RewriteOnOpen applies to the first open of the run only
};

class TKavLogEngine {
 public:
  // Main log "Log.txt" in the program's folder.
  TKavLogEngine();
  // Main log at mainLogPath; an empty path leaves the engine without a main log.
  explicit TKavLogEngine(std::string_view mainLogPath);
  ~TKavLogEngine();  // CloseAll
  TKavLogEngine(const TKavLogEngine&) = delete;
  TKavLogEngine& operator=(const TKavLogEngine&) = delete;

  TLogFile* MainLog = nullptr;  // target of AddMessage/AddError/AddWarning/AddHint
  std::vector<std::unique_ptr<TLogFile>> LogFiles;
  platform::Tick StartTick = 0;
  // Gathered once by GetSysInfo; copied into the constants of each file added later,
  // so a test may set them before AddLogFile.
  std::string Processor;
  std::string TotalMemory;
  std::string OS;
  std::string FreeHDSpace;
  // Source of the local date and time for %DateTime (tests install a fixed one).
  std::function<platform::LocalDateTime()> DateSource = platform::LocalNow;

  // The listed file with the same FileName (and a warning), or a new listed file.
  // nullptr only when memory runs out.
  TLogFile* AddLogFile(std::string_view path) noexcept;
  TLogFile* GetLogFile(std::string_view fileName) const noexcept;
  void AddMessageToFile(std::string_view message, std::uint8_t type,
                        std::string_view fileName) noexcept;
  void AddMessage(std::string_view message) noexcept;
  void AddError(std::string_view message) noexcept;
  void AddWarning(std::string_view message) noexcept;
  void AddHint(std::string_view message) noexcept;
  void GetSysInfo() noexcept;
  void CloseAll() noexcept;

  // "brand (MMX SSE ...)" as the header shows the processor.
  static std::string ProcessorText(const platform::CpuFeatures& cpu);
  // Whole mebibytes followed by " Mb".
  static std::string MebibytesText(std::uint64_t bytes);

 private:
  void AddToMainLog(std::string_view message, std::uint8_t type) noexcept;
};

// The global engine.
TKavLogEngine& LogEngine();

namespace detail {
// Schwarz counter: one per file that includes this header. The first one constructed
// creates the global engine, the last one destroyed closes and frees it.
class LogEngineLifetime {
 public:
  LogEngineLifetime() noexcept;
  ~LogEngineLifetime();
  LogEngineLifetime(const LogEngineLifetime&) = delete;
  LogEngineLifetime& operator=(const LogEngineLifetime&) = delete;
};
static const LogEngineLifetime logEngineLifetime;
}  // namespace detail

}  // namespace kav
