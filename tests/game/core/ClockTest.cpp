/*
 * Pins down how the game clock runs delayed callbacks and how it counts calendar time. Timers go
 * into the shared list Clock::Events in arming order, and each stepped frame takes its time off
 * their delays, fires the due ones and lets finished ones go from the front. Most tests arm timers
 * that append to a list of names, step frames of chosen lengths and compare that list, so both the
 * order and the frame of a firing are checked. The calendar tests set the UTC clock to fixed
 * moments instead.
 */
#include "core/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/sys/Time.h"
#include "tests/support/FrameDriver.h"

using eng::Headless;

namespace {

class ClockTest : public rdtest::FrameTest {
 protected:
  std::vector<std::string> fired;
  // The callback writes into the fixture's list when it runs, not when it is armed, so the order
  // of fired is the order of firing.
  Handlers::Simple note(std::string what) {
    return [this, what] { fired.push_back(what); };
  }
};

TEST_F(ClockTest, TimerFiresInThePulseWhereItsFrameTimesAddUpToItsDelay) {
  struct Case {
    float delay, dt;
    int frame;  // the frame (1-based) in which it fires
  };
  // A timer is due once its remaining delay is zero or less. With delay 0.5 and frames of 0.2 it
  // has 0.3, then 0.1, then nothing left, so it fires in frame 3. Overshoot is not kept: Delay
  // reads 0 afterwards.
  for (Case c : std::vector<Case>{
           {0, 0.25f, 1}, {0.25f, 0.25f, 1}, {0.5f, 0.25f, 2}, {1.0f, 0.25f, 4}, {0.3f, 0.25f, 2}, {0.5f, 0.2f, 3}}) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " dt " << c.dt);
    fired.clear();
    auto t = Clock::evt(note("t"), c.delay);
    for (int f = 1; f <= 6; ++f) {
      Headless::step(c.dt);
      EXPECT_EQ(fired.size(), f >= c.frame ? 1u : 0u) << "frame " << f;
    }
    EXPECT_FALSE(t->Active);
    EXPECT_EQ(t->Delay, 0);
  }
}

TEST_F(ClockTest, TimerArmedInsideACallbackIsFirstCountedDownInTheNextFrame) {
  Clock::evt(
      [this] {
        fired.push_back("outer");
        Clock::evt(note("inner"), 0);
      },
      0);
  // A whole second passes here, yet the inner timer with no delay stays put, because the pulse
  // does not step timers armed while it runs. The next frame fires it, however short it is.
  Headless::step(1.0f);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer"}));
  Headless::step(0.001f);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(ClockTest, TimersDueInOneFrameFireInArmingOrderAndDifferentDelaysInDifferentFrames) {
  Clock::evt(note("long"), 0.5f);
  Clock::evt(note("short"), 0.25f);
  // One long frame makes both due at once. The list is not sorted by delay, so the one armed first
  // fires first although its delay is longer.
  Headless::step(0.5f);
  EXPECT_EQ(fired, (std::vector<std::string>{"long", "short"}));

  fired.clear();
  Clock::evt(note("1.0"), 1.0f);
  Clock::evt(note("0.5"), 0.5f);
  Headless::step(0.5f);
  EXPECT_EQ(fired, (std::vector<std::string>{"0.5"}));
  Headless::step(0.5f);
  EXPECT_EQ(fired, (std::vector<std::string>{"0.5", "1.0"}));
}

TEST_F(ClockTest, OneFinishedTimerLeavesPerFrameAndOnlyFromTheHead) {
  Clock::evt(note("head"), 1.0f);
  Clock::evt(note("b"), 0.25f);
  Clock::evt(note("c"), 0.25f);
  Headless::step(0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));
  // The running head keeps the finished timers behind it.
  EXPECT_EQ(Clock::Events.size(), 3u);
  Headless::step(0.25f, 2);
  EXPECT_EQ(Clock::Events.size(), 3u);
  std::vector<size_t> sizes;
  for (int f = 0; f < 4; ++f) {
    Headless::step(0.25f);
    sizes.push_back(Clock::Events.size());
  }
  // At 1.0 s the head fires and leaves in the same pulse, which makes 2. The finished b and c then
  // go one per frame, giving 1 and 0.
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 0, 0}));
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "c", "head"}));
}

TEST_F(ClockTest, SelfReArmingTimerOnUnscaledTimeFiresEveryHalfSecondWhateverTheTimeScale) {
  std::vector<float> at;
  std::function<void()> tick = [&] {
    at.push_back(eng::Time::unscaledTime());
    // The third argument lets the timer survive a clear and the fourth, false, makes it count
    // unscaled time. Re-arming starts from the full 0.5 s again, so a late firing shifts the ones
    // after it.
    Clock::evt(tick, 0.5f, true, false);
  };
  Clock::evt(tick, 0.5f, true, false);
  int scaledFired = 0;
  Clock::evt([&] { ++scaledFired; }, 0.5f);
  eng::Time::setTimeScale(0);
  Headless::step(0.125f, 16);  // 2 s
  EXPECT_EQ(at, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
  EXPECT_EQ(scaledFired, 0);

  // Uneven frames: it fires again in the first frame at least 0.5 s after the previous firing.
  at.clear();
  eng::Time::setTimeScale(1);
  // The last firing was at 2.0 s. Frames end at 2.2, 2.4 and 2.6, and 2.6 is the first at least
  // 0.5 s later; from there the same count leads to 3.2. The scaled timer, held up while the scale
  // was 0, gets its 0.5 s now.
  Headless::step(0.2f, 6);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 2.6f, 1e-4);
  EXPECT_NEAR(at[1], 3.2f, 1e-4);
  EXPECT_EQ(scaledFired, 1);
}

TEST_F(ClockTest, CancelledTimerNeverFiresAndCancellingAFiredOneChangesNothing) {
  auto a = Clock::evt(note("a"), 0.25f);
  auto b = Clock::evt(note("b"), 0);
  a->cancel();
  Headless::step(0.5f);
  EXPECT_EQ(fired, (std::vector<std::string>{"b"}));
  b->cancel();
  EXPECT_FALSE(b->Active);
  EXPECT_EQ(b->Delay, 0);
  Headless::step(0.5f, 3);
  EXPECT_EQ(fired, (std::vector<std::string>{"b"}));
}

TEST_F(ClockTest, TimerCancelledByAnEarlierCallbackOfTheSamePulseIsSkipped) {
  // Declared ahead of the first timer so that its callback can reach it. The handle is filled in
  // before any frame is stepped, and both timers are due in the same pulse.
  Clock::Timer later;
  Clock::evt(
      [&] {
        fired.push_back("first");
        later->cancel();
      },
      0);
  later = Clock::evt(note("later"), 0);
  Headless::step();
  EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
}

TEST(ClockBoot, ArmingBeforeBootMakesAListThatTheFirstBootReplaces) {
  eng::Headless::boot();
  int calls = 0;
  Clock::evt([&] { ++calls; }, 0);
  EXPECT_EQ(Clock::Events.size(), 1u);
  Clock::boot();
  EXPECT_TRUE(Clock::Events.empty());
  EXPECT_EQ(Clock::Day0, eng::DateTime::fromCivil(2017, 11, 13));

  Clock::evt([&] { ++calls; }, 0);
  Clock::boot();  // a second boot keeps the list
  ASSERT_EQ(Clock::Events.size(), 1u);
  // Pulsed by hand, without stepping a frame: a timer with no delay is due at once. The count of 1
  // also shows that the timer armed before the first boot was dropped, not run.
  Clock::pulse();
  EXPECT_EQ(calls, 1);
  eng::Headless::boot();
}

TEST_F(ClockTest, ClearKeepsTheTimersMarkedToSurviveItFiredOrNot) {
  auto service = Clock::evt(note("service"), 0.5f, true, false);
  auto firedService = Clock::evt(note("firedService"), 0, true, false);
  Clock::evt(note("screen"), 0.5f);
  Headless::step(0.25f);
  // The finished firedService is still listed because the running service stands in front of it.
  // Clear goes by the survival mark alone, so it stays, while the unfinished screen timer is
  // dropped and never fires.
  Clock::clear();
  ASSERT_EQ(Clock::Events.size(), 2u);
  EXPECT_EQ(Clock::Events[0], service);
  EXPECT_EQ(Clock::Events[1], firedService);
  Headless::step(0.25f, 2);
  EXPECT_EQ(fired, (std::vector<std::string>{"firedService", "service"}));
}

TEST_F(ClockTest, ClearFromACallbackStepsOnlyTheSurvivorsNotYetReached) {
  // Timers 1 and 3 survive a clear; all five are due this frame.
  for (int clearer = 0; clearer < 5; ++clearer) {
    SCOPED_TRACE(testing::Message() << "cleared by " << clearer);
    // A second boot alone would keep the list, so the reset comes first and each round starts
    // without timers left from the one before.
    Clock::reset();
    Clock::boot();
    fired.clear();
    for (int i = 0; i < 5; ++i) {
      std::string name = std::to_string(i);
      bool survives = i == 1 || i == 3;
      Clock::evt(
          [this, name, i, clearer] {
            fired.push_back(name);
            if (i == clearer) {
              Clock::clear();
              Clock::evt(note("armedAfterClear"), 0);
              Clock::evt(note("armedAfterClear2"), 0);
            }
          },
          0, survives);
    }
    Headless::step();
    std::vector<std::string> want;
    // Those up to the clearer have already fired, and of the rest only 1 and 3 remain. If 2
    // clears, the result is 0, 1, 2, 3: although the list shrinks under the running pulse, 1 must
    // not fire twice and 3 must not be passed over. Timers armed after the clear wait for the next
    // frame.
    for (int i = 0; i < 5; ++i)
      if (i <= clearer || i == 1 || i == 3) want.push_back(std::to_string(i));
    EXPECT_EQ(fired, want);
    Headless::step();
    want.push_back("armedAfterClear");
    want.push_back("armedAfterClear2");
    EXPECT_EQ(fired, want);
  }
}

TEST_F(ClockTest, EveryOverloadHandsItsValueOverAfterTheDelay) {
  auto obj = eng::Object::create("target");
  std::vector<std::string> got;
  std::vector<Clock::Timer> timers = {
      Clock::evt([&] { got.push_back("simple"); }, 0.25f),
      Clock::evt(Handlers::Int([&](int v) { got.push_back("int " + std::to_string(v)); }), 0.25f, 7),
      Clock::evt(Handlers::Float([&](float v) { got.push_back(v == 2.5f ? "float 2.5" : "float ?"); }), 0.25f, 2.5f),
      Clock::evt(Handlers::Bool([&](bool v) { got.push_back(v ? "bool true" : "bool false"); }), 0.25f, true),
      Clock::evt(Handlers::Vec2([&](eng::Vec2 v) {
                   got.push_back(v == eng::Vec2{1, 2} ? "vec2" : "vec2 ?");
                 }),
                 0.25f, eng::Vec2{1, 2}),
      Clock::evt(Handlers::Vec3([&](eng::Vec3 v) {
                   got.push_back(v == eng::Vec3{1, 2, 3} ? "vec3" : "vec3 ?");
                 }),
                 0.25f, eng::Vec3{1, 2, 3}),
      Clock::evt(Handlers::GO([&](eng::Ref<eng::Object> v) { got.push_back("go " + v->name); }), 0.25f, obj),
      Clock::evt(Handlers::Str([&](std::string v) { got.push_back("str " + v); }), 0.25f, std::string("x")),
  };
  Headless::step(0.125f);
  EXPECT_TRUE(got.empty());
  Headless::step(0.125f);
  EXPECT_EQ(got, (std::vector<std::string>{"simple", "int 7", "float 2.5", "bool true", "vec2", "vec3", "go target",
                                           "str x"}));
  // Each timer holds exactly one callback.
  for (const auto& t : timers) {
    // The double negation turns each callback into 0 or 1, so the sum counts those that are set.
    int set = !!t->Callback + !!t->CallbackInt + !!t->CallbackFloat + !!t->CallbackBool + !!t->CallbackVec2 +
              !!t->CallbackVec3 + !!t->CallbackGO + !!t->CallbackStr;
    EXPECT_EQ(set, 1);
  }
}

TEST_F(ClockTest, PlainTimerRecordsItsTargetOnScaledGameTime) {
  Headless::step(0.5f);
  auto t = Clock::evt([] {}, 0.75f, false, false, "label");
  EXPECT_FLOAT_EQ(t->TargetTime, 1.25f);
  EXPECT_EQ(t->Name, "label");
  EXPECT_TRUE(t->Active);
  EXPECT_FALSE(t->IgnoreClear);
  EXPECT_FALSE(t->UseScaledTime);
}

TEST_F(ClockTest, TimerOfADestroyedComponentFiresAndMeetsAFlaggedObject) {
  auto obj = eng::Object::create("panel");
  // Watches the component without keeping it alive. The inner block ends the local reference, so
  // after the object is destroyed and released, the bound callbacks in the two timers are what
  // still holds the component.
  std::weak_ptr<rdtest::LateTarget> watch;
  {
    eng::Ref<rdtest::LateTarget> t = obj->addComponent<rdtest::LateTarget>();
    watch = t.pin();
    Clock::evt(t->bind(&rdtest::LateTarget::onTimer), 0.5f);
    Clock::evt(t->bind(&rdtest::LateTarget::onTimerInt), 0.5f, 3);
  }
  Headless::step(0.25f);
  eng::destroy(obj);
  obj.reset();
  Headless::step(0.25f);  // the object is purged at the end of this frame unless something holds it
  auto t = watch.lock();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->called);
  EXPECT_TRUE(t->sawDestroyed);
  EXPECT_EQ(t->objectName, "panel");
  // The locked pointer is an owner too and must go before the expiry check can succeed.
  t.reset();
  // Once the finished timers have left the list, nothing holds the memory any more.
  Headless::step(0.25f, 3);
  EXPECT_TRUE(watch.expired());
}

TEST(ClockCalendar, DayAndWeekCountFromDayZeroAndNeverFallBelowOne) {
  eng::Headless::boot();
  Clock::boot();
  struct Case {
    eng::DateTime now;
    int day, week;
  };
  using D = eng::DateTime;
  // Days are elapsed time rounded up, with 1 as the least. Exactly 7 days after day zero is still
  // day 7 of week 1, and one second more makes day 8 and week 2. 365 days are a little over 52
  // weeks, hence week 53.
  for (Case c : std::vector<Case>{{D::fromCivil(2010, 1, 1), 1, 1},
                                  {D::fromCivil(2017, 11, 13), 1, 1},
                                  {D::fromCivil(2017, 11, 14), 1, 1},
                                  {D::fromCivil(2017, 11, 14, 0, 0, 1), 2, 1},
                                  {D::fromCivil(2017, 11, 20), 7, 1},
                                  {D::fromCivil(2017, 11, 20, 0, 0, 1), 8, 2},
                                  {D::fromCivil(2018, 11, 13), 365, 53}}) {
    eng::UtcClock::setFixed(c.now);
    EXPECT_EQ(Clock::day(), c.day) << c.now.toIso();
    EXPECT_EQ(Clock::week(), c.week) << c.now.toIso();
  }
  // The fixed time is shared by the whole process, so later tests need the system clock back.
  eng::UtcClock::useSystem();
}

TEST(ClockCalendar, SyncedClockRunsOnFromTheReferenceAndFormatsTheTimeLeft) {
  eng::Headless::boot();
  Clock::boot();
  using D = eng::DateTime;
  eng::UtcClock::setFixed(D::fromCivil(2020, 5, 1, 12, 0, 0));
  EXPECT_EQ(Clock::currentTime(), D::fromCivil(2020, 5, 1, 12, 0, 0));
  // The reference is an hour ahead of the UTC clock. From here on only the time elapsed since the
  // sync is added to it, so 30 s later it reads 13:00:30.
  Clock::sync(D::fromCivil(2020, 5, 1, 13, 0, 0));
  eng::UtcClock::advance(30);
  D now = D::fromCivil(2020, 5, 1, 13, 0, 30);
  EXPECT_EQ(Clock::currentTime(), now);

  struct Case {
    double secondsAhead;
    const char* text;
  };
  // Seconds appear only when the minutes part is zero: 2 h 5 min 30 s gives 2:05, while 42 s gives
  // 0:00:42. A moment already past counts as no time left.
  for (Case c : std::vector<Case>{{2 * 3600 + 5 * 60 + 30, "2:05"},
                                  {42, "0:00:42"},
                                  {5, "0:00:05"},
                                  {15 * 60, "0:15"},
                                  {26 * 3600 + 5, "2:00:05"},  // whole days are not shown
                                  {0, "0:00:00"},
                                  {-90, "0:00:00"}}) {
    EXPECT_EQ(Clock::formattedTimeTo(now.addSeconds(c.secondsAhead)), c.text) << c.secondsAhead;
  }
  eng::UtcClock::useSystem();
}

}  // namespace
