#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Decoded sound: float samples in [-1, 1], interleaved when there are two channels.
class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;  // 1 or 2; files with more are folded to mono when decoded
  std::vector<float> samples;

  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  float length() const { return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate) : 0; }

  static std::shared_ptr<AudioClip> fromSamples(std::vector<float> samples, int sampleRate, int channels,
                                                std::string name = "");
  // Decodes a WAV or Ogg Vorbis file (told apart by content); empty with `error` set when it cannot.
  static std::shared_ptr<AudioClip> decodeFile(const std::string& file, std::string* error = nullptr);
  // Decodes WAV or Ogg Vorbis bytes held in memory (told apart by content).
  static std::shared_ptr<AudioClip> decode(std::string_view bytes, std::string* error = nullptr);
  // Decodes WAV bytes held in memory.
  static std::shared_ptr<AudioClip> decodeWav(std::string_view bytes, std::string* error = nullptr);
  // The clip at a resource path ("Audio/Click"): "<path>.ogg" or "<path>.wav" in the assets, then in the
  // generated assets. A clip in use is shared, not decoded again. Empty, logged and recorded as a lookup
  // miss when there is none or it does not decode.
  static std::shared_ptr<AudioClip> load(std::string_view resourcePath);
};

}  // namespace eng
