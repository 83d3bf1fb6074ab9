#pragma once
#include <string>

#include "core/Clock.h"
#include "core/Easing.h"
#include "engine/scene/Object.h"
#include "tests/support/Fixtures.h"

namespace rdtest {

// Runs the frame services as the stage controller does: timers first, then tweens.
class FrameDriver : public eng::Component {
 public:
  void Update() override {
    Clock::pulse();
    Easing::pulse();
  }
};

// A fresh engine with booted timers and tweens, pulsed every frame by a driver object.
class FrameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Clock::boot();
    Easing::boot();
    eng::Object::create("driver")->addComponent<FrameDriver>();
  }
};

// A component whose timer or tween outlives it.
class LateTarget : public eng::Component {
 public:
  bool called = false, sawDestroyed = false;
  std::string objectName;
  void onTimer() {
    called = true;
    sawDestroyed = isDestroyed();
    objectName = gameObject().name;  // the object's memory is still there
  }
  void onTimerInt(int) { onTimer(); }
  void onEase(float, bool) { onTimer(); }
};

}  // namespace rdtest
