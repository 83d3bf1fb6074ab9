#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/ui/Image.h"
#include "screens/band/uiBandMembers.h"
#include "screens/band/uiEquipment.h"
#include "tests/game/screens/career/RoadFixture.h"
#include "tests/support/Signs.h"

using namespace eng;

namespace {
const DateTime kNow = DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

class LineUpCheck : public rdtest::RoadTest {
 protected:
  void SetUp() override {
    UtcClock::setFixed(kNow);
    RoadTest::SetUp();
  }
  static void drop(int memberId) { GameBandMembers::getMember(memberId)->CurContract.Type = 0; }
  static void dropInstrument(int type) { GameEquipment::getEquipment(type, 0)->CurContract.Type = 0; }
  static std::string member(int slot) { return "uiBandEquipToPlay/uiBandMembers/member" + std::to_string(slot); }
  static std::string instrument(const char* type) { return std::string("uiBandEquipToPlay/uiEquipment/") + type; }
};
}  // namespace

// Each gap is named, the first in slot order, under the warning sign; after the box the check comes back when
// the cash covers the gaps, else the line-up offer opens, and the check comes back once it is declined.
TEST_F(LineUpCheck, AGapIsNamedAndTheCashDecidesWhatComesAfterTheBox) {
  struct Case {
    std::vector<int> members;      // member ids without a contract
    std::vector<int> instruments;  // instrument types without a contract
    int cash;
    const char* text;
    int need;
    bool offer;
  } cases[] = {
      {{}, {3}, 69, "You must rent a drum set to continue.", 70, true},
      {{}, {3}, 70, "You must rent a drum set to continue.", 70, false},
      {{0}, {3}, 169, "You must hire a singer to continue.", 170, true},
      {{1, 2}, {1}, 500, "You must hire a guitarist to continue.", 190, false},
      {{}, {2, 3}, 0, "You must rent a bass to continue.", 100, true},
      {{0, 1, 2, 3}, {1, 2, 3}, 370, "You must hire a singer to continue.", 370, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.cash));
    hireStartingBand();
    for (int id : c.members) drop(id);
    for (int type : c.instruments) dropInstrument(type);
    p->Cash = c.cash;
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(opened("uiBandEquipToPlay"));
    for (int id : c.members) EXPECT_TRUE(opened(member(id + 1) + "/noContract")) << id;
    for (int type : c.instruments) {
      const char* names[] = {"guitar", "bass", "drums"};
      EXPECT_TRUE(opened(instrument(names[type - 1]) + "/noneRented")) << type;
    }
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(opened("uiMsgHireRent"));
    EXPECT_FALSE(opened("uiBandEquipToPlay"));
    EXPECT_EQ(shown("uiMsgHireRent/txtDescription"), c.text);
    EXPECT_EQ(rdtest::shownSign(*findObject("Canvas GUI/uiMsgHireRent"), "icon"), rdtest::Sign::Warning);
    ASSERT_TRUE(press("uiMsgHireRent/btnOk"));
    settle();
    EXPECT_EQ(logged("moneyNeeded " + std::to_string(c.need)), 1);
    EXPECT_EQ(opened("uiSpecialOffer"), c.offer);
    EXPECT_EQ(opened("uiBandEquipToPlay"), !c.offer);
    if (c.offer) {
      ASSERT_TRUE(press("uiSpecialOffer/btnNo"));
      settle();
    }
    EXPECT_TRUE(opened("uiBandEquipToPlay"));
    EXPECT_FALSE(exists("uiWorldMap"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnClose"));
    ASSERT_TRUE(opened("uiMainMenu"));
    Log::clearCaptured();
  }
}

TEST_F(LineUpCheck, ContinueReadsTheLineUpAgainSoAContractThatLapsedMeanwhileIsAGap) {
  p->addBandMember(*GameBandMembers::getMember(0), 1);  // a day
  UtcClock::setFixed(kNow.addSeconds(30));
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  EXPECT_EQ(shown(member(1) + "/hired/txtTimeLeft"), "23H59");
  UtcClock::setFixed(kNow.addSeconds(86400 - 30 * 60));
  m->showBandEquipToPlay();
  settle();
  EXPECT_EQ(shown(member(1) + "/hired/txtTimeLeft"), "30 minutes");
  // The day runs out while the screen stands open.
  UtcClock::setFixed(kNow.addSeconds(86400));
  ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
  ASSERT_TRUE(opened("uiMsgHireRent"));
  EXPECT_EQ(shown("uiMsgHireRent/txtDescription"), "You must hire a singer to continue.");
  EXPECT_EQ(p->CurrentlyOnBand[0], -1);
  EXPECT_FALSE(exists("uiWorldMap"));
}

// Beside what is left of a contract: a stopwatch while it runs for days, and for a number of plays what plays
// them, a bass on the bass's line.
TEST_F(LineUpCheck, EachContractLineShowsWhatItRunsOn) {
  p->addBandMember(*GameBandMembers::getMember(0), 1);  // a day
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  const struct {
    std::string line;
    const char* icon;
  } lines[] = {{member(1) + "/hired/iconTime", "Sprites/Icons/time"},
               {member(2) + "/hired/iconTime", "Sprites/Icons/guitar"},
               {member(3) + "/hired/iconTime", "Sprites/Icons/bass"},
               {member(4) + "/hired/iconTime", "Sprites/Icons/drums"},
               {instrument("guitar") + "/rented/iconTime", "Sprites/Icons/guitar"},
               {instrument("bass") + "/rented/iconTime", "Sprites/Icons/bass"},
               {instrument("drums") + "/rented/iconTime", "Sprites/Icons/drums"}};
  for (const auto& l : lines) {
    EXPECT_TRUE(sees(l.line));
    auto o = findObject("Canvas GUI/" + l.line);
    ASSERT_TRUE(o) << l.line;
    EXPECT_EQ(o->getComponent<Image>()->sprite, l.icon) << l.line;
  }
}

// A member hired but not on stage fills the empty stage slot of the role on screen; Close leaves the profile
// as it was, Continue puts the line-up shown on stage.
TEST_F(LineUpCheck, CloseChangesNothingAndContinuePutsTheShownLineUpOnStage) {
  p->CurrentlyOnBand[1] = -1;
  p->CurrentlyEquiped[2] = -1;
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  EXPECT_EQ(shown(member(2) + "/hired/txtName"), GameBandMembers::getMember(1)->Name);
  EXPECT_EQ(shown(instrument("drums") + "/rented/txtEquipmentName"), GameEquipment::getEquipment(3, 0)->Name);
  ASSERT_TRUE(press("uiBandEquipToPlay/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiBandEquipToPlay"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(p->CurrentlyOnBand[1], -1);
  EXPECT_EQ(p->CurrentlyEquiped[2], -1);

  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(opened("uiWorldMap"));
}

// A slot leads to the band or equipment screen on its role or type; closing that screen brings the check
// back, refilled.
TEST_F(LineUpCheck, ASlotOpensItsScreenOnItsRoleOrTypeAndItsCloseComesBack) {
  drop(2);
  ASSERT_TRUE(press("uiMainMenu/btnPlay"));
  EXPECT_TRUE(opened(member(3) + "/noContract"));
  ASSERT_TRUE(press(member(3)));
  ASSERT_TRUE(opened("uiBandMembers"));
  EXPECT_FALSE(opened("uiBandEquipToPlay"));
  EXPECT_EQ(m->BandMembers.as<uiBandMembers>()->tabCurSelected, 3);
  EXPECT_EQ(backdrop(), 1);
  // A bassist hired meanwhile, as the band screen does, shows at once on the way back.
  p->addBandMember(*GameBandMembers::getMember(2), 0);
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_EQ(shown(member(3) + "/hired/txtName"), GameBandMembers::getMember(2)->Name);
  EXPECT_EQ(backdrop(), 3);

  ASSERT_TRUE(press(instrument("bass")));
  ASSERT_TRUE(opened("uiEquipment"));
  EXPECT_EQ(m->Equipment.as<uiEquipment>()->tabEquipmentTypeSelected, 2);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();
  EXPECT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_TRUE(tidy());
}
