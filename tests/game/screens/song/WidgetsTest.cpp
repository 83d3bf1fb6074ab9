#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "screens/song/FloatingTexts.h"
#include "screens/song/uiBonus.h"
#include "screens/song/uiComboBar.h"
#include "screens/song/uiDynamicText.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

// The floating texts on their own, stepped frame by frame.
class FloatingText : public rdtest::EngineTest {
 protected:
  // The scales a text shows, frame by frame, until it has gone (at most 40 frames).
  static std::vector<float> scales(Ref<uiDynamicText> d) {
    std::vector<float> out;
    for (int f = 0; f < 40 && d && d->gameObject().activeSelf(); ++f) {
      Headless::step();
      if (d && d->gameObject().activeSelf()) out.push_back(d->gameObject().transform.localScale.x);
    }
    return out;
  }
};

TEST_F(FloatingText, AGradeShrinksOverItsFramesAndAStreakWordGrowsHoldsAndGoes) {
  struct Case {
    bool grow;
    float count;
    std::vector<float> first;
    size_t frames;  // frames shown before it goes
  } cases[] = {
      {false, 20, {1, 0.95f, 0.9f}, 20}, {true, 10, {0, 0.1f, 0.2f}, 20}, {false, 0, {}, 0}, {true, 0, {}, 10}};
  auto t = Resources::load("GUI/txtPERFECT");
  ASSERT_TRUE(t);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.grow ? "growing " : "shrinking ") << c.count);
    // A copy of its own destroys itself.
    auto o = Resources::instantiate(*t);
    auto d = o->getComponent<uiDynamicText>();
    d->increase = c.grow;
    d->countToDisappear = d->curCount = c.count;
    auto s = scales(d);
    ASSERT_EQ(s.size(), c.frames);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_NEAR(s[i], c.first[i], 1e-6f) << i;
    if (c.count > 0) {
      EXPECT_NEAR(s[static_cast<size_t>(c.count) - 1], c.grow ? 0.9f : 0.05f, 1e-6f);
      EXPECT_NEAR(s.back(), c.grow ? 0.9f : 0.05f, 1e-6f);  // a grown word holds its last size
    }
    EXPECT_FALSE(o);  // destroyed
  }
  // A pooled copy goes back to its pool and starts over when it is shown again.
  auto parent = Object::create("screen");
  FloatingTexts pool;
  pool.fill(t, parent.get(), 2);
  ASSERT_EQ(pool.size(), 2u);
  auto a = pool.show(20, false);
  EXPECT_EQ(scales(a).size(), 20u);
  EXPECT_TRUE(a);  // kept
  EXPECT_EQ(pool.live(), 0);
  for (int i = 0; i < 3; ++i) pool.show(20, false);  // one more than the pool holds at once
  EXPECT_EQ(pool.live(), 3);
  EXPECT_EQ(pool.size(), 3u);
  auto again = pool.show(10, true);
  EXPECT_EQ(scales(again).front(), 0);
}

class Widgets : public rdtest::InSongTest {
 protected:
  void SetUp() override {
    InSongTest::SetUp();
    start(song(120, {{1, 100, 0}}, 2));
    bar = screen().ComboBar;
    ASSERT_TRUE(bar);
  }
  // Which of the four labels and bars show, as "label bar" by step.
  std::string shownStep() const {
    std::string out;
    const Ref<Text>* labels[] = {&bar->txtComboTimes, &bar->txtSuperTimes, &bar->txtMegaTimes, &bar->txtFrenzyTimes};
    const Ref<Image>* bars[] = {&bar->ProgressBar1, &bar->ProgressBar2, &bar->ProgressBar3, &bar->ProgressBar4};
    for (size_t i = 0; i < 4; ++i) {
      if ((*labels[i])->gameObject().activeSelf()) out += "label" + std::to_string(i + 1) + " ";
      if ((*bars[i])->gameObject().activeSelf()) out += "bar" + std::to_string(i + 1);
    }
    return out;
  }
  Ref<uiComboBar> bar;
};

TEST_F(Widgets, TheComboBarStepsAtTheThresholdsAndAMissTakesItBackToX1) {
  EXPECT_EQ(shownStep(), "label1 bar1");
  EXPECT_EQ(bar->ProgressBar1->fillAmount, 0);
  struct Step {
    int successes, multiplier;
    const char* shown;
    float fill;
  } steps[] = {{9, 1, "label1 bar1", 0.9f}, {1, 2, "label2 bar2", 0},  {5, 2, "label2 bar2", 0.5f},
               {5, 3, "label3 bar3", 0},    {10, 4, "label4 bar4", 0}, {10, 5, "label4 bar4", 1},
               {7, 5, "label4 bar4", 1}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.successes; ++i) bar->successfullNote();
    SCOPED_TRACE(s.shown);
    EXPECT_EQ(bar->multiplier, s.multiplier);
    EXPECT_EQ(shownStep(), s.shown);
    EXPECT_FLOAT_EQ(bar->ProgressBarActive->fillAmount, s.fill);
  }
  bar->missedNote();
  EXPECT_EQ(bar->multiplier, 1);
  EXPECT_EQ(shownStep(), "label1 bar1");
  EXPECT_EQ(label("uiComboBar/txtComboTimes"), "x1");
  EXPECT_EQ(bar->ProgressBar1->fillAmount, 0);
  bar->successfullNote();
  EXPECT_FLOAT_EQ(bar->ProgressBar1->fillAmount, 0.1f);
}

TEST_F(Widgets, BonusCardsStandOneUnderTheOtherAndEachAddsUpItsBonusesShare) {
  auto make = [](int id, int iconType, int equip, int iconId) {
    auto b = std::make_shared<BonusData>(id, 1, "card " + std::to_string(id), "", 1.05f);
    b->BonusIconType = iconType;
    b->BonusIconEquipType = equip;
    b->BonusIconId = iconId;
    return b;
  };
  // A guitar, a bass and a charm that share one bonus id, and a drum set.
  auto shared = make(40, 1, 1, 3);
  std::vector<std::shared_ptr<BonusData>> list = {shared, make(41, 1, 2, 5), make(40, 2, 0, 2), make(42, 1, 3, 0)};
  screen().UIBonus->init(list);
  auto& cards = screen().UIBonus->UIBonusCards;
  ASSERT_EQ(cards.size(), 4u);
  float a = Camera::main()->aspect();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(cards[i]->gameObject().transform.anchoredPosition.y, -177.5f * static_cast<float>(i) / a, 1e-3f);
    EXPECT_EQ(cards[i]->txtBonus->text, "+ 0");
    EXPECT_EQ(cards[i]->txtDescription->text, list[i]->Description);
  }
  // The picture of the bonus's source, the other three hidden.
  struct Icon {
    size_t card;
    Ref<Image> uiBonusCard2::*shown;
    const char* sprite;
  } icons[] = {{0, &uiBonusCard2::IconGuitar, "Sprites/Instruments/1_3"},
               {1, &uiBonusCard2::IconBass, "Sprites/Instruments/2_5"},
               {2, &uiBonusCard2::Icon2, "Sprites/Charms/2"},
               {3, &uiBonusCard2::IconDrum, "Sprites/Instruments/3_0"}};
  for (const auto& k : icons) {
    auto& c = *cards[k.card];
    for (auto m : {&uiBonusCard2::IconGuitar, &uiBonusCard2::IconBass, &uiBonusCard2::IconDrum, &uiBonusCard2::Icon2})
      EXPECT_EQ((c.*m)->gameObject().activeSelf(), m == k.shown) << k.card;
    EXPECT_EQ((c.*k.shown)->sprite, k.sprite);
  }
  // Every share of bonus 40 goes to both of its cards, and the total counts it twice.
  screen().UIBonus->addPts(*shared, 1.1f);
  screen().UIBonus->addPts(*shared, 1.1f);
  screen().UIBonus->addPts(*list[1], 0.4f);
  EXPECT_EQ(cards[0]->txtBonus->text, "+2");
  EXPECT_EQ(cards[2]->txtBonus->text, "+2");
  EXPECT_EQ(cards[1]->txtBonus->text, "+0");
  EXPECT_EQ(cards[3]->txtBonus->text, "+ 0");
  EXPECT_NEAR(screen().UIBonus->getTotalBonusPts(), 4 * 1.1f + 0.4f, 1e-5f);
  // A bonus no card shows changes nothing.
  screen().UIBonus->addPts(*make(99, 1, 1, 0), 5);
  EXPECT_NEAR(screen().UIBonus->getTotalBonusPts(), 4 * 1.1f + 0.4f, 1e-5f);
}

}  // namespace
