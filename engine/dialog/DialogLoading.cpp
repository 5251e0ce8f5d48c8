// Reading a scene: the file through the host, the XML, the patterns (one level), the
// commands and their attributes, and the AnimeFiles text.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/dialog/DialogImpl.h"
#include "engine/dialog/TDialog.h"

namespace kav {

namespace {

// Name comparisons of a known length: a size check and a fixed-size compare the
// compiler inlines (the general string comparison is a call per attribute).
template <std::size_t N>
bool Is(std::string_view name, const char (&literal)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// A decimal integer that fits 32 bits, spaces around it allowed.
bool ReadDecimal(std::string_view s, std::int32_t& out) {
  // Most numbers of a scene are a few plain digits.
  if (!s.empty() && s.size() <= 9) {
    std::int32_t v = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
      if (digit > 9) break;
      v = v * 10 + static_cast<std::int32_t>(digit);
    }
    if (i == s.size()) return out = v, true;
  }
  s = Trim(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return false;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (ec != std::errc() || end != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// x before the first comma, y after it.
bool ReadPoint(std::string_view s, TDialogPoint& out) {
  const std::size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  TDialogPoint p;
  if (!ReadDecimal(s.substr(0, comma), p.X) || !ReadDecimal(s.substr(comma + 1), p.Y)) return false;
  out = p;
  return true;
}

bool ReadBoolean(std::string_view s, bool& out) {
  if (Is(s, "True")) return out = true, true;  // as a scene writes it
  if (Is(s, "False")) return out = false, true;
  const std::string_view t = Trim(s);
  if (SameTextAscii(t, "True")) return out = true, true;
  if (SameTextAscii(t, "False")) return out = false, true;
  std::int32_t v = 0;
  if (!ReadDecimal(t, v)) return false;
  out = v != 0;
  return true;
}

std::uint8_t KindOf(std::string_view name) {
  switch (name.size()) {
    case 5: return Is(name, "Pause") ? dkPause : dkNone;
    case 9:
      if (Is(name, "PlaySound")) return dkPlaySound;
      if (Is(name, "StopSound")) return dkStopSound;
      if (Is(name, "PlayMusic")) return dkPlayMusic;
      return Is(name, "StopMusic") ? dkStopMusic : dkNone;
    case 10:
      if (Is(name, "CreateBump")) return dkCreateBump;
      return Is(name, "DeleteBump") ? dkDeleteBump : dkNone;
    case 11: return Is(name, "SendMessage") ? dkSendMessage : dkNone;
    case 12:
      if (Is(name, "CreateEffect")) return dkCreateEffect;
      if (Is(name, "DeleteEffect")) return dkDeleteEffect;
      return Is(name, "CreateButton") ? dkCreateButton : dkNone;
    case 13:
      if (Is(name, "CreatePicture")) return dkCreatePicture;
      return Is(name, "ChangePicture") ? dkChangePicture : dkNone;
    case 21: return Is(name, "ChangeInterfaceObject") ? dkChangeInterfaceObject : dkNone;
    default: return dkNone;
  }
}

}  // namespace

std::string_view DialogKindName(std::uint8_t kind) {
  switch (kind) {
    case dkCreatePicture: return "CreatePicture";
    case dkChangePicture: return "ChangePicture";
    case dkPlaySound: return "PlaySound";
    case dkStopSound: return "StopSound";
    case dkPlayMusic: return "PlayMusic";
    case dkStopMusic: return "StopMusic";
    case dkCreateEffect: return "CreateEffect";
    case dkDeleteEffect: return "DeleteEffect";
    case dkChangeInterfaceObject: return "ChangeInterfaceObject";
    case dkPause: return "Pause";
    case dkCreateButton: return "CreateButton";
    case dkSendMessage: return "SendMessage";
    case dkCreateBump: return "CreateBump";
    case dkDeleteBump: return "DeleteBump";
    default: return "";
  }
}

namespace {

// The templates ("CreatePattern") of a scene by ID. A scene has a few and they are
// searched in file order; a hostile file may have many, and then they are sorted by ID
// (the first of each ID first).
class TTemplates {
 public:
  explicit TTemplates(const TKavXMLTag& root) {
    for (const auto& child : root.Tags) {
      if (!Is(child->Name, "CreatePattern")) continue;
      if (const TKavParserAttribute* id = child->GetAttributeByName("ID"))
        list_.push_back({id->Value, list_.size(), child.get()});
    }
    sorted_ = list_.size() > kFew;
    if (sorted_) std::sort(list_.begin(), list_.end());
  }
  // The template a Pattern element names; nullptr when there is none.
  const TKavXMLTag* For(const TKavXMLTag& pattern) const {
    const TKavParserAttribute* id = pattern.GetAttributeByName("ID");
    return id != nullptr ? Find(id->Value) : nullptr;
  }

 private:
  static constexpr std::size_t kFew = 16;
  struct TTemplate {
    std::string_view Id;
    std::size_t Order;
    const TKavXMLTag* Tag;
    bool operator<(const TTemplate& o) const { return Id != o.Id ? Id < o.Id : Order < o.Order; }
  };
  const TKavXMLTag* Find(std::string_view id) const {
    if (!sorted_) {
      for (const TTemplate& t : list_)
        if (t.Id == id) return t.Tag;
      return nullptr;
    }
    const auto at = std::lower_bound(list_.begin(), list_.end(), TTemplate{id, 0, nullptr});
    return at != list_.end() && at->Id == id ? at->Tag : nullptr;
  }
  std::vector<TTemplate> list_;
  bool sorted_ = false;
};

// The attribute's value, a "%%N" value replaced by the pattern's first "VN" when it has
// one (compared in place: a scene's lines are mostly such values).
std::string& ValueOf(TKavParserAttribute& a, const TKavXMLTag* pattern) {
  if (pattern == nullptr || a.Value.find("%%") == std::string::npos) return a.Value;
  const std::string_view name = std::string_view(a.Value).substr(2);
  for (const TKavParserAttribute& v : pattern->Attributes) {
    const std::string& n = v.Name;
    if (n.size() == name.size() + 1 && n[0] == 'V' && std::string_view(n).substr(1) == name)
      return const_cast<std::string&>(v.Value);  // only ever copied from (TCommandReader<false>)
  }
  return a.Value;
}

// Reads the attributes of one element into a command; faults are logged, the field
// keeps its default.
//
// Movable: each value is read once and may be taken (the element's own attributes, not
// a pattern's, whose values may fill several commands).
template <bool Movable>
class TCommandReader {
 public:
  TCommandReader(TDialogList& cmd, int index) : cmd_(cmd), index_(index) {}
  ~TCommandReader() {
    if (alphaClamped_)
      LogEngine().AddWarning("TDialog.GetDialogList (" + IntToStr(index_) + ") alpha held to 0..255");
  }
  TCommandReader(const TCommandReader&) = delete;
  TCommandReader& operator=(const TCommandReader&) = delete;

  void Read(std::string_view name, std::string& value) {
    if (name.empty()) return;
    switch (name[0]) {
      case 'A': ReadA(name, value); break;
      case 'B': if (Is(name, "BlikName")) Take(cmd_.BlikName, value); break;
      case 'C': ReadC(name, value); break;
      case 'D': if (Is(name, "Duration")) Int(name, value, cmd_.Duration); break;
      case 'E': if (Is(name, "Enabled")) cmd_.HasEnabled = true, Bool(name, value, cmd_.Enabled); break;
      case 'F': if (Is(name, "FileName")) cmd_.HasFileName = true, Take(cmd_.FileName, value); break;
      case 'I': ReadI(name, value); break;
      case 'M': ReadM(name, value); break;
      case 'P': ReadP(name, value); break;
      case 'S': ReadS(name, value); break;
      case 'T': ReadT(name, value); break;
      case 'V': if (Is(name, "Visible")) cmd_.HasVisible = true, Bool(name, value, cmd_.Visible); break;
      case 'W': if (Is(name, "Width")) Int(name, value, cmd_.Width); break;
      default: break;
    }
  }

 private:
  void ReadA(std::string_view name, std::string& value) {
    if (Is(name, "Alpha")) Byte(name, value, cmd_.Alpha);
    else if (Is(name, "AlphaFrom")) Byte(name, value, cmd_.AlphaFrom);
    else if (Is(name, "AlphaTo")) Byte(name, value, cmd_.AlphaTo);
    else if (Is(name, "AnimeFiles")) Take(cmd_.AnimeFiles, value);
  }
  void ReadC(std::string_view name, std::string& value) {
    if (Is(name, "Caption")) cmd_.HasCaption = true, Take(cmd_.Caption, value);
    else if (Is(name, "Corner")) Take(cmd_.Corner, value);
  }
  void ReadI(std::string_view name, std::string& value) {
    if (Is(name, "ID")) Take(cmd_.ID, value);
    else if (Is(name, "InterfaceObject")) Take(cmd_.InterfaceObject, value);
  }
  void ReadM(std::string_view name, std::string& value) {
    if (Is(name, "Mouse")) {
      cmd_.Mouse.clear();
      if (Is(value, "Left")) return cmd_.Mouse.push_back(TDialogButton::Left);  // as a scene writes it
      if (value.find("Left") != std::string::npos) cmd_.Mouse.push_back(TDialogButton::Left);
      if (value.find("Right") != std::string::npos) cmd_.Mouse.push_back(TDialogButton::Right);
      if (value.find("Middle") != std::string::npos) cmd_.Mouse.push_back(TDialogButton::Middle);
    } else if (Is(name, "MouseDownRect")) {
      Rect(name, value);
    }
  }
  void ReadP(std::string_view name, std::string& value) {
    if (Is(name, "Pos")) Point(name, value, cmd_.Pos);
    else if (Is(name, "PosFrom")) Point(name, value, cmd_.PosFrom);
    else if (Is(name, "PosTo")) Point(name, value, cmd_.PosTo);
    else if (Is(name, "PictureOutputMode")) Take(cmd_.PictureOutputMode, value);
  }
  void ReadS(std::string_view name, std::string& value) {
    if (Is(name, "Size")) Point(name, value, cmd_.Size);
    else if (Is(name, "SelectOnFish")) Int(name, value, cmd_.SelectOnFish);
  }
  void ReadT(std::string_view name, std::string& value) {
    if (Is(name, "Time")) {
      Int(name, value, cmd_.Time);
      cmd_.Time = std::max(cmd_.Time, 0);
    } else if (Is(name, "TextShiftLeft")) {
      cmd_.HasTextShiftLeft = true;
      Int(name, value, cmd_.TextShiftLeft);
    } else if (Is(name, "Type")) {
      Take(cmd_.Type, value);
    }
  }

  void Take(std::string& field, std::string& value) {
    if constexpr (Movable)
      field = std::move(value);
    else
      field = value;
  }

  void Bad(std::string_view name, const std::string& value) {
    LogEngine().AddError("TDialog.GetDialogList (" + IntToStr(index_) + ") " + std::string(name) + "=\"" + value +
                         "\" is no number");
  }
  void Int(std::string_view name, const std::string& value, std::int32_t& out) {
    if (!ReadDecimal(value, out)) Bad(name, value);
  }
  void Bool(std::string_view name, const std::string& value, bool& out) {
    if (!ReadBoolean(value, out)) Bad(name, value);
  }
  void Point(std::string_view name, const std::string& value, TDialogPoint& out) {
    if (!ReadPoint(value, out)) Bad(name, value);
  }
  void Byte(std::string_view name, const std::string& value, std::uint8_t& out) {
    std::int32_t v = 0;
    if (!ReadDecimal(value, v)) return Bad(name, value);
    if (v < 0 || v > 255) alphaClamped_ = true;
    out = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  }
  // Four numbers at the commas; fewer keep the whole screen.
  void Rect(std::string_view name, const std::string& value) {
    std::int32_t v[4] = {};
    std::string_view rest = value;
    for (int i = 0; i < 4; ++i) {
      const std::size_t comma = rest.find(',');
      if (comma == std::string_view::npos && i < 3) {
        LogEngine().AddWarning("TDialog.GetDialogList (" + IntToStr(index_) + ") MouseDownRect=\"" + value +
                               "\" needs four numbers");
        return;
      }
      if (!ReadDecimal(rest.substr(0, comma), v[i])) return Bad(name, value);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    cmd_.MouseDownRect = TDialogRect{v[0], v[1], v[2], v[3]};
  }

  TDialogList& cmd_;
  int index_;
  bool alphaClamped_ = false;
};

// The text ends where the root `root` ends: its closing tag (or the root written as one
// empty element) followed by nothing but blanks and whole comments. The reader keeps what
// it read of a file cut short, an unclosed root or an unfinished last tag, and says
// nothing about it.
bool EndsCleanly(std::string_view text, const TKavXMLTag& root) {
  for (;;) {
    text = Trim(text);
    if (text.size() < 3 || text.substr(text.size() - 3) != "-->") break;
    const std::size_t open = text.rfind("<!--");
    if (open == std::string_view::npos) return false;
    text = text.substr(0, open);
  }
  if (text.empty() || text.back() != '>') return false;
  if (text.size() >= 2 && text[text.size() - 2] == '/') return root.Tags.empty();
  const std::size_t close = text.rfind("</");
  return close != std::string_view::npos && Trim(text.substr(close + 2, text.size() - close - 3)) == root.Name;
}

}  // namespace

// "Picture.png:ms;Picture.png:ms;"
TAnime ParseAnimeFiles(std::string_view text, int* bad) {
  TAnime frames;
  int faults = 0;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view entry = Trim(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    if (entry.empty()) continue;
    const std::size_t colon = entry.find(':');
    TOneAnime frame;
    frame.Picture = std::string(Trim(entry.substr(0, colon)));
    bool ok = !frame.Picture.empty();
    if (ok && colon != std::string_view::npos) {
      const std::string_view ms = Trim(entry.substr(colon + 1));
      if (!ms.empty()) ok = ReadDecimal(ms, frame.Time) && frame.Time > 0;
    }
    if (ok)
      frames.push_back(std::move(frame));
    else
      ++faults;
  }
  if (bad != nullptr) *bad = faults;
  return frames;
}

// The commands of the first element, read straight from the document: plain children
// as they are, templates left out, each "Pattern" replaced by the children of the first
// template with its ID. A template's own Pattern children are read as plain elements, so
// the expansion is one level and cannot grow beyond templates x uses.
//
// The document is the caller's own and read once: the element's own names and values
// are moved into the commands, a template's (read once per use) are copied.
void TDialog::TImpl::ReadCommands(TDialog& d, TKavXMLTag& root) {
  const TTemplates templates(root);
  std::size_t count = 0;
  for (const auto& child : root.Tags) {
    if (Is(child->Name, "CreatePattern")) continue;
    if (!Is(child->Name, "Pattern")) {
      ++count;
    } else if (const TKavXMLTag* t = templates.For(*child)) {
      count += t->Tags.size();
    }
  }
  d.Commands.reserve(count);
  for (const auto& child : root.Tags) {
    if (Is(child->Name, "CreatePattern")) continue;
    if (!Is(child->Name, "Pattern")) {
      ReadCommand(d, *child, nullptr);
    } else if (const TKavXMLTag* t = templates.For(*child)) {
      for (const auto& part : t->Tags) ReadCommand(d, *part, child.get());
    }
  }
}

// One command from `tag`; `pattern` is the Pattern element whose "V" attributes fill
// the "%%" values (nullptr outside a pattern).
void TDialog::TImpl::ReadCommand(TDialog& d, TKavXMLTag& tag, const TKavXMLTag* pattern) {
  const auto index = static_cast<std::int32_t>(d.Commands.size());
  TDialogList& cmd = d.Commands.emplace_back();
  cmd.Kind = KindOf(tag.Name);
  if (cmd.Kind == dkNone && Is(tag.Name, "EndForSkip") && d.SkipIndex < 0) d.SkipIndex = index;
  if (pattern == nullptr) {
    TCommandReader<true> reader(cmd, index);
    for (TKavParserAttribute& a : tag.Attributes) reader.Read(a.Name, a.Value);
    if (cmd.Kind == dkNone) cmd.Element = std::move(tag.Name);
  } else {
    TCommandReader<false> reader(cmd, index);
    for (TKavParserAttribute& a : tag.Attributes) reader.Read(a.Name, ValueOf(a, pattern));
    if (cmd.Kind == dkNone) cmd.Element = tag.Name;
  }
}

bool TDialog::LoadFromFile(const std::string& fileName) {
  const std::string flag = host_.FromArchive() ? "-1" : "0";
  std::string bytes;
  IDialogHost::TRead read = IDialogHost::TRead::Missing;
  try {
    read = host_.ReadContentFile(fileName, bytes);
  } catch (...) {
    read = IDialogHost::TRead::Missing;
  }
  if (read != IDialogHost::TRead::Ok) {
    Commands.clear();
    SkipIndex = -1;
    FileName = fileName;
    LogEngine().AddError("TDialog.LoadFromFile (" + fileName + ", " + flag + ",...) " +
                         (read == IDialogHost::TRead::Refused ? "File refused" : "File not found"));
    return false;
  }
  return LoadFromText(fileName, bytes, host_.FromArchive());
}

bool TDialog::LoadFromText(const std::string& fileName, std::string_view text, bool fromArchive) {
  std::string where;
  where.reserve(fileName.size() + 48);  // room for " - Done" too
  where.append("TDialog.LoadFromFile (").append(fileName).append(fromArchive ? ", -1,...)" : ", 0,...)");
  SkipIndex = -1;
  FileName = fileName;
  try {
    TKavParser parser;
    const bool parsed = parser.LoadFromString(text);
    // The previous scene's commands go after the reading: their many small blocks, freed
    // before it, would leave the allocator sorting them while the document is built.
    Commands.clear();
    if (!parsed) {
      LogEngine().AddError(where + " " + parser.LastError);
      return false;
    }
    // One complaint at most; what was read of a damaged file still plays.
    if (parser.Tags.empty()) {
      LogEngine().AddWarning(where + " has no root element, not Dialog");
      return false;
    }
    TKavXMLTag& root = *parser.Tags.front();
    if (root.Name != "Dialog") {
      LogEngine().AddWarning(where + " root is " + root.Name + ", not Dialog");
      return false;
    }
    if (!parser.LastError.empty())
      LogEngine().AddWarning(where + " " + parser.LastError);
    else if (!EndsCleanly(text, root))
      LogEngine().AddWarning(where + " is cut off: it ends before </Dialog>");
    TImpl::ReadCommands(*this, root);
    LogEngine().AddHint(where.append(" - Done"));
    return true;
  } catch (...) {
    Commands.clear();
    SkipIndex = -1;
    LogEngine().AddError(where);
    return false;
  }
}

}  // namespace kav
