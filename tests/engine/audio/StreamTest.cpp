/*
 * Checks that a WAV clip streamed from its file gives the same samples, and the same mixed sound,
 * as one decoded whole. noiseWav writes a test file, both() opens it in the two ways, and the
 * tests compare the results first as raw samples and then through mix(), which runs a mixer of its
 * own for each clip. Formats that cannot be streamed must still open, as whole decodes without a
 * stream. The tests write over one temporary file again and again and remove it at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/WavFile.h"
#include "engine/audio/WavStream.h"

using namespace eng;

namespace {

// A 16-bit WAV file of `frames` frames of noise at full range, with a chunk before the samples and, when asked,
// half a frame too many at the end.
std::string noiseWav(const std::string& file, int channels, int rate, int frames, bool halfFrame = false) {
  // The seed depends only on the arguments, so a failing case meets the same noise on the next
  // run.
  std::mt19937 rng(static_cast<unsigned>(channels * 7919 + frames));
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::string data;
  for (int i = 0; i < frames * channels; ++i) {
    // Going through uint16_t gives the two's complement bits, stored low byte first as WAV wants:
    // -2 becomes 0xFFFE, written FE FF.
    auto v = static_cast<uint16_t>(static_cast<int16_t>(d(rng)));
    data.push_back(static_cast<char>(v & 0xff));
    data.push_back(static_cast<char>(v >> 8));
  }
  // One byte is less than a 16-bit sample, so a reader has to round the frame count down.
  if (halfFrame) data.push_back('\x7f');
  std::string head = wav::header16(channels, rate, static_cast<size_t>(frames * channels));
  // The header's own data chunk goes after a chunk of something else, which the reader skips.
  std::string bytes = head.substr(0, 36) + "LIST" + std::string("\x04\0\0\0abcd", 8) + head.substr(36, 4);
  auto size = static_cast<uint32_t>(data.size());
  // The size is written anew, low byte first, because it must count the extra byte too: 5000 mono
  // frames give 10000 bytes, or 10001 with it.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  bytes += data;
  // The unnamed stream closes at the end of this statement, so the file is complete before a
  // caller opens it.
  std::ofstream(file, std::ios::binary) << bytes;
  return bytes;
}

struct Pair {
  std::shared_ptr<AudioClip> whole, streamed;
};
Pair both(const std::string& file) {
  std::string err;
  Pair p{AudioClip::decodeFile(file, &err), AudioClip::openFile(file, &err)};
  // ASSERT_TRUE needs a function returning void, so this only records the failure and callers
  // check both pointers again before using them.
  EXPECT_TRUE(p.whole && p.streamed) << err;
  return p;
}

TEST(WavStream, ReadsTheSamplesTheWholeDecodeHolds) {
  const std::string file = ::testing::TempDir() + "stream-test.wav";
  for (int channels : {1, 2}) {
    for (bool halfFrame : {false, true}) {
      SCOPED_TRACE(::testing::Message() << channels << " channels" << (halfFrame ? ", half a frame more" : ""));
      noiseWav(file, channels, 22050, 5000, halfFrame);
      Pair p = both(file);
      ASSERT_TRUE(p.whole && p.streamed);
      ASSERT_TRUE(p.streamed->stream);
      EXPECT_TRUE(p.streamed->samples16.empty() && p.streamed->samples.empty());
      EXPECT_EQ(p.streamed->channels, p.whole->channels);
      EXPECT_EQ(p.streamed->sampleRate, 22050);
      ASSERT_EQ(p.streamed->frames(), p.whole->frames());
      // In pieces that do not line up with anything, across both ends.
      std::vector<int16_t> got;
      std::vector<int16_t> piece;
      // Seven reads cover frames -3 to 5002; the last starts at 4659 and is cut to 344 frames.
      for (int64_t at = -3; at < 5003; at += 777) {
        int64_t n = std::min<int64_t>(777, 5003 - at);
        // Filled with 1 so that the silence expected outside the clip has to be written by read()
        // and cannot be left over from the buffer.
        piece.assign(static_cast<size_t>(n * channels), 1);
        p.streamed->stream->read(at, n, piece.data());
        for (int64_t f = 0; f < n; ++f)
          for (int c = 0; c < channels; ++c) {
            int64_t i = at + f;
            int16_t want = i < 0 || i >= 5000 ? 0 : p.whole->samples16[static_cast<size_t>(i * channels + c)];
            ASSERT_EQ(piece[static_cast<size_t>(f * channels + c)], want) << "frame " << i << " channel " << c;
          }
      }
      EXPECT_EQ(p.streamed->sample(2 * channels - 1), p.whole->sample(2 * channels - 1));
    }
  }
  std::filesystem::remove(file);
}

TEST(WavStream, OtherFilesDecodeWhole) {
  const std::string file = ::testing::TempDir() + "stream-other.wav";
  // 8-bit samples, and four channels folded to one: not the file's own bytes, so decoded.
  const std::string eight =
      "RIFF" + std::string("\x27\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0", 8) +
      std::string("\x44\xac\0\0\x44\xac\0\0\x01\0\x08\0", 12) + "data" + std::string("\x03\0\0\0\x80\xc0\x00", 7);
  // The 8-bit file holds three data bytes, which must come out as three 16-bit samples.
  std::ofstream(file, std::ios::binary) << eight;
  auto clip = AudioClip::openFile(file);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->stream);
  EXPECT_EQ(clip->samples16.size(), 3u);
  noiseWav(file, 4, 22050, 100);
  clip = AudioClip::openFile(file);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->stream);
  EXPECT_EQ(clip->channels, 1);
  std::string err;
  EXPECT_FALSE(AudioClip::openFile(::testing::TempDir() + "no-such.wav", &err));
  EXPECT_FALSE(err.empty());
  std::filesystem::remove(file);
}

// What the mixer makes of a clip: `total` device frames pulled in buffers of `buffer`, with the voice paused and
// resumed half way.
std::vector<float> mix(const std::shared_ptr<const AudioClip>& clip, int deviceRate, int channels, bool loop, int total,
                       int buffer) {
  // A new mixer for each call starts both clips from the same state, so any difference comes from
  // the clip.
  Mixer m;
  m.configure(deviceRate, 0);
  auto v = std::make_shared<Voice>();
  m.setParams(v, 0.8f, loop);
  m.play(v, clip, 0.001);
  std::vector<float> out(static_cast<size_t>(total * channels));
  for (int at = 0; at < total; at += buffer) {
    // The last buffer is cut to what is left: with 13000 frames in buffers of 333 it holds 13.
    int n = std::min(buffer, total - at);
    m.render(out.data() + static_cast<size_t>(at * channels), n, channels, at + n, -1);
    // True for the one buffer that reaches the middle. With a total of 13000 and buffers of 333
    // that is the one from 6327 to 6660.
    if (at < total / 2 && at + n >= total / 2) {
      m.pause(v, -1);
      m.unpause(v, -1);
    }
  }
  return out;
}

struct MixCase {
  const char* what;
  int clipRate, deviceRate, channels, deviceChannels;
  bool loop;
};

TEST(WavStream, MixesTheSameSoundAsTheWholeClip) {
  const MixCase cases[] = {
      {"same rate, stereo", 44100, 44100, 2, 2, false},
      {"same rate, looping over its end", 44100, 44100, 2, 2, true},
      {"half the rate, mono on a stereo device", 22050, 44100, 1, 2, false},
      {"a faster clip on a mono device, looping", 48000, 44100, 2, 1, true},
  };
  const std::string file = ::testing::TempDir() + "stream-mix.wav";
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The pair from the round before is gone by now, so no streamed clip is alive while its file
    // is written over.
    noiseWav(file, c.channels, c.clipRate, 5000);
    Pair p = both(file);
    ASSERT_TRUE(p.whole && p.streamed && p.streamed->stream);
    const int total = 13000;  // over the clip's end, and twice round a loop
    for (int buffer : {333, 4096}) {
      SCOPED_TRACE(::testing::Message() << "buffers of " << buffer);
      std::vector<float> a = mix(p.whole, c.deviceRate, c.deviceChannels, c.loop, total, buffer);
      std::vector<float> b = mix(p.streamed, c.deviceRate, c.deviceChannels, c.loop, total, buffer);
      ASSERT_EQ(a.size(), b.size());
      size_t differ = 0;
      // Compared exactly, without a tolerance, because equal samples put through the same mixing
      // must give equal floats. Counting the differences gives one failure message instead of
      // thousands.
      for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
      EXPECT_EQ(differ, 0u) << "samples not the same";
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
