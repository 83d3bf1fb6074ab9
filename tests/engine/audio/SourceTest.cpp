/*
 * Plays clips on a clock that moves only by Headless::step and checks what a source reports
 * through time() and isPlaying(). Since the test picks each frame length, the expected position
 * can be worked out by adding up the steps. Play, Pause, UnPause and Stop show in isPlaying() at
 * once, while the position moves on only with later steps. The last two tests look past the source
 * at the shared mixer, whose voices must go when an object is destroyed or the engine boots again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace eng;
using audiotest::AudioTest;
using audiotest::dcClip;

namespace {
constexpr double kRate = 44100;
constexpr double kSample = 1.0 / kRate;

// On the null device the heard frame is the frame clock times the rate, to the sample.
TEST_F(AudioTest, TimeFollowsTheFrameClockToTheSampleAndNeverGoesBack) {
  // The 100 uneven frames add up to about 2.22 s, so a 3 s clip cannot end and freeze the reading
  // inside the loop.
  auto src = makeSource(dcClip(3.0));
  Headless::step(1.0f / 60, 7);
  double start = Headless::clock();
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f) << "nothing is heard in the frame of the start";
  float last = 0;
  // Uneven frame times, as a real frame loop has.
  const float dts[] = {1.0f / 60, 1.0f / 30, 0.004f, 1.0f / 144, 0.05f};
  for (int i = 0; i < 100; ++i) {
    Headless::step(dts[i % 5]);
    // A start takes effect on a whole sample, so it is rounded up to the next one before being
    // taken from the clock. The 1e-9 keeps rounding noise from pushing a start that already lies
    // on a sample to the one after.
    double expected = std::ceil(start * kRate - 1e-9) / kRate;
    expected = Headless::clock() - expected;
    ASSERT_NEAR(src->time(), expected, kSample) << "frame " << i;
    ASSERT_GE(src->time(), last);
    last = src->time();
  }
}

TEST_F(AudioTest, DelayedStartHoldsZeroThenStartsOnTime) {
  auto count = makeSource(dcClip(4.5));
  auto song = makeSource(dcClip(10.0));
  count->Play();
  song->PlayDelayed(4);
  // 239 frames are 3.98 s, just short of the delay; the two steps after the loop reach 4.017 s, so
  // the song is then about one frame in.
  for (int i = 0; i < 239; ++i) {
    Headless::step(1.0f / 60);
    ASSERT_EQ(song->time(), 0.0f) << "frame " << i;
    ASSERT_TRUE(song->isPlaying()) << "a delayed start counts as playing";
  }
  Headless::step(1.0f / 60, 2);
  // Both clocks run together: count-in time = 4 + song time, to the sample.
  EXPECT_GT(song->time(), 0.0f);
  EXPECT_NEAR(count->time(), 4.0f + song->time(), 2 * kSample);
}

TEST_F(AudioTest, PauseHoldsThePositionAndResumeGoesOnFromIt) {
  auto src = makeSource(dcClip(3.0));
  src->Play();
  Headless::step(1.0f / 60, 30);
  float atPause = src->time();
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  Headless::step(1.0f / 60, 90);
  EXPECT_EQ(src->time(), atPause);
  EXPECT_FALSE(src->isPlaying());
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->time(), atPause) << "held until the resumed samples are heard";
  Headless::step(0.25f);
  EXPECT_NEAR(src->time(), atPause + 0.25f, 2 * kSample);
}

TEST_F(AudioTest, PauseBeforeADelayedStartKeepsTheDelayStillToCome) {
  auto src = makeSource(dcClip(3.0));
  src->PlayDelayed(1.0f);
  Headless::step(0.25f);
  src->Pause();
  // The pause outlasts the whole delay, so a delay that ran on while paused would show as a
  // position above zero.
  Headless::step(5.0f);
  EXPECT_EQ(src->time(), 0.0f);
  src->UnPause();
  Headless::step(0.5f);
  EXPECT_EQ(src->time(), 0.0f) << "0.75 s of the delay were left";
  Headless::step(0.5f);
  EXPECT_NEAR(src->time(), 0.25f, 2 * kSample);
}

TEST_F(AudioTest, ClipThatEndsIsNotPlayingAndKeepsItsLastPosition) {
  auto src = makeSource(dcClip(0.5));
  src->Play();
  Headless::step(0.4f);
  EXPECT_TRUE(src->isPlaying());
  Headless::step(0.2f);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.5f);
  Headless::step(1.0f);
  EXPECT_FLOAT_EQ(src->time(), 0.5f);
  src->Pause();  // pausing a finished clip changes nothing
  EXPECT_FLOAT_EQ(src->time(), 0.5f);
  src->Play();  // and it can be played again from its start
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f);
  Headless::step(0.1f);
  EXPECT_NEAR(src->time(), 0.1f, 2 * kSample);
}

TEST_F(AudioTest, StopAndTheStatesBeforeAnyPlayReadZero) {
  auto src = makeSource(dcClip(2.0));
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f);
  src->UnPause();  // not paused: nothing
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  Headless::step(0.5f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f);
  Headless::step(0.5f);
  EXPECT_EQ(src->time(), 0.0f);

  auto none = makeSource(nullptr);
  none->Play();
  EXPECT_FALSE(none->isPlaying()) << "no clip, nothing to play";
}

TEST_F(AudioTest, LoopingClipWrapsAndNeverEnds) {
  auto src = makeSource(dcClip(0.5), true);
  src->Play();
  // 1.25 s is two rounds of 0.5 s and 0.25 s of the third.
  Headless::step(1.25f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.25f, 2 * kSample);
  src->loop = false;  // reaches the mixer at the end of the frame
  // This short frame carries the cleared flag to the mixer. The position is then about 0.26 s, so
  // the next second runs well past the end.
  Headless::step(0.01f);
  Headless::step(1.0f);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, ReadDuringAnInputEventIsTheTimeAtItsTimestamp) {
  auto src = makeSource(dcClip(5.0));
  src->Play();
  Headless::step(1.0f / 60, 60);
  double tap = Headless::clock() - 0.1;  // the finger landed 0.1 s before this frame
  float now = src->time();
  {
    Input::EventScope scope(tap);
    EXPECT_NEAR(src->time(), now - 0.1f, 2 * kSample);
    EXPECT_TRUE(src->isPlaying());
  }
  EXPECT_EQ(src->time(), now) << "a read at an event's time does not move the clock of now";
  {
    Input::EventScope scope(-1.0);  // before the start
    EXPECT_EQ(src->time(), 0.0f);
  }
}

TEST_F(AudioTest, DestroyedSourceStopsItsVoice) {
  // A looping voice cannot run out by itself, so a count of 0 can only come from the destroyed
  // object.
  auto src = makeSource(dcClip(5.0), true);
  src->Play();
  Headless::step(0.1f);
  EXPECT_EQ(Audio::mixer().activeVoices(), 1);
  destroy(&src->gameObject());
  Headless::step(0.1f);
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
}

TEST_F(AudioTest, EngineResetStopsEverythingAndStartsTheClockAgain) {
  auto src = makeSource(dcClip(5.0), true);
  src->Play();
  Headless::step(1.0f);
  Headless::boot();
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
  EXPECT_EQ(Audio::mixer().framesRendered(), 0);
  auto again = makeSource(dcClip(5.0));
  again->Play();
  Headless::step(0.5f);
  EXPECT_NEAR(again->time(), 0.5f, 2 * kSample);
}

}  // namespace
