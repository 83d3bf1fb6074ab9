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
};
}  // namespace

// What the charm cards ask of the choice: buy the purchase quantity when the cash covers the price (a box
// says so either way, with the screen's return code), wear one from the stock and go on.
TEST_F(CharmChoice, BuyingAChargesTheCashOnceAndWearingTakesOneFromTheStock) {
  auto charm = GameLuckyCharms::getLuckyCharm(7);
  auto choice = toCharmChoice();
  ASSERT_TRUE(choice);
  p->Cash = charm->Cost - 1;
  choice->tryBuyLuckyCharm(charm);
  settle();
  ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
  EXPECT_EQ(shown("uiMsgBoxNotEnoughMoney/txtNotEnoughCash"), "Not enough money to buy this lucky charm");
  EXPECT_EQ(uiMsgBoxNotEnoughMoney::Instance->ParentId, 4);
  EXPECT_EQ(p->getLuckyCharmQty(7), 0);
  // While a box is up the choice waits: not now, buy and wear do nothing.
  choice->wearLuckyCharm(charm);
  EXPECT_EQ(p->LuckyCharmId, -1);
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
  settle();
  EXPECT_FALSE(choice->MessageActive);

  p->Cash = charm->Cost;
  choice->tryBuyLuckyCharm(charm);
  settle();
  EXPECT_EQ(p->Cash, 0);
  EXPECT_EQ(p->getLuckyCharmQty(7), 1);
  ASSERT_TRUE(opened("uiMsgSuccess"));
  EXPECT_EQ(uiMsgSuccess::Instance->ParentId, 4);
  EXPECT_EQ(shown("uiWearLuckyCharm/playerStatus/txtTotalCash"), "0");
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_FALSE(choice->MessageActive);
  EXPECT_TRUE(opened("uiWearLuckyCharm"));

  choice->wearLuckyCharm(charm);
  EXPECT_EQ(p->LuckyCharmId, 7);
  EXPECT_EQ(p->getLuckyCharmQty(7), 0);
  ASSERT_TRUE(waitFor([] { return opened("uiBattle"); }));
  settle();
  EXPECT_EQ(shown("uiBattle/playerCard/uiLuckyCharmBattleCard/txtLuckyCharmName"), charm->Name);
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
