#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

// The samples of a WAV file read from where they lie as they play, so a long song holds a few kilobytes instead
// of its whole length. Only 16-bit PCM of one or two channels streams: its bytes are the samples as decoded.
class WavStream {
 public:
  // The stream of `file`; empty when the file is not such a WAV (`error` set when it could not be read at all).
  static std::shared_ptr<const WavStream> open(const std::string& file, std::string* error = nullptr);
  ~WavStream();
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  int64_t frames() const { return frames_; }
  // Frames [first, first + count) interleaved into `out`; frames outside the clip, or that the file no longer
  // holds, read as silence.
  void read(int64_t first, int64_t count, int16_t* out) const;

 private:
  WavStream() = default;
  int fd_ = -1;
  int channels_ = 0, rate_ = 0;
  int64_t frames_ = 0;
  uint64_t dataAt_ = 0;
};

}  // namespace eng
