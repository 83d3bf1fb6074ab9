#pragma once
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace eng::wav {

// Where a RIFF WAVE file's samples are and what they are, checked as decode checks them.
struct Layout {
  int channels = 0, rate = 0, bits = 0;
  bool isFloat = false;
  size_t dataAt = 0, dataSize = 0;  // the data chunk's bytes (as far as the file has them)
  // Frames the data holds whole.
  size_t frames() const {
    return bits >= 8 && channels > 0 ? dataSize / (static_cast<size_t>(bits / 8) * channels) : 0;
  }
};
bool parse(std::string_view bytes, Layout& out, std::string* error);

// RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, plain or extensible header.
// Fills `out` (samples, rate, channels) or returns false with `error` set; `out` is untouched on failure.
bool decode(std::string_view bytes, AudioClip& out, std::string* error);
// 16-bit PCM bytes of the clip (samples clamped to [-1, 1]).
std::string encode16(const AudioClip& clip);
// The header of a 16-bit PCM file of `samples` samples; the little-endian samples follow it.
std::string header16(int channels, int sampleRate, size_t samples);

}  // namespace eng::wav
