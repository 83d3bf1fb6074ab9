#include <gtest/gtest.h>

#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {

class KeyFingers : public rdtest::EngineTest {
 protected:
  static const Touch* finger(int id) {
    for (const auto& t : Input::touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
};

TEST_F(KeyFingers, ABoundKeyIsAFingerAtItsPlaceWithItsOwnTimestamp) {
  Vec2 place{300, 120};
  KeyTouches::bind('d', [&] { return place; });
  KeyTouches::bind('F', [] { return Vec2{500, 120}; });  // letters bind by their lower case
  EXPECT_TRUE(KeyTouches::bound('D') && KeyTouches::bound('f'));
  EXPECT_FALSE(KeyTouches::bound('j'));
  EXPECT_FALSE(KeyTouches::bound('1'));

  Headless::step();
  double at = Headless::clock() + 0.004;
  Headless::keyDown('d', at);
  Headless::keyDown('f', at + 0.001);
  Headless::keyDown('j');  // not bound: nothing
  Headless::step();
  ASSERT_EQ(Input::touchCount(), 2);
  const Touch* d = finger(0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->position, place);
  EXPECT_DOUBLE_EQ(d->timestamp, at);
  EXPECT_EQ(d->phase, TouchPhase::Began);
  ASSERT_TRUE(finger(1));
  EXPECT_EQ(finger(1)->position, (Vec2{500, 120}));
  // Held: a second press of the same key is no new finger; the place is asked at each press.
  place = {10, 10};
  Headless::keyDown('d');
  Headless::step();
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(finger(0)->position, (Vec2{300, 120}));
  Headless::keyUp('d');
  Headless::step();
  EXPECT_FALSE(finger(0));
  Headless::keyDown('d');
  Headless::step();
  EXPECT_EQ(finger(0)->position, (Vec2{10, 10}));

  // Unbound keys do nothing, and a reset of the engine forgets every binding.
  KeyTouches::unbind('f');
  EXPECT_FALSE(KeyTouches::bound('f'));
  Engine::reset();
  EXPECT_FALSE(KeyTouches::bound('d'));
  EXPECT_FALSE(KeyTouches::positionOf('d'));
}

}  // namespace
