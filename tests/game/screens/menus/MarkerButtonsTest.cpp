#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/QuestData.h"
#include "screens/menus/uiMainMenu.h"
#include "screens/menus/uiQuestMarkBtns.h"
#include "screens/menus/uiQuestsBtn.h"
#include "services/PlayerData.h"
#include "tests/support/ScreensFixture.h"

using namespace eng;

namespace {

std::shared_ptr<QuestData> quest(int type, bool ready = false) {
  auto q = std::make_shared<QuestData>();
  q->Type = type;
  q->QtyX = 3;
  q->InitialQtyX = 0;
  q->ReadyToCollect = ready;
  return q;
}
std::shared_ptr<QuestData> rentQuest(int equipType, bool ready = false) {
  auto q = quest(9, ready);
  q->EquipmentType = equipType;
  return q;
}
std::shared_ptr<QuestData> hireQuest(int role) {
  auto q = quest(7);
  q->BandMemberType = role;
  return q;
}
// The cheapest five-play price among the guitars the player does not hold.
int cheapestGuitar(const PlayerData& p) {
  int best = std::numeric_limits<int>::max();
  for (const auto& e : GameEquipment::getAllEquipByType(1))
    if (!p.hasEquipment(1, e->Id)) best = std::min(best, e->Cost);
  return best;
}
int cheapestSinger(const PlayerData& p) {
  int best = std::numeric_limits<int>::max();
  for (const auto& m : GameBandMembers::getMembersByType(1))
    if (!p.hasBandMember(m->Id)) best = std::min(best, m->Cost);
  return best;
}

class MarkerButtons : public rdtest::MenuTest {
 protected:
  static bool mark(const std::string& path) { return opened("uiMainMenu/" + path); }
};

// The check, the plus and the two question marks by what the profile holds, each time the menu shows.
TEST_F(MarkerButtons, TheMarksFollowTheProfileEachTimeTheMenuShows) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<QuestData>> quests;
    int cash;  // -1: the cheapest guitar's price, -2: one below it, -3: the cheapest singer's price
    double sinceOffer;
    bool check, plus, gearQ, bandQ;
  } cases[] = {
      {"no quest open: one is offered", {}, 0, 0, false, true, false, false},
      {"a win-duels quest not met", {quest(1)}, 0, 0, false, false, false, false},
      {"a win-duels quest met", {quest(1)}, 0, 3600, true, false, false, false},
      {"a guitar to rent with the cash for it", {rentQuest(1)}, -1, 0, false, false, true, false},
      {"a guitar to rent without the cash", {rentQuest(1)}, -2, 0, false, false, false, false},
      {"a rent quest already done", {rentQuest(1, true)}, -1, 0, true, false, false, false},
      {"a singer to hire with the cash", {hireQuest(1)}, -3, 0, false, false, false, true},
      {"an offer three minutes on, a guitar to rent", {rentQuest(1)}, -1, 180, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p->CurQuests = c.quests;
    p->NbWonBattles = std::string(c.what) == "a win-duels quest met" ? 3 : 0;
    p->Cash = c.cash == -1   ? cheapestGuitar(*p)
              : c.cash == -2 ? cheapestGuitar(*p) - 1
              : c.cash == -3 ? cheapestSinger(*p)
                             : c.cash;
    p->LastTimeCreatedQuest = kNow.addSeconds(-c.sinceOffer);
    showMenu();
    EXPECT_EQ(mark("uiQuestsBtn/imgCheck"), c.check);
    EXPECT_EQ(mark("uiQuestsBtn/imgPlus"), c.plus);
    EXPECT_EQ(mark("uiEquipmentBtn/imgQ"), c.gearQ);
    EXPECT_EQ(mark("uiBandBtn/imgQ"), c.bandQ);
  }
  // Spending the cash below the price hides the question mark at the next showing of the menu.
  p->CurQuests = {rentQuest(1)};
  p->Cash = cheapestGuitar(*p);
  showMenu();
  ASSERT_TRUE(mark("uiEquipmentBtn/imgQ"));
  p->addCash(-1);
  m->refreshMainMenu();
  settle();
  EXPECT_FALSE(mark("uiEquipmentBtn/imgQ"));
}

// The question mark breathes from 0.5 to about 1.02 and back, a fixed step a frame, turning after 26 steps
// each way; hidden, it keeps its scale and goes on from there when it shows again.
TEST_F(MarkerButtons, AQuestionMarkBreathesAFixedStepAFrameAndResumesWhereItStopped) {
  p->CurQuests = {rentQuest(1)};
  p->Cash = cheapestGuitar(*p);
  showMenu();
  auto btn = uiMainMenu::Instance->btn_Equipment;
  ASSERT_TRUE(btn && btn->qOn);
  btn->init();  // from the start: 0.5, growing
  auto frames = [](int n) { Headless::step(1.0f / 60, n); };
  frames(25);
  EXPECT_TRUE(btn->ScaleUp);
  frames(1);
  EXPECT_FALSE(btn->ScaleUp);
  EXPECT_NEAR(btn->CurScale, 1.02f, 1e-4f);
  EXPECT_EQ(btn->QImg->transform.localScale.x, btn->CurScale);
  frames(25);
  EXPECT_FALSE(btn->ScaleUp);
  frames(1);
  EXPECT_TRUE(btn->ScaleUp);
  EXPECT_NEAR(btn->CurScale, 0.5f, 1e-4f);
  frames(10);
  const float at = btn->CurScale;
  btn->hideQ();
  frames(20);
  EXPECT_EQ(btn->CurScale, at);
  btn->showQ();
  frames(1);
  EXPECT_NEAR(btn->CurScale, at + 0.02f, 1e-5f);
}

// The quest button's mark breathes between 0.2 and 0.3; with both marks on, the plus breathes and a press
// opens the offer.
TEST_F(MarkerButtons, WithBothMarksOnThePlusBreathesAndAPressOpensTheOffer) {
  p->CurQuests = {quest(1)};
  showMenu();
  auto btn = uiMainMenu::Instance->btnQuests;
  auto offered = quest(3);
  offered->Description = "Unlock 2 locations.";
  btn->showCheck();
  btn->showPlus(offered);
  const float checkScale = btn->CheckImg->gameObject().transform.localScale.x;
  float lo = 1, hi = 0;
  for (int i = 0; i < 80; ++i) {
    Headless::step(1.0f / 60);
    float s = btn->PlusImg->gameObject().transform.localScale.x;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  EXPECT_NEAR(lo, 0.2f, 0.006f);
  EXPECT_NEAR(hi, 0.3f, 0.006f);
  EXPECT_EQ(btn->CheckImg->gameObject().transform.localScale.x, checkScale);
  ASSERT_TRUE(press("uiMainMenu/uiQuestsBtn"));
  settle();
  EXPECT_TRUE(opened("uiNewQuest"));
  EXPECT_FALSE(btn->plusOn);
  EXPECT_TRUE(btn->checkOn);
}

}  // namespace
