#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Random.h"
#include "screens/shop/uiSpecialPack1.h"
#include "services/Purchaser.h"
#include "tests/game/screens/shop/ShopFixture.h"

using namespace eng;
using eng::store::Service;

namespace {

class SpecialPack : public rdtest::ShopTest {
 protected:
  // The pack screen from the main menu's offer button, with what it drew.
  SpecialPackContents openPack() {
    EXPECT_TRUE(press("uiMainMenu/uiSpecialOfferBtn"));
    settle();
    EXPECT_TRUE(opened("uiSpecialPack1"));
    auto s = uiSpecialPack1::Instance;
    return s ? s->contents() : SpecialPackContents{};
  }
  static std::string memberName(int id) { return GameBandMembers::getMember(id)->Name; }
  // The holdings a pack grants, as they stand.
  struct Held {
    int cash;
    std::vector<int> memberPlays, instrumentPlays;
    int charms;
  };
  Held held(const SpecialPackContents& c) const {
    Held h{p->Cash, {}, {}, p->getLuckyCharmQty(c.LuckyCharm)};
    for (int id : c.Members) {
      auto m = GameBandMembers::getMember(id);
      h.memberPlays.push_back(p->hasBandMember(id) && m->CurContract.Type == 2 ? m->CurContract.TimesLeft : 0);
    }
    for (int type = 1; type <= 3; ++type) {
      auto e = GameEquipment::getEquipment(type, c.Instruments[type - 1]);
      h.instrumentPlays.push_back(p->hasEquipment(type, e->Id) && e->CurContract.Type == 2 ? e->CurContract.TimesLeft
                                                                                           : 0);
    }
    return h;
  }
  // The pack arrived once: 1000 cash, ten plays on each member and instrument (a longer contract held stays),
  // ten more of the charm.
  void expectGranted(const SpecialPackContents& c, const Held& before) const {
    Held now = held(c);
    EXPECT_EQ(now.cash, before.cash + 1000);
    EXPECT_EQ(now.memberPlays, tenOrMore(before.memberPlays));
    EXPECT_EQ(now.instrumentPlays, tenOrMore(before.instrumentPlays));
    EXPECT_EQ(now.charms, before.charms + 10);
  }
  static std::vector<int> tenOrMore(std::vector<int> plays) {
    for (int& n : plays) n = std::max(n, 10);
    return plays;
  }
  bool offerShown() const { return static_cast<bool>(rdtest::seen("Canvas GUI/uiMainMenu/uiSpecialOfferBtn")); }
  // The main menu shown again, through the shop and back.
  void throughTheShop() {
    openShop();
    ASSERT_TRUE(press("uiShop/btnClose"));
    settle();
  }
};

// The offer button opens the pack: what it drew, each with its picture, name and bonus, the pack's cash and
// the store's price. Bought (the store delivering it twice), it arrives once: contracts of ten plays, but a
// longer one held stays (the pack is paid for), ten of the charm and the cash; the box says so, and closing
// it ends the offer for 31 whole minutes. A restart reads it all back.
TEST_F(SpecialPack, ItShowsWhatItDrewAndItsPurchaseGrantsItOnce) {
  setCash(100);
  ASSERT_TRUE(offerShown());
  SpecialPackContents c = openPack();
  EXPECT_EQ(backdrop(), 3);
  EXPECT_FALSE(opened("uiMainMenu"));
  const char* memberSlots[] = {"member1", "member2", "member3", "member4"};
  for (int i = 0; i < 4; ++i) {
    std::string at = std::string("uiSpecialPack1/bandMembers/") + memberSlots[i];
    auto m = GameBandMembers::getMember(c.Members[static_cast<size_t>(i)]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Type, i + 1);
    EXPECT_EQ(shown(at + "/txtName"), m->Name);
    EXPECT_EQ(shown(at + "/txtBonus"), m->Bonus->Description);
    EXPECT_EQ(sprite(at + "/icon"), "Sprites/MemberArt/" + std::to_string(m->Id));
  }
  const char* instrumentSlots[] = {"guitar", "bass", "drum"};
  for (int type = 1; type <= 3; ++type) {
    std::string at = std::string("uiSpecialPack1/equipment/") + instrumentSlots[type - 1];
    auto e = GameEquipment::getEquipment(type, c.Instruments[static_cast<size_t>(type - 1)]);
    ASSERT_TRUE(e);
    EXPECT_EQ(shown(at + "/txtName"), e->Name);
    EXPECT_EQ(shown(at + "/txtBonus"), e->Bonus->Description);
    EXPECT_EQ(sprite(at + "/icon"), "Sprites/InstrumentArt/" + std::to_string(type) + "_" + std::to_string(e->Id));
  }
  auto charm = GameLuckyCharms::getLuckyCharm(c.LuckyCharm);
  EXPECT_EQ(shown("uiSpecialPack1/luckyCharm/txtName"), charm->Name);
  EXPECT_EQ(shown("uiSpecialPack1/luckyCharm/txtBonus"), charm->Bonus->Description);
  EXPECT_EQ(sprite("uiSpecialPack1/luckyCharm/icon"), "Sprites/CharmArt/" + std::to_string(charm->Id));
  EXPECT_EQ(shown("uiSpecialPack1/cashPlate/txtCash"), "1000");
  EXPECT_EQ(shown("uiSpecialPack1/btnBuyPack/txtCost"), "$6.99");
  EXPECT_TRUE(tidy());

  p->addBandMember(*GameBandMembers::getMember(c.Members[1]), 3);  // twenty plays, kept
  Held before = held(c);
  Service::behaviour().confirmationLost = true;
  ASSERT_TRUE(press("uiSpecialPack1/btnBuyPack"));
  settle();
  EXPECT_EQ(Service::deliveredTransactions().size(), 2u);
  ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
  EXPECT_EQ(shown("uiMsgSuccessPurchase/txtProduct"), "Special Offer 10 battles");
  EXPECT_FALSE(opened("uiSpecialPack1"));
  expectGranted(c, before);
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiSpecialPack1"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(p->LastSpecialOffer, kNow);
  EXPECT_FALSE(offerShown());
  UtcClock::setFixed(kNow.addSeconds(30 * 60 + 59));
  throughTheShop();
  EXPECT_FALSE(offerShown());
  UtcClock::setFixed(kNow.addSeconds(31 * 60));
  throughTheShop();
  EXPECT_TRUE(offerShown());

  restart();
  before.charms += 10;
  before.cash += 1000;
  Held after = held(c);
  EXPECT_EQ(after.cash, before.cash);
  EXPECT_EQ(after.memberPlays, (std::vector<int>{10, 20, 10, 10}));
  EXPECT_EQ(after.instrumentPlays, std::vector<int>(3, 10));
  EXPECT_EQ(after.charms, before.charms);
}

// Closed before the store answers: the pack kept when the purchase started still arrives, once, with no
// box, and survives a restart.
TEST_F(SpecialPack, APackAnsweredAfterItsScreenClosedStillArrives) {
  SpecialPackContents c = openPack();
  Held before = held(c);
  storeAnswersAfter(240);
  ASSERT_TRUE(press("uiSpecialPack1/btnBuyPack"));
  ASSERT_TRUE(press("uiSpecialPack1/btnNo"));
  settle();
  EXPECT_FALSE(exists("uiSpecialPack1"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(p->Cash, before.cash);
  ASSERT_TRUE(waitFor([&] { return p->Cash != before.cash; }));
  settle();
  expectGranted(c, before);
  EXPECT_FALSE(exists("uiMsgSuccessPurchase"));
  restart();
  expectGranted(c, before);
}

// A refused purchase grants nothing; its box ends the offer as Close does.
TEST_F(SpecialPack, AFailedPurchaseGrantsNothingAndItsBoxEndsTheOffer) {
  SpecialPackContents c = openPack();
  Held before = held(c);
  Service::behaviour().failNext = {eng::store::PurchaseFailure::UserCancelled};
  ASSERT_TRUE(press("uiSpecialPack1/btnBuyPack"));
  settle();
  ASSERT_TRUE(opened("uiMsgPurchaseFailed"));
  EXPECT_EQ(shown("uiMsgPurchaseFailed/txtError"), "User Cancelled");
  EXPECT_FALSE(opened("uiSpecialPack1"));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiMsgPurchaseFailed/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiSpecialPack1"));
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_EQ(p->LastSpecialOffer, kNow);
  EXPECT_FALSE(offerShown());
  Held now = held(c);
  EXPECT_EQ(now.cash, before.cash);
  EXPECT_EQ(now.memberPlays, before.memberPlays);
  EXPECT_EQ(now.instrumentPlays, before.instrumentPlays);
  EXPECT_EQ(now.charms, before.charms);
}

// Each opening draws afresh, within its ranges: the singer is never the first, the instruments are never
// among the first four. Closing without buying grants nothing and ends the offer.
TEST_F(SpecialPack, EachOpeningDrawsAfreshAndCloseGrantsNothing) {
  struct Case {
    float draw;
    int singer, guitar, charm;
  } cases[] = {{0.0f, 4, 4, 0}, {0.5f, 8, 9, 14}, {0.999f, 8, 14, 28}, {1.0f, 12, 15, 29}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    p->LastSpecialOffer = kNow.addDays(-1);
    throughTheShop();
    ASSERT_TRUE(offerShown());
    ASSERT_TRUE(press("uiMainMenu/uiSpecialOfferBtn"));
    // The pack draws eight times as it opens.
    Random::script(std::vector<float>(8, c.draw));
    auto s = uiSpecialPack1::Instance;
    ASSERT_TRUE(s);
    s->init();
    Random::clearScript();
    SpecialPackContents drawn = s->contents();
    EXPECT_EQ(drawn.Members[0], c.singer);
    EXPECT_EQ(drawn.Instruments[0], c.guitar);
    EXPECT_EQ(drawn.LuckyCharm, c.charm);
    EXPECT_EQ(shown("uiSpecialPack1/bandMembers/member1/txtName"), memberName(c.singer));
    int cash = p->Cash;
    ASSERT_TRUE(press("uiSpecialPack1/btnNo"));
    settle();
    EXPECT_FALSE(exists("uiSpecialPack1"));
    EXPECT_EQ(p->Cash, cash);
    EXPECT_FALSE(p->hasBandMember(c.singer));
    EXPECT_EQ(p->LastSpecialOffer, kNow);
    EXPECT_FALSE(offerShown());
  }
}

}  // namespace
