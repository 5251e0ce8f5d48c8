#pragma once
// Reading sound files from memory: OGG Vorbis through libvorbisfile and WAV through a
// small RIFF reader, both handing out interleaved float stereo frames, and a reader
// on top that loops and converts any sample rate to the mixer's 44.1 kHz.
//
// Nothing here logs or throws on bad bytes: opening fails with a short reason and
// reading a damaged stream simply ends early.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kav {

// The rate the mixer runs at; every sound is converted to it.
inline constexpr int kMixRate = 44100;

// Decoded audio at the file's own rate: mono becomes two equal channels, more than
// two channels keep the first two (front left and right).
class TKavSampleSource {
 public:
  virtual ~TKavSampleSource() = default;
  virtual int Rate() const = 0;
  // Frames at the source rate, or -1 when the file does not say.
  virtual std::int64_t TotalFrames() const = 0;
  // Up to `frames` stereo frames into out (2 floats each); fewer only at the end.
  virtual std::size_t Read(float* out, std::size_t frames) = 0;
  // Back to the first frame; false when the stream cannot go back.
  virtual bool Rewind() = 0;
};

// Opens the bytes as OGG Vorbis or WAV, told apart by their content. nullptr with
// `error` set when they are neither or the header is unusable. The source keeps the
// bytes alive.
std::unique_ptr<TKavSampleSource> OpenSampleSource(std::shared_ptr<const std::string> bytes,
                                                   std::string& error);

// 44.1 kHz stereo frames from a source: passes frames through when the source already
// runs at 44.1 kHz, else interpolates (4-point Catmull-Rom). With `loop` the source is
// rewound at its end and the frames run on without a gap or a repeated frame, and
// the interpolation sees the loop as one continuous signal.
class TKavPcmReader {
 public:
  TKavPcmReader(std::unique_ptr<TKavSampleSource> source, bool loop);
  // Up to `frames` frames into out; fewer only when a non-looping sound ends.
  std::size_t Read(float* out, std::size_t frames);
  bool Ended() const { return ended_; }

 private:
  std::size_t ReadSource(float* out, std::size_t frames);
  std::size_t ReadResampled(float* out, std::size_t frames);
  bool FillWindow(std::int64_t lastNeeded);
  float WindowSample(std::int64_t frame, int channel) const;

  std::unique_ptr<TKavSampleSource> source_;
  bool loop_;
  bool ended_ = false;        // no output is left
  bool sourceEnded_ = false;  // the source gave its last frame
  bool readSinceRewind_ = false;
  double step_ = 1.0;         // source frames per output frame
  double pos_ = 0.0;          // source position of the next output frame
  std::int64_t windowBase_ = 0;  // source frame held at window_[0]
  std::vector<float> window_;    // source frames around pos_
  std::int64_t sourceEnd_ = -1;  // frame count of a finished non-looping source
};

}  // namespace kav
