#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Random.h"
#include "tests/game/screens/career/CareerFixture.h"

using namespace eng;

namespace {

class DailyGift : public rdtest::CareerTest {
 protected:
  // Opens the gift with the two unit draws it makes (and the charm's, for a charm).
  void openGift(std::vector<float> draws) {
    scriptDraws(std::move(draws));
    ASSERT_TRUE(press("uiMainMenu/uiGiftBtn"));
    settle();
    Random::clearScript();
    ASSERT_TRUE(opened("uiDailyGift"));
    EXPECT_FALSE(opened("uiMainMenu"));
    EXPECT_EQ(backdrop(), 3);
    EXPECT_TRUE(tidy());
  }
  static bool giftOffered() { return opened("uiMainMenu/uiGiftBtn"); }
};

// The gift button shows a whole day after the last gift's date, which is the day it was taken at 00:00 UTC:
// a gift taken at 23:59 is due again a minute later, at the next UTC midnight, and not before.
TEST_F(DailyGift, TheGiftComesAtTwentyFourHoursOnAFixedClockAndNotBefore) {
  struct Case {
    double sinceLast;
    bool shown;
  } cases[] = {{86400 - 60, false}, {86400 - 1, false}, {86400, true}, {3 * 86400, true}};
  for (const auto& c : cases) {
    p->LastDateDailyGift = kNow.addSeconds(-c.sinceLast);
    home();
    EXPECT_EQ(giftOffered(), c.shown) << c.sinceLast;
  }

  const DateTime lateEvening = DateTime::fromCivil(2026, 6, 1, 23, 59, 0);
  UtcClock::setFixed(lateEvening);
  p->LastDateDailyGift = DateTime::fromCivil(2026, 5, 31);
  home();
  ASSERT_TRUE(giftOffered());
  const int cash = p->Cash;
  openGift({0.2f, 0.5f});
  ASSERT_TRUE(press("uiDailyGift/btnClose"));
  settle();
  EXPECT_GT(p->Cash, cash);
  EXPECT_EQ(p->LastDateDailyGift.secondsSince(DateTime::fromCivil(2026, 6, 1)), 0);
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(giftOffered());
  EXPECT_FALSE(exists("uiDailyGift"));
  UtcClock::setFixed(lateEvening.addSeconds(59));
  home();
  EXPECT_FALSE(giftOffered());
  UtcClock::setFixed(DateTime::fromCivil(2026, 6, 2));
  home();
  EXPECT_TRUE(giftOffered());
}

// Little cash always draws cash, and more of it; with 200 or more a draw above one half gives one lucky charm.
TEST_F(DailyGift, TheDrawGivesCashOrOneLuckyCharmAndClosingGrantsIt) {
  struct Case {
    int cash;
    std::vector<float> draws;
    int cashGift;  // -1: a charm
    int charmId;
  } cases[] = {
      {199, {0.9f, 0.0f}, 100, 0},   {199, {0.1f, 1.0f}, 300, 0},   {0, {0.6f, 0.995f}, 299, 0},
      {200, {0.5f, 0.999f}, 199, 0}, {200, {0.4f, 0.0f}, 50, 0},    {200, {0.51f, 0.0f}, -1, 0},
      {5000, {1.0f, 0.5f}, -1, 14},  {5000, {0.75f, 1.0f}, -1, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cash << " cash, draw " << c.draws[0]);
    p->Cash = c.cash;
    p->LastDateDailyGift = kNow.addSeconds(-2 * 86400);
    home();
    openGift(c.draws);
    const int stock = c.cashGift < 0 ? p->getLuckyCharmQty(c.charmId) : 0;
    if (c.cashGift >= 0) {
      EXPECT_EQ(shown("uiDailyGift/cash/txtTotalCash"), "+" + std::to_string(c.cashGift));
      EXPECT_FALSE(opened("uiDailyGift/luckyCharm"));
    } else {
      auto charm = GameLuckyCharms::getLuckyCharm(c.charmId);
      EXPECT_EQ(shown("uiDailyGift/luckyCharm/txtName"), charm->Name);
      EXPECT_EQ(shown("uiDailyGift/luckyCharm/txtDescription"), charm->Bonus->Description);
      EXPECT_EQ(shown("uiDailyGift/luckyCharm/txtQuantity"), "x 1");
      EXPECT_TRUE(rdtest::seen("Canvas GUI/uiDailyGift/luckyCharm/uiLuckyCharmIcons/icon"));
      EXPECT_EQ(Headless::exists("Canvas GUI/uiDailyGift/cash"), false);
      auto icon = findObject("Canvas GUI/uiDailyGift/luckyCharm/uiLuckyCharmIcons/icon")->getComponent<Image>();
      EXPECT_EQ(icon->sprite, "Sprites/Charms/" + std::to_string(c.charmId));
    }
    // Nothing is granted before the close.
    EXPECT_EQ(p->Cash, c.cash);
    ASSERT_TRUE(press("uiDailyGift/btnClose"));
    settle();
    if (c.cashGift >= 0) {
      EXPECT_EQ(p->Cash, c.cash + c.cashGift);
    } else {
      EXPECT_EQ(p->Cash, c.cash);
      EXPECT_EQ(p->getLuckyCharmQty(c.charmId), stock + 1);
    }
  }
}

}  // namespace
