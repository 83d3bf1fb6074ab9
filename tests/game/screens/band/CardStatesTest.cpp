#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class CardStates : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
  }
};

// A contract as the profile holds it when the screen opens: none, plays left, a date, or one that ran out.
struct Contract {
  const char* name;
  int plays;           // a play contract with these plays left (-1: not one)
  double secondsLeft;  // a dated contract ending this long after now (0: not one)
  int level;
  bool held;  // what the card then shows: the rent or hire offers, or the contract
  const char* timeLeft;
  const char* icon;     // beside the contract: "time", or "player" for what plays it (the role or instrument)
  const char* upgrade;  // the upgrade button's caption
};
const Contract kContracts[] = {
    {"none", -1, 0, 1, false, "", "", ""},
    {"five plays", 5, 0, 1, true, "5x duels or tournaments", "player", "UPGRADE TO LV 2"},
    {"three plays left", 3, 0, 3, true, "3x duels or tournaments", "player", "UPGRADE TO LV 4"},
    {"days", -1, 2 * 86400 + 3 * 3600 + 4 * 60 + 20, 4, true, "2 days, 3H4", "time", "UPGRADE TO LV 5"},
    {"hours", -1, 5 * 3600 + 7 * 60, 2, true, "5H7", "time", "UPGRADE TO LV 3"},
    {"minutes at the top level", -1, 42 * 60, 5, true, "42 minutes", "time", "MAX LEVEL"},
    {"plays at the top level", 20, 0, 5, true, "20x duels or tournaments", "player", "MAX LEVEL"},
    {"no plays left", 0, 0, 2, false, "", "", ""},
    {"date passed", -1, -60, 2, false, "", "", ""},
    {"less than a minute left", -1, 59, 2, false, "", "", ""},
};

// The icon a card shows beside the contract, when `player` plays it.
std::string iconOf(const Contract& k, const std::string& player) {
  return std::string("Sprites/Icons/") + (k.icon == std::string("player") ? player : k.icon);
}

void give(RentContract& c, const Contract& k) {
  if (k.plays >= 0) {
    c.setContractNumberTimes(k.plays);
  } else if (k.secondsLeft != 0) {
    c.setContractDate(UtcClock::now().addSeconds(k.secondsLeft));
  } else {
    c.Type = 0;
  }
}

// The instrument card of guitar 2, reached through the rank tab as a player would.
TEST_F(CardStates, AnInstrumentCardShowsItsContractAndLevel) {
  auto row = GameEquipment::getEquipment(1, 2);
  for (const auto& k : kContracts) {
    SCOPED_TRACE(k.name);
    p->HasGuitars[2] = k.held || k.plays >= 0 || k.secondsLeft != 0 ? 1 : 0;
    give(row->CurContract, k);
    GameEquipment::setEquipmentLevel(1, 2, k.level);
    ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
    ASSERT_TRUE(press("uiEquipment/tabRank1"));
    ASSERT_TRUE(press(guitar(2)));
    EXPECT_EQ(shown("uiEquipment/txtTitle"), "Blue thunder");
    EXPECT_EQ(shown(rentCard("txtBonus")), row->Bonus->Description);
    EXPECT_EQ(p->hasEquipment(1, 2), k.held);
    EXPECT_EQ(opened(guitar(2) + "/txtOwned"), k.held);
    EXPECT_EQ(opened(rentCard("toRentPanel")), !k.held);
    EXPECT_EQ(opened(rentCard("rentedPanel")), k.held);
    if (k.held) {
      EXPECT_EQ(shown(rentCard("rentedPanel/txtTimeLeft")), k.timeLeft);
      EXPECT_EQ(sprite(rentCard("rentedPanel/imgTimeLeft")), iconOf(k, "guitar"));
      EXPECT_EQ(shown(rentCard("rentedPanel/btnUpgrade")), k.upgrade);
      EXPECT_TRUE(sees(rentCard("rentedPanel/btnEquip")));
      // At the top level the button takes no tap and no box opens.
      EXPECT_EQ(static_cast<bool>(press(rentCard("rentedPanel/btnUpgrade"))), k.level < 5);
      settle();
      EXPECT_EQ(opened("uiMsgUpgrade"), k.level < 5);
      if (k.level < 5) {
        ASSERT_TRUE(press("uiMsgUpgrade/btnClose"));
      }
    } else {
      EXPECT_EQ(shown(rentCard("toRentPanel/btn5x/txtMoney")), "150");
    }
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiEquipment/btnClose"));
    settle();
  }
}

// The card of bassist 6, who is never on stage here.
TEST_F(CardStates, AMemberCardShowsItsContractAndLevel) {
  auto row = GameBandMembers::getMember(6);
  for (const auto& k : kContracts) {
    SCOPED_TRACE(k.name);
    p->HasBandMember[6] = k.held || k.plays >= 0 || k.secondsLeft != 0 ? 1 : 0;
    give(row->CurContract, k);
    GameBandMembers::setMemberLevel(6, k.level);
    ASSERT_TRUE(press("uiMainMenu/uiBandBtn"));
    ASSERT_TRUE(press("uiBandMembers/tabBassists"));
    ASSERT_TRUE(press(member(6)));
    EXPECT_EQ(shown("uiBandMembers/txtTitle"), row->Name);
    EXPECT_EQ(p->hasBandMember(6), k.held);
    EXPECT_EQ(opened(member(6) + "/txtHired"), k.held);
    EXPECT_EQ(opened(memberCard("btnHire")), !k.held);
    EXPECT_EQ(opened(memberCard("hiredPanel")), k.held);
    EXPECT_FALSE(opened(memberCard("toHirePanel")));
    if (k.held) {
      EXPECT_EQ(shown(memberCard("hiredPanel/txtTimeLeft")), k.timeLeft);
      EXPECT_EQ(sprite(memberCard("hiredPanel/imgTimeLeft")), iconOf(k, "bass"));
      EXPECT_EQ(shown(memberCard("hiredPanel/btnUpgrade")), k.upgrade);
      EXPECT_TRUE(sees(memberCard("hiredPanel/btnPutOnStage")));
      EXPECT_EQ(static_cast<bool>(press(memberCard("hiredPanel/btnUpgrade"))), k.level < 5);
      settle();
      EXPECT_EQ(opened("uiMsgUpgrade"), k.level < 5);
      if (k.level < 5) {
        ASSERT_TRUE(press("uiMsgUpgrade/btnClose"));
      }
    }
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiBandMembers/btnClose"));
    settle();
  }
}

}  // namespace
