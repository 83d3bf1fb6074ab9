/*
 * Checks the easing formulas as plain functions, then runs whole tweens through simulated frames.
 * A tween test starts one or more tweens with Easing::motion, advances time with Headless::step,
 * and then compares what the callbacks left behind. The fixture's record() gathers value and done
 * flag of each call in steps, so the order and number of calls can be checked as well as the
 * values. Running tweens sit in the shared list Easing::Motions, which two of the tests inspect
 * directly.
 */
#include "core/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/sys/Time.h"
#include "tests/support/FrameDriver.h"

using eng::Headless;

namespace {

struct Step {
  float val;
  bool done;
};

class EasingTest : public rdtest::FrameTest {
 protected:
  std::vector<Step> steps;
  // The callback captures the fixture pointer and appends to one shared vector, so a test that
  // runs several cases has to clear steps between them.
  Easing::EaseCallback record() {
    return [this](float v, bool done) { steps.push_back({v, done}); };
  }
  int doneCalls() const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.done; }));
  }
};

// Each formula from b = 2 by c = 4 over d = 2, at its start, middle and end.
TEST(EasingFormulas, StartMiddleAndEndValues) {
  // The arguments of f are elapsed time, start value, change and duration, so the end is b + c =
  // 6, not c. For quadIn at the middle: 2 + 4 * 0.5 * 0.5 = 3.
  struct Case {
    const char* name;
    float (*f)(float, float, float, float);
    float start, middle, end;
  };
  const float b = 2, c = 4, d = 2;
  const std::vector<Case> cases = {
      {"linear", Easing::linear, 2, 4, 6},
      {"quadIn", Easing::quadIn, 2, 3, 6},
      {"quadOut", Easing::quadOut, 2, 5, 6},
      {"quadInOut", Easing::quadInOut, 2, 4, 6},
      {"cubicIn", Easing::cubicIn, 2, 2.5f, 6},
      {"cubicOut", Easing::cubicOut, 2, 5.5f, 6},
      {"cubicInOut", Easing::cubicInOut, 2, 4, 6},
      {"quartIn", Easing::quartIn, 2, 2.25f, 6},
      {"quartOut", Easing::quartOut, 2, 5.75f, 6},
      {"quartInOut", Easing::quartInOut, 2, 4, 6},
      {"quintIn", Easing::quintIn, 2, 2.125f, 6},
      {"quintOut", Easing::quintOut, 2, 5.875f, 6},
      {"quintInOut", Easing::quintInOut, 2, 4, 6},
      {"sineIn", Easing::sineIn, 2, 2 + 4 * (1 - 0.70710678f), 6},
      {"sineOut", Easing::sineOut, 2, 2 + 4 * 0.70710678f, 6},
      {"sineInOut", Easing::sineInOut, 2, 4, 6},
      // The exponential ones have no special case at the ends.
      {"expIn", Easing::expIn, 2 + 4.0f / 1024, 2.125f, 6},
      {"expOut", Easing::expOut, 2, 5.875f, 2 + 4 * 1023.0f / 1024},
      {"expInOut", Easing::expInOut, 2 + 2.0f / 1024, 4, 6 - 2.0f / 1024},
      {"radialIn", Easing::radialIn, 2, 2 + 4 * (1 - 0.8660254f), 6},
      {"radialOut", Easing::radialOut, 2, 2 + 4 * 0.8660254f, 6},
      {"radialInOut", Easing::radialInOut, 2, 4, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_NEAR(k.f(0, b, c, d), k.start, 1e-5);
    EXPECT_NEAR(k.f(d / 2, b, c, d), k.middle, 1e-5);
    EXPECT_NEAR(k.f(d, b, c, d), k.end, 1e-5);
  }
}

TEST_F(EasingTest, OvershootRisesPastTheEndAndSettlesOnIt) {
  // Runs from 0.1 to 1 in 0.4 s with an elastic part of 0.25, so the peak lies near 1 + 0.25 =
  // 1.25. Thirty frames of 1/60 s cover 0.5 s, enough to finish.
  Easing::motion(Easing::quadInOut, record(), 0.1f, 1, 0.4f, 0.25f, false);
  Headless::step(1.0f / 60, 30);
  ASSERT_FALSE(steps.empty());
  float top = 0;
  for (const Step& s : steps) top = std::max(top, s.val);
  // Frames sample the curve at fixed moments and can miss the exact peak, hence a lower bound of
  // 1.2 instead of an equality.
  EXPECT_GT(top, 1.2f);
  EXPECT_LE(top, 1.25f + 1e-6f);
  EXPECT_NEAR(steps.back().val, 1, 1e-6);
  EXPECT_TRUE(steps.back().done);
  EXPECT_EQ(doneCalls(), 1);
}

TEST_F(EasingTest, WindUpFirstGrowsThenFallsToTheEnd) {
  // A negative elastic part acts at the start: the value climbs from 1 towards 1.25 before it
  // drops to 0.1.
  Easing::motion(Easing::quadIn, record(), 1, 0.1f, 0.4f, -0.25f, false);
  Headless::step(1.0f / 60, 30);
  ASSERT_FALSE(steps.empty());
  // Keeps an iterator, not just the value, because the peak's position splits the steps into the
  // rising and the falling half.
  auto top = std::max_element(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.val < b.val; });
  EXPECT_GT(top->val, 1.2f);
  EXPECT_LE(top->val, 1.25f + 1e-6f);
  // Rising up to the top, falling after it.
  for (auto s = steps.begin(); s + 1 <= top; ++s) EXPECT_LE(s->val, (s + 1)->val);
  for (auto s = top; s + 1 != steps.end(); ++s) EXPECT_GE(s->val, (s + 1)->val);
  EXPECT_NEAR(steps.back().val, 0.1f, 1e-6);
  EXPECT_EQ(doneCalls(), 1);
  EXPECT_TRUE(steps.back().done);
}

TEST_F(EasingTest, AFrameLongerThanTheTweenGivesOneLastCall) {
  auto m = Easing::motion(Easing::expOut, record(), 0, 10, 0.4f, 0, true);
  Headless::step(1.0f);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_TRUE(steps[0].done);
  // The last value is the formula at the full 0.4 s, not the target: expOut gives 10 * 1023 /
  // 1024, about 9.99. The 1 s frame must not be fed in unclamped.
  EXPECT_FLOAT_EQ(steps[0].val, Easing::expOut(0.4f, 0, 10, 0.4f));
  EXPECT_EQ(m->CurrentTime, m->Delay);
  Headless::step(1.0f, 3);
  EXPECT_EQ(steps.size(), 1u);
}

TEST_F(EasingTest, TweenWithoutDurationJumpsToItsEnd) {
  struct Case {
    float from, to, edelta;
  };
  // The elastic uses of the game: an overshoot on the way up, a wind-up on the way down.
  for (Case c : std::vector<Case>{{1, 0.1f, 0}, {0.1f, 1, 0}, {0.1f, 1, 0.25f}, {1, 0.1f, -0.25f}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " elastic " << c.edelta);
    steps.clear();
    // With a duration of 0, a formula that divides elapsed time by duration has no usable result,
    // so the end value has to come out directly, with or without an elastic part.
    Easing::motion(Easing::quadInOut, record(), c.from, c.to, 0, c.edelta, false);
    Headless::step();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0].val, c.to, 1e-6);
    EXPECT_TRUE(steps[0].done);
  }
}

TEST_F(EasingTest, CancelledTweenGetsNoFurtherCall) {
  auto m = Easing::motion(Easing::linear, record(), 0, 1, 1, 0, false);
  Headless::step(0.25f);
  m->cancel();
  // Eight more frames are 2 s, twice the tween's length, so a tween that was still alive would
  // have reported its end by now.
  Headless::step(0.25f, 8);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_FALSE(steps[0].done);
  EXPECT_FLOAT_EQ(m->Val, 0.25f);
}

TEST_F(EasingTest, TweenStartedFromACallbackTakesItsFirstStepNextFrame) {
  std::vector<float> second;
  Easing::motion(
      Easing::linear,
      [&](float, bool done) {
        if (done)
          Easing::motion(
              Easing::linear, [&](float v, bool) { second.push_back(v); }, 0, 1, 1, 0, false);
      },
      0, 1, 0.25f, 0, false);
  // The first tween ends in this frame and starts the second from its callback. The second must
  // not be stepped in the same pass, or it would already have used up 0.25 s.
  Headless::step(0.25f);
  EXPECT_TRUE(second.empty());
  Headless::step(0.25f);
  EXPECT_EQ(second, (std::vector<float>{0.25f}));
}

TEST_F(EasingTest, OneFinishedTweenLeavesPerFrameAndOnlyFromTheHead) {
  Easing::motion(Easing::linear, record(), 0, 1, 1, 0, false);
  Easing::motion(Easing::linear, record(), 0, 1, 0.25f, 0, false);
  Easing::motion(Easing::linear, record(), 0, 1, 0.25f, 0, false);
  std::vector<size_t> sizes;
  for (int f = 0; f < 7; ++f) {
    Headless::step(0.25f);
    sizes.push_back(Easing::Motions.size());
  }
  // The short tweens finish in frame 1 but wait behind the 1 s tween at the head. That one ends
  // and leaves in frame 4, then the other two go in frames 5 and 6.
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 3, 2, 1, 0, 0}));
}

TEST_F(EasingTest, ScaledAndUnscaledTweensFollowTheirOwnTime) {
  std::vector<float> scaled, unscaled;
  Easing::motion(
      Easing::linear, [&](float v, bool) { scaled.push_back(v); }, 0, 1, 1, 0, true);
  Easing::motion(
      Easing::linear, [&](float v, bool) { unscaled.push_back(v); }, 0, 1, 1, 0, false);
  eng::Time::setTimeScale(0.5f);
  Headless::step(0.5f);
  // The time scale is global, so it goes back to 1 as soon as the frame has run. That frame of 0.5
  // s counted as 0.25 s for the scaled tween.
  eng::Time::setTimeScale(1);
  EXPECT_EQ(scaled, (std::vector<float>{0.25f}));
  EXPECT_EQ(unscaled, (std::vector<float>{0.5f}));
}

TEST_F(EasingTest, BootDropsEveryRunningTweenEvenFromInsideAPulse) {
  int later = 0;
  // Empties the list while it is being walked. The second tween is behind this one and must not be
  // reached even in the same frame.
  Easing::motion(
      Easing::linear, [](float, bool) { Easing::boot(); }, 0, 1, 1, 0, false);
  Easing::motion(
      Easing::linear, [&](float, bool) { ++later; }, 0, 1, 1, 0, false);
  Headless::step(0.25f, 3);
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(Easing::Motions.empty());
}

TEST_F(EasingTest, TweenOfADestroyedComponentStepsAndMeetsAFlaggedObject) {
  auto obj = eng::Object::create("popup");
  std::weak_ptr<rdtest::LateTarget> watch;
  {
    // The strong reference ends with this block, leaving the test with just a weak one. From then
    // on the bound callback inside the tween is what keeps the component's memory.
    eng::Ref<rdtest::LateTarget> t = obj->addComponent<rdtest::LateTarget>();
    watch = t.pin();
    Easing::motion(Easing::quadOut, t->bind(&rdtest::LateTarget::onEase), 0, 1, 1, 0, false);
  }
  eng::destroy(obj);
  obj.reset();
  Headless::step(0.25f, 2);
  auto t = watch.lock();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->called);
  EXPECT_TRUE(t->sawDestroyed);
  EXPECT_EQ(t->objectName, "popup");
  // The locked pointer would itself keep the component alive and make the expiry check below fail.
  t.reset();
  // The tween ends and leaves the list; then nothing holds the memory any more.
  Headless::step(0.25f, 3);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
