#include <gtest/gtest.h>

#include <vector>

#include "core/Game.h"
#include "engine/ui/Image.h"
#include "tests/support/Fixtures.h"
#include "ui/uiPulse.h"

using eng::Headless;

namespace {

class PulseTest : public rdtest::EngineTest {};

// A button object with its pulsing image child.
template <class T>
eng::Ref<eng::Object> button(const char* child) {
  auto o = eng::Object::create("btn");
  auto img = eng::Object::create(child, o.get());
  img->addComponent<eng::Image>();
  o->addComponent<T>();
  return o;
}

// The x scale of the image after each of `frames` frames.
std::vector<float> scales(eng::Object& img, int frames) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    Headless::step();
    out.push_back(img.transform.localScale.x);
  }
  return out;
}

TEST_F(PulseTest, MenuButtonsBreatheOnEveryThirdFrame) {
  struct Case {
    const char* name;
    eng::Ref<eng::Object> (*make)(const char*);
    const char* child;
  };
  const Case cases[] = {{"gift", &button<uiGiftBtn>, "imgGift"}, {"offer", &button<uiSpecialOfferBtn>, "img"}};
  for (const Case& c : cases) {
    Headless::boot();
    auto o = c.make(c.child);
    auto& img = *o->find(c.child);
    std::vector<float> s = scales(img, 48);
    EXPECT_FLOAT_EQ(s[0], 1) << c.name;  // nothing moves before the third frame
    EXPECT_FLOAT_EQ(s[1], 1) << c.name;
    EXPECT_FLOAT_EQ(s[2], 0.63f) << c.name;
    EXPECT_FLOAT_EQ(s[4], 0.63f) << c.name;
    EXPECT_FLOAT_EQ(s[20], 0.81f) << c.name;  // seventh step on the 21st frame overshoots and turns
    EXPECT_FLOAT_EQ(s[23], 0.78f) << c.name;
    EXPECT_FLOAT_EQ(s[41], 0.6f) << c.name;  // back down in seven steps
    EXPECT_FLOAT_EQ(s[44], 0.63f) << c.name;
    EXPECT_FLOAT_EQ(s[47], 0.66f) << c.name;
    EXPECT_FLOAT_EQ(img.transform.localScale.z, 0) << c.name;
  }
}

TEST_F(PulseTest, FlashImagePulsesEveryFrame) {
  auto o = button<uiFlashImg>("img");
  auto& img = *o->find("img");
  std::vector<float> s = scales(img, 53);
  EXPECT_FLOAT_EQ(s[0], 0.52f);
  EXPECT_NEAR(s[25], 1.02f, 1e-5f);  // the 26th step passes 1 and turns
  EXPECT_NEAR(s[26], 1.0f, 1e-5f);
  EXPECT_NEAR(s[51], 0.5f, 1e-5f);
  EXPECT_NEAR(s[52], 0.52f, 1e-5f);
}

TEST_F(PulseTest, PressWithoutTheStageControllerDoesNothing) {
  ui::Main = {};
  auto gift = button<uiGiftBtn>("imgGift");
  gift->getComponent<uiGiftBtn>()->btnGift();
  auto offer = button<uiSpecialOfferBtn>("img");
  offer->getComponent<uiSpecialOfferBtn>()->btn_specialOffer();
  EXPECT_TRUE(gift && offer);
}

}  // namespace
