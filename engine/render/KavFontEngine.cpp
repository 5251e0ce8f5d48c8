/*
 * Loads bitmap fonts from XML font files on disk or in a file archive, turning the root element's
 * attributes into a TKavFont that the engine owns, and wraps text to a width using the fonts'
 * glyph widths. Every load path ends in CreateFontFromTag; the file and archive paths log their
 * failures, while the stream path only returns false. The run buffers are sized once here and
 * filled later by TKavFont::TextOut.
 */
#include "engine/render/KavFontEngine.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/FileFolder.h"

namespace kav {

// Both run buffers start with kRunCapacity (3000) default elements, so texts up to that length fit
// without growing them.
TKavFontEngine::TKavFontEngine() : RunRects(kRunCapacity), RunPoints(kRunCapacity) {}

void TKavFontEngine::CreateFontFromTag(const TKavXMLTag& tag) {
  // The font is handed to the engine before any property is set, so a throw from SetPropertyText
  // leaves it registered with the properties set up to that point; the raw pointer stays valid
  // because the engine owns the object.
  auto owned = std::make_unique<TKavFont>();
  TKavFont* font = owned.get();
  AddObject(std::move(owned));
  for (const TKavParserAttribute& a : tag.Attributes) {
    if (a.Name == "Name")
      font->SetName(a.Value);  // through SetName: a duplicate name is reported
    else
      font->SetPropertyText(a.Name, a.Value);
  }
}

bool TKavFontEngine::LoadFromFile(const std::string& path) {
  TKavParser parser;
  const std::string prefix = "TKavFontEngine.LoadFromFile(" + path + ") - ";
  if (!parser.LoadFromFile(path)) {
    LogEngine().AddError(prefix + "Error loading file! " + parser.LastError);
    return false;
  }
  const TKavXMLTag* root = parser.GetTag(0);
  // Only the first tag is examined; any other root name is refused before a font is created.
  if (root == nullptr || root->Name != "KavFont") {
    LogEngine().AddError(prefix + "Not a font file!");
    return false;
  }
  // A property that cannot be set throws out of CreateFontFromTag; the failure is logged and
  // reported as false, but the font already added stays.
  try {
    CreateFontFromTag(*root);
  } catch (const std::exception& e) {
    LogEngine().AddError(prefix + "Error loading file! " + e.what());
    return false;
  }
  return true;
}

bool TKavFontEngine::LoadFromStream(const TKavMemoryStream& stream) {
  TKavParser parser;
  if (!parser.LoadFromMemory(stream.Data(), stream.Size())) return false;
  const TKavXMLTag* root = parser.GetTag(0);
  // Unlike LoadFromFile, any root element name is accepted here.
  if (root == nullptr) return false;
  try {
    CreateFontFromTag(*root);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TKavFontEngine::LoadFromFileFolder(const std::string& fileName, TFileFolder& archive) {
  const std::string prefix = "TKavFontEngine.LoadFromFileFolder(" + fileName;
  // GetFileStream is called only once the archive reports an index for the name; a missing file
  // and a null stream end in the same error.
  TKavMemoryStream* stream = archive.GetFileIndex(fileName) < 0 ? nullptr : archive.GetFileStream(fileName);
  if (stream == nullptr) {
    LogEngine().AddError(prefix + ") - File do not exists in folder!");
    return false;
  }
  if (!LoadFromStream(*stream)) {
    LogEngine().AddError(prefix + ") - Error loading file!");
    return false;
  }
  LogEngine().AddHint(prefix + ",..) - Done");
  return true;
}

void TKavFontEngine::LoadFontsFromFiles(const std::string& list) {
  // Each failure is logged inside LoadFromFile and the loop goes on with the next name; nothing is
  // returned.
  for (const std::string& name : NonBlankLines(list)) LoadFromFile(name + ".xml");
}

void TKavFontEngine::LoadFontsFromFileFolder(const std::string& list, TFileFolder& archive) {
  for (const std::string& name : NonBlankLines(list)) LoadFromFileFolder(name + ".xml", archive);
}

std::string TKavFontEngine::GetPictureList() const {
  std::string out;
  // Objects that are not fonts and fonts without a Picture are skipped; the separator goes only
  // between entries, so there is no trailing CR LF.
  for (const auto& object : Objects()) {
    const auto* font = dynamic_cast<const TKavFont*>(object.get());
    if (font == nullptr || font->Picture.empty()) continue;
    if (!out.empty()) out += "\r\n";
    out += font->Picture;
  }
  return out;
}

// Widths add up character by character, so the line and the word keep running sums
// instead of being measured again at every step.
std::u16string TKavFontEngine::WrapText(std::string_view fontName, int width, std::u16string_view text) const {
  const TKavFont* font = GetFont(fontName);
  if (font == nullptr) return {};
  // Widths are widened to long long so the running sums cannot overflow int.
  auto w = [font](char16_t c) { return static_cast<long long>(font->TextWidth(std::u16string_view(&c, 1))); };
  const long long space = w(u' ');
  std::u16string line, word, result;
  long long lineW = 0, wordW = 0;
  bool broken = false;
  const std::size_t n = text.size();
  // Example, every character 5 wide, width 20, text "ab cd": "a" and "b" build the word (10); the
  // space moves "ab " onto the line (lineW 15); "c" starts a new word; at the last character "d",
  // lineW + wordW is 20, not under 20, so "ab" is written out and "cd" follows after CR LF, giving
  // "ab\r\ncd".
  for (std::size_t pos = 1; pos <= n; ++pos) {
    const char16_t c = text[pos - 1];
    const bool last = pos == n;
    const long long cw = w(c);
    const long long m = last ? wordW : wordW + cw;
    // A character joins the current word unless it is a space, the last character, or would make
    // the word reach the width.
    if (c != u' ' && !last && m < width) {
      word += c, wordW += cw;
      continue;
    }
    // broken marks that the word plus the current character reached the width; such a word is then
    // joined to the line without a space and the current character starts the next word.
    if (m >= width) broken = true;
    // The fit test uses the line plus the word as built so far, without the current character.
    if (lineW + wordW < width) {
      if (last) {
        result.append(line).append(word) += c;
      } else if (broken) {
        line += word, lineW += wordW;
        word.assign(1, c), wordW = cw;
        broken = false;
      } else {
        line.append(word) += u' ', lineW += wordW + space;
        word.clear(), wordW = 0;
      }
      continue;
    }
    // The word does not fit after the line: the line is written out, followed by CR LF unless this
    // is the last character, and the word starts the next line.
    result += line;
    if (!last) result += u"\r\n";
    if (!broken && !last) {
      line.assign(word) += u' ', lineW = wordW + space;
      word.clear(), wordW = 0;
      continue;
    }
    line = word, lineW = wordW;
    word.assign(1, c), wordW = cw;
    if (last) result.append(u"\r\n").append(line).append(word);
  }
  return result;
}

std::string TKavFontEngine::WrapText(std::string_view fontName, int width, std::string_view utf8) const {
  // Converts to UTF-16 and back; an unknown font gives an empty string.
  return Utf16ToUtf8(WrapText(fontName, width, std::u16string_view(Utf8ToUtf16(utf8))));
}

}  // namespace kav
