#pragma once
// The font engine: owns the game's bitmap fonts (TKavFont), loads them from font
// files ("KavFont" root element, one attribute per property) on disk or in the
// archive, measures and wraps text, and keeps the glyph-run buffer that every text
// draw fills before handing the run to the renderer's DrawChars.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavInterfaces.h"

namespace kav {

class TFileFolder;
struct TKavMemoryStream;
class TKavXMLTag;

class TKavFontEngine : public TKavEngine {
 public:
  static constexpr std::size_t kRunCapacity = 3000;  // grows for longer texts

  TKavFontEngine();

  // Parses the file; when its first element is "KavFont", creates a font from it.
  // False when the file cannot be read or parsed or a property cannot be set (logged).
  bool LoadFromFile(const std::string& path);
  // The same from memory, without the element-name check; false on a fault (the font
  // made so far stays, with the properties set before the fault). Not logged.
  bool LoadFromStream(const TKavMemoryStream& stream);
  bool LoadFromFileFolder(const std::string& fileName, TFileFolder& archive);
  // list: one font file name without extension per line (+ ".xml"); blank lines skipped.
  void LoadFontsFromFiles(const std::string& list);
  void LoadFontsFromFileFolder(const std::string& list, TFileFolder& archive);
  // The Picture of every font in font order, joined by CR LF; empty pictures skipped.
  std::string GetPictureList() const;

  // Inserts CR LF so that each line fits `width` in the named font; empty when there
  // is no such font. A word wider than the width is cut where it stops fitting.
  std::u16string WrapText(std::string_view fontName, int width, std::u16string_view text) const;
  std::string WrapText(std::string_view fontName, int width, std::string_view utf8) const;

  TKavFont* GetFont(std::string_view name) const { return GetObjectAs<TKavFont>(name); }

  std::shared_ptr<IKavGraphic> Renderer;  // handed over by the frame

  // Glyph run filled by TKavFont::TextOut: source rectangles (inclusive) and pen
  // positions, one per character.
  std::vector<TRect> RunRects;
  std::vector<TKavPoint> RunPoints;
  std::u16string TextBuffer;  // scratch for UTF-8 text

 private:
  void CreateFontFromTag(const TKavXMLTag& tag);
};

}  // namespace kav
