/*
 * Checks how polled touches and mouse input turn into down, move, hold, up and tap callbacks.
 * Headless plays the finger or the mouse, each step runs a frame in which InputOwner pulses the
 * manager, and the recorded callbacks land in events for comparison. The screen size, and in the
 * mouse tests the desktop preview, are set before start(), because the manager takes the screen
 * size when it is constructed. Times in the tests count from the frame in which the press is first
 * seen.
 */
#include "core/InputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Application.h"
#include "tests/support/Fixtures.h"

using eng::Headless;
using eng::Vec2;

namespace {

struct Evt {
  std::string kind;
  int index;
  Vec2 pos, gui;
  bool dispatching;
  double stamp;
  // Positions and time stamps are left out of the comparison, so an expected sequence needs just
  // kinds and slots. Tests that care about the rest check those fields one by one.
  bool operator==(const Evt& o) const { return kind == o.kind && index == o.index; }
};
// Lets a failed comparison print readable entries such as "down3".
std::ostream& operator<<(std::ostream& os, const Evt& e) { return os << e.kind << e.index; }

// The owner polls its input manager in its per-frame hook, as the song engine does.
class InputOwner : public eng::Component {
 public:
  InputManager input;
  void Update() override { input.pulse(); }
};

class InputManagerTest : public rdtest::EngineTest {
 protected:
  std::vector<Evt> events;
  // Points into the component made by start(), does not own it, and is null until then.
  InputManager* im = nullptr;

  // A screen of 568 x 320 pixels: two GUI units per pixel, centre at (284, 160).
  void SetUp() override {
    EngineTest::SetUp();
    eng::Headless::boot(568, 320);
  }
  void TearDown() override {
    // The preview setting is global and would otherwise carry over into the next test.
    eng::Application::setDesktopPreview(false);
    EngineTest::TearDown();
  }
  void start() {
    auto owner = eng::Object::create("songManager")->addComponent<InputOwner>();
    im = &owner->input;
    im->DownCallback = record("down");
    im->UpCallback = record("up");
    im->MoveCallback = record("move");
    im->TapCallback = record("tap");
    im->HoldCallback = record("hold");
  }
  InputManager::EvtCallback record(std::string kind) {
    return [this, kind](int index, Vec2 pos, Vec2 gui) {
      // The dispatch state has to be read inside the callback, since it no longer holds once the
      // frame is over.
      events.push_back({kind, index, pos, gui, eng::Input::dispatching(), eng::Input::dispatchTimestamp()});
    };
  }
  static std::vector<Evt> seq(std::initializer_list<std::pair<const char*, int>> l) {
    std::vector<Evt> v;
    for (auto& [k, i] : l) v.push_back({k, i, {}, {}, false, 0});
    return v;
  }
};

TEST_F(InputManagerTest, ConstructionTakesTheScreenSize) {
  start();
  EXPECT_FLOAT_EQ(im->ScaleFactor, 2);
  EXPECT_FLOAT_EQ(im->ScreenMX, 284);
  EXPECT_FLOAT_EQ(im->ScreenMY, 160);
  EXPECT_FALSE(im->UseMouse);
  EXPECT_EQ(im->screenToGUI({284, 160}), (Vec2{0, 0}));
  // Offset from the centre times two: (568 - 284) * 2 = 568 and (0 - 160) * 2 = -320.
  EXPECT_EQ(im->screenToGUI({568, 0}), (Vec2{568, -320}));
}

TEST_F(InputManagerTest, ShortPressOnAnySlotIsDownThenUpAndTap) {
  start();
  for (int id = 0; id < InputManager::Slots; ++id) {
    SCOPED_TRACE(id);
    events.clear();
    Vec2 at{10.0f * id, 20};
    Headless::touchDown(id, at);
    Headless::step(0.1f);
    ASSERT_EQ(events, seq({{"down", id}}));
    EXPECT_EQ(events[0].pos, at);
    EXPECT_EQ(events[0].gui, ((at - Vec2{284, 160}) * 2));
    // Together with the frame before the release the press lasts about 0.4 s, short of the half
    // second that would make it a hold.
    Headless::step(0.1f, 3);
    Headless::touchUp(id);
    Headless::step(0.1f);
    EXPECT_EQ(events, seq({{"down", id}, {"up", id}, {"tap", id}}));
    EXPECT_EQ(events.back().pos, at);  // the release keeps the last position
  }
}

TEST_F(InputManagerTest, FingersWithIdTenOrMoreAreIgnored) {
  start();
  for (int id : {10, 11, 42}) Headless::touchDown(id, {50, 50});
  // Held for 0.8 s, long enough for a hold as well as a down if such a finger were tracked.
  Headless::step(0.1f, 8);
  for (int id : {10, 11, 42}) Headless::touchUp(id);
  Headless::step(0.1f, 2);
  EXPECT_TRUE(events.empty());
}

TEST_F(InputManagerTest, SeveralFingersAreTrackedInSlotOrder) {
  start();
  Headless::touchDown(9, {1, 1});
  Headless::touchDown(0, {2, 2});
  Headless::touchDown(3, {3, 3});
  Headless::step(0.1f);
  Headless::touchUp(3);
  Headless::step(0.1f);
  Headless::touchUp(0);
  Headless::touchUp(9);
  Headless::step(0.1f);
  // The fingers landed as 9, 0, 3 but are reported by slot number. On release each slot raises its
  // up and tap together before the next slot gets its turn.
  EXPECT_EQ(events, seq({{"down", 0},
                         {"down", 3},
                         {"down", 9},
                         {"up", 3},
                         {"tap", 3},
                         {"up", 0},
                         {"tap", 0},
                         {"up", 9},
                         {"tap", 9}}));
}

TEST_F(InputManagerTest, StillPressRaisesHoldOnceAndNoTap) {
  start();
  Headless::touchDown(2, {100, 100});
  std::vector<int> holdFrames;
  // A step of 0.125 s is exact in binary, so four of them add up to exactly 0.5 and the frame of
  // the hold does not depend on rounding.
  for (int f = 1; f <= 6; ++f) {  // 0.625 s at 0.125 s a frame
    size_t before = events.size();
    Headless::step(0.125f);
    for (size_t i = before; i < events.size(); ++i)
      if (events[i].kind == "hold") holdFrames.push_back(f);
  }
  // Down in frame 1, then 0.5 s pressed in frame 5.
  EXPECT_EQ(holdFrames, (std::vector<int>{5}));
  Headless::touchUp(2);
  Headless::step(0.125f);
  EXPECT_EQ(events, seq({{"down", 2}, {"hold", 2}, {"up", 2}}));
}

TEST_F(InputManagerTest, MovesAfterTheFirstTenthRaiseMoveEventsAndPreventTheHold) {
  struct Case {
    const char* what;
    float moveAfter;  // seconds after the press
    std::vector<Evt> want;
  };
  start();
  // A move in the first tenth of a second raises no event and leaves the hold possible. A later
  // one is reported and rules the hold out. Neither case ends in a tap, since both presses last
  // longer than half a second.
  for (const Case& c : std::vector<Case>{
           {"move at 0.25 s", 0.25f, seq({{"down", 1}, {"move", 1}, {"up", 1}})},
           {"move within the first tenth", 0, seq({{"down", 1}, {"hold", 1}, {"up", 1}})},
       }) {
    SCOPED_TRACE(c.what);
    events.clear();
    Headless::touchDown(1, {100, 100});
    Headless::step(0.05f);
    float t = 0;
    bool moved = false;
    while (t < 0.75f) {
      // The small margin absorbs rounding in the sum of 0.05 s steps, which might otherwise delay
      // the move by a frame.
      if (!moved && t + 1e-4f >= c.moveAfter) {
        Headless::touchMove(1, {140, 100});
        moved = true;
      }
      Headless::step(0.05f);
      t += 0.05f;
    }
    Headless::touchUp(1);
    Headless::step(0.05f);
    EXPECT_EQ(events, c.want);
  }
}

TEST_F(InputManagerTest, PressShorterThanHalfASecondTapsHoweverFarItMoved) {
  start();
  Headless::touchDown(4, {10, 10});
  Headless::step(0.1f, 2);
  Headless::touchMove(4, {200, 200});
  Headless::step(0.1f);
  Headless::touchUp(4);
  Headless::step(0.1f);
  // The finger travelled 190 pixels on both axes, yet the tap still comes because the press took
  // about 0.3 s.
  EXPECT_EQ(events, seq({{"down", 4}, {"move", 4}, {"up", 4}, {"tap", 4}}));
  EXPECT_EQ(events[1].pos, (Vec2{200, 200}));
}

TEST_F(InputManagerTest, MouseDrivesSlotZeroInTheDesktopPreview) {
  eng::Application::setDesktopPreview(true);
  start();
  ASSERT_TRUE(im->UseMouse);
  // No button held: the slot follows the mouse without raising anything.
  Headless::mouse({30, 40}, false);
  Headless::step(0.1f);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(im->LastInputPos[0], (Vec2{30, 40}));

  struct Case {
    const char* what;
    Vec2 releaseAt;
    std::vector<Evt> want;
  };
  // For the mouse, distance does count: a release one pixel away gives an up but no tap, unlike a
  // short touch.
  for (const Case& c : std::vector<Case>{
           {"release in place", {30, 40}, seq({{"down", 0}, {"up", 0}, {"tap", 0}})},
           {"release after a 1 pixel move", {31, 40}, seq({{"down", 0}, {"up", 0}})},
       }) {
    SCOPED_TRACE(c.what);
    events.clear();
    Headless::mouse({30, 40}, true);
    Headless::step(0.1f);
    Headless::mouse(c.releaseAt, false);
    Headless::step(0.1f);
    EXPECT_EQ(events, c.want);
    EXPECT_EQ(events.back().pos, c.releaseAt);
  }
}

TEST_F(InputManagerTest, CallbacksSeeTheTimeOfTheirEventAsNow) {
  eng::Application::setDesktopPreview(true);
  start();
  Headless::step(0.125f, 2);
  // Read before the step, because a touch is stamped with the moment it landed. The mouse press
  // and the release are compared with the clock after their step, so they carry the time of their
  // frame.
  double landed = Headless::clock();
  Headless::touchDown(5, {1, 1});
  Headless::step(0.125f);
  Headless::mouse({2, 2}, true);
  Headless::step(0.125f);
  double mouseFrame = Headless::clock();
  Headless::touchUp(5);
  Headless::step(0.125f);
  double releaseFrame = Headless::clock();
  ASSERT_EQ(events, seq({{"down", 5}, {"down", 0}, {"up", 5}, {"tap", 5}}));
  for (const Evt& e : events) EXPECT_TRUE(e.dispatching) << e;
  EXPECT_DOUBLE_EQ(events[0].stamp, landed);
  EXPECT_DOUBLE_EQ(events[1].stamp, mouseFrame);
  EXPECT_DOUBLE_EQ(events[2].stamp, releaseFrame);
  EXPECT_FALSE(eng::Input::dispatching());
}

TEST_F(InputManagerTest, ResetForgetsThePressesButKeepsWhereTheyBegan) {
  start();
  Headless::touchDown(3, {7, 8});
  Headless::step(0.25f);
  im->reset();
  EXPECT_FALSE(im->InputDown[3]);
  EXPECT_EQ(im->LastInputPos[3], (Vec2{0, 0}));
  // DownPos is the one field here that survives the reset; the pressed flag and the last position
  // are cleared.
  EXPECT_EQ(im->DownPos[3], (Vec2{7, 8}));
  Headless::step(0.25f);  // still touching: a new press
  EXPECT_EQ(events, seq({{"down", 3}, {"down", 3}}));
}

TEST_F(InputManagerTest, PositionOverAUIElementIsOverTheGUI) {
  eng::Json canvas = {{"name", "Canvas GUI"},
                      {"components", {{{"type", "Canvas"}}}},
                      {"children",
                       {{{"name", "panel"},
                         {"rect", {{"anchored", {0, 0}}, {"size", {200, 100}}}},
                         {"components", {{{"type", "Image"}}}}}}}};
  eng::Resources::instantiate(canvas, "test");
  // The panel sits at the screen centre, and the second point is in a corner well outside it.
  EXPECT_TRUE(InputManager::posOverGUI({284, 160}));
  EXPECT_FALSE(InputManager::posOverGUI({2, 2}));
}

}  // namespace
