#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/sys/Time.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {

// The mixer on SDL's dummy driver: a real device thread pulling buffers in real time, with no sound card.
class SdlAudioTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    rdtest::EngineTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Time::useSteppedRealTime(false);
    std::string err;
    auto d = SdlAudioDevice::open(&err);
    ASSERT_TRUE(d) << err;
    dev_ = d.get();
    Audio::setDevice(std::move(d));
  }
  void TearDown() override {
    Audio::setDevice(nullptr);
    Time::useSteppedRealTime(true);
    rdtest::EngineTest::TearDown();
  }
  Ref<AudioSource> source(double seconds) {
    auto obj = Object::create("sound");
    auto src = obj->addComponent<AudioSource>();
    int rate = dev_->sampleRate();
    src->clip = AudioClip::fromSamples(std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f), rate, 1);
    return src;
  }
  static void sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }
  SdlAudioDevice* dev_ = nullptr;
};

TEST_F(SdlAudioTest, DeviceBufferIsAtMost512FramesAt48kHz) {
  EXPECT_LE(static_cast<double>(dev_->bufferFrames()) / dev_->sampleRate(), 512.0 / 48000 + 1e-9);
  int64_t before = Audio::mixer().framesRendered();
  sleep(0.2);
  EXPECT_GT(Audio::mixer().framesRendered(), before) << "the device thread pulls buffers";
}

TEST_F(SdlAudioTest, TimeRunsWithTheClockAndNeverGoesBack) {
  auto src = source(5.0);
  double t0 = Audio::now();
  src->Play();
  float last = 0;
  // At least 0.6 s, and on a loaded machine as long as the dummy driver needs to play a good part of it.
  while (Audio::now() < t0 + 0.6 || (last <= 0.2f && Audio::now() < t0 + 4.5)) {
    float t = src->time();
    ASSERT_GE(t, last);
    last = t;
    sleep(0.002);
  }
  EXPECT_TRUE(src->isPlaying());
  // Never more than the time gone by, and it does run.
  EXPECT_LE(last, Audio::now() - t0);
  EXPECT_GT(last, 0.2f);
}

TEST_F(SdlAudioTest, StartsOfOneFrameKeepTheirExactOffsetOnTheDeviceThread) {
  auto count = source(5.0);
  auto song = source(5.0);
  count->Play();
  sleep(0.03);  // the device mixes a few buffers between the two calls
  song->PlayDelayed(0.25f);
  sleep(0.5);
  // Both read at one moment: the offset is the delay, to the sample.
  Input::EventScope at(Audio::now());
  ASSERT_GT(song->time(), 0.0f);
  EXPECT_NEAR(count->time() - song->time(), 0.25f, 1.5f / dev_->sampleRate());
}

TEST_F(SdlAudioTest, PauseHoldsAndResumeContinues) {
  auto src = source(5.0);
  src->Play();
  double t0 = Audio::now();
  while (src->time() < 0.1f && Audio::now() < t0 + 5) sleep(0.005);
  src->Pause();
  float held = src->time();
  EXPECT_GT(held, 0.0f);
  sleep(0.2);
  EXPECT_EQ(src->time(), held);
  EXPECT_FALSE(src->isPlaying());
  Engine::frame(0.016f);  // a new frame: the resumed start gets a fresh base
  double resumed = Audio::now();
  src->UnPause();
  EXPECT_EQ(src->time(), held) << "held until the resumed samples are heard";
  while (src->time() <= held + 0.1f && Audio::now() < resumed + 5) sleep(0.005);
  float t = src->time();
  EXPECT_GT(t, held + 0.1f);
  EXPECT_LE(t, held + (Audio::now() - resumed)) << "it goes on from where it was held";
}

TEST_F(SdlAudioTest, ClipThatEndsReportsNotPlayingAndItsLength) {
  auto src = source(0.1);
  src->Play();
  double t0 = Audio::now();
  while (src->isPlaying() && Audio::now() < t0 + 5) sleep(0.005);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.1f, 1e-6);
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
}

}  // namespace

namespace {
// Input events are stamped on the engine's real-time clock; the audio clock is that clock, also after the
// engine clock has started again.
TEST_F(SdlAudioTest, DeviceClockIsTheEngineRealTimeClock) {
  EXPECT_NEAR(Audio::now(), Time::realtimeSinceStartup(), 0.006);
  sleep(0.1);
  Time::reset();
  Engine::frame(0.016f);
  EXPECT_NEAR(Audio::now(), Time::realtimeSinceStartup(), 0.006);
}
}  // namespace
