#pragma once
// The optional logo buttons of "AddLogo.xml" beside the executable: each <Logo> child of
// the file's first element becomes a label "AddLogo" + k (k its index among the
// children, from 0) in the window its <Parent> names, with pictures read from disk
// beside the file, an optional caption in "KavUnicode", and, with a <URL>, a mouse-up
// script "ExecMethod Method="AddLogoMouseUp";" whose handler opens LogoUrls[k].
//
//   <Logos>
//     <Logo>
//       <Parent>WTitle</Parent>
//       <Position x="648" y="545"/>
//       <Picture>QuilloryBadge.png</Picture>           normal look (optional)
//       <PictureMouseOn>QuilloryBadgeOn.png</PictureMouseOn>     hover (optional)
//       <PictureMouseDown>QuilloryBadgeDown.png</PictureMouseDown> pressed (optional)
//       <Caption>Quillory</Caption>                     text (optional)
//       <Color Caption="$E0F6FF" MouseOverCaption="$B8F0FF"/>  text colours (optional)
//       <URL>https://quillory.example.com/</URL>
//     </Logo>
//   </Logos>
//
// A <URL Source="registry">HKEY_CURRENT_USER\Software\Maker\Game.ValueName</URL> names a
// setting instead of an address; see ReadRegistrySetting below.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavParser.h"

namespace kav {
class TKavInterfaceEngine;
class TKavSurfaceEngine;
}  // namespace kav

// The value a registry-sourced text names, read from the installation's settings file
// "settings.ini" (there is no registry here). `text` has the form
// root\key path.value name; the root is dropped, the rest is split at its first ".".
// A "name=value" line matches when its name equals the value name (without regard to
// case) and it stands either before the file's first [section] or in a section whose
// name is the key path ("\" and "/" alike, without regard to case). `found` is false
// when the text has no "\" or ".", or when no line matches.
std::string ReadRegistrySetting(std::string_view iniText, std::string_view text, bool& found);

// The k of a widget name "AddLogo" + k as the loader writes it (decimal, no sign, no
// leading zeros); -1 for any other name.
int LogoIndexFromWidgetName(std::string_view widgetName);

// True for the addresses a logo may open: "http://", "https://" and "mailto:" (without
// regard to case), with something after the scheme and no control characters.
bool IsOpenableLogoUrl(std::string_view url);

class TAdditionalButtons {
 public:
  using TUrlOpener = std::function<bool(const std::string& url)>;

  // The engines are not owned and must outlive this object. An empty opener means
  // platform::OpenUrl.
  TAdditionalButtons(kav::TKavInterfaceEngine& ui, kav::TKavSurfaceEngine& surfaces, TUrlOpener opener = {});

  // Reads the file (from disk; a missing file is no fault) and creates the labels.
  // Labels of an earlier call are replaced; LogoUrls starts empty. Pictures and
  // settings.ini are looked up in the file's own folder.
  void LoadAdditionalButtons(const std::string& path);
  // The handler of the logos' mouse-up script: opens the URL of the clicked label.
  void AddLogoMouseUp(const std::string& widgetName);

  // Index k holds the URL of the label "AddLogo" + k; empty for children that gave
  // none (or made no label).
  std::vector<std::string> LogoUrls;
  // The surfaces the logos loaded, in loading order.
  std::vector<std::string> LogoPictures;
  // The names of the labels made by the last load.
  std::vector<std::string> LogoLabels;

 private:
  struct TLogoLook;
  void LoadLogo(const kav::TKavXMLTag& logo, int k, const std::string& url);
  bool ReadLook(const kav::TKavXMLTag& logo, TLogoLook& look);
  std::string LoadPicture(const kav::TKavXMLTag& logo, const char* element);
  void CreateLabel(const std::string& name, const std::string& window, const TLogoLook& look);
  std::string ResolveUrl(const kav::TKavXMLTag& url) const;
  void RemoveEarlierLabels();

  std::string path_;    // the file being read
  std::string folder_;  // its folder, with a trailing separator

  kav::TKavInterfaceEngine& ui_;
  kav::TKavSurfaceEngine& surfaces_;
  TUrlOpener opener_;
};
