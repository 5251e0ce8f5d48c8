#include "app/AdditionalButtons.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavLabel.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr std::string_view kLabelPrefix = "AddLogo";
constexpr const char* kFontName = "KavUnicode";
constexpr const char* kMouseUpScript = "ExecMethod Method=\"AddLogoMouseUp\";";

// The folder part of a path, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Text(const kav::TKavXMLTag* tag) { return tag ? kav::TrimCopy(tag->Text) : std::string(); }

const std::string* Attribute(const kav::TKavXMLTag* tag, std::string_view name) {
  const kav::TKavParserAttribute* a = tag ? tag->GetAttributeByName(name) : nullptr;
  return a ? &a->Value : nullptr;
}

// Key paths compare as the registry compares them: without regard to case, and the
// settings file may write "/" for "\".
std::string KeyPathForm(std::string_view path) {
  std::string out = kav::LowerCaseAscii(kav::Trim(path));
  for (char& c : out)
    if (c == '/') c = '\\';
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// "name = value" with the value's quotes removed; false for other lines.
bool SplitSetting(std::string_view line, std::string_view& name, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  name = kav::Trim(line.substr(0, eq));
  value = kav::Trim(line.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

// The value of valueName in the part of the settings text that stands for keyPath.
bool FindSetting(std::string_view ini, const std::string& keyPath, std::string_view valueName, std::string& out) {
  if (ini.substr(0, 3) == "\xEF\xBB\xBF") ini.remove_prefix(3);  // a byte order mark
  bool inKey = true;  // lines before the first section belong to every key
  while (!ini.empty()) {
    const std::size_t end = ini.find('\n');
    const std::string_view line = kav::Trim(ini.substr(0, end));
    ini = end == std::string_view::npos ? std::string_view() : ini.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      inKey = close != std::string_view::npos && KeyPathForm(line.substr(1, close - 1)) == keyPath;
      continue;
    }
    std::string_view name, value;
    if (inKey && SplitSetting(line, name, value) && kav::SameTextAscii(name, valueName)) {
      out = std::string(value);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ReadRegistrySetting(std::string_view iniText, std::string_view text, bool& found) {
  found = false;
  text = kav::Trim(text);
  const std::size_t root = text.find('\\');
  if (root == std::string_view::npos) return {};
  const std::string_view rest = text.substr(root + 1);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return {};
  std::string value;
  found = FindSetting(iniText, KeyPathForm(rest.substr(0, dot)), kav::Trim(rest.substr(dot + 1)), value);
  return found ? value : std::string();
}

// The design reads "characters 8 to 10" of the name (1-based: the three characters
// after "AddLogo"), which would cut k = 1000 to 100. Every digit after the prefix is
// read instead, and the name must be exactly the one the loader made for that k, so
// "AddLogo007" or "AddLogo5x" open nothing.
int LogoIndexFromWidgetName(std::string_view widgetName) {
  if (!widgetName.starts_with(kLabelPrefix)) return -1;
  const std::string_view digits = widgetName.substr(kLabelPrefix.size());
  if (digits.empty() || digits.size() > 9) return -1;
  for (const char c : digits)
    if (c < '0' || c > '9') return -1;
  const std::optional<std::int32_t> k = kav::ParseInt(digits);
  if (!k || kav::IntToStr(*k) != digits) return -1;
  return *k;
}

bool IsOpenableLogoUrl(std::string_view url) {
  for (const char c : url)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  for (const std::string_view scheme : {"http://", "https://", "mailto:"})
    if (url.size() > scheme.size() && kav::SameTextAscii(url.substr(0, scheme.size()), scheme)) return true;
  return false;
}

// ---------------------------------------------------------------------------

struct TAdditionalButtons::TLogoLook {
  std::string Window;
  int X = 0, Y = 0;
  std::string Picture, HoverPicture, DownPicture;  // surface names; empty when none
  std::string Caption;
  std::int32_t Color = 0, HoverColor = 0;
  std::string Url;
};

TAdditionalButtons::TAdditionalButtons(kav::TKavInterfaceEngine& ui, kav::TKavSurfaceEngine& surfaces,
                                       TUrlOpener opener)
    : ui_(ui), surfaces_(surfaces), opener_(std::move(opener)) {
  if (!opener_) opener_ = [](const std::string& url) { return platform::OpenUrl(url); };
}

void TAdditionalButtons::LoadAdditionalButtons(const std::string& path) {
  RemoveEarlierLabels();
  LogoUrls.clear();
  path_ = path;
  folder_ = FolderOf(path);
  try {
    if (!platform::FileExists(path)) return;  // the file is optional
    std::string text;
    if (!platform::ReadFile(path, text)) throw std::runtime_error("the file cannot be read");
    kav::TKavParser parser;
    if (!kav::Trim(text).empty() && !parser.LoadFromString(text)) throw std::runtime_error(parser.LastError);
    const kav::TKavXMLTag* list = parser.GetTag(0);
    if (list == nullptr) {
      Log().AddWarning(path + "XML file does not has tags!");
      return;
    }
    for (std::size_t k = 0; k < list->Tags.size(); ++k) {
      const kav::TKavXMLTag& child = *list->Tags[k];
      const kav::TKavXMLTag* url = child.GetTagByName("URL");
      const std::string address = url ? ResolveUrl(*url) : std::string();
      if (child.Name == "Logo") LoadLogo(child, static_cast<int>(k), address);
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.LoadAdditionalButtons! ") + e.what());
  }
}

void TAdditionalButtons::AddLogoMouseUp(const std::string& widgetName) {
  try {
    const int k = LogoIndexFromWidgetName(widgetName);
    if (k < 0 || k >= static_cast<int>(LogoUrls.size())) return;
    const std::string& url = LogoUrls[static_cast<std::size_t>(k)];
    if (url.empty()) return;
    if (!IsOpenableLogoUrl(url)) {
      Log().AddWarning("TKavGameEngine.AddLogoMouseUp (" + widgetName + ") - not a web address: " + url);
      return;
    }
    if (!opener_(url)) Log().AddWarning("TKavGameEngine.AddLogoMouseUp (" + url + ") - the browser did not start");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.AddLogoMouseUp ") + e.what());
  }
}

// ---------------------------------------------------------------------------
// One logo

void TAdditionalButtons::LoadLogo(const kav::TKavXMLTag& logo, int k, const std::string& url) {
  const std::string name = std::string(kLabelPrefix) + kav::IntToStr(k);
  const std::string where = "TKavGameEngine.LoadAdditionalButtons (" + path_ + ", " + name + ")";
  TLogoLook look;
  look.Url = url;
  if (!ReadLook(logo, look)) return;
  if (ui_.GetObjectByName(name) != nullptr) {
    Log().AddWarning(where + " - the interface already has a widget of that name");
    return;
  }
  if (look.Picture.empty() && look.Caption.empty()) {
    Log().AddWarning(where + " - neither a picture nor a caption to show");
    return;
  }
  CreateLabel(name, look.Window, look);
  if (!url.empty()) {
    if (LogoUrls.size() <= static_cast<std::size_t>(k)) LogoUrls.resize(static_cast<std::size_t>(k) + 1);
    LogoUrls[static_cast<std::size_t>(k)] = url;
  }
}

// Position, window, pictures, caption and colours. False, with a warning, when the
// logo has no place: no Position with whole numbers x and y, or no existing window.
bool TAdditionalButtons::ReadLook(const kav::TKavXMLTag& logo, TLogoLook& look) {
  const std::string where = "TKavGameEngine.LoadAdditionalButtons (" + path_ + ") - Logo";
  const kav::TKavXMLTag* position = logo.GetTagByName("Position");
  const std::string* x = Attribute(position, "x");
  const std::string* y = Attribute(position, "y");
  const std::optional<std::int32_t> left = x ? kav::ParseInt(kav::Trim(*x)) : std::nullopt;
  const std::optional<std::int32_t> top = y ? kav::ParseInt(kav::Trim(*y)) : std::nullopt;
  look.Window = Text(logo.GetTagByName("Parent"));
  if (!left || !top) {
    Log().AddWarning(where + " without a Position x=\"..\" y=\"..\" in whole numbers");
    return false;
  }
  if (ui_.GetObjectAs<kav::TKavForm>(look.Window) == nullptr) {
    Log().AddWarning(where + " - the Parent window \"" + look.Window + "\" does not exist");
    return false;
  }
  // Held to the interface's coordinate limit, as a window file's places are.
  constexpr std::int32_t kMax = kav::TKavInterfaceObject::MaxCoordinate;
  look.X = std::clamp(*left, -kMax, kMax), look.Y = std::clamp(*top, -kMax, kMax);
  look.Picture = LoadPicture(logo, "Picture");
  look.HoverPicture = LoadPicture(logo, "PictureMouseOn");
  look.DownPicture = LoadPicture(logo, "PictureMouseDown");
  if (look.HoverPicture.empty()) look.HoverPicture = look.Picture;
  if (look.DownPicture.empty()) look.DownPicture = look.Picture;
  look.Caption = Text(logo.GetTagByName("Caption"));
  const kav::TKavXMLTag* color = logo.GetTagByName("Color");
  const std::string* normal = Attribute(color, "Caption");
  const std::string* hover = Attribute(color, "MouseOverCaption");
  look.Color = normal ? kav::StrToIntDef(kav::Trim(*normal), 0) : 0;
  // Without a hover colour the text keeps its colour under the mouse (a label's own
  // hover colour would be black).
  look.HoverColor = hover ? kav::StrToIntDef(kav::Trim(*hover), look.Color) : look.Color;
  return true;
}

// Loads the picture an element names from the file's folder, under its name in lower
// case, unless a surface of that name exists. The surface name, or empty when there is
// no such element or the picture could not be loaded (the loader has said why).
std::string TAdditionalButtons::LoadPicture(const kav::TKavXMLTag& logo, const char* element) {
  const std::string surface = kav::LowerCaseAscii(Text(logo.GetTagByName(element)));
  if (surface.empty()) return {};
  if (surfaces_.GetSurfaceIndex(surface) >= 0) return surface;
  const std::string file = platform::ResolvePath(folder_ + surface);
  const bool loaded = surface.ends_with("png") ? surfaces_.CreateSurfaceByPNGFromFile(surface, file)
                                               : surfaces_.CreateSurfaceByJPGFromFile(surface, file);
  if (!loaded) return {};
  LogoPictures.push_back(surface);
  return surface;
}

void TAdditionalButtons::CreateLabel(const std::string& name, const std::string& window, const TLogoLook& look) {
  const int index = ui_.AddObject(name, window, "TKavLabel");
  auto* label = dynamic_cast<kav::TKavLabel*>(ui_.GetObject(index));
  if (label == nullptr) throw std::runtime_error("the label " + name + " could not be created");
  LogoLabels.push_back(name);
  label->SetParent();
  if (auto* form = ui_.GetObjectAs<kav::TKavForm>(window)) form->RebuildChildren();
  label->SetVisible(true);
  label->SetAlpha(255);
  label->SetPictureAlpha(255);
  label->SetLeft(look.X);
  label->SetTop(look.Y);
  label->SetFontName(kFontName);
  label->Color = look.Color;
  label->MouseOverColor = look.HoverColor;
  if (!look.Picture.empty()) {
    label->SetAutoSize(kav::TAutoSize::asPicture);
    label->SetPicture(look.Picture);
  } else if (!look.Caption.empty()) {
    const kav::TKavFont* font = ui_.FontEngine ? ui_.FontEngine->GetFont(kFontName) : nullptr;
    label->SetWidth(font ? font->TextWidth(std::string_view(look.Caption)) : 0);
    label->SetHeight(font ? font->Height : 0);
  }
  label->SetMouseOverPicture(look.HoverPicture);
  label->SetMouseDownPicture(look.DownPicture);
  label->SetCaption(look.Caption);
  if (!look.Url.empty()) label->OnMouseUp = kMouseUpScript;
  label->Refresh();
}

// The text of a URL element; with Source="registry" the setting it names, when the
// settings file has it (else the text as it stands, as when a registry key cannot be
// opened: such a text is no web address, and a click on its logo opens nothing).
std::string TAdditionalButtons::ResolveUrl(const kav::TKavXMLTag& url) const {
  std::string text = kav::TrimCopy(url.Text);
  const std::string* source = Attribute(&url, "Source");
  if (source == nullptr || !kav::SameTextAscii(kav::Trim(*source), "registry")) return text;
  const std::string settings = folder_ + "settings.ini";
  std::string ini;
  if (!platform::FileExists(settings) || !platform::ReadFile(settings, ini)) return text;
  bool found = false;
  std::string value = ReadRegistrySetting(ini, text, found);
  return found ? value : text;
}

void TAdditionalButtons::RemoveEarlierLabels() {
  for (const std::string& name : LogoLabels) ui_.DeleteObject(name);
  LogoLabels.clear();
}
