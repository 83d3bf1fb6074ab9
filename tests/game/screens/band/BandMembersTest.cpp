#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "screens/band/uiBandMembers.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class BandMembers : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
  }
  void open() {
    ASSERT_TRUE(press("uiMainMenu/uiBandBtn"));
    settle();
    ASSERT_TRUE(opened("uiBandMembers"));
  }
  static std::string cash() { return shown("uiBandMembers/playerStatus/txtTotalCash"); }
  void hire(int id, const char* offer) {
    ASSERT_TRUE(press(member(id)));
    ASSERT_TRUE(press(memberCard("btnHire")));
    ASSERT_TRUE(press(memberCard(std::string("toHirePanel/") + offer)));
    ASSERT_TRUE(opened("uiMsgSuccess"));
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    settle();
  }
};

// The guitarist's contract ran out before the screen opened, so the guitarist's place on stage is free: the
// first hire takes it and is stored on stage; the next is only hired until put on stage.
TEST_F(BandMembers, HireOntoTheStagePutOnStageAndUpgradeByTapsAreReadBackAfterARestart) {
  setCash(2000);
  GameBandMembers::getMember(1)->setContractNumberTimes(0);
  open();
  EXPECT_EQ(backdrop(), 1);
  EXPECT_TRUE(tidy());
  // Singers first, on the singer on stage.
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "JONNHY");
  EXPECT_TRUE(sees(member(0) + "/txtHired"));
  EXPECT_TRUE(sees(member(0) + "/txtOnStage"));
  EXPECT_TRUE(sees(memberCard("hiredPanel/txtOnStage")));
  EXPECT_EQ(shown(memberCard("hiredPanel/txtTimeLeft")), "5x duels or tournaments");
  EXPECT_EQ(cash(), "2000");
  // The tab already shown changes nothing.
  ASSERT_TRUE(press(member(4)));
  ASSERT_TRUE(press("uiBandMembers/tabVocals"));
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "SCARLET");

  // No guitarist is on stage: the tab opens on the first guitarist, who is no longer hired.
  ASSERT_TRUE(press("uiBandMembers/tabGuitarrists"));
  EXPECT_EQ(p->CurrentlyOnBand[1], -1);
  EXPECT_EQ(p->HasBandMember[1], 0);
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "TIFFANY");
  EXPECT_FALSE(opened(member(1) + "/txtHired"));
  EXPECT_TRUE(sees(memberCard("btnHire")));

  // The offers sit behind the hire button; back brings the bonus again. Day and week cost nothing in the
  // catalogue and are not offered.
  ASSERT_TRUE(press(member(5)));
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "DEAN");
  EXPECT_EQ(shown(memberCard("txtDescription")), GameBandMembers::getMember(5)->Description);
  ASSERT_TRUE(press(memberCard("btnHire")));
  EXPECT_FALSE(opened(memberCard("txtBonus")));
  EXPECT_EQ(shown(memberCard("toHirePanel/btn5x/txtMoney")), "300");
  EXPECT_EQ(shown(memberCard("toHirePanel/btn10x/txtMoney")), "540");
  EXPECT_EQ(shown(memberCard("toHirePanel/btn20x/txtMoney")), "864");
  EXPECT_FALSE(opened(memberCard("toHirePanel/btnDay")));
  EXPECT_FALSE(opened(memberCard("toHirePanel/btnWeek")));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press(memberCard("toHirePanel/btnBack")));
  EXPECT_FALSE(opened(memberCard("toHirePanel")));
  EXPECT_TRUE(sees(memberCard("txtBonus")));

  ASSERT_TRUE(press(memberCard("btnHire")));
  ASSERT_TRUE(press(memberCard("toHirePanel/btn10x")));
  ASSERT_TRUE(opened("uiMsgSuccess"));
  EXPECT_EQ(p->Cash, 1460);
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(cash(), "1460");
  EXPECT_EQ(p->CurrentlyOnBand[1], 5);
  EXPECT_EQ(p->HasBandMember[5], 2);
  EXPECT_TRUE(sees(memberCard("hiredPanel/txtOnStage")));
  EXPECT_EQ(shown(memberCard("hiredPanel/txtTimeLeft")), "10x duels or tournaments");
  EXPECT_TRUE(sees(member(5) + "/txtOnStage"));
  ASSERT_TRUE(press("uiBandMembers/btnClose"));

  // The stage that the hire filled is stored: after a restart the guitarist on stage is still the one hired.
  restart();
  EXPECT_EQ(p->CurrentlyOnBand[1], 5);
  EXPECT_EQ(p->Cash, 1460);
  setCash(2000);
  open();
  ASSERT_TRUE(press("uiBandMembers/tabGuitarrists"));
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "DEAN");

  // A second guitarist is only hired, until put on stage in Dean's place.
  int price = GameBandMembers::getMember(9)->ToHireCosts[0];
  hire(9, "btn5x");
  EXPECT_EQ(p->Cash, 2000 - price);
  EXPECT_EQ(p->HasBandMember[9], 1);
  EXPECT_TRUE(sees(memberCard("hiredPanel/btnPutOnStage")));
  EXPECT_FALSE(opened(member(9) + "/txtOnStage"));
  ASSERT_TRUE(press(memberCard("hiredPanel/btnPutOnStage")));
  EXPECT_EQ(p->CurrentlyOnBand[1], 9);
  EXPECT_EQ(p->HasBandMember[9], 2);
  EXPECT_EQ(p->HasBandMember[5], 1);
  EXPECT_TRUE(sees(memberCard("hiredPanel/txtOnStage")));
  EXPECT_TRUE(sees(member(9) + "/txtOnStage"));
  EXPECT_FALSE(opened(member(5) + "/txtOnStage"));
  EXPECT_TRUE(sees(member(5) + "/txtHired"));

  // Upgraded once, for the cost the offer shows.
  auto roxy = GameBandMembers::getMember(9);
  int cost = roxy->getNextUpgradeCost();
  ASSERT_TRUE(press(memberCard("hiredPanel/btnUpgrade")));
  EXPECT_EQ(shown("uiMsgUpgrade/txtCost"), std::to_string(cost));
  EXPECT_EQ(shown("uiMsgUpgrade/txtNextLevel"), "2");
  ASSERT_TRUE(press("uiMsgUpgrade/btnTryToUpgrade"));
  ASSERT_TRUE(opened("uiMsgSuccess"));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(roxy->Level, 2);
  EXPECT_EQ(p->Cash, 2000 - price - cost);
  EXPECT_EQ(cash(), std::to_string(2000 - price - cost));
  EXPECT_EQ(shown(memberCard("hiredPanel/btnUpgrade")), "UPGRADE TO LV 3");
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(2000 - price - cost));

  restart();
  roxy = GameBandMembers::getMember(9);
  EXPECT_EQ(p->CurrentlyOnBand[1], 9);
  EXPECT_EQ(p->HasBandMember[9], 2);
  EXPECT_EQ(p->HasBandMember[5], 1);
  EXPECT_EQ(roxy->Level, 2);
  EXPECT_EQ(roxy->CurContract.TimesLeft, 5);
  EXPECT_EQ(p->Cash, 2000 - price - cost);
}

}  // namespace
