/*
 * Checks how audio clips come out of WAV data and how they are found by resource path. The decode
 * tests build WAV bytes in memory and give them to decodeWav directly and to decodeFile by way of
 * a temporary file, so both routes must agree on samples and refusals. The load tests need a
 * folder tree of their own: their fixture points the process-wide paths at it before anything is
 * loaded, and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/WavFile.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Paths.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace eng;
using audiotest::AudioTest;

namespace {

// Appends the low `bytes` bytes of v, lowest first, as WAV stores numbers: put(s, 22050, 4) adds
// 22 56 00 00 in hex.
void put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A WAV file with the given header fields and raw sample bytes.
std::string wavBytes(int format, int channels, int rate, int bits, const std::string& data, bool extensible = false) {
  std::string fmt;
  put(fmt, extensible ? 0xFFFE : format, 2);
  put(fmt, channels, 2);
  put(fmt, rate, 4);
  put(fmt, rate * channels * bits / 8, 4);
  put(fmt, channels * bits / 8, 2);
  put(fmt, bits, 2);
  // The extensible form has 0xFFFE in the format field above and the real format in here. The 22
  // counts the bytes after it, 2 + 4 + 2 + 14, so the fmt chunk grows from 16 bytes to 40.
  if (extensible) {
    put(fmt, 22, 2);
    put(fmt, bits, 2);
    put(fmt, 0, 4);
    put(fmt, format, 2);
    fmt += std::string(14, '\0');
  }
  std::string s = "RIFF";
  put(s, 4 + 8 + fmt.size() + 8 + data.size(), 4);
  s += "WAVE";
  s += "LIST";  // a chunk that is not ours, to be skipped
  put(s, 3, 4);
  s += std::string("abc") + '\0';  // odd size, padded
  s += "fmt ";
  put(s, fmt.size(), 4);
  s += fmt;
  s += "data";
  put(s, data.size(), 4);
  s += data;
  return s;
}

struct DecodeCase {
  const char* what;
  int format, channels, bits;
  std::string data;
  bool extensible;
  int wantChannels;
  std::vector<float> want;
  bool held16;  // data of 16 bits or less is kept in 16 bits, at half the memory of floats
};

// The wanted values are fractions of full scale. 8-bit data is unsigned around 128, so 0xc0 gives
// (192 - 128) / 128 = 0.5; the 16-bit bytes 00 40 are 0x4000, and 16384 / 32768 = 0.5. Four
// channels are averaged into one: (0.5 + 0.5 + 0 + 0) / 4 = 0.25. The strings need explicit
// lengths, as a zero byte would otherwise end them.
TEST(WavDecode, SampleFormats) {
  std::string f32(8, '\0');
  float a = 0.5f, b = -0.25f;
  std::memcpy(f32.data(), &a, 4);
  std::memcpy(f32.data() + 4, &b, 4);
  const DecodeCase cases[] = {
      {"8-bit", 1, 1, 8, std::string("\x80\xc0\x00", 3), false, 1, {0.0f, 0.5f, -1.0f}, true},
      {"16-bit", 1, 1, 16, std::string("\x00\x40\x00\x80", 4), false, 1, {0.5f, -1.0f}, true},
      {"24-bit", 1, 1, 24, std::string("\x00\x00\x40\x00\x00\xc0", 6), false, 1, {0.5f, -0.5f}, false},
      {"32-bit", 1, 1, 32, std::string("\x00\x00\x00\x40", 4), false, 1, {0.5f}, false},
      {"float", 3, 1, 32, f32, false, 1, {0.5f, -0.25f}, false},
      {"extensible stereo", 1, 2, 16, std::string("\x00\x40\x00\xc0", 4), true, 2, {0.5f, -0.5f}, true},
      {"4 channels to mono", 1, 4, 16, std::string("\x00\x40\x00\x40\x00\x00\x00\x00", 8), false, 1, {0.25f}, true},
      {"a half frame at the end is dropped", 1, 1, 16, std::string("\x00\x40\x00", 3), false, 1, {0.5f}, true},
  };
  std::string file = ::testing::TempDir() + "clip-test.wav";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = wavBytes(c.format, c.channels, 22050, c.bits, c.data, c.extensible);
    // The stream is a temporary, so the file is closed and complete before decodeFile opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Held in memory and read from a file, the same clip.
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(fromFile ? "from a file" : "from memory");
      std::string err;
      auto clip = fromFile ? AudioClip::decodeFile(file, &err) : AudioClip::decodeWav(bytes, &err);
      ASSERT_TRUE(clip) << err;
      EXPECT_EQ(clip->sampleRate, 22050);
      EXPECT_EQ(clip->channels, c.wantChannels);
      // Just one of the two sample vectors may be filled; sampleCount() and sample() hide which,
      // so the checks below serve both.
      EXPECT_EQ(!clip->samples16.empty(), c.held16);
      EXPECT_EQ(clip->samples.empty(), c.held16);
      ASSERT_EQ(clip->sampleCount(), c.want.size());
      for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(clip->sample(i), c.want[i], 1e-6) << i;
    }
  }
  std::filesystem::remove(file);
}

// A refusal means a null clip and a non-empty message, on both routes. The last case cuts the file
// 4 bytes into the 16-byte fmt body, so the chunk's stated size runs past the end.
TEST(WavDecode, BrokenFilesAreRefusedWithAReason) {
  std::string good = wavBytes(1, 1, 22050, 16, std::string(4, '\0'));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"no data chunk", good.substr(0, good.find("data"))},
      {"no fmt chunk", std::string("RIFF\x04\0\0\0WAVE", 12)},
      {"compressed", wavBytes(2, 1, 22050, 4, std::string(4, '\0'))},
      {"12-bit", wavBytes(1, 1, 22050, 12, std::string(4, '\0'))},
      {"no channels", wavBytes(1, 0, 22050, 16, std::string(4, '\0'))},
      {"absurd rate", wavBytes(1, 1, 5, 16, std::string(4, '\0'))},
      {"fmt larger than the file", good.substr(0, good.find("fmt ") + 12)},
  };
  std::string file = ::testing::TempDir() + "broken-clip-test.wav";
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(AudioClip::decodeWav(c.bytes, &err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    std::ofstream(file, std::ios::binary) << c.bytes;
    // Without this, the message left by decodeWav would pass the check below even if decodeFile
    // gave none.
    err.clear();
    EXPECT_FALSE(AudioClip::decodeFile(file, &err)) << c.what << " (from a file)";
    EXPECT_FALSE(err.empty()) << c.what << " (from a file)";
  }
  std::filesystem::remove(file);
  // The path just removed now stands for a file that does not exist.
  std::string err;
  EXPECT_FALSE(AudioClip::decodeFile(file, &err)) << "no file";
  EXPECT_FALSE(err.empty());
}

TEST(WavDecode, EncodedClipReadsBack) {
  auto clip = AudioClip::fromSamples({0.0f, 0.5f, -0.5f, 1.5f, -1.0f, 0.25f}, 44100, 2);
  auto back = AudioClip::decodeWav(wav::encode16(*clip));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->sampleRate, 44100);
  ASSERT_EQ(back->sampleCount(), 6u);
  const float want[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};  // clamped to full scale
  // The tolerance is about one 16-bit step, since the samples pass through 16-bit integers on the
  // way.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(back->sample(i), want[i], 1.0f / 32767) << i;
}

class ClipLoadTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // Paths and the resource cache outlive a test, so the old folders are kept for TearDown, and
    // the cache is cleared on both sides to keep clips from one tree out of the other.
    savedGenerated_ = Paths::generatedDir();
    savedAssets_ = Paths::assetsDir();
    dir_ = rdtest::tempDir("audio-clips");
    std::filesystem::create_directories(dir_ + "/gen/Audio");
    std::filesystem::create_directories(dir_ + "/assets/Sounds");
    Paths::setGeneratedDir(dir_ + "/gen");
    Paths::setAssetsDir(dir_ + "/assets");
    Resources::clearCache();
    auto clip = AudioClip::fromSamples(std::vector<float>(441, 0.5f), 44100, 1);
    std::ofstream(dir_ + "/gen/Audio/Beep.wav", std::ios::binary) << wav::encode16(*clip);
    // The RIFF and WAVE marks are in place but no usable chunk follows, so this file is found and
    // then fails to decode.
    std::ofstream(dir_ + "/gen/Audio/Broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    std::ofstream(dir_ + "/assets/Sounds/Beep.json") << R"({"name": "Beep", "components": [{"type": "AudioSource",
              "fields": {"clip": "Audio/Beep", "volume": 0.5, "loop": true, "playOnAwake": true}}]})";
  }
  void TearDown() override {
    Paths::setGeneratedDir(savedGenerated_);
    Paths::setAssetsDir(savedAssets_);
    Resources::clearCache();
    AudioTest::TearDown();
  }
  std::string dir_, savedGenerated_, savedAssets_;
};

TEST_F(ClipLoadTest, TemplateHoldsASourceWithItsClipByResourcePath) {
  auto t = Resources::load("Sounds/Beep");
  ASSERT_TRUE(t);
  auto obj = Resources::instantiate(*t);
  auto src = obj->getComponent<AudioSource>();
  ASSERT_TRUE(src);
  ASSERT_TRUE(src->clip);
  EXPECT_EQ(src->clip->name, "Audio/Beep");
  EXPECT_EQ(src->clip->frames(), 441);
  EXPECT_FLOAT_EQ(src->volume, 0.5f);
  EXPECT_TRUE(src->loop);
  EXPECT_TRUE(src->isPlaying()) << "playOnAwake starts it when it wakes";
  // A second copy shares the decoded clip.
  auto again = Resources::instantiate(*t);
  EXPECT_EQ(again->getComponent<AudioSource>()->clip, src->clip);
}

TEST_F(ClipLoadTest, MissingOrBrokenClipIsLoggedAndRecorded) {
  EXPECT_FALSE(AudioClip::load("Audio/Nothing"));
  EXPECT_TRUE(Log::contains("No audio clip Audio/Nothing"));
  EXPECT_FALSE(AudioClip::load("Audio/Broken"));
  // A file that is there but cannot be decoded counts as a miss just as an absent one does, hence
  // two.
  EXPECT_EQ(LookupLog::misses().size(), 2u);
  forgiveMisses();
}

}  // namespace
