/*
 * Turns the bytes of a WAVE file into an AudioClip, and a clip back into 16-bit file bytes. parse
 * walks the chunks and checks the format; decode runs it first, then reads the samples where the
 * Layout says they lie, through one template that also folds many channels to one. Integer samples
 * of 8 and 16 bits stay integers in samples16; deeper ones and floats go to samples. Integers are
 * put together and taken apart byte by byte, low byte first, so the machine's byte order does not
 * matter to them.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace eng::wav {
namespace {
uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Lets a failing check set the message and return false in one statement; error may be null, as
// WavStream::open passes it.
bool fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  put16(s, static_cast<uint16_t>(v & 0xffff));
  put16(s, static_cast<uint16_t>(v >> 16));
}

// Integers are divided by their negative full scale, so 16-bit -32768 gives -1 and 32767 just
// under 1. 8-bit samples are unsigned around 128: 0 gives -1 and 128 gives 0.
float sampleAt(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    // std::clamp hands a NaN through unchanged, so non-finite values become silence first.
    return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
  }
  switch (bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(u16(p)) / 32768.0f;
    case 24: {
      // The three bytes fill the top of the word, so the shift back by 8 carries the sign down: 00
      // 00 80 becomes 0x80000000, then -8388608, which scales to -1.
      int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v / 8388608.0);
    }
    default:
      return static_cast<float>(static_cast<int32_t>(u32(p)) / 2147483648.0);
  }
}
// 8- and 16-bit data as 16-bit samples, exactly.
int16_t sample16At(const unsigned char* p, int bits) {
  // The factor 256 agrees with sampleAt's scale: byte 255 becomes 127 * 256 = 32512, and 32512 /
  // 32768 equals 127 / 128.
  return bits == 8 ? static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256) : static_cast<int16_t>(u16(p));
}

// The frames' samples, interleaved; more than two channels fold to their mean.
template <class T, class Read>
std::vector<T> interleaved(const unsigned char* data, size_t frames, int channels, size_t bytesPerSample, Read read) {
  std::vector<T> samples(frames * (channels <= 2 ? channels : 1));
  for (size_t f = 0; f < frames; ++f) {
    const unsigned char* frame = data + f * bytesPerSample * channels;
    if (channels <= 2) {
      for (int c = 0; c < channels; ++c) samples[f * channels + c] = read(frame + c * bytesPerSample);
    } else if constexpr (std::is_same_v<T, float>) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += read(frame + c * bytesPerSample);
      samples[f] = sum / static_cast<float>(channels);
    } else {
      long sum = 0;
      for (int c = 0; c < channels; ++c) sum += read(frame + c * bytesPerSample);
      // Rounds the mean, where integer division would cut it off: 1, 2 and 2 sum to 5 and give 2,
      // not 1.
      samples[f] = static_cast<T>(std::lrint(static_cast<double>(sum) / channels));
    }
  }
  return samples;
}
}  // namespace

// Writes out in one go after the last check, so a failure leaves it as it was.
bool parse(std::string_view bytes, Layout& out, std::string* error) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveData = false;
  size_t dataAt = 0, dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= n) {
    uint32_t size = u32(b + pos + 4);
    const unsigned char* body = b + pos + 8;
    size_t avail = n - pos - 8;
    if (std::memcmp(b + pos, "fmt ", 4) == 0) {
      // The fields read below end with the bit depth at offsets 14 and 15, hence at least 16
      // bytes.
      if (size < 16 || size > avail) return fail(error, "broken fmt chunk");
      format = u16(body);
      channels = u16(body + 2);
      rate = u32(body + 4);
      bits = u16(body + 14);
      if (format == 0xFFFE) {
        if (size < 26) return fail(error, "broken extensible fmt chunk");
        format = u16(body + 24);  // first two bytes of the sub-format GUID
      }
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      haveData = true;
      dataAt = pos + 8;
      dataSize = std::min<size_t>(size, avail);  // a truncated file keeps what it has
    }
    // A chunk that runs past the end is the last one; the data case above has already cut its size
    // to the bytes present.
    if (size > avail) break;
    // Chunks start at even offsets: a 5-byte body is followed by a pad byte, so the next header
    // lies 8 + 5 + 1 = 14 bytes on.
    pos += 8 + size + (size & 1);
  }
  // Format 0 stands for no fmt chunk met. This waits for the end of the walk, so the chunks may
  // come in either order.
  if (!format) return fail(error, "no fmt chunk");
  if (!haveData) return fail(error, "no data chunk");
  bool isFloat = format == 3;
  if (!(format == 1 || (isFloat && bits == 32))) return fail(error, "unsupported sample format");
  if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(error, "unsupported bit depth");
  if (channels < 1 || channels > 16) return fail(error, "unsupported channel count");
  if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
  out = {channels, static_cast<int>(rate), bits, isFloat, dataAt, dataSize};
  return true;
}

bool decode(std::string_view bytes, AudioClip& out, std::string* error) {
  Layout l;
  if (!parse(bytes, l, error)) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + l.dataAt;
  int channels = l.channels, bits = l.bits;
  bool isFloat = l.isFloat;
  size_t bytesPerSample = static_cast<size_t>(bits / 8);
  // Rounds down to whole frames, which keeps the reads inside the data: 10 bytes of 16-bit stereo
  // give 2 frames.
  size_t frames = l.frames();
  if (!isFloat && bits <= 16) {
    out.samples16 = interleaved<int16_t>(data, frames, channels, bytesPerSample,
                                         [bits](const unsigned char* p) { return sample16At(p, bits); });
    // The clip's samples live in one of the two vectors; the other is emptied in case out held an
    // earlier clip.
    out.samples.clear();
  } else {
    out.samples = interleaved<float>(data, frames, channels, bytesPerSample,
                                     [bits, isFloat](const unsigned char* p) { return sampleAt(p, bits, isFloat); });
    out.samples16.clear();
  }
  out.channels = channels <= 2 ? channels : 1;
  out.sampleRate = l.rate;
  return true;
}

std::string header16(int channels, int sampleRate, size_t samples) {
  auto dataBytes = static_cast<uint32_t>(samples * 2);
  std::string s;
  s.reserve(44 + dataBytes);
  s += "RIFF";
  // The RIFF size leaves out the 8 bytes up to its own end: 200 samples are 400 data bytes, so it
  // is 436 in a file of 444.
  put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<uint16_t>(channels));
  put32(s, static_cast<uint32_t>(sampleRate));
  put32(s, static_cast<uint32_t>(sampleRate * channels * 2));
  put16(s, static_cast<uint16_t>(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, dataBytes);
  return s;
}

std::string encode16(const AudioClip& clip) {
  std::string s = header16(clip.channels, clip.sampleRate, clip.sampleCount());
  for (size_t i = 0; i < clip.sampleCount(); ++i) {
    float f = clip.sample(i);
    float c = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps 1.0 within int16_t, which 32768 would overflow; -1.0 becomes -32767.
    put16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
  }
  return s;
}

}  // namespace eng::wav
