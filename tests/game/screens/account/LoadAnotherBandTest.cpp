#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "tests/game/screens/account/AccountFixture.h"

using namespace eng;

namespace {

constexpr const char* kAddress = "second@example.com";
// Band B's members: JONNHY (0) on three plays, TIFFANY (1) level 2 on four, and SCARLET (4) level 3 on stage
// as the singer on six; no guitarist marked on stage. B never saved instruments, charms or quests.
constexpr const char* kMembersB =
    "1?1?2?3|1?2?2?4|0?1?0|0?1?0|2?3?2?6|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0";
constexpr int kCashB = 400;

// Fields of the service's account layout, counted from the start of the login reply.
enum Field { kCash = 7, kGuitars = 9, kMembers = 12, kCharms = 13 };

// Band A plays on this device: rents a guitar, hires a guitarist and buys a charm. Then the player loads band
// B, another account, by e-mail from A's profile screen.
class LoadAnotherBand : public rdtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    storeAccount();
    toMenu();
    hireStartingBand();
    p->addCash(1000);
    settle();
  }
  void openEquipment() {
    ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
    ASSERT_TRUE(waitFor([] { return opened("uiEquipment"); }));
  }
  void closeScreen(const std::string& screen) {
    ASSERT_TRUE(press(screen + "/btnClose"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
  }
  // Black soul (guitar 1) rented from the rent list with the offer `offer`.
  void rentBlackSoul(const std::string& offer) {
    openEquipment();
    ASSERT_TRUE(press("uiEquipment/tabToRent"));
    ASSERT_TRUE(press(guitar(1)));
    ASSERT_EQ(shown("uiEquipment/txtTitle"), "Black soul");
    ASSERT_TRUE(press(rentCard("toRentPanel/" + offer)));
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    closeScreen("uiEquipment");
  }
  void openBand() {
    ASSERT_TRUE(press("uiMainMenu/uiBandBtn"));
    ASSERT_TRUE(waitFor([] { return opened("uiBandMembers"); }));
  }
  // DEAN (5), a guitarist, hired for five plays.
  void hireDean() {
    openBand();
    ASSERT_TRUE(press("uiBandMembers/tabGuitarrists"));
    ASSERT_TRUE(press(member(5)));
    ASSERT_EQ(shown("uiBandMembers/txtTitle"), "DEAN");
    ASSERT_TRUE(press(memberCard("btnHire")));
    ASSERT_TRUE(press(memberCard("toHirePanel/btn5x")));
    ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    closeScreen("uiBandMembers");
  }
  // Band B on the service, saved from another device: title, cash, fame and members, with a linked address.
  std::string bandB() {
    std::string unid = otherPlayer("The Second Band", 7);
    auto& s = svc->accounts();
    EXPECT_EQ(s.call("set_cash/", {{"unid", unid}, {"cash", std::to_string(kCashB)}}), "ok");
    EXPECT_EQ(s.call("set_band_member/", {{"unid", unid}, {"bandmembers", kMembersB}}), "ok");
    linkAddress(unid, kAddress);
    return unid;
  }
  void loadFromProfile() {
    toProfile();
    ASSERT_TRUE(press("uiConfig/btnLoadAnotherAccount"));
    askRecoveryCode(kAddress);
    checkRecoveryCode(svc->lastCode(kAddress));
    ASSERT_TRUE(waitFor([] { return !exists("uiLoadAccountByEmail"); }));
    closeScreen("uiConfig");
  }
  static std::string item(const std::string& line, char sep, int at) {
    size_t from = 0;
    for (int i = 0; i < at; ++i) from = line.find(sep, from) + 1;
    return line.substr(from, line.find(sep, from) - from);
  }
};

}  // namespace

TEST_F(LoadAnotherBand, BandBShowsAndSavesOnlyItsOwnAndTheDeviceHoldsIt) {
  const std::string a = p->Unid;
  rentBlackSoul("btn10x");
  hireDean();
  buyCharm();
  const auto rowA = onServiceRow(a);
  ASSERT_EQ(item(rowA[kGuitars], '|', 1), "1,1,2,10");
  ASSERT_EQ(item(rowA[kMembers], '|', 5), "1?1?2?5");
  ASSERT_EQ(item(rowA[kCharms], '|', 0), "1");

  const std::string b = bandB();
  loadFromProfile();
  ASSERT_EQ(p->Unid, b);
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(kCashB));

  // B holds no instrument: its list of guitars is empty, so the screen opens on the rent list, where A's
  // guitar is one to rent like any other.
  openEquipment();
  EXPECT_EQ(shown("uiEquipment/tabToRent/selected/txtSelected"), "Guitars To Rent");
  ASSERT_TRUE(press(guitar(1)));
  EXPECT_EQ(shown("uiEquipment/txtTitle"), "Black soul");
  EXPECT_FALSE(opened(guitar(1) + "/txtOwned"));
  EXPECT_EQ(shown(rentCard("toRentPanel/btn5x/txtMoney")), "100");
  EXPECT_FALSE(opened(rentCard("rentedPanel")));
  EXPECT_TRUE(tidy());
  closeScreen("uiEquipment");

  // B's singer is its own on stage; its guitarist is its own hire, and A's is not hired.
  openBand();
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "SCARLET");
  EXPECT_TRUE(sees(member(4) + "/txtOnStage"));
  ASSERT_TRUE(press("uiBandMembers/tabGuitarrists"));
  EXPECT_EQ(shown("uiBandMembers/txtTitle"), "TIFFANY");
  EXPECT_EQ(shown(memberCard("hiredPanel/txtTimeLeft")), "4x duels or tournaments");
  EXPECT_FALSE(opened(member(5) + "/txtHired"));
  ASSERT_TRUE(press(member(5)));
  EXPECT_TRUE(sees(memberCard("btnHire")));
  EXPECT_TRUE(tidy());
  closeScreen("uiBandMembers");

  // The shop shows none of A's charm.
  EXPECT_EQ(charmStockOnScreen(0), 0);

  // What B does reaches B's account, on B's own lines.
  rentBlackSoul("btn5x");
  buyCharm();
  const int cashB = kCashB - 100 - GameLuckyCharms::getLuckyCharm(0)->Cost;
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cashB));
  const auto rowB = onServiceRow(b);
  EXPECT_EQ(rowB[kCash], std::to_string(cashB));
  EXPECT_EQ(rowB[kGuitars], p->outputGuitars());
  EXPECT_EQ(item(rowB[kGuitars], '|', 1), "1,1,2,5");
  EXPECT_EQ(rowB[kMembers], kMembersB);
  EXPECT_EQ(item(rowB[kCharms], '|', 0), "1");
  // A's account is as A left it.
  const auto rowAThen = onServiceRow(a);
  for (Field f : {kCash, kGuitars, kMembers, kCharms}) EXPECT_EQ(rowAThen[f], rowA[f]) << f;

  // The device holds B: started with the service away, B's cash and instruments show.
  svc->away();
  ASSERT_NO_FATAL_FAILURE(restartOffline());
  EXPECT_EQ(p->Unid, b);
  EXPECT_EQ(shown("uiMainMenu/playerStatus2/txtTotalCash"), std::to_string(cashB));
  EXPECT_EQ(p->outputGuitars(), rowB[kGuitars]);
  EXPECT_EQ(p->outputBandMembers(), kMembersB);
  EXPECT_EQ(GameEquipment::getEquipment(1, 1)->CurContract.TimesLeft, 5);
  svc->back();
}
