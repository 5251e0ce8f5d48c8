/*
 * Turns stereo float sample vectors into complete audio files held in a std::string: OGG Vorbis
 * through libvorbisenc, and 16-bit PCM WAV. For Vorbis, EncodeOggVorbis sets up the VBR encoder.
 * Encoder::Start then writes the three header packets as flushed pages. The samples go in as
 * chunks, and after each one Drain appends the pages that became ready. Encoder owns the libvorbis
 * structures, so an early return still releases them, and both encoders write only as many frames
 * as the shorter channel holds.
 */
#include "tools/sfxgen/OggWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <vorbis/vorbisenc.h>

namespace sfxgen {

namespace {

constexpr int kSerial = 0x7A51;
// Frames handed to the analysis per call; the last chunk may be shorter.
constexpr std::size_t kChunk = 1024;

// A page is its header bytes followed by its body bytes, both copied raw into the output.
void AppendPage(const ogg_page& page, std::string& out) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// The libvorbis encoder state, released in one place.
struct Encoder {
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  // Set only once Start has initialised the dsp, block and stream state, so the destructor clears
  // those only when they exist; info and comment are set up by the constructor in every case.
  bool analysis = false;

  Encoder() {
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
  }
  ~Encoder() {
    if (analysis) {
      ogg_stream_clear(&os);
      vorbis_block_clear(&vb);
      vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Needs a successful vorbis_encode_init_vbr on vi first, because the analysis setup reads the
  // encoder mode from it. The headers are flushed at once so they sit on their own pages before
  // any audio page.
  void Start(std::string& out) {
    vorbis_comment_add_tag(&vc, "ENCODER", "Tavorin sfxgen");
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, kSerial);
    analysis = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) AppendPage(page, out);
  }

  // Encodes what the analysis has buffered and writes the finished pages.
  void Drain(std::string& out) {
    ogg_packet packet;
    ogg_page page;
    // blockout gives 1 while a full block is ready; each block is analysed and handed to the
    // bitrate manager, and every packet it releases enters the stream, which emits a page only
    // once enough data has gathered.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) AppendPage(page, out);
      }
    }
  }
};

// Writes the low `bytes` bytes of v, least significant first: v = 0x1234 with 2 bytes appends 0x34
// then 0x12.
void PutLE(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool EncodeOggVorbis(const std::vector<float>& left, const std::vector<float>& right, int rate, float quality,
                     std::string& out, std::string& error) {
  out.clear();
  Encoder e;
  // Quality is clamped to the range the VBR setup accepts; the channel count is fixed at 2.
  if (vorbis_encode_init_vbr(&e.vi, 2, rate, std::clamp(quality, -0.1f, 1.0f)) != 0) {
    error = "the Vorbis encoder refuses these settings";
    return false;
  }
  e.Start(out);
  const std::size_t frames = std::min(left.size(), right.size());
  // With 2500 frames the loop hands over 1024, 1024 and then 452 frames.
  for (std::size_t at = 0; at < frames; at += kChunk) {
    const std::size_t n = std::min(kChunk, frames - at);
    float** buffer = vorbis_analysis_buffer(&e.vd, static_cast<int>(n));
    std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
    std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[1]);
    vorbis_analysis_wrote(&e.vd, static_cast<int>(n));
    e.Drain(out);
  }
  // Writing zero frames marks the end of input, so the last Drain emits the final blocks and the
  // flush writes the page still pending.
  vorbis_analysis_wrote(&e.vd, 0);
  e.Drain(out);
  ogg_page page;
  while (ogg_stream_flush(&e.os, &page) != 0) AppendPage(page, out);
  return true;
}

std::string EncodeWav16(const std::vector<float>& left, const std::vector<float>& right, int rate) {
  const std::size_t frames = std::min(left.size(), right.size());
  // Four bytes per frame: two channels of 16 bits.
  const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
  std::string out = "RIFF";
  // The RIFF size counts everything after this field: the remaining 36 header bytes plus the data.
  PutLE(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  // fmt chunk: 16-byte body, format 1 (PCM), 2 channels, rate, bytes per second = rate * 4, block
  // align 4, 16 bits per sample.
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, 2, 2);
  PutLE(out, static_cast<std::uint32_t>(rate), 4);
  PutLE(out, static_cast<std::uint32_t>(rate) * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  out += "data";
  PutLE(out, dataBytes, 4);
  for (std::size_t i = 0; i < frames; ++i)
    for (float s : {left[i], right[i]}) {
      // Clamped to -1..1 and scaled by 32767, so 1.0 gives 32767 and -1.0 gives -32767; the
      // unsigned cast keeps the two's-complement low bytes that PutLE writes.
      const auto v = static_cast<std::int32_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
      PutLE(out, static_cast<std::uint32_t>(v), 2);
    }
  return out;
}

}  // namespace sfxgen
