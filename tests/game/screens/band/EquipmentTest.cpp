#include <gtest/gtest.h>

#include "catalogues/GameEquipment.h"
#include "screens/band/uiEquipment.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class Equipment : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
  }
  void open() {
    ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
    settle();
    ASSERT_TRUE(opened("uiEquipment"));
  }
  static std::string cash() { return shown("uiEquipment/playerStatus/txtTotalCash"); }
};

TEST_F(Equipment, RentEquipAndUpgradeByTapsPayOnceAndAreReadBackAfterARestart) {
  setCash(1000);
  open();
  EXPECT_EQ(backdrop(), 2);
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_TRUE(tidy());
  // The starting guitar is the one rented and equipped.
  EXPECT_EQ(shown("uiEquipment/txtTitle"), "Flaming star");
  EXPECT_EQ(shown("uiEquipment/tabMyEquip/selected/txtSelected"), "My Guitars");
  EXPECT_TRUE(sees(rentCard("rentedPanel/txtEquiped")));
  EXPECT_EQ(cash(), "1000");

  // The rent list opens on its first guitar: three play offers; the day and week cost nothing in the
  // catalogue and are not offered.
  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  EXPECT_EQ(shown("uiEquipment/tabToRent/selected/txtSelected"), "Guitars To Rent");
  EXPECT_EQ(shown("uiEquipment/txtTitle"), "Black soul");
  EXPECT_EQ(shown(rentCard("toRentPanel/btn5x/txtMoney")), "100");
  EXPECT_EQ(shown(rentCard("toRentPanel/btn10x/txtMoney")), "180");
  EXPECT_EQ(shown(rentCard("toRentPanel/btn20x/txtMoney")), "288");
  EXPECT_FALSE(opened(rentCard("toRentPanel/btnDay")));
  EXPECT_FALSE(opened(rentCard("toRentPanel/btnWeek")));
  EXPECT_FALSE(opened(rentCard("rentedPanel")));
  EXPECT_TRUE(tidy());

  // Rent for ten plays: paid once, the success box, and the guitar stays in the rent list marked owned.
  ASSERT_TRUE(press(rentCard("toRentPanel/btn10x")));
  ASSERT_TRUE(opened("uiMsgSuccess"));
  EXPECT_EQ(p->Cash, 820);
  EXPECT_EQ(Prefs::getString("api-ccc"), "820");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(cash(), "820");
  EXPECT_EQ(shown(rentCard("rentedPanel/txtTimeLeft")), "10x duels or tournaments");
  EXPECT_TRUE(sees(guitar(1) + "/txtOwned"));
  EXPECT_FALSE(opened(guitar(1) + "/txtEquiped"));
  EXPECT_EQ(p->CurrentlyEquiped[0], 0) << "a guitar was equipped already";

  // Equip it: the mark moves to it on the card and in the list; nothing is paid.
  ASSERT_TRUE(press(rentCard("rentedPanel/btnEquip")));
  EXPECT_EQ(p->CurrentlyEquiped[0], 1);
  EXPECT_TRUE(sees(rentCard("rentedPanel/txtEquiped")));
  EXPECT_FALSE(opened(rentCard("rentedPanel/btnEquip")));
  EXPECT_TRUE(sees(guitar(1) + "/txtEquiped"));
  EXPECT_EQ(p->Cash, 820);

  // Upgrade it to level 2 for 80.
  EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), "UPGRADE TO LV 2");
  ASSERT_TRUE(press(rentCard("rentedPanel/btnUpgrade")));
  ASSERT_TRUE(opened("uiMsgUpgrade"));
  auto row = GameEquipment::getEquipment(1, 1);
  EXPECT_EQ(shown("uiMsgUpgrade/txtNextLevel"), "2");
  EXPECT_EQ(shown("uiMsgUpgrade/txtCost"), "80");
  EXPECT_EQ(shown("uiMsgUpgrade/txtBonus"), row->getNextUpgradeBonus()->Description);
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiMsgUpgrade/btnTryToUpgrade"));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(row->Level, 2);
  EXPECT_EQ(cash(), "740");
  EXPECT_EQ(shown(rentCard("txtBonus")), row->Bonus->Description);
  EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), "UPGRADE TO LV 3");

  // Closing the upgrade offer changes nothing.
  ASSERT_TRUE(press(rentCard("rentedPanel/btnUpgrade")));
  ASSERT_TRUE(press("uiMsgUpgrade/btnClose"));
  settle();
  EXPECT_EQ(row->Level, 2);
  EXPECT_EQ(p->Cash, 740);

  // Back home: the menu shows the cash left, and the screen is gone.
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiEquipment"));
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), "740");

  // After a restart the rent, the level and the cash are read back; the equipped guitar is not stored and
  // starts again as guitar 0.
  restart();
  row = GameEquipment::getEquipment(1, 1);
  EXPECT_EQ(p->Cash, 740);
  EXPECT_EQ(p->HasGuitars[1], 1);
  EXPECT_EQ(row->Level, 2);
  EXPECT_EQ(row->CurContract.Type, 2);
  EXPECT_EQ(row->CurContract.TimesLeft, 10);
  EXPECT_EQ(p->CurrentlyEquiped[0], 0);
  open();
  EXPECT_TRUE(sees(guitar(0)));
  EXPECT_TRUE(sees(guitar(1) + "/txtOwned"));
  ASSERT_TRUE(press(guitar(1)));
  EXPECT_EQ(shown("uiEquipment/txtTitle"), "Black soul");
  EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), "UPGRADE TO LV 3");
  EXPECT_EQ(shown(rentCard("rentedPanel/txtTimeLeft")), "10x duels or tournaments");
}

// The last upgrade leads to the top level; the button then says so and takes no more taps, and nothing more
// is paid.
TEST_F(Equipment, TheLastUpgradeReachesTheTopLevelAndTheOfferEnds) {
  auto row = GameEquipment::getEquipment(1, 0);
  GameEquipment::setEquipmentLevel(1, 0, 4);
  setCash(500);
  open();
  EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), "UPGRADE TO LV 5");
  ASSERT_TRUE(press(rentCard("rentedPanel/btnUpgrade")));
  EXPECT_EQ(shown("uiMsgUpgrade/txtNextLevel"), "5");
  EXPECT_EQ(shown("uiMsgUpgrade/txtCost"), "200");
  ASSERT_TRUE(press("uiMsgUpgrade/btnTryToUpgrade"));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_EQ(row->Level, 5);
  EXPECT_EQ(p->Cash, 300);
  EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), "MAX LEVEL");
  EXPECT_FALSE(press(rentCard("rentedPanel/btnUpgrade")));
  settle();
  EXPECT_FALSE(opened("uiMsgUpgrade"));
  EXPECT_EQ(row->Level, 5);
  EXPECT_EQ(p->Cash, 300);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  restart();
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->Level, 5);
  EXPECT_EQ(p->Cash, 300);
}

// A week's contract (as offers and packs give) shows its days, hours and minutes on the fixed clock, and
// after its last minute the instrument is no longer owned: the screen puts it back on the rent list, and
// its type has no instrument equipped.
TEST_F(Equipment, ADatedContractCountsDownAndLapsesAtItsEnd) {
  auto bass = GameEquipment::getEquipment(2, 3);
  p->addEquipment(*bass, 4);
  p->doEquip(2, 3);
  struct Step {
    double after;  // seconds since the rent
    const char* shown;
  } steps[] = {{0, "7 days, 0H0"},
               {3 * 86400 + 5 * 3600 + 7 * 60 + 30, "3 days, 18H52"},
               {6 * 86400 + 20 * 3600, "4H0"},
               {7 * 86400 - 42 * 60, "42 minutes"},
               {7 * 86400 - 60, "1 minutes"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.shown);
    UtcClock::setFixed(kNow.addSeconds(s.after));
    open();
    ASSERT_TRUE(press("uiEquipment/tabBasses"));
    EXPECT_EQ(shown("uiEquipment/tabMyEquip/selected/txtSelected"), "My Basses");
    ASSERT_TRUE(press(entry("uiEquipment", "equipmentList", 3)));
    EXPECT_EQ(shown(rentCard("rentedPanel/txtTimeLeft")), s.shown);
    EXPECT_EQ(sprite(rentCard("rentedPanel/imgTimeLeft")), "Sprites/Icons/time");
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiEquipment/btnClose"));
  }
  UtcClock::setFixed(kNow.addSeconds(7 * 86400));
  open();
  ASSERT_TRUE(press("uiEquipment/tabBasses"));
  EXPECT_EQ(p->HasBasses[3], 0);
  EXPECT_EQ(p->CurrentlyEquiped[1], -1);
  EXPECT_EQ(bass->CurContract.Type, 0);
  // The starting bass is still rented: the owned list holds it alone, and bass 3 is back to rent.
  EXPECT_TRUE(sees(entry("uiEquipment", "equipmentList", 0)));
  EXPECT_FALSE(exists(entry("uiEquipment", "equipmentList", 3)));
  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  EXPECT_TRUE(sees(entry("uiEquipment", "equipmentList", 3)));
  EXPECT_FALSE(opened(entry("uiEquipment", "equipmentList", 3) + "/txtOwned"));
}

}  // namespace
