/*
 * Turns OGG Vorbis or WAV bytes held in memory into interleaved float stereo frames.
 * OpenSampleSource looks at the first bytes and builds either a WavSource, which reads samples in
 * place from the shared bytes, or a VorbisSource, which feeds libvorbisfile through in-memory
 * read, seek and tell callbacks. TKavPcmReader sits on top: at the mix rate it passes frames
 * straight through ReadSource; otherwise it keeps a sliding window of source frames and
 * interpolates at a fractional position that advances by the rate ratio. Looping happens inside
 * ReadSource by rewinding the source, so the window sees one unbroken signal.
 */
#include "engine/sound/KavAudioDecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <vorbis/vorbisfile.h>

namespace kav {

namespace {

// Both readers refuse rates outside this range, which also bounds the resampling step: 384000 /
// 44100 is about 8.7 source frames per output frame.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Every decoded sample the mix sees is a number in [-1, 1]: not-a-number and the
// infinities become silence, huge values full scale (they would otherwise add up to
// infinity in the mix, and infinity minus infinity is not a number).
float Finite(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1.0, 1.0)) : 0.0f; }

// ---------------------------------------------------------------------------------
// WAV

std::uint32_t U16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
// Little-endian, as RIFF stores it: bytes 44 AC 00 00 give 44100.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

enum class WavCoding { Int, Float };

// blockAlign is the byte stride from one frame to the next; it may be larger than channels times
// sample bytes.
struct WavFormat {
  WavCoding coding = WavCoding::Int;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int blockAlign = 0;
};

// The "fmt " chunk; false with a reason when the coding is one this reader skips.
bool ParseWavFormat(const unsigned char* p, std::size_t size, WavFormat& f, std::string& error) {
  // The fixed part of the chunk is 16 bytes: tag at 0, channels at 2, rate at 4, block align at
  // 12, bits per sample at 14.
  if (size < 16) return error = "WAV format chunk too short", false;
  std::uint32_t tag = U16(p);
  f.channels = static_cast<int>(U16(p + 2));
  f.rate = static_cast<int>(U32(p + 4));
  f.blockAlign = static_cast<int>(U16(p + 12));
  f.bits = static_cast<int>(U16(p + 14));
  if (tag == 0xFFFE) {  // extensible: the real coding is in the sub-format
    // The extensible form needs 40 bytes; the first two bytes of its sub-format, at offset 24,
    // carry the same tag values as the plain form.
    if (size < 40) return error = "WAV extensible format chunk too short", false;
    tag = U16(p + 24);
  }
  // Tag 1 is integer PCM and tag 3 is IEEE float; any other tag or bit width is refused.
  if (tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)) {
    f.coding = WavCoding::Int;
  } else if (tag == 3 && (f.bits == 32 || f.bits == 64)) {
    f.coding = WavCoding::Float;
  } else {
    return error = "WAV coding not supported", false;
  }
  if (f.channels < 1) return error = "WAV without channels", false;
  if (f.rate < kMinRate || f.rate > kMaxRate) return error = "WAV sample rate out of range", false;
  // This keeps the first two samples that Read takes inside one frame (stereo 16-bit needs at
  // least 4), and it refuses a block align of 0, which OpenWav divides by.
  if (f.blockAlign < f.channels * (f.bits / 8)) return error = "WAV block size too small", false;
  return true;
}

// Reads samples directly out of the shared file bytes, with next_ as the cursor; nothing is copied
// or decoded ahead.
class WavSource final : public TKavSampleSource {
 public:
  WavSource(std::shared_ptr<const std::string> bytes, const WavFormat& f, std::size_t dataOffset,
            std::size_t dataFrames)
      : bytes_(std::move(bytes)), f_(f), data_(dataOffset), frames_(dataFrames) {}

  int Rate() const override { return f_.rate; }
  std::int64_t TotalFrames() const override { return static_cast<std::int64_t>(frames_); }
  // Only resets the cursor, so rewinding always succeeds.
  bool Rewind() override { return next_ = 0, true; }

  std::size_t Read(float* out, std::size_t frames) override {
    // Clipped to the frames left, so a call made at the end returns 0.
    const std::size_t n = std::min(frames, frames_ - next_);
    const auto* base = reinterpret_cast<const unsigned char*>(bytes_->data()) + data_;
    const int bytesPerSample = f_.bits / 8;
    for (std::size_t i = 0; i < n; ++i) {
      // Frames are found by blockAlign, so channels beyond the second are stepped over and never
      // read.
      const unsigned char* frame = base + (next_ + i) * static_cast<std::size_t>(f_.blockAlign);
      const float left = Sample(frame);
      out[2 * i] = left;
      // A mono file gives the same sample to both outputs.
      out[2 * i + 1] = f_.channels > 1 ? Sample(frame + bytesPerSample) : left;
    }
    next_ += n;
    return n;
  }

 private:
  float Sample(const unsigned char* p) const {
    if (f_.coding == WavCoding::Float) {
      if (f_.bits == 32) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return Finite(v);
      }
      double d;
      std::memcpy(&d, p, sizeof d);
      return Finite(d);
    }
    switch (f_.bits) {
      // 8-bit WAV is unsigned with 128 as silence: 0 gives -1 and 255 gives 127/128.
      case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
      case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
      case 24: {
        // The three bytes go into the top of a 32-bit word so their sign bit becomes the word's
        // sign: bytes 00 00 80 give 0x80000000, which scales to -1.0.
        const std::int32_t v = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                         (static_cast<std::uint32_t>(p[1]) << 16) |
                                                         (static_cast<std::uint32_t>(p[2]) << 24));
        return static_cast<float>(v / 2147483648.0);
      }
      default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
    }
  }

  // Shared with the asset, so the file bytes live as long as this source does.
  std::shared_ptr<const std::string> bytes_;
  WavFormat f_;
  // Byte offset of the data chunk's body within bytes_.
  std::size_t data_;
  // Whole frames in the data chunk, counted from the bytes actually present.
  std::size_t frames_;
  std::size_t next_ = 0;
};

// Walks the RIFF chunks for "fmt " and "data". A data chunk longer than the file
// (a recording cut short) keeps the whole frames that are there.
std::unique_ptr<TKavSampleSource> OpenWav(std::shared_ptr<const std::string> bytes, std::string& error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
  const std::size_t size = bytes->size();
  WavFormat f;
  bool haveFormat = false;
  // The walk starts after the 12-byte RIFF header ("RIFF", size, "WAVE").
  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::size_t chunk = U32(p + at + 4);
    const std::size_t body = at + 8;
    // A chunk size from the header may claim more than the file holds; only the bytes that are
    // there are used.
    const std::size_t available = std::min(chunk, size - body);
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (!ParseWavFormat(p + body, available, f, error)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      if (!haveFormat) return error = "WAV data before its format", nullptr;
      // A trailing partial frame is dropped: 1000 bytes with a block align of 4 give 250 frames.
      const std::size_t frames = available / static_cast<std::size_t>(f.blockAlign);
      return std::make_unique<WavSource>(std::move(bytes), f, body, frames);
    }
    // A chunk reaching past the end stops the walk before the next offset is computed from its
    // size.
    if (chunk > size - body) break;
    // RIFF pads odd-sized chunks with one byte, so an odd size skips one more.
    at = body + chunk + (chunk & 1);
  }
  error = haveFormat ? "WAV without data" : "WAV without format";
  return nullptr;
}

// ---------------------------------------------------------------------------------
// OGG Vorbis

struct MemoryFile {
  // The data source handed to libvorbisfile: the shared bytes and a read position into them.
  std::shared_ptr<const std::string> bytes;
  std::size_t pos = 0;
};

// Works like fread: returns only whole items, e.g. 10 bytes left with size 4 and count 3 copies 2
// items (8 bytes); size 0 returns 0 before any division.
std::size_t MemoryRead(void* ptr, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const std::size_t left = m->bytes->size() - m->pos;
  const std::size_t items = std::min(count, left / size);
  std::memcpy(ptr, m->bytes->data() + m->pos, items * size);
  m->pos += items * size;
  return items;
}

// Works like fseek: 0 on success, -1 for an unknown origin or a target before the start or past
// the end.
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes->size());
  ogg_int64_t to = offset;
  if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(m->pos);
  else if (whence == SEEK_END) to += size;
  else if (whence != SEEK_SET) return -1;
  if (to < 0 || to > size) return -1;
  m->pos = static_cast<std::size_t>(to);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

// Open must succeed before any other call; copying is deleted because vf_ is cleared once, in the
// destructor.
class VorbisSource final : public TKavSampleSource {
 public:
  explicit VorbisSource(std::shared_ptr<const std::string> bytes) { file_.bytes = std::move(bytes); }
  // open_ is set as soon as ov_open_callbacks succeeds, so a source whose later checks fail is
  // still cleared here.
  ~VorbisSource() override {
    if (open_) ov_clear(&vf_);
  }
  VorbisSource(const VorbisSource&) = delete;
  VorbisSource& operator=(const VorbisSource&) = delete;

  bool Open(std::string& error) {
    // No close callback: the bytes belong to the shared string, not to the decoder.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    if (ov_open_callbacks(&file_, &vf_, nullptr, 0, callbacks) != 0) return error = "not an OGG Vorbis stream", false;
    open_ = true;
    const vorbis_info* info = ov_info(&vf_, -1);
    if (info == nullptr || info->channels < 1) return error = "OGG Vorbis without channels", false;
    rate_ = static_cast<int>(info->rate);
    if (rate_ < kMinRate || rate_ > kMaxRate) return error = "OGG Vorbis sample rate out of range", false;
    const ogg_int64_t total = ov_pcm_total(&vf_, -1);
    // A negative result from ov_pcm_total is an error code, so it becomes -1, the unknown length.
    total_ = total >= 0 ? total : -1;
    return true;
  }

  int Rate() const override { return rate_; }
  std::int64_t TotalFrames() const override { return total_; }
  bool Rewind() override { return ov_pcm_seek(&vf_, 0) == 0; }

  std::size_t Read(float* out, std::size_t frames) override {
    std::size_t got = 0;
    int holes = 0;
    while (got < frames) {
      float** pcm = nullptr;
      int section = 0;
      // At most 4096 frames per call; ov_read_float may return fewer, so the loop keeps asking.
      const int want = static_cast<int>(std::min<std::size_t>(frames - got, 4096));
      const long n = ov_read_float(&vf_, &pcm, want, &section);
      // A hole (a gap in the stream) is skipped up to 63 times per Read; the 64th is treated like
      // the end.
      if (n == OV_HOLE && ++holes < 64) continue;
      if (n <= 0) break;  // the end, or damage that ends the stream here
      // The channel count is looked up for the section the frames came from, as chained streams
      // can differ.
      const vorbis_info* info = ov_info(&vf_, section);
      const int channels = info != nullptr ? info->channels : 1;
      for (long i = 0; i < n; ++i) {
        const float left = Finite(pcm[0][i]);
        out[2 * (got + i)] = left;
        out[2 * (got + i) + 1] = channels > 1 ? Finite(pcm[1][i]) : left;
      }
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

 private:
  MemoryFile file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int rate_ = 0;
  std::int64_t total_ = -1;
};

// Catmull-Rom through four points, at t in [0, 1) between b and c.
float CatmullRom(float a, float b, float c, float d, float t) {
  return b + 0.5f * t * (c - a + t * (2.0f * a - 5.0f * b + 4.0f * c - d + t * (3.0f * (b - c) + d - a)));
}

}  // namespace

std::unique_ptr<TKavSampleSource> OpenSampleSource(std::shared_ptr<const std::string> bytes,
                                                   std::string& error) {
  if (!bytes) return error = "no data", nullptr;
  const std::string& b = *bytes;
  // WAV needs "RIFF" at byte 0 and "WAVE" at byte 8; Ogg streams start with "OggS".
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0)
    return OpenWav(std::move(bytes), error);
  if (b.size() >= 4 && b.compare(0, 4, "OggS") == 0) {
    // On a failed Open, the unique_ptr destroys the source, and the destructor clears the decoder
    // if it was opened.
    auto source = std::make_unique<VorbisSource>(std::move(bytes));
    if (!source->Open(error)) return nullptr;
    return source;
  }
  error = "neither OGG Vorbis nor WAV";
  return nullptr;
}

// ---------------------------------------------------------------------------------
// TKavPcmReader

TKavPcmReader::TKavPcmReader(std::unique_ptr<TKavSampleSource> source, bool loop)
    : source_(std::move(source)), loop_(loop) {
  // Without a source the reader has ended from the start, and every Read returns 0.
  if (!source_) {
    ended_ = true;
    return;
  }
  // A 22050 Hz source gives 0.5, so each source frame spans two output frames.
  step_ = static_cast<double>(source_->Rate()) / kMixRate;
}

std::size_t TKavPcmReader::Read(float* out, std::size_t frames) {
  if (ended_ || frames == 0) return 0;
  // At the mix rate frames are copied without interpolation; a short read means the sound has
  // ended.
  if (source_->Rate() == kMixRate) {
    const std::size_t n = ReadSource(out, frames);
    if (n < frames) ended_ = true;
    return n;
  }
  return ReadResampled(out, frames);
}

// Frames of the source; at its end a looping reader starts it again. A source that
// gives nothing right after a rewind ends the loop, so an empty sound cannot spin.
std::size_t TKavPcmReader::ReadSource(float* out, std::size_t frames) {
  std::size_t got = 0;
  while (got < frames && !sourceEnded_) {
    const std::size_t n = source_->Read(out + 2 * got, frames - got);
    // Remembers that this pass gave frames, so a rewind is allowed at its end.
    if (n > 0) readSinceRewind_ = true;
    got += n;
    if (got < frames) {
      // A failed rewind ends the source like a non-looping end.
      if (loop_ && readSinceRewind_ && source_->Rewind()) {
        readSinceRewind_ = false;
        continue;
      }
      sourceEnded_ = true;
    }
  }
  return got;
}

// Reads source frames into the window until it holds `lastNeeded` or the source ends.
bool TKavPcmReader::FillWindow(std::int64_t lastNeeded) {
  constexpr std::size_t kChunk = 1024;
  // window_ holds source frames windowBase_ up to windowBase_ + size / 2 - 1; it grows by
  // 1024-frame reads until lastNeeded is inside or the source ends.
  while (!sourceEnded_ && windowBase_ + static_cast<std::int64_t>(window_.size() / 2) <= lastNeeded) {
    const std::size_t have = window_.size();
    window_.resize(have + 2 * kChunk);
    const std::size_t n = ReadSource(window_.data() + have, kChunk);
    // Trims to the frames actually read.
    window_.resize(have + 2 * n);
    // sourceEnd_ is one past the last source frame, counted from the start of the sound.
    if (sourceEnded_) sourceEnd_ = windowBase_ + static_cast<std::int64_t>(window_.size() / 2);
  }
  return windowBase_ + static_cast<std::int64_t>(window_.size() / 2) > lastNeeded;
}

float TKavPcmReader::WindowSample(std::int64_t frame, int channel) const {
  const std::int64_t k = frame - windowBase_;
  // Frames outside the window read as silence, so frame -1 at the start and frames past the end
  // feed zeros into the interpolation.
  if (k < 0 || k >= static_cast<std::int64_t>(window_.size() / 2)) return 0.0f;
  return window_[static_cast<std::size_t>(2 * k + channel)];
}

std::size_t TKavPcmReader::ReadResampled(float* out, std::size_t frames) {
  std::size_t got = 0;
  while (got < frames) {
    // Frame i and the fraction t pick the segment; the curve also needs frames i - 1 and i + 2.
    const auto i = static_cast<std::int64_t>(std::floor(pos_));
    FillWindow(i + 2);
    // Output stops when the position reaches the end: a 100-frame source stops once floor(pos_)
    // reaches 100.
    if (sourceEnded_ && i >= sourceEnd_) {
      ended_ = true;
      break;
    }
    const auto t = static_cast<float>(pos_ - static_cast<double>(i));
    for (int c = 0; c < 2; ++c)
      out[2 * got + c] = CatmullRom(WindowSample(i - 1, c), WindowSample(i, c), WindowSample(i + 1, c),
                                    WindowSample(i + 2, c), t);
    ++got;
    pos_ += step_;
    // Drop what lies well behind the read position.
    const std::int64_t behind = i - 1 - windowBase_;
    // Frame i - 1 is kept as window_[0] after the erase; trimming only past 16384 frames keeps
    // erases rare while bounding memory.
    if (behind > 16384) {
      window_.erase(window_.begin(), window_.begin() + 2 * behind);
      windowBase_ += behind;
    }
  }
  return got;
}

}  // namespace kav
