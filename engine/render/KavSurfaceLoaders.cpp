// Surface loaders: PNG and JPEG pictures from disk or from the resource archive, and
// the JPEG + greyscale-PNG pair that stores a large picture with its mask.
//
// A picture is decoded into a record of its own and enters the store only when it
// decoded completely, so a broken picture leaves no surface behind; each failure
// writes one log line.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavImageDecoders.h"
#include "engine/render/KavSurfaceEngine.h"
#include "platform/Paths.h"

namespace kav {

namespace {

// "TKavSurfaceEngine.<operation>(<name>,<source>"; callers add the rest.
std::string Prefix(const char* operation, const std::string& name, const std::string& source) {
  return std::string("TKavSurfaceEngine.") + operation + "(" + name + "," + source;
}

// Where the file name begins (after the last folder separator).
std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the file name, or npos.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : LowerCaseAscii(std::string_view(path).substr(dot));
}

// The file name with its extension replaced (or, without one, appended).
std::string ChangeExtension(const std::string& path, const char* extension) {
  return path.substr(0, std::min(ExtensionDot(path), path.size())) + extension;
}

const std::uint8_t* Bytes(const std::string& data) { return reinterpret_cast<const std::uint8_t*>(data.data()); }

// ---- Row stores (called from inside the decoders; they must not throw) --------------

struct PlaneTarget {
  std::uint8_t* pixels;
  std::uint8_t* alpha;
  int width;
  bool takeAlpha;  // the file's own alpha channel; otherwise the alpha plane stays 255
};

void StoreColourRow(void* context, int y, const std::uint8_t* row, int channels) noexcept {
  const auto& t = *static_cast<const PlaneTarget*>(context);
  const std::size_t offset = static_cast<std::size_t>(y) * t.width * 3;
  std::uint8_t* p = t.pixels + offset;
  if (channels == 3) {
    std::memcpy(p, row, static_cast<std::size_t>(t.width) * 3);
    return;
  }
  std::uint8_t* a = t.alpha + offset;
  for (int x = 0; x < t.width; ++x, p += 3, a += 3, row += 4) {
    p[0] = row[0];
    p[1] = row[1];
    p[2] = row[2];
    if (t.takeAlpha) a[0] = a[1] = a[2] = row[3];
  }
}

void StoreGreyAsAlphaRow(void* context, int y, const std::uint8_t* row, int /*channels: 1*/) noexcept {
  const auto& t = *static_cast<const PlaneTarget*>(context);
  std::uint8_t* a = t.alpha + static_cast<std::size_t>(y) * t.width * 3;
  for (int x = 0; x < t.width; ++x, a += 3) a[0] = a[1] = a[2] = row[x];
}

// ---- Whole pictures ------------------------------------------------------------------

// Sizes the planes of a record for a decoded picture (the decoders keep both sides
// within kMaxSurfaceSide and the area within kMaxSurfacePixels, so the byte count
// cannot overflow). May throw bad_alloc.
void SizeRecord(TKavSurface& s, int width, int height) {
  s.Width = width;
  s.Height = height;
  s.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
}

bool DecodePng(const std::uint8_t* data, std::size_t size, TKavSurface& s) {
  TPngDecoder decoder(data, size);
  if (!decoder.ReadHeader()) return false;
  SizeRecord(s, decoder.Width(), decoder.Height());
  s.Alpha.assign(s.Pixels.size(), 255);
  const int type = decoder.ColorType();
  PlaneTarget target{s.Pixels.data(), s.Alpha.data(), s.Width, type == kPngGreyAlpha || type == kPngRgbAlpha};
  return decoder.ReadRows(TPngDecoder::Layout::Colour, StoreColourRow, &target);
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, TKavSurface& s) {
  TJpegDecoder decoder(data, size);
  if (!decoder.ReadHeader()) return false;
  SizeRecord(s, decoder.Width(), decoder.Height());
  if (!decoder.ReadRows(s.Pixels.data())) return false;
  s.Alpha.assign(s.Pixels.size(), 255);
  return true;
}

using DecodeFunction = bool (*)(const std::uint8_t*, std::size_t, TKavSurface&);

// Decodes into `s` (Name and SourceName set by the caller); false on any failure,
// running out of memory for a huge picture included.
bool DecodeInto(DecodeFunction decode, const std::uint8_t* data, std::size_t size, TKavSurface& s) {
  try {
    return decode(data, size, s);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

// ---- PNG and JPEG, from disk and from the archive ---------------------------------------
//
// `text` is the message prefix up to the closing parenthesis:
// "TKavSurfaceEngine.<operation>(<name>,<path>" on disk, the archive name followed by
// ",.." in the archive.

bool TKavSurfaceEngine::AddDecodedPicture(const std::string& name, const std::string& source,
                                          const std::string& text, const std::string* bytes,
                                          TPictureDecoder decode) {
  TKavSurface s;
  s.Name = name;
  s.SourceName = source;
  if (bytes == nullptr || !DecodeInto(decode, Bytes(*bytes), bytes->size(), s)) {
    LogEngine().AddError(text + ") - Error loading file!");
    return false;
  }
  AddSurface(std::move(s));
  LogEngine().AddHint(text + ") - Done");
  return true;
}

bool TKavSurfaceEngine::LoadPictureFromDisk(const std::string& name, const std::string& path,
                                            const char* operation, TPictureDecoder decode) {
  const std::string text = Prefix(operation, name, path);
  if (GetSurfaceIndex(name) >= 0) {
    LogEngine().AddWarning(text + ") - Surface already exists!");
    return false;
  }
  if (!platform::FileExists(path)) {
    LogEngine().AddWarning(text + ") - File does not exists!");
    return false;
  }
  std::string bytes;
  const bool read = platform::ReadFile(path, bytes);
  return AddDecodedPicture(name, path, text, read ? &bytes : nullptr, decode);
}

bool TKavSurfaceEngine::LoadPictureFromArchive(const std::string& name, const std::string& fileName,
                                               TFileFolder& archive, const char* operation,
                                               TPictureDecoder decode) {
  const std::string text = Prefix(operation, name, fileName) + ",..";
  if (GetSurfaceIndex(name) >= 0) {
    LogEngine().AddWarning(text + ") - Surface already exists!");
    return false;
  }
  if (archive.GetFileIndex(fileName) < 0) {
    LogEngine().AddWarning(text + ") - File does not exists in folder!");
    return false;
  }
  const TKavMemoryStream* stream = nullptr;
  try {
    stream = archive.GetFileStream(fileName);  // nullptr when the entry cannot be read
  } catch (const std::exception&) {
    stream = nullptr;
  }
  return AddDecodedPicture(name, fileName, text, stream ? &stream->Bytes : nullptr, decode);
}

bool TKavSurfaceEngine::CreateSurfaceByPNGFromFile(const std::string& name, const std::string& path) {
  return LoadPictureFromDisk(name, path, "CreateSurfaceByPNGFromFile", DecodePng);
}

bool TKavSurfaceEngine::CreateSurfaceByPNGFromFileFolder(const std::string& name, const std::string& fileName,
                                                         TFileFolder& archive) {
  return LoadPictureFromArchive(name, fileName, archive, "CreateSurfaceByPNGFromFileFolder", DecodePng);
}

bool TKavSurfaceEngine::CreateSurfaceByJPGFromFile(const std::string& name, const std::string& path) {
  return LoadPictureFromDisk(name, path, "CreateSurfaceByJPGFromFile", DecodeJpeg);
}

bool TKavSurfaceEngine::CreateSurfaceByJPGFromFileFolder(const std::string& name, const std::string& fileName,
                                                         TFileFolder& archive) {
  return LoadPictureFromArchive(name, fileName, archive, "CreateSurfaceByJPGFromFileFolder", DecodeJpeg);
}

// ---- The JPEG + greyscale PNG pair -------------------------------------------------------

// Writes the grey samples of pngName into the alpha plane of the surface `name`. On
// any failure the alpha plane is opaque again, as the JPEG left it.
bool TKavSurfaceEngine::ApplyGreyMask(const std::string& name, const std::string& text, TFileFolder& archive,
                                      const std::string& pngName) {
  TKavSurface* s = GetSurface(name);
  if (archive.GetFileIndex(pngName) < 0) {
    LogEngine().AddError(text + ",..) - PNG does not exists in Folder!");
    return false;
  }
  const TKavMemoryStream* stream = archive.GetFileStream(pngName);
  TPngDecoder decoder(stream ? Bytes(stream->Bytes) : nullptr, stream ? stream->Bytes.size() : 0);
  const char* problem = nullptr;
  if (!stream || !decoder.ReadHeader())
    problem = ",..) - Error loading PNG!";
  else if (decoder.Width() != s->Width || decoder.Height() != s->Height)
    problem = ",..) - Sizes of PNG and JPG should be equal!";
  else if (decoder.ColorType() != kPngGrey && decoder.ColorType() != kPngGreyAlpha)
    problem = ",..) - PNG should be Greyscale!";
  else if (decoder.BitDepth() != 8)
    problem = ",..) - Bitdepth of PNG should be 8 bit!";
  if (!problem) {
    PlaneTarget target{s->Pixels.data(), s->Alpha.data(), s->Width, true};
    if (decoder.ReadRows(TPngDecoder::Layout::Grey, StoreGreyAsAlphaRow, &target)) return true;
    std::fill(s->Alpha.begin(), s->Alpha.end(), std::uint8_t{255});
    problem = ",..) - Error loading PNG!";
  }
  LogEngine().AddError(text + problem);
  return false;
}

bool TKavSurfaceEngine::CreateSurfaceByJPGPNGFromFileFolder(const std::string& name, const std::string& jpgName,
                                                            TFileFolder& archive, const std::string& pngName) {
  const std::string text = Prefix("CreateSurfaceByJPGPNGFromFileFolder", name, jpgName) + "," + pngName;
  try {
    if (!CreateSurfaceByJPGFromFileFolder(name, jpgName, archive)) return false;
    if (!GetSurface(name)) {
      LogEngine().AddError(text + ",..) - Error creating Surface!");
      return false;
    }
    if (!ApplyGreyMask(name, text, archive, pngName)) return false;
  } catch (const std::exception&) {
    LogEngine().AddError(text + ",..) - Error loading PNG!");
    return false;
  }
  LogEngine().AddHint(text + ",..) - Done");
  return true;
}

bool TKavSurfaceEngine::CreateSurfaceByConvolveFromFileFolder(const std::string& name, const std::string& fileName,
                                                              TFileFolder& archive) {
  const bool made = CreateSurfaceByJPGPNGFromFileFolder(name, ChangeExtension(fileName, "._JPG"), archive,
                                                        ChangeExtension(fileName, "._PNG"));
  // Logged whatever the outcome; the pair loader has reported any failure itself.
  LogEngine().AddHint(Prefix("CreateSurfaceByConvolveFromFileFolder", name, fileName) + ",..) - Done");
  return made;
}

// ---- By extension -----------------------------------------------------------------------

bool TKavSurfaceEngine::CreateSurfaceFromFile(const std::string& name, const std::string& path) {
  if (GetSurfaceIndex(name) >= 0) return false;
  if (!platform::FileExists(path)) {
    LogEngine().AddWarning(Prefix("CreateSurfaceFromFile", name, path) + ") - File does not exists!");
    return false;
  }
  const std::string ext = LowerExtension(path);
  if (ext == ".png") return CreateSurfaceByPNGFromFile(name, path);
  if (ext == ".jpg") return CreateSurfaceByJPGFromFile(name, path);
  return false;
}

bool TKavSurfaceEngine::CreateSurfaceFromFileFolder(const std::string& name, const std::string& fileName,
                                                    TFileFolder& archive) {
  if (GetSurfaceIndex(name) >= 0) return false;
  const std::string ext = LowerExtension(fileName);
  if (ext == ".jpg") return CreateSurfaceByJPGFromFileFolder(name, fileName, archive);
  if (ext != ".png") return false;
  if (archive.GetFileIndex(fileName) >= 0) return CreateSurfaceByPNGFromFileFolder(name, fileName, archive);
  if (archive.GetFileIndex(ChangeExtension(fileName, "._JPG")) >= 0 &&
      archive.GetFileIndex(ChangeExtension(fileName, "._PNG")) >= 0)
    return CreateSurfaceByConvolveFromFileFolder(name, fileName, archive);
  LogEngine().AddWarning(Prefix("CreateSurfaceFromFileFolder", name, fileName) + ",..) - File does not exists in folder!");
  return false;
}

}  // namespace kav
