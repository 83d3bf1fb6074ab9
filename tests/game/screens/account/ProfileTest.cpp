#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/sys/DateTime.h"
#include "screens/band/uiBandMembers.h"
#include "screens/band/uiEquipment.h"
#include "tests/game/screens/account/AccountFixture.h"

using namespace eng;

namespace {

class Profile : public rdtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    UtcClock::setFixed(DateTime::fromCivil(2026, 6, 1, 12, 0, 0));
    storeAccount();
    toMenu();
  }
  static std::string member(int role, const std::string& rest) {
    return "uiConfig/uiBandMembers/member" + std::to_string(role) + "/" + rest;
  }
  static std::string instrument(const char* type, const std::string& rest) {
    return std::string("uiConfig/uiEquipment/") + type + "/" + rest;
  }
};

// What the next duel would play, role by role and type by type: a picture, the name, the bonus and the time
// left on each contract; an empty role or type offers to hire or rent instead.
TEST_F(Profile, ShowsTheBandThatWouldPlayAndOffersWhatIsMissing) {
  p->addBandMember(*GameBandMembers::getMember(0), 1);  // one day
  p->addBandMember(*GameBandMembers::getMember(1), 0);  // five plays
  p->addBandMember(*GameBandMembers::getMember(2), 4);  // seven days
  p->addEquipment(*GameEquipment::getEquipment(1, 0), 2);
  p->addEquipment(*GameEquipment::getEquipment(2, 0), 0);
  toProfile();
  EXPECT_FALSE(opened("uiMainMenu"));
  EXPECT_EQ(backdrop(), 3);
  EXPECT_EQ(shown("uiConfig/txtBandName"), GameAPI::NameDecode(p->BandTitle));
  EXPECT_TRUE(rdtest::seen("Canvas GUI/uiConfig/accountRegister/notRegistered/btnSaveAccount"));
  EXPECT_FALSE(opened("uiConfig/accountRegister/registered"));

  struct Row {
    int role;
    const char* timeLeft;
    const char* timeIcon;
  } hired[] = {{1, "1 days, 0H0", "Sprites/Icons/time"},
               {2, "5x duels or tournaments", "Sprites/Icons/guitar"},
               {3, "7 days, 0H0", "Sprites/Icons/time"}};
  for (const auto& r : hired) {
    SCOPED_TRACE(r.role);
    auto row = GameBandMembers::getMember(r.role - 1);
    EXPECT_EQ(shown(member(r.role, "hired/txtMemberName")), row->Name);
    EXPECT_EQ(shown(member(r.role, "hired/txtMemberBonus")), row->Bonus->Description);
    EXPECT_EQ(shown(member(r.role, "hired/txtMemberTimeLeft")), r.timeLeft);
    auto icon = findObject("Canvas GUI/" + member(r.role, "hired/icon"))->getComponent<Image>();
    EXPECT_EQ(icon->sprite, "Sprites/MemberArt/" + std::to_string(row->Id));
    EXPECT_EQ(findObject("Canvas GUI/" + member(r.role, "hired/iconTimeLeft"))->getComponent<Image>()->sprite,
              r.timeIcon);
    EXPECT_FALSE(opened(member(r.role, "noContract")));
  }
  EXPECT_FALSE(opened(member(4, "hired")));
  EXPECT_EQ(shown(member(4, "noContract/txtNone")), "No drummer hired");

  EXPECT_EQ(shown(instrument("guitar", "rented/txtEquipmentName")), GameEquipment::getEquipment(1, 0)->Name);
  EXPECT_EQ(shown(instrument("guitar", "rented/txtEquipmentTimeLeft")), "10x duels or tournaments");
  EXPECT_EQ(shown(instrument("bass", "rented/txtEquipmentBonus")),
            GameEquipment::getEquipment(2, 0)->Bonus->Description);
  EXPECT_EQ(findObject("Canvas GUI/" + instrument("bass", "rented/icon"))->getComponent<Image>()->sprite,
            "Sprites/InstrumentArt/2_0");
  // A play contract's line shows what plays it.
  for (auto [type, icon] : {std::pair{"guitar", "Sprites/Icons/guitar"}, std::pair{"bass", "Sprites/Icons/bass"}})
    EXPECT_EQ(findObject("Canvas GUI/" + instrument(type, "rented/iconTimeLeft"))->getComponent<Image>()->sprite, icon)
        << type;
  EXPECT_EQ(shown(instrument("drums", "noneRented/txtNone")), "No drums rented");
  EXPECT_TRUE(tidy());

  // The missing drummer: the band members screen on the drummers; the profile goes.
  ASSERT_TRUE(press("uiConfig/uiBandMembers/member4/noContract/btnHireMember4"));
  settle();
  EXPECT_FALSE(exists("uiConfig"));
  auto band = m->BandMembers.as<uiBandMembers>();
  ASSERT_TRUE(band);
  EXPECT_TRUE(opened("uiBandMembers"));
  EXPECT_EQ(band->tabCurSelected, 4);
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();

  // The missing drums: the equipment screen on the drum sets.
  toProfile();
  ASSERT_TRUE(press("uiConfig/uiEquipment/drums/noneRented/btnRent3"));
  settle();
  EXPECT_FALSE(exists("uiConfig"));
  auto gear = m->Equipment.as<uiEquipment>();
  ASSERT_TRUE(gear);
  EXPECT_EQ(gear->tabEquipmentTypeSelected, 3);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();

  // The section buttons lead to the first role and type.
  toProfile();
  ASSERT_TRUE(press("uiConfig/btnBandMembers"));
  settle();
  EXPECT_EQ(m->BandMembers.as<uiBandMembers>()->tabCurSelected, 1);
  ASSERT_TRUE(press("uiBandMembers/btnClose"));
  settle();
  toProfile();
  ASSERT_TRUE(press("uiConfig/btnEquipment"));
  settle();
  EXPECT_EQ(m->Equipment.as<uiEquipment>()->tabEquipmentTypeSelected, 1);
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  settle();
}

// A member on stage plays while its contract holds; once it has lapsed the next member with a contract
// shows instead, and a role with none offers to hire.
TEST_F(Profile, ALapsedContractMakesWayForTheNextMemberOfTheRole) {
  auto first = GameBandMembers::getMembersByType(1);
  ASSERT_GE(first.size(), 2u);
  p->addBandMember(*first[0], 1);  // one day, on stage
  p->addBandMember(*first[1], 4);  // seven days
  toProfile();
  EXPECT_EQ(shown(member(1, "hired/txtMemberName")), first[0]->Name);
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();

  UtcClock::setFixed(DateTime::fromCivil(2026, 6, 3, 12, 0, 0));
  toProfile();
  EXPECT_EQ(shown(member(1, "hired/txtMemberName")), first[1]->Name);
  EXPECT_EQ(shown(member(1, "hired/txtMemberTimeLeft")), "5 days, 0H0");
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();

  UtcClock::setFixed(DateTime::fromCivil(2026, 6, 9, 12, 0, 0));
  toProfile();
  EXPECT_FALSE(opened(member(1, "hired")));
  EXPECT_TRUE(rdtest::seen("Canvas GUI/" + member(1, "noContract/btnHireMember1")));
}

// Close goes home: the main menu with its labels read again, and the profile panel gone.
TEST_F(Profile, CloseShowsTheMainMenuAgain) {
  toProfile();
  auto kept = m->Config;
  m->showConfig();
  EXPECT_TRUE(m->Config == kept);
  ASSERT_TRUE(press("uiConfig/btnClose"));
  settle();
  EXPECT_FALSE(m->Config);
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(backdrop(), 0);
  EXPECT_EQ(shown("uiMainMenu/playerStatus1/txtBandName"), GameAPI::NameDecode(p->BandTitle));
}

}  // namespace
