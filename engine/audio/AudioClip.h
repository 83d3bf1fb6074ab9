#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/WavStream.h"

namespace eng {

// A sound in memory, interleaved when there are two channels. A clip made in code holds float samples in [-1, 1];
// a file whose data is 8- or 16-bit (and Ogg Vorbis) decodes to 16-bit samples, read as s / 32768, so a song
// takes half the memory. A clip holds one kind or the other, or, for a long 16-bit WAV file, `stream`: the same
// 16-bit samples read from the file as they play.
class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;  // 1 or 2; files with more are folded to mono when decoded
  std::vector<float> samples;
  std::vector<int16_t> samples16;
  std::shared_ptr<const WavStream> stream;

  static constexpr float kScale16 = 1.0f / 32768;
  size_t sampleCount() const {
    if (stream) return static_cast<size_t>(stream->frames()) * static_cast<size_t>(channels);
    return samples16.empty() ? samples.size() : samples16.size();
  }
  float sample(size_t i) const;
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(sampleCount()) / channels : 0; }
  float length() const { return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate) : 0; }

  static std::shared_ptr<AudioClip> fromSamples(std::vector<float> samples, int sampleRate, int channels,
                                                std::string name = "");
  // Decodes a WAV or Ogg Vorbis file (told apart by content); empty with `error` set when it cannot.
  static std::shared_ptr<AudioClip> decodeFile(const std::string& file, std::string* error = nullptr);
  // Decodes WAV or Ogg Vorbis bytes held in memory (told apart by content).
  static std::shared_ptr<AudioClip> decode(std::string_view bytes, std::string* error = nullptr);
  // A WAV file of 16-bit samples streamed from the file, any other file decoded whole as decodeFile does.
  static std::shared_ptr<AudioClip> openFile(const std::string& file, std::string* error = nullptr);
  // Decodes WAV bytes held in memory.
  static std::shared_ptr<AudioClip> decodeWav(std::string_view bytes, std::string* error = nullptr);
  // The clip at a resource path ("Audio/Click"): "<path>.ogg" or "<path>.wav" in the assets, then in the
  // generated assets. A clip in use is shared, not decoded again; a long one (a song) streams as openFile
  // does. Empty, logged and recorded as a lookup miss when there is none or it does not decode.
  static std::shared_ptr<AudioClip> load(std::string_view resourcePath);
};

}  // namespace eng
