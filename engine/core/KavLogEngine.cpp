/*
 * Writes log files. Each TLogFile formats its lines from templates whose %Name|width|before|after;
 * placeholders are filled from its Constants table and live counters, then appends them with CRLF
 * endings. Identical consecutive messages are held back and written later as one summary line. A
 * header is written whenever a file is opened, and Close writes a footer. TKavLogEngine owns the
 * files and sends AddError, AddWarning, AddHint and AddMessage to the main log. The one global
 * engine is built lazily in static storage, and the last LogEngineLifetime destroys it.
 */
#include "engine/core/KavLogEngine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <new>

#include "engine/core/KavStrings.h"

namespace kav {

namespace {

// Widths above this are treated as "no width": a template cannot make the log
// allocate without bound.
constexpr std::int32_t kMaxPadWidth = 4096;
// Milliseconds in one day, 24 × 60 × 60 × 1000.
constexpr std::int64_t kDayMs = 86'400'000;
// A UTF-8 sequence has at most three continuation bytes, so stepping back three bytes always
// reaches its lead byte.
constexpr std::size_t kMaxUtf8Backoff = 3;

const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// Lines are joined with CRLF and get no trailing separator, because WriteLine adds the last one.
std::string JoinLines(std::initializer_list<std::string> lines) {
  std::string out;
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) out += "\r\n";
    out += line;
    first = false;
  }
  return out;
}

std::string DefaultHeader() {
  // "%LogVersion|5;" left-aligns the version in 5 columns. "%DetalizationMode|25|[|];" puts the
  // mode name in brackets and pads it to 25. "%DateTime|45;" right-aligns the clock text in 45
  // columns.
  return JoinLines({std::string(80, '='),
                    "Log: %LogVersion|5;%DetalizationMode|25|[|];%DateTime|45;",
                    "",
                    "System Information:",
                    "  Processor     : %Processor;",
                    "  Total Memory  : %TotalMemory;",
                    "  Free HD Space : %FreeHDSpace;",
                    "  OS            : %OS;",
                    std::string(80, '-')});
}

std::string DefaultFooter() {
  // The counters have no width field, so they are written unpadded. Three 80-space lines close the
  // footer.
  const std::string blank(80, ' ');
  return JoinLines({std::string(80, '-'),
                    "[ Errors : %ErrorsCount; ,  Warnings : %WarningsCount; ,  Hints : %HintsCount; ]",
                    blank, blank, blank});
}

// Appends spaces, then keeps the first `width` characters; width < 0: unchanged.
std::string PadLeftAligned(std::string s, std::int32_t width) {
  // resize pads or truncates, so "abc" with width 5 gives "abc  " and "abcdef" with width 3 gives
  // "abc".
  if (width >= 0) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// Prepends spaces, then keeps the last `width` characters; width < 0: unchanged.
std::string PadRightAligned(std::string s, std::int32_t width) {
  if (width < 0) return s;
  const auto w = static_cast<std::size_t>(width);
  // For example, "42" with width 5 gives "   42", and "12345" with width 3 keeps the tail "345".
  if (s.size() < w) return std::string(w - s.size(), ' ') + s;
  return s.substr(s.size() - w);
}

// Levels 1 to 3 match the Detalization filter in AddMessageUnguarded. Any other level shows as an
// empty name.
const char* DetalizationName(int level) {
  switch (level) {
    case 1: return "Errors";
    case 2: return "Errors, Warnings";
    case 3: return "Errors, Warnings, Hints";
    default: return "";
  }
}

// Lowercasing is ASCII only and ignores the locale, so picture letters match in either case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes one date/time picture; see FormatDateTime.
class DateTimeWriter {
 public:
  explicit DateTimeWriter(const platform::LocalDateTime& t) : t_(t) {}

  // Each Token consumes at least one picture character, so the loop always advances. Moving out_
  // leaves the writer empty, so it serves one picture only.
  std::string Write(std::string_view f) {
    for (std::size_t i = 0; i < f.size();) i += Token(f, i);
    return std::move(out_);
  }

 private:
  // Counts repeats of the letter at i, case-insensitively, up to max. With max 4, "dddddd" is read
  // as "dddd" and then "dd".
  std::size_t Run(std::string_view f, std::size_t i, std::size_t max) const {
    const char c = LowerAscii(f[i]);
    std::size_t n = 0;
    while (i + n < f.size() && n < max && LowerAscii(f[i + n]) == c) ++n;
    return n;
  }

  // Pads with zeros up to `digits` but never truncates, so minute 5 with 2 digits gives "05".
  void Number(std::int64_t v, std::size_t digits) {
    std::string s = IntToStr(v);
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    out_ += s;
  }

  // Called only with n of 3 or 4. "ddd" gives "Wed" and "dddd" gives "Wednesday".
  void Name(const char* name, std::size_t n) { out_ += n >= 4 ? std::string(name) : std::string(name, 3); }

  // Copies the text up to the next quote of the same kind; an unclosed quote runs to the end. For
  // `'at' h` at i = 0, the close is at 3, "at" is appended and 4 characters are consumed.
  std::size_t Quoted(std::string_view f, std::size_t i) {
    const std::size_t close = f.find(f[i], i + 1);
    const std::size_t end = close == std::string_view::npos ? f.size() : close;
    out_.append(f.substr(i + 1, end - i - 1));
    return std::min(end + 1, f.size()) - i;
  }

  std::size_t Token(std::string_view f, std::size_t i);

  const platform::LocalDateTime& t_;
  std::string out_;
  bool afterHour_ = false;  // "m" and "mm" right after an hour mean minutes
};

// afterHour_ is reset only by letter tokens. Separators and quoted text return early, so in
// "hh:mm" the "mm" still reads as minutes, while in "hh dd mm" it reads as the month.
std::size_t DateTimeWriter::Token(std::string_view f, std::size_t i) {
  const char c = LowerAscii(f[i]);
  std::size_t n = 1;
  bool hour = false;
  switch (c) {
    case 'd':
      n = Run(f, i, 4);
      if (n <= 2) Number(t_.day, n);
      else Name(kDayNames[((t_.dayOfWeek % 7) + 7) % 7], n);
      break;
    case 'm':
      n = Run(f, i, 4);
      if (afterHour_ && n <= 2) Number(t_.minute, n);
      else if (n <= 2) Number(t_.month, n);
      else Name(kMonthNames[std::clamp(t_.month, 1, 12) - 1], n);
      break;
    case 'y':
      n = Run(f, i, 4);
      // One or two 'y' give the year modulo 100 in two digits; three or four give at least four
      // digits.
      if (n <= 2) Number(t_.year % 100, 2);
      else Number(t_.year, 4);
      break;
    case 'h': n = Run(f, i, 2); Number(t_.hour, n); hour = true; break;
    case 'n': n = Run(f, i, 2); Number(t_.minute, n); break;
    case 's': n = Run(f, i, 2); Number(t_.second, n); break;
    // A single 'z' prints the milliseconds without padding, and "zz" or "zzz" pad them to three
    // digits.
    case 'z': n = Run(f, i, 3); Number(t_.millisecond, n == 1 ? 1 : 3); break;
    case '"':
    case '\'': return Quoted(f, i);
    default: out_ += f[i]; return 1;  // separators keep the hour context
  }
  afterHour_ = hour;
  return n;
}

// A span of milliseconds as a time of day on day 0 of the date count (30 Dec 1899),
// so that hours wrap after 24 and a day picture shows the passing days.
platform::LocalDateTime ElapsedAsDateTime(std::int64_t ms) {
  using namespace std::chrono;
  // Negative spans count as zero.
  ms = std::max<std::int64_t>(ms, 0);
  // The cap keeps the resulting year far below the 32767 limit of std::chrono::year.
  const std::int64_t dayCount = std::min<std::int64_t>(ms / kDayMs, 3'000'000);
  const std::int64_t rest = ms % kDayMs;
  // For example, 90,000,000 ms gives dayCount 1 and a rest of 3,600,000, which is 31 Dec 1899 at
  // 01:00:00.000.
  const sys_days date = sys_days{year{1899} / December / 30} + days{dayCount};
  const year_month_day ymd{date};
  platform::LocalDateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // c_encoding numbers Sunday as 0, which matches the order of kDayNames.
  t.dayOfWeek = static_cast<int>(weekday{date}.c_encoding());
  t.hour = static_cast<int>(rest / 3'600'000);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

// The error_code overload reports an unreadable path as not existing instead of throwing.
bool ExistsOnDisk(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string FormatDateTime(std::string_view format, const platform::LocalDateTime& t) {
  return DateTimeWriter(t).Write(format);
}

// ---------------------------------------------------------------------------------
// TLogFile

struct TLogFile::Placeholder {
  // The fields are views into the placeholder text, so a Placeholder must not outlive the template
  // it was built from.
  std::string_view name, width, before, after;

  // Split at '|' into up to four fields; the last one keeps any further '|'.
  explicit Placeholder(std::string_view text) {
    // "DetalizationMode|25|[|]" splits into name, width "25", before "[" and after "]". For
    // "a|b|c|d|e" the after field is "d|e".
    std::string_view* fields[] = {&name, &width, &before, &after};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t bar = i < 3 ? text.find('|') : std::string_view::npos;
      *fields[i] = text.substr(0, bar);
      if (bar == std::string_view::npos) break;
      text.remove_prefix(bar + 1);
    }
  }

  // -1 when there is no usable width.
  std::int32_t Width() const {
    // Negative, unparsable or over-4096 widths all become -1, and the padders then leave the text
    // unchanged.
    const auto w = ParseInt(width);
    return w && *w >= 0 && *w <= kMaxPadWidth ? *w : -1;
  }

  // An unknown placeholder reappears without its closing ';' and with its empty fields dropped, so
  // "%Foo||x;" becomes "%Foo|x".
  std::string CopiedBack() const {
    std::string out = "%";
    out.append(name);
    for (std::string_view field : {width, before, after})
      if (!field.empty()) out.append("|").append(field);
    return out;
  }
};

// FolderName keeps the trailing separator, so "logs\\a.txt" splits into "logs\\" and "a.txt", and
// FullPath gives "logs/a.txt".
TLogFile::TLogFile(const TKavLogEngine& owner, std::string_view path)
    : HeaderTemplate(DefaultHeader()), FooterTemplate(DefaultFooter()), owner_(&owner) {
  const std::size_t sep = path.find_last_of("/\\");
  const std::size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  FolderName = std::string(path.substr(0, nameStart));
  FileName = std::string(path.substr(nameStart));
}

std::string TLogFile::FullPath() const {
  std::string path = FolderName + FileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

void TLogFile::AddMessage(std::string_view message, std::uint8_t type) noexcept {
  try {
    AddMessageUnguarded(message, type);
  } catch (...) {
    // A log line that cannot be produced is dropped; logging never stops the program.
  }
}

void TLogFile::AddMessageUnguarded(std::string_view message, std::uint8_t type) {
  Count(type);  // before filtering: the footer counts what the detail level hides
  // The text is cut before the repeat test, so two messages that differ only beyond the limit
  // count as repeats.
  std::string text = Cut(message);
  if (type > Detalization) return;
  // A repeat only bumps RepeatCount. Nothing is written until a different message arrives or Close
  // runs.
  if (text == LastMessage && type == LastType) {
    ++RepeatCount;
    return;
  }
  // Pending repeats go out first, while LastMessage and LastType still describe them. If that
  // write fails, the new message is dropped.
  if (!EnsureOpen() || !WritePendingRepeats()) return;
  LastMessage = std::move(text);
  LastType = type;
  // At this point RepeatCount is 0, so the LinePrefix placeholders format this as a fresh line.
  WriteLine(Format(LinePrefix) + LastMessage);
}

void TLogFile::Count(std::uint8_t type) {
  // Plain messages are not counted.
  if (type == kLogError) ++ErrorsCount;
  else if (type == kLogWarning) ++WarningsCount;
  else if (type == kLogHint) ++HintsCount;
}

std::string TLogFile::Cut(std::string_view message) const {
  if (MaxMessageLength < 0 || message.size() <= static_cast<std::size_t>(MaxMessageLength))
    return std::string(message);
  // Do not split a UTF-8 sequence: step back to its first byte when the cut falls
  // inside one (byte text in any other encoding is cut exactly).
  std::size_t keep = static_cast<std::size_t>(MaxMessageLength);
  // message[keep] is the first byte past the cut. With a limit of 5 and a two-byte character at
  // bytes 4–5, byte 5 is a continuation byte, so keep drops to 4 and the character is removed
  // whole.
  for (std::size_t back = 0; back < kMaxUtf8Backoff && keep > 0; ++back) {
    if ((static_cast<unsigned char>(message[keep]) & 0xC0) != 0x80) break;
    --keep;
  }
  // If the scan is still on a continuation byte after three steps, or at byte 0, the text is not
  // UTF-8 and is cut at the exact limit.
  if ((static_cast<unsigned char>(message[keep]) & 0xC0) == 0x80)
    keep = static_cast<std::size_t>(MaxMessageLength);  // not UTF-8 after all
  return std::string(message.substr(0, keep)) + " - Message was cut!";
}

// The summary line of a repeated message, formatted while RepeatCount and LastType
// still describe it. False when it could not be written (it stays pending).
bool TLogFile::WritePendingRepeats() {
  // Three identical messages write the line once. The pending count of 2 then comes out as a
  // summary line when the next different message or Close arrives.
  if (RepeatCount <= 0) return true;
  if (!WriteLine(Format(LinePrefix) + LastMessage)) return false;
  RepeatCount = 0;
  return true;
}

// Existence is checked on every message, so a log deleted while the program runs is recreated with
// a new header. RewriteOnOpen truncates only on the first open in this object's life.
bool TLogFile::EnsureOpen() {
  const std::string path = FullPath();
  const bool exists = ExistsOnDisk(path);
  if (Opened && exists) return true;
  Opened = false;
  if ((RewriteOnOpen && !everOpened_) || !exists) {
    std::ofstream create(path, std::ios::binary | std::ios::trunc);
    if (!create) return false;
  }
  everOpened_ = true;
  // The header is written on every (re)open, including after Close, so each stretch of logging in
  // the same file starts with its own header.
  if (!WriteLine(Format(HeaderTemplate))) return false;
  Opened = true;
  return true;
}

bool TLogFile::WriteLine(const std::string& line) const {
  // The file is opened and closed for each line, so every line reaches disk at once, even if the
  // program stops abruptly.
  std::ofstream out(FullPath(), std::ios::binary | std::ios::app);
  if (!out) return false;
  out << line << "\r\n";
  out.flush();
  return out.good();
}

void TLogFile::Close() noexcept {
  try {
    // EnsureOpen runs again in case the file vanished, so the footer never lands in a new file
    // that has no header.
    if (!Opened || !EnsureOpen() || !WritePendingRepeats()) return;
    if (!WriteLine(Format(FooterTemplate))) return;
    // The next message starts a new stretch behind the footer.
    Opened = false;
    // Clearing the last message stops the first line after reopening from being taken as a repeat.
    LastMessage.clear();
    LastType = kLogMessage;
  } catch (...) {
  }
}

// Text between placeholders is copied as it is. A '%' with no later ';' ends substitution, and the
// rest is copied verbatim. Any exception yields an empty string rather than a partial line.
std::string TLogFile::Format(std::string_view templ) const noexcept {
  try {
    std::string out;
    std::size_t i = 0;
    while (i < templ.size()) {
      const std::size_t percent = templ.find('%', i);
      const std::size_t end = percent == std::string_view::npos
                                  ? std::string_view::npos
                                  : templ.find(';', percent + 1);
      if (end == std::string_view::npos) {  // no complete placeholder left
        out.append(templ.substr(i));
        break;
      }
      out.append(templ.substr(i, percent - i));
      out += Expand(templ.substr(percent + 1, end - percent - 1));
      i = end + 1;
    }
    return out;
  } catch (...) {
    return {};
  }
}

// Only names listed in Constants are expanded. The computed names carry empty values there and are
// produced by ExpandListed.
std::string TLogFile::Expand(std::string_view text) const {
  const Placeholder p(text);
  const auto listed = std::find_if(Constants.begin(), Constants.end(),
                                   [&](const auto& c) { return c.first == p.name; });
  if (listed == Constants.end()) return p.CopiedBack();
  return ExpandListed(p, listed->second);
}

std::string TLogFile::ExpandListed(const Placeholder& p, const std::string& value) const {
  const std::int32_t w = p.Width();
  const std::string_view n = p.name;
  // System-information values ignore the width field.
  if (n == "Processor" || n == "TotalMemory" || n == "OS" || n == "FreeHDSpace") return value;
  if (n == "DetalizationMode")
    return PadLeftAligned(std::string(p.before) + DetalizationName(Detalization) + std::string(p.after), w);
  if (n == "DateTime") return PadRightAligned(DateTimeText(p), w);
  if (n == "TimeFromStart") return PadRightAligned(TimeFromStartText(p), w);
  if (n == "MessagesCount") return MessagesCountText(p);
  if (n == "MessageType") return MessageTypeText(p);
  if (n == "ErrorsCount") return PadRightAligned(IntToStr(ErrorsCount), w);
  if (n == "WarningsCount") return PadRightAligned(IntToStr(WarningsCount), w);
  if (n == "HintsCount") return PadRightAligned(IntToStr(HintsCount), w);
  return PadLeftAligned(value, w);  // LogVersion and any constant a caller adds
}

// A count shows only above 1. Otherwise the same span of spaces keeps the columns aligned: with
// width 4, before "(" and after ")", a count of 3 gives "(   3)" and no count gives six spaces.
std::string TLogFile::MessagesCountText(const Placeholder& p) const {
  const std::int32_t w = p.Width();
  if (RepeatCount > 1)
    return std::string(p.before) + PadRightAligned(IntToStr(RepeatCount), w) + std::string(p.after);
  if (w < 0) return {};
  return std::string(static_cast<std::size_t>(w) + p.before.size() + p.after.size(), ' ');
}

std::string TLogFile::MessageTypeText(const Placeholder& p) const {
  // The hint text is returned without the before field.
  if (LastType == kLogHint) return HintText;
  if (LastType != kLogError && LastType != kLogWarning) return {};
  const std::string& text = LastType == kLogError ? ErrorText : WarningText;
  if (RepeatCount == 0) return std::string(p.before) + text;
  return std::string(p.before.size(), ' ') + text;  // the before field's place stays blank
}

std::string TLogFile::TimeFromStartText(const Placeholder& p) const {
  // The time since the engine was built is passed to ElapsedAsDateTime as milliseconds. The before
  // field doubles as the date/time picture.
  const std::int64_t elapsed = platform::TickCount() - owner_->StartTick;
  const std::string_view format = p.before.empty() ? std::string_view(TimeFormat) : p.before;
  return FormatDateTime(format, ElapsedAsDateTime(elapsed));
}

std::string TLogFile::DateTimeText(const Placeholder& p) const {
  // DateSource, when set, replaces the system clock.
  const platform::LocalDateTime now = owner_->DateSource ? owner_->DateSource() : platform::LocalNow();
  const std::string_view format = p.before.empty() ? std::string_view(DateTimeFormat) : p.before;
  return FormatDateTime(format, now);
}

// ---------------------------------------------------------------------------------
// TKavLogEngine

TKavLogEngine::TKavLogEngine() : TKavLogEngine(platform::ExecutableDir() + "Log.txt") {}

// System information is gathered before the main log is added, so its Constants receive the
// values. An empty path leaves the engine without a main log.
TKavLogEngine::TKavLogEngine(std::string_view mainLogPath) : StartTick(platform::TickCount()) {
  GetSysInfo();
  if (!mainLogPath.empty()) MainLog = AddLogFile(mainLogPath);
}

TKavLogEngine::~TKavLogEngine() { CloseAll(); }

// Duplicates are detected by file name alone, ignoring the folder. The existing file is returned
// after a warning to the main log, and that warning is dropped while no main log exists yet.
TLogFile* TKavLogEngine::AddLogFile(std::string_view path) noexcept {
  try {
    auto file = std::make_unique<TLogFile>(*this, path);
    if (TLogFile* listed = GetLogFile(file->FileName)) {
      AddWarning("TKavLogEngine.AddLogFile(" + file->FileName + ")" + " - Log file already exists!");
      return listed;
    }
    file->Constants = {{"LogVersion", kLogVersion}, {"Processor", Processor},
                       {"TotalMemory", TotalMemory}, {"OS", OS},
                       {"FreeHDSpace", FreeHDSpace}, {"DetalizationMode", ""},
                       {"DateTime", ""},           {"TimeFromStart", ""},
                       {"MessagesCount", ""},      {"MessageType", ""},
                       {"ErrorsCount", ""},        {"WarningsCount", ""},
                       {"HintsCount", ""}};
    // Files are held by unique_ptr, so the returned pointers stay valid as the vector grows.
    LogFiles.push_back(std::move(file));
    return LogFiles.back().get();
  } catch (...) {
    return nullptr;
  }
}

TLogFile* TKavLogEngine::GetLogFile(std::string_view fileName) const noexcept {
  for (const auto& file : LogFiles)
    if (file->FileName == fileName) return file.get();
  return nullptr;
}

void TKavLogEngine::AddMessageToFile(std::string_view message, std::uint8_t type,
                                     std::string_view fileName) noexcept {
  if (TLogFile* file = GetLogFile(fileName)) file->AddMessage(message, type);
}

void TKavLogEngine::AddToMainLog(std::string_view message, std::uint8_t type) noexcept {
  // The message is routed by the main log's file name, so it goes to the first file of that name
  // in LogFiles.
  if (MainLog != nullptr) AddMessageToFile(message, type, MainLog->FileName);
}

void TKavLogEngine::AddMessage(std::string_view message) noexcept { AddToMainLog(message, kLogMessage); }
void TKavLogEngine::AddError(std::string_view message) noexcept { AddToMainLog(message, kLogError); }
void TKavLogEngine::AddWarning(std::string_view message) noexcept { AddToMainLog(message, kLogWarning); }
void TKavLogEngine::AddHint(std::string_view message) noexcept { AddToMainLog(message, kLogHint); }

// Each string on its own: one that cannot be gathered stays empty, silently.
void TKavLogEngine::GetSysInfo() noexcept {
  try {
    if (const auto cpu = platform::QueryCpu()) Processor = ProcessorText(*cpu);
  } catch (...) {
  }
  try {
    if (const auto bytes = platform::PhysicalMemoryBytes()) TotalMemory = MebibytesText(*bytes);
  } catch (...) {
  }
  try {
    if (const auto bytes = platform::FreeDiskBytes(platform::ExecutableDir()))
      FreeHDSpace = MebibytesText(*bytes);
  } catch (...) {
  }
  try {
    OS = platform::OsDescription();
  } catch (...) {
  }
}

void TKavLogEngine::CloseAll() noexcept {
  for (const auto& file : LogFiles) file->Close();
}

std::string TKavLogEngine::ProcessorText(const platform::CpuFeatures& cpu) {
  std::string features;
  if (cpu.mmx) features += "MMX ";
  if (cpu.sse) features += "SSE ";
  if (cpu.sse2) features += "SSE2 ";
  if (cpu.mmx2) features += "MMX2 ";
  if (cpu.now3d) features += "3DNow ";
  if (cpu.now3d2) features += "3DNow2 ";
  // The feature names follow the brand in a fixed order, inside parentheses.
  return TrimCopy(cpu.brand) + " (" + TrimCopy(features) + ")";
}

std::string TKavLogEngine::MebibytesText(std::uint64_t bytes) {
  // Integer division by 2^20 rounds down, so 1,572,864 bytes gives "1 Mb".
  return IntToStr(static_cast<std::int64_t>(bytes / 1048576)) + " Mb";
}

// ---------------------------------------------------------------------------------
// The global engine

namespace {
// g_lifetimeUsers counts live LogEngineLifetime objects. The engine is built by placement new into
// g_engineStorage, so its destruction happens only where the code calls it.
int g_lifetimeUsers = 0;
bool g_finalised = false;
alignas(TKavLogEngine) unsigned char g_engineStorage[sizeof(TKavLogEngine)];
TKavLogEngine* g_engine = nullptr;
}  // namespace

// The engine is constructed on the first call. After finalisation it is constructed again with an
// empty path.
TKavLogEngine& LogEngine() {
  if (g_engine == nullptr) {
    // A caller that comes after finalisation gets a silent engine without a main
    // log, so that late messages are dropped instead of reaching freed memory.
    g_engine = g_finalised ? new (g_engineStorage) TKavLogEngine(std::string_view())
                           : new (g_engineStorage) TKavLogEngine();
  }
  return *g_engine;
}

namespace detail {

LogEngineLifetime::LogEngineLifetime() noexcept {
  ++g_lifetimeUsers;
  // Forces construction, so the engine exists before anything relying on this holder logs.
  LogEngine();
}

LogEngineLifetime::~LogEngineLifetime() {
  // Only the last holder to go away tears the engine down. The destructor's own CloseAll then
  // finds every file already closed, and g_finalised sends later LogEngine calls to the silent
  // engine.
  if (--g_lifetimeUsers > 0 || g_engine == nullptr) return;
  g_engine->CloseAll();
  g_engine->~TKavLogEngine();
  g_engine = nullptr;
  g_finalised = true;
}

}  // namespace detail

}  // namespace kav
