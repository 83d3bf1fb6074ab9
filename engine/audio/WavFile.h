#pragma once
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace eng::wav {

// RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, plain or extensible header.
// Fills `out` (samples, rate, channels) or returns false with `error` set; `out` is untouched on failure.
bool decode(std::string_view bytes, AudioClip& out, std::string* error);
// 16-bit PCM bytes of the clip (samples clamped to [-1, 1]).
std::string encode16(const AudioClip& clip);
// The header of a 16-bit PCM file of `samples` samples; the little-endian samples follow it.
std::string header16(int channels, int sampleRate, size_t samples);

}  // namespace eng::wav
