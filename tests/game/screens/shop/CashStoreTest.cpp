#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/shop/uiCash.h"
#include "screens/shop/uiCashPanel.h"
#include "screens/shop/uiShop.h"
#include "tests/game/screens/shop/ShopFixture.h"
#include "ui/GameGUI.h"
#include "ui/uiMsgCaller.h"

using namespace eng;
using Box = uiMsgBoxNotEnoughMoney;

namespace {

// A screen of a road not built yet, or one whose calls are watched: it notes what the boxes and the store
// call on it, in one log for all.
class uiWatchedScreen : public uiWidget, public uiMsgCaller {
 public:
  std::vector<std::string>* log = nullptr;
  eng::Ref<uiWidget> SubPanel;
  void deactivateMsg() override { note("deactivateMsg"); }
  void hide() override {
    note("hide");
    gameObject().setActive(false);
  }
  void show() override {
    note("show");
    gameObject().setActive(true);
  }
  void refresh() override { note("refresh"); }
  eng::Ref<uiWidget> locationPanel() override { return SubPanel; }

 private:
  void note(const char* call) {
    if (log) log->push_back(gameObject().name + "." + call);
  }
};

class CashStore : public rdtest::ShopTest {
 protected:
  Ref<uiWatchedScreen> watched(const std::string& name) {
    auto s = Object::create(name, GameGUI::CanvasRoot.get())->addComponent<uiWatchedScreen>();
    s->log = &calls;
    return s;
  }
  static Ref<uiCash> store() {
    auto o = findObject("Canvas GUI/uiCash");
    return o ? o->getComponent<uiCash>() : Ref<uiCash>();
  }
  std::vector<std::string> calls;
};

// Every return code brings back the screen that ran short of cash: the box hides it for the store, and the
// store's close refreshes and shows it (after the world map's labels for the location screens).
TEST_F(CashStore, EveryReturnCodeHandsBackToTheScreenThatOpenedTheBox) {
  auto map = watched("uiWorldMap"), mapPanel = watched("mapLocationPanel"), equipment = watched("uiEquipment"),
       shop = watched("uiShop"), wearCharm = watched("uiWearLuckyCharm"), band = watched("uiBandMembers"),
       allSongs = watched("uiLocationAllSongs"), duelTour = watched("uiLocationDuelTour");
  map->SubPanel = mapPanel;
  m->Map = map;
  m->Equipment = equipment;
  m->Shop = shop;
  m->WearCharm = wearCharm;
  m->BandMembers = band;
  m->hideMainMenu();
  struct Case {
    int code;
    std::function<void(Box&)> open;
    std::vector<std::string> handedBack;  // after the box's own hand-back and hide
  } cases[] = {
      {1, [](Box& b) { b.init(1, ""); }, {"uiWorldMap.refresh", "mapLocationPanel.refresh", "mapLocationPanel.show"}},
      {2, [](Box& b) { b.init(2, "Red Comet"); }, {"uiEquipment.refresh", "uiEquipment.show"}},
      {3, [](Box& b) { b.init(3, ""); }, {"uiShop.refresh", "uiShop.show"}},
      {4, [](Box& b) { b.init(4, ""); }, {"uiWearLuckyCharm.refresh", "uiWearLuckyCharm.show"}},
      {5, [](Box& b) { b.init(5, "DEAN"); }, {"uiBandMembers.refresh", "uiBandMembers.show"}},
      {6, [](Box& b) { b.init(6, "DEAN"); }, {"uiBandMembers.refresh", "uiBandMembers.show"}},
      {7, [](Box& b) { b.init(7, "bass"); }, {"uiEquipment.refresh", "uiEquipment.show"}},
      {8,
       [&](Box& b) { b.init2(allSongs); },
       {"uiWorldMap.refresh", "uiLocationAllSongs.refresh", "uiLocationAllSongs.show"}},
      {9,
       [&](Box& b) { b.init3(duelTour); },
       {"uiWorldMap.refresh", "uiLocationDuelTour.refresh", "uiLocationDuelTour.show"}},
      {9,
       [&](Box& b) { b.init4(duelTour); },
       {"uiWorldMap.refresh", "uiLocationDuelTour.refresh", "uiLocationDuelTour.show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto box = Box::activate();
    c.open(*box);
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
    settle();
    ASSERT_TRUE(opened("uiCash"));
    EXPECT_EQ(store()->ParentId, c.code);
    EXPECT_EQ(shown("uiCash/playerStatus/txtTotalCash"), std::to_string(p->Cash));
    EXPECT_TRUE(tidy());
    calls.clear();
    ASSERT_TRUE(press("uiCash/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiCash"));
    EXPECT_EQ(calls, c.handedBack);
  }
  // A code that names no screen, and a screen gone meanwhile: nothing to bring back.
  for (int code : {0, 10, 2}) {
    SCOPED_TRACE(code);
    if (code == 2) destroy(&equipment->gameObject());
    auto box = Box::activate();
    box->init(code, "");
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
    calls.clear();
    ASSERT_TRUE(press("uiCash/btnClose"));
    settle();
    EXPECT_FALSE(exists("uiCash"));
    EXPECT_TRUE(calls.empty());
  }
}

// From the band members screen short of a hire: the store sells "Stack of cash", and its close brings the
// screen back with the new cash.
TEST_F(CashStore, BuyingCashInTheStoreOpenedByTheBandMembersScreen) {
  hireStartingBand();
  setCash(10);
  ASSERT_TRUE(press("uiMainMenu/uiBandBtn"));
  ASSERT_TRUE(press("uiBandMembers/tabGuitarrists"));
  ASSERT_TRUE(press(member(5)));
  ASSERT_TRUE(press(memberCard("btnHire")));
  ASSERT_TRUE(press(memberCard("toHirePanel/btn5x")));
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  ASSERT_TRUE(opened("uiCash"));
  EXPECT_FALSE(opened("uiBandMembers"));
  EXPECT_EQ(store()->ParentId, 5);
  EXPECT_EQ(shown("uiCash/playerStatus/txtTotalCash"), "10");
  EXPECT_EQ(shown(cashCard("uiCash", 2, "txtPrice")), "$5.99");
  EXPECT_TRUE(tidy());
  buy("uiCash", 2);
  ASSERT_TRUE(opened("uiMsgSuccessPurchase"));
  EXPECT_EQ(shown("uiMsgSuccessPurchase/txtProduct"), "Stack of cash");
  EXPECT_EQ(p->Cash, 8010);
  EXPECT_EQ(savedCash(), "8010");
  ASSERT_TRUE(press("uiMsgSuccessPurchase/btnClose"));
  settle();
  EXPECT_EQ(shown("uiCash/playerStatus/txtTotalCash"), "8010");
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiBandMembers"));
  EXPECT_EQ(shown("uiBandMembers/playerStatus/txtTotalCash"), "8010");
  // The hire now goes through.
  ASSERT_TRUE(press(memberCard("btnHire")));
  ASSERT_TRUE(press(memberCard("toHirePanel/btn5x")));
  EXPECT_TRUE(opened("uiMsgSuccess"));
  EXPECT_NE(p->HasBandMember[5], 0);
}

// The store's own purchase boxes, and its close while the store has not answered yet: the screen comes back
// at once and the cash follows, once.
TEST_F(CashStore, ItsPurchasesFailWithTheirTextAndArriveAfterItClosed) {
  hireStartingBand();
  setCash(10);
  auto toStore = [&] {
    ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
    ASSERT_TRUE(press("uiEquipment/tabToRent"));
    ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
    ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
    settle();
    ASSERT_TRUE(opened("uiCash"));
  };
  toStore();
  eng::store::Service::behaviour().failNext = {eng::store::PurchaseFailure::PaymentDeclined};
  buy("uiCash", 3);
  ASSERT_TRUE(opened("uiMsgPurchaseFailed"));
  EXPECT_EQ(shown("uiMsgPurchaseFailed/txtError"), "Payment Declined");
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiMsgPurchaseFailed/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, 10);

  storeAnswersAfter(240);
  ASSERT_TRUE(press(cashCard("uiCash", 3, "btnBuy")));
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(waitFor([&] { return p->Cash != 10; }));
  settle();
  EXPECT_EQ(p->Cash, 30010);
  EXPECT_FALSE(exists("uiMsgSuccessPurchase"));
  EXPECT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiEquipment/btnClose"));
  restart();
  EXPECT_EQ(p->Cash, 30010);
}

// The charm success box the store can open (nothing in the game sells a charm in it) hands back to the shop,
// hides with the store and goes when the store closes; the cards of the store serve the store.
TEST_F(CashStore, ItsCharmSuccessBoxGoesWithItsClose) {
  auto shop = watched("uiShop");
  m->Shop = shop;
  m->hideMainMenu();
  auto box = Box::activate();
  box->init(2, "Red Comet");
  ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnGetMoreMoney"));
  settle();
  auto s = store();
  ASSERT_TRUE(s && s->CashPanel);
  for (const auto& card : s->CashPanel->CashCards) {
    ASSERT_TRUE(card);
    EXPECT_EQ(card->UICash.get(), s.get());
    EXPECT_FALSE(card->UIShop);
  }
  s->shoxMsgSuccess();
  settle();
  EXPECT_TRUE(s->MessageActive);
  ASSERT_TRUE(opened("uiMsgSuccess"));
  shop->MessageActive = true;
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  settle();
  EXPECT_FALSE(shop->MessageActive);
  EXPECT_FALSE(opened("uiMsgSuccess"));
  s->shoxMsgSuccess();
  settle();
  s->hide();
  EXPECT_FALSE(opened("uiMsgSuccess"));
  EXPECT_FALSE(opened("uiCash"));
  s->show();
  // The box waits, hidden, for the store's next use; the store's close takes it along.
  Ref<uiMsgSuccess> successBox = s->SuccessMsgBox;
  ASSERT_TRUE(successBox);
  ASSERT_TRUE(press("uiCash/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiCash"));
  EXPECT_FALSE(opened("uiMsgSuccess"));
  EXPECT_FALSE(successBox);
}

}  // namespace
