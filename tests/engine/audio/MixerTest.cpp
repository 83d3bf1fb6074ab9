#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace eng;
using audiotest::AudioTest;
using audiotest::dcClip;
using audiotest::ManualDevice;
using audiotest::rampClip;

namespace {

class MixerTest : public AudioTest {
 protected:
  ManualDevice& use(int rate, int margin, int latency) {
    auto d = std::make_unique<ManualDevice>(rate, margin, latency);
    ManualDevice& ref = *d;
    Audio::setDevice(std::move(d));
    return ref;
  }
};

struct StartCase {
  int margin;
  float delay;
  int pullsBefore;  // buffers the device mixed before the start was scheduled
};

TEST_F(MixerTest, DelayedStartLandsOnTheExactSample) {
  const StartCase cases[] = {{0, 0.0f, 0}, {0, 0.5f, 3}, {512, 0.25f, 1}, {512, 1.0f / 44100, 2}, {256, 4.0f, 0}};
  for (const StartCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "margin " << c.margin << " delay " << c.delay);
    ManualDevice& dev = use(44100, c.margin, 0);
    auto src = makeSource(dcClip(0.1));
    for (int i = 0; i < c.pullsBefore; ++i) dev.pull(512, 0);
    long base = static_cast<long>(Audio::mixer().framesRendered()) + c.margin;
    src->PlayDelayed(c.delay);
    // An awkward buffer size, so the start falls inside a buffer.
    while (dev.out.size() < static_cast<size_t>(base + 4.2 * 44100)) dev.pull(333, 0);
    long want = base + std::lround(c.delay * 44100.0);
    EXPECT_EQ(dev.firstSound(), want);
    // And the clip plays for exactly its length.
    long end = want + 4410;
    EXPECT_GT(std::fabs(dev.out[end - 1]), 0.1f);
    EXPECT_EQ(dev.firstSound(end), -1);
  }
}

TEST_F(MixerTest, StartsScheduledInOneFrameKeepTheirOffsetWhenTheDeviceMixesBetweenThem) {
  ManualDevice& dev = use(44100, 512, 0);
  auto count = makeSource(dcClip(0.1));
  auto song = makeSource(dcClip(0.01));
  auto click = makeSource(dcClip(0.001, 44100, 0.25f));
  count->Play();
  dev.pull(512, 0);  // the device thread runs between the calls
  dev.pull(512, 0);
  song->PlayDelayed(0.5f);
  click->Play();  // its start has been mixed already: it starts whole on the next frame mixed
  while (dev.out.size() < 44100) dev.pull(512, 0);
  long first = dev.firstSound();
  long second = dev.firstSound(first + 4410 + 1);
  EXPECT_EQ(first, 512);
  EXPECT_EQ(second - first, 22050);
  EXPECT_FLOAT_EQ(dev.out[1023], 0.5f);
  EXPECT_FLOAT_EQ(dev.out[1024], 0.75f);
  EXPECT_FLOAT_EQ(dev.out[1024 + 43], 0.75f);
  EXPECT_FLOAT_EQ(dev.out[1024 + 44], 0.5f);
}

// A device that asks for 512-frame buffers and plays each `latency` frames after it has been mixed; its
// callbacks come late by up to 3 ms, as a busy system delivers them.
TEST_F(MixerTest, TimeIsWithinAMillisecondOfWhatTheDeviceOutputs) {
  const int rate = 48000, buffer = 512, latency = 2 * buffer;
  ManualDevice& dev = use(rate, buffer, latency);
  auto src = makeSource(dcClip(30.0, rate));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> late(0.0, 0.003), readAt(0.0, 1.0);
  // The frame the listener hears at time t: buffer k is asked for at k*512/rate and heard from
  // (k+1)*512 - latency on.
  auto trueHeard = [&](double t) { return t * rate + buffer - latency; };
  long startFrame = -1;
  float last = 0;
  double worst = 0;
  for (int k = 0; k < 8 * rate / buffer; ++k) {
    double due = static_cast<double>(k) * buffer / rate;
    double at = due + late(rng);
    *dev.clock_ = at;
    dev.pull(buffer, at);
    if (k == 20) {
      src->Play();
      startFrame = static_cast<long>(Audio::mixer().framesRendered()) + buffer;
    }
    // Reads between this callback and the next one.
    double t = std::max(at, due + readAt(rng) * buffer / rate);
    *dev.clock_ = t;
    float got = src->time();
    ASSERT_GE(got, last) << "callback " << k;
    last = got;
    if (startFrame >= 0 && due > 1.0) {
      double truth = std::max(0.0, (trueHeard(t) - startFrame) / rate);
      worst = std::max(worst, std::fabs(got - truth));
    }
  }
  EXPECT_LT(worst, 0.001);
}

TEST_F(MixerTest, PauseResumesFromTheHeardSampleNotFromTheMixedAhead) {
  const int latency = 1000;
  ManualDevice& dev = use(44100, 0, latency);
  auto src = makeSource(rampClip(44100));
  src->Play();
  for (int i = 0; i < 20; ++i) dev.pull(441, i * 0.01);  // 0.2 s mixed, 8820 - 1000 frames heard
  *dev.clock_ = 0.19;
  float t = src->time();
  EXPECT_NEAR(t, (8820 - 1000) / 44100.0, 1e-5);
  src->Pause();
  size_t pausedAt = dev.out.size();
  dev.pull(441, 0.2);
  EXPECT_EQ(dev.firstSound(pausedAt), -1) << "a paused source is silent";
  src->UnPause();
  size_t resumedAt = dev.out.size();
  dev.pull(441, 0.21);
  // The first resumed sample is the clip frame that was being heard at the pause.
  EXPECT_NEAR(dev.out[resumedAt], (8820 - 1000) / 44100.0f, 1.0f / 44100);
  EXPECT_GE(src->time(), t);
}

TEST_F(MixerTest, ClipAtAnotherRatePlaysAtItsOwnSpeed) {
  ManualDevice& dev = use(48000, 0, 0);
  auto src = makeSource(rampClip(22050, 22050));  // one second
  src->Play();
  for (int i = 0; i < 50; ++i) dev.pull(480, 0.01 * (i + 1));
  *dev.clock_ = 0.5;
  EXPECT_NEAR(src->time(), 0.5f, 1e-4);
  // A quarter of the way in, the output is the ramp at a quarter of its length.
  EXPECT_NEAR(dev.out[12000], 0.25f, 1e-3);
  for (int i = 50; i < 110; ++i) dev.pull(480, 0.01 * (i + 1));
  *dev.clock_ = 1.1;
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 1.0f);
  EXPECT_GT(dev.out[47990], 0.99f);
  EXPECT_EQ(dev.firstSound(48000), -1);
}

// A clip decoded to 16-bit samples mixes to exactly the sound of the same samples held as floats, on every path of
// the mix: whole steps, resampling, stereo to mono, a loop over its end, and the end of a clip that does not loop.
TEST_F(MixerTest, SixteenBitClipsMixLikeTheSameSamplesAsFloats) {
  struct Case {
    const char* what;
    int clipRate, deviceRate, clipChannels, outChannels;
    bool loop;
  } cases[] = {
      {"same rate", 44100, 44100, 1, 2, false},
      {"resampled", 22050, 48000, 1, 2, false},
      {"stereo clip on a mono device", 44100, 44100, 2, 1, false},
      {"resampled stereo", 22050, 44100, 2, 2, false},
      {"looping over its end", 22050, 48000, 2, 2, true},
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> pcm(static_cast<size_t>(1000 * c.clipChannels));
    for (auto& x : pcm) x = static_cast<int16_t>(any(rng));
    pcm[0] = -32768;
    pcm[1] = 32767;
    auto as16 = std::make_shared<AudioClip>();
    as16->samples16 = pcm;
    as16->sampleRate = c.clipRate;
    as16->channels = c.clipChannels;
    std::vector<float> floats;
    for (int16_t x : pcm) floats.push_back(x / 32768.0f);
    auto asFloat = AudioClip::fromSamples(floats, c.clipRate, c.clipChannels);
    ASSERT_EQ(as16->frames(), asFloat->frames());

    auto mix = [&](const std::shared_ptr<AudioClip>& clip) {
      Mixer m;
      m.configure(c.deviceRate, 0);
      m.reset();
      auto v = std::make_shared<Voice>();
      m.setParams(v, 0.8f, c.loop);
      m.play(v, clip, 0);
      std::vector<float> out, buf(static_cast<size_t>(256 * c.outChannels));
      for (int b = 0; b < 16; ++b) {
        m.render(buf.data(), 256, c.outChannels, static_cast<double>(m.framesRendered()), 0.01 * b);
        out.insert(out.end(), buf.begin(), buf.end());
      }
      return out;
    };
    std::vector<float> a = mix(as16), b = mix(asFloat);
    ASSERT_EQ(a.size(), b.size());
    size_t differ = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    EXPECT_EQ(differ, a.size()) << "first differing output sample";
  }
}

TEST_F(MixerTest, VolumeScalesAndVoicesAdd) {
  ManualDevice& dev = use(44100, 0, 0);
  auto a = makeSource(dcClip(1.0, 44100, 0.25f));
  auto b = makeSource(dcClip(1.0, 44100, 0.5f));
  b->volume = 0.5f;
  a->Play();
  b->Play();
  dev.pull(100, 0.01);
  EXPECT_FLOAT_EQ(dev.out[50], 0.25f + 0.25f);
}

}  // namespace

namespace {
TEST_F(MixerTest, StalledDeviceHoldsTimeAtTheEndOfTheMix) {
  ManualDevice& dev = use(44100, 0, 441);
  auto src = makeSource(dcClip(5.0));
  src->Play();
  for (int i = 0; i < 10; ++i) dev.pull(441, 0.01 * i);  // 0.1 s mixed, heard 0.01 s behind
  *dev.clock_ = 0.095;
  EXPECT_NEAR(src->time(), 0.095f, 1e-4);
  *dev.clock_ = 0.5;  // no buffer asked for since: the listener cannot be past what was mixed
  EXPECT_NEAR(src->time(), 0.1f, 1e-6);
  dev.pull(441, 0.5);  // the device comes back: the clock starts again from its report, without going back
  *dev.clock_ = 0.505;
  EXPECT_NEAR(src->time(), 0.105f, 1e-4);
  *dev.clock_ = 0.52;
  EXPECT_NEAR(src->time(), 0.11f, 1e-6) << "and waits again at the end of the new mix";
}
}  // namespace

namespace {

// A device whose reports run ahead of the clock (a burst of buffers mixed in no time, as a loaded machine
// delivers them) moves the model up at once; what a listener has heard of a voice still cannot exceed the
// time since it started, nor go back.
TEST_F(MixerTest, TheHeardPositionNeverRunsAheadOfTheTimeSinceTheStart) {
  const int rate = 48000, buffer = 512;
  ManualDevice& dev = use(rate, 0, 0);
  auto src = makeSource(dcClip(5.0, rate));
  *dev.clock_ = 1.0;
  dev.pull(buffer, 1.0);
  src->Play();
  double start = *dev.clock_;
  float last = 0;
  for (int k = 0; k < 200; ++k) {
    double t = 1.0 + k * 0.0005;  // buffers come four times faster than they play
    *dev.clock_ = t;
    dev.pull(buffer, t);
    float got = src->time();
    EXPECT_LE(got, t - start + 1e-6) << "read " << k;
    EXPECT_GE(got, last) << "read " << k;
    last = got;
  }
  EXPECT_GT(last, 0.09f);
}

}  // namespace
