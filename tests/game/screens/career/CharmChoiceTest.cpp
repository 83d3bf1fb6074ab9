#include <gtest/gtest.h>

#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameTournaments.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiWearLuckyCharm.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class CharmChoice : public rdtest::RoadTest {
 protected:
  // The charm choice for song 10, reached from the duel list with the popup already seen.
  Ref<uiWearLuckyCharm> toCharmChoice() {
    p->ShowedTutorial = 1;
    toDuelList();
    EXPECT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
    EXPECT_TRUE(press("uiSongInfo/btnGoPlay"));
    settle();
    EXPECT_TRUE(opened("uiWearLuckyCharm"));
    return uiWearLuckyCharm::Instance;
  }
  static std::string card(int row, int which, const std::string& rest) {
    return "uiWearLuckyCharm/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row" + std::to_string(row) +
           "/uiLuckyCharmCard2_" + std::to_string(which) + "/" + rest;
  }
};
}  // namespace

// A charm out of stock offers Buy: the cash covers the price or a box says it does not (the screen's return
// code 4 either way); a bought charm offers Wear, which takes one from the stock and goes on.
TEST_F(CharmChoice, BuyingChargesTheCashOnceAndWearingTakesOneFromTheStock) {
  const int id = 1;  // the second card of the first row, with nothing in stock
  auto charm = GameLuckyCharms::getLuckyCharm(id);
  auto choice = toCharmChoice();
  ASSERT_TRUE(choice);
  EXPECT_EQ(shown(card(0, 2, "txtName")), charm->Name);
  EXPECT_EQ(shown(card(0, 2, "txtPrice")), std::to_string(charm->Cost));
  EXPECT_FALSE(opened(card(0, 2, "btnWear")));
  EXPECT_TRUE(tidy());

  p->Cash = charm->Cost - 1;
  choice->refresh();
  ASSERT_TRUE(press(card(0, 2, "btnBuy")));
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to buy this lucky charm");
  EXPECT_EQ(uiMsgBoxNotEnoughMoney::Instance->ParentId, 4);
  EXPECT_EQ(p->getLuckyCharmQty(id), 0);
  EXPECT_EQ(p->Cash, charm->Cost - 1);
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
  settle();
  EXPECT_FALSE(choice->MessageActive);
  // Getting more money: the cash store takes the choice's place, and its close brings the choice back.
  ASSERT_TRUE(press(card(0, 2, "btnBuy")));
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  ASSERT_TRUE(opened("uiCash"));
  EXPECT_FALSE(opened("uiWearLuckyCharm"));
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiCash"));
  EXPECT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_FALSE(choice->MessageActive);

  p->Cash = charm->Cost;
  choice->refresh();
  ASSERT_TRUE(press(card(0, 2, "btnBuy")));
  EXPECT_EQ(p->Cash, 0);
  EXPECT_EQ(p->getLuckyCharmQty(id), 1);
  ASSERT_TRUE(opened("uiMsgSuccess"));
  EXPECT_EQ(uiMsgSuccess::Instance->ParentId, 4);
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_FALSE(choice->MessageActive);
  EXPECT_EQ(shown("uiWearLuckyCharm/playerStatus/txtTotalCash"), "0");
  EXPECT_EQ(shown(card(0, 2, "txtInStock")), "In stock : 1");
  EXPECT_FALSE(opened(card(0, 2, "btnBuy")));

  ASSERT_TRUE(press(card(0, 2, "btnWear")));
  EXPECT_EQ(p->LuckyCharmId, id);
  EXPECT_EQ(p->getLuckyCharmQty(id), 0);
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  settle();
  EXPECT_EQ(shown("uiBattle/playerCard/uiLuckyCharmBattleCard/txtLuckyCharmName"), charm->Name);
}

// While a box is up the choice waits: wear, buy and not-now do nothing.
TEST_F(CharmChoice, WhileABoxIsUpTheChoiceWaits) {
  p->addLuckyCharm(0, 1);
  auto choice = toCharmChoice();
  p->Cash = 0;
  ASSERT_TRUE(press(card(1, 1, "btnBuy")));  // charm 2: charm 0 in stock, then 1, 2, ... without
  ASSERT_TRUE(choice->MessageActive);
  // The box's dim covers the screen; what the cards and not-now would ask is refused all the same.
  EXPECT_FALSE(press("uiWearLuckyCharm/btnNotNow"));
  choice->wearLuckyCharm(GameLuckyCharms::getLuckyCharm(0));
  choice->tryBuyLuckyCharm(GameLuckyCharms::getLuckyCharm(3));
  choice->btnNotNow();
  settle(1.0f);
  EXPECT_EQ(p->LuckyCharmId, -1);
  EXPECT_EQ(p->getLuckyCharmQty(0), 1);
  EXPECT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_EQ(logged("getBattle ---------------------"), 0);
}

TEST_F(CharmChoice, NotNowLeavesTheWornCharmAndGoesOnHalfASecondLater) {
  p->LuckyCharmId = 3;
  auto choice = toCharmChoice();
  ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
  settle(0.45f);
  EXPECT_FALSE(opened("uiWearLuckyCharm"));
  EXPECT_TRUE(choice);  // kept for the next opening
  EXPECT_EQ(logged("getBattle ---------------------"), 0);
  settle(0.1f);
  EXPECT_EQ(logged("getBattle ---------------------"), 1);
  EXPECT_EQ(p->LuckyCharmId, 3);
}

// Entering a tournament opens the choice without a song and over the map; going on starts the bracket, whose
// first round meets its opponent on the versus screen.
TEST_F(CharmChoice, InATournamentTheChoiceStartsTheBracket) {
  ASSERT_TRUE(press("uiMainMenu/btnCareer"));
  ASSERT_TRUE(opened("uiWorldMap"));
  m->setTournament(GameTournaments::getTournament(0), GameLocations::getLocation(0), 4);
  settle();
  ASSERT_TRUE(opened("uiWearLuckyCharm"));
  EXPECT_FALSE(uiWearLuckyCharm::Instance->Song);
  EXPECT_TRUE(m->Map && m->Map->gameObject().activeSelf());
  ASSERT_TRUE(press("uiWearLuckyCharm/btnNotNow"));
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  settle();
  ASSERT_TRUE(m->CurTournament);
  EXPECT_EQ(shown("uiBattle/txtTitle"), "First round");
  EXPECT_EQ(m->BattleOpponent, m->CurTournament->getPlayerOpponent());
}
