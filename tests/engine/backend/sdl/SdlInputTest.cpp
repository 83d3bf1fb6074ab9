#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "tests/support/Fixtures.h"

namespace {
using eng::SdlEvents;
using eng::TouchPhase;

TEST(SdlClock, EventTimestampsMoveOntoTheEngineClock) {
  struct Case {
    uint32_t eventMs, nowMs;
    double engineNow, expected;
  };
  const Case cases[] = {
      {1000, 1000, 5.0, 5.0},
      {960, 1000, 5.0, 4.96},            // 40 ms old
      {0xFFFFFFF0u, 0x10u, 3.0, 2.968},  // across the wrap of SDL's 32-bit clock
      {1010, 1000, 5.0, 5.0},            // stamped after "now": taken as now
      {0, 2000, 1.0, 0.0},               // older than the engine clock: its start
  };
  for (const auto& c : cases)
    EXPECT_NEAR(eng::SdlEvents::toEngineTime(c.eventMs, c.nowMs, c.engineNow), c.expected, 1e-9) << c.eventMs;
}

class SdlInputTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Screen::setSize(800, 600);
    eng::Time::useSteppedRealTime(false);
    eng::Application::setDesktopPreview(true);
    ASSERT_TRUE(SdlEvents::init());
    // Stamps a few ms in the past must not reach back before either clock's start.
    while (SdlEvents::ticks() < 50 || eng::Time::realtimeSinceStartup() < 0.05f)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void TearDown() override {
    SdlEvents::quit();
    eng::Application::setDesktopPreview(false);
    EngineTest::TearDown();
  }
  static const eng::Touch* slot(int id) {
    for (const auto& t : eng::Input::touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
  // The engine time an event stamped `ms` must carry, read as the backend reads it.
  static double expectedTime(uint32_t ms) {
    return eng::SdlEvents::toEngineTime(ms, SdlEvents::ticks(), eng::Time::realtimeSinceStartup());
  }
};

TEST_F(SdlInputTest, TheMouseIsSlotZeroAndEachEventKeepsItsOwnTimestamp) {
  uint32_t now = SdlEvents::ticks();
  SdlEvents::queueMouse(SdlEvents::Down, 100, 200, now - 40);
  SdlEvents::pump();
  double want = expectedTime(now - 40);
  const eng::Touch* t = slot(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(eng::Input::touchCount(), 1);
  EXPECT_EQ(t->phase, TouchPhase::Began);
  EXPECT_EQ(t->position, (eng::Vec2{100, 400}));  // y up from the bottom edge
  EXPECT_NEAR(t->timestamp, want, 0.002);         // 40 ms before it was read, not when it was read
  EXPECT_TRUE(eng::Input::mouseButton(0));

  SdlEvents::queueMouse(SdlEvents::Move, 150, 250, now - 20);
  SdlEvents::queueMouse(SdlEvents::Up, 160, 260, now - 5);
  SdlEvents::pump();
  t = slot(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->phase, TouchPhase::Ended);
  EXPECT_EQ(t->position, (eng::Vec2{160, 340}));
  EXPECT_NEAR(t->timestamp, expectedTime(now - 5), 0.002);
  EXPECT_FALSE(eng::Input::mouseButton(0));
  SdlEvents::pump();
  EXPECT_EQ(eng::Input::touchCount(), 0);
}

TEST_F(SdlInputTest, FingersTakeTheLowestFreeSlotsAndAQuickTapIsSeenInTwoFrames) {
  uint32_t now = SdlEvents::ticks();
  SdlEvents::queueMouse(SdlEvents::Down, 10, 10, now);  // the mouse holds slot 0
  SdlEvents::queueFinger(SdlEvents::Down, 501, 0.5f, 0.25f, now);
  SdlEvents::queueFinger(SdlEvents::Down, 502, 0.75f, 0.5f, now);
  SdlEvents::pump();
  ASSERT_EQ(eng::Input::touchCount(), 3);
  ASSERT_NE(slot(1), nullptr);
  EXPECT_EQ(slot(1)->position, (eng::Vec2{400, 450}));
  ASSERT_NE(slot(2), nullptr);
  EXPECT_EQ(slot(2)->position, (eng::Vec2{600, 300}));

  // Finger 501 lifts: slot 1 ends, then frees; the next finger takes it again.
  SdlEvents::queueFinger(SdlEvents::Up, 501, 0.5f, 0.25f, now);
  SdlEvents::pump();
  EXPECT_EQ(slot(1)->phase, TouchPhase::Ended);
  EXPECT_EQ(slot(2)->phase, TouchPhase::Stationary);
  SdlEvents::pump();
  EXPECT_EQ(slot(1), nullptr);

  // A tap that lands and lifts between two frames: Began in one frame, Ended with the lift's time in the next.
  SdlEvents::queueFinger(SdlEvents::Down, 503, 0.1f, 0.1f, now - 10);
  SdlEvents::queueFinger(SdlEvents::Up, 503, 0.2f, 0.1f, now - 3);
  SdlEvents::pump();
  ASSERT_NE(slot(1), nullptr);
  EXPECT_EQ(slot(1)->phase, TouchPhase::Began);
  double began = slot(1)->timestamp;
  SdlEvents::pump();
  ASSERT_NE(slot(1), nullptr);
  EXPECT_EQ(slot(1)->phase, TouchPhase::Ended);
  EXPECT_EQ(slot(1)->position, (eng::Vec2{160, 540}));
  EXPECT_NEAR(slot(1)->timestamp - began, 0.007, 0.002);

  // Losing the window's focus lets every finger and the mouse go: their lifts would never arrive.
  SdlEvents::queueFocusLost();
  SdlEvents::pump();
  ASSERT_EQ(eng::Input::touchCount(), 2);
  for (const auto& t : eng::Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled) << t.fingerId;
  EXPECT_FALSE(eng::Input::mouseButton(0));
  SdlEvents::pump();
  EXPECT_EQ(eng::Input::touchCount(), 0);

  // Without the desktop preview the mouse is only a mouse.
  SdlEvents::queueMouse(SdlEvents::Up, 10, 10, now);
  SdlEvents::pump();
  SdlEvents::pump();
  eng::Application::setDesktopPreview(false);
  SdlEvents::queueMouse(SdlEvents::Down, 10, 10, now);
  SdlEvents::pump();
  EXPECT_EQ(slot(0), nullptr);
  EXPECT_TRUE(eng::Input::mouseButton(0));
}

TEST_F(SdlInputTest, BoundKeysAreFingersOffTheMouseSlotAndOtherKeysStayTyping) {
  eng::KeyTouches::bind('d', [] { return eng::Vec2{120, 80}; });
  eng::KeyTouches::bind('k', [] { return eng::Vec2{680, 80}; });
  uint32_t now = SdlEvents::ticks();
  SdlEvents::queueLetter('d', true, now - 30);
  SdlEvents::queueLetter('k', true, now - 20);
  SdlEvents::queueLetter('d', true, now - 10, true);  // the keyboard's repeat: no new finger
  SdlEvents::pump();
  ASSERT_EQ(eng::Input::touchCount(), 2);
  EXPECT_EQ(slot(0), nullptr);  // slot 0 follows the mouse on the desktop
  ASSERT_NE(slot(1), nullptr);
  EXPECT_EQ(slot(1)->position, (eng::Vec2{120, 80}));
  EXPECT_NEAR(slot(1)->timestamp, expectedTime(now - 30), 0.002);
  ASSERT_NE(slot(2), nullptr);
  EXPECT_EQ(slot(2)->position, (eng::Vec2{680, 80}));

  // Released and pressed again at once: the finger that ends is seen going, the new press takes another slot.
  SdlEvents::queueLetter('d', false, now - 5);
  SdlEvents::pump();
  EXPECT_EQ(slot(1)->phase, TouchPhase::Ended);
  SdlEvents::queueLetter('d', true, now - 2);
  SdlEvents::pump();
  EXPECT_EQ(slot(1), nullptr);
  ASSERT_NE(slot(3), nullptr);
  EXPECT_EQ(slot(3)->phase, TouchPhase::Began);
  // A tap inside one frame: Began, then Ended with the lift's time.
  SdlEvents::queueLetter('k', false, now - 1);
  SdlEvents::queueLetter('k', true, now);
  SdlEvents::queueLetter('k', false, now + 1);
  SdlEvents::pump();
  SdlEvents::pump();
  EXPECT_EQ(slot(2), nullptr);

  // Letters that are not bound go to typing, as before.
  eng::KeyTouches::clear();
  SdlEvents::queueLetter('d', true, now);
  SdlEvents::pump();
  EXPECT_EQ(eng::Input::touchCount(), 1);  // only the 'd' pressed while bound, still down
}

TEST_F(SdlInputTest, AClickInsideOneFrameReachesTheButtonUnderIt) {
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto btn = eng::Object::create("btnOk", canvas.get());
  btn->transform.isRect = true;
  btn->transform.sizeDelta = {200, 100};
  btn->addComponent<eng::Image>();
  int clicks = 0;
  btn->addComponent<eng::Button>()->onClick = [&] { ++clicks; };

  // The button sits in the middle of the 800 x 600 window.
  uint32_t now = SdlEvents::ticks();
  SdlEvents::queueMouse(SdlEvents::Down, 400, 300, now);
  SdlEvents::queueMouse(SdlEvents::Up, 402, 301, now + 3);
  SdlEvents::pump();
  eng::Engine::frame(1.0f / 60);
  SdlEvents::pump();
  eng::Engine::frame(1.0f / 60);
  EXPECT_EQ(clicks, 1);

  // A press that slides off the button before lifting does not click it.
  SdlEvents::queueMouse(SdlEvents::Down, 400, 300, now);
  SdlEvents::pump();
  eng::Engine::frame(1.0f / 60);
  SdlEvents::queueMouse(SdlEvents::Move, 40, 30, now);
  SdlEvents::queueMouse(SdlEvents::Up, 40, 30, now);
  SdlEvents::pump();
  eng::Engine::frame(1.0f / 60);
  SdlEvents::pump();
  eng::Engine::frame(1.0f / 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputTest, APressOnAnInputFieldTakesTheKeyboardUntilReturnOrAPressElsewhere) {
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto box = eng::Object::create("inputName", canvas.get());
  box->transform.isRect = true;
  box->transform.sizeDelta = {400, 80};
  auto field = box->addComponent<eng::InputField>();
  field->characterLimit = 6;
  field->onValidateInput = [](const std::string&, int, char c) { return c == '!' ? '\0' : c; };
  std::string ended;
  field->onEndEdit = [&](const std::string& t) { ended = t; };
  auto frame = [] {
    SdlEvents::pump();
    eng::Engine::frame(1.0f / 60);
  };

  SdlEvents::queueText("ignored");  // nothing has the keyboard yet
  frame();
  EXPECT_EQ(field->text, "");

  uint32_t now = SdlEvents::ticks();
  SdlEvents::queueMouse(SdlEvents::Down, 400, 300, now);
  SdlEvents::queueMouse(SdlEvents::Up, 400, 300, now);
  frame();
  frame();
  EXPECT_TRUE(SdlEvents::typingInto(field.get()));
  SdlEvents::queueText("Ab!c");  // the field's own rules still hold: '!' refused
  SdlEvents::queueKey(SdlEvents::Backspace);
  SdlEvents::queueText("defgh");  // cut at the limit of 6
  frame();
  EXPECT_EQ(field->text, "Abdefg");
  SdlEvents::queueKey(SdlEvents::Return);
  frame();
  EXPECT_EQ(ended, "Abdefg");
  EXPECT_FALSE(SdlEvents::typingInto(field.get()));

  // Focused again, a press outside ends the edit as well.
  ended.clear();
  SdlEvents::queueMouse(SdlEvents::Down, 400, 300, now);
  SdlEvents::queueMouse(SdlEvents::Up, 400, 300, now);
  frame();
  frame();
  SdlEvents::queueMouse(SdlEvents::Down, 20, 20, now);
  SdlEvents::queueMouse(SdlEvents::Up, 20, 20, now);
  frame();
  EXPECT_EQ(ended, "Abdefg");
  EXPECT_FALSE(SdlEvents::typingInto(field.get()));
}

}  // namespace
#endif
