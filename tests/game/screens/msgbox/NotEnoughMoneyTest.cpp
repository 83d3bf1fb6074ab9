#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/shop/uiCash.h"
#include "tests/game/screens/msgbox/MsgBoxFixture.h"

using namespace eng;
using Box = uiMsgBoxNotEnoughMoney;

namespace {
const char* const kSong = "Not enough money to play this song";
const char* const kCharm = "Not enough money to buy this lucky charm";

// Every screen the box can hand back to, in the controller's fields and as the location screens.
class NotEnoughMoney : public rdtest::MsgBoxTest {
 protected:
  void SetUp() override {
    MsgBoxTest::SetUp();
    placeMainScreens();
    tour = screen("uiTournament");
    tourPanel = screen("uiTournamentLocation");
    tourPanel->gameObject().setActive(false);
    tour->SubPanel = tourPanel;
    allSongs = screen("uiLocationAllSongs");
    duelTour = screen("uiLocationDuelTour");
    m->Tournament = tour;
  }
  // The screens still there.
  std::vector<Ref<uiStubScreen>> all() const {
    std::vector<Ref<uiStubScreen>> out;
    for (const auto& s : {map, mapPanel, tour, tourPanel, equipment, shop, wearCharm, bandMembers, allSongs, duelTour})
      if (s) out.push_back(s);
    return out;
  }
  void forget() const {
    for (const auto& s : all()) {
      s->calls.clear();
      s->MessageActive = true;
    }
  }
  // The screens that were called back, by name and call.
  std::vector<std::string> calledBack() const {
    std::vector<std::string> out;
    for (const auto& s : all())
      for (const auto& c : s->calls) out.push_back(s->gameObject().name + "." + c);
    return out;
  }
  static Ref<uiCash> cashStore() {
    auto o = findObject("Canvas GUI/uiCash");
    return o ? o->getComponent<uiCash>() : Ref<uiCash>();
  }
  // The screen the store was given to bring back, whichever field keeps it.
  static Ref<uiWidget> storeScreen(const uiCash& store) {
    for (const auto& s : {store.LocPanel, store.LocAllSongs, store.LocDuelTour})
      if (s) return s;
    return {};
  }
  Ref<uiStubScreen> tour, tourPanel, allSongs, duelTour;
};
}  // namespace

TEST_F(NotEnoughMoney, EachParentIdHandsBackToItsScreenAndGetMoreMoneyHidesItForTheCashStore) {
  struct Case {
    int parentId;
    std::function<void(Box&)> open;
    std::string text;
    std::string screen;  // "" for nobody
    bool direct;         // the flag is cleared by the box, not by a call-back
    Ref<uiWidget> storeScreen;
    int storeVariant;
  } cases[] = {
      {1, [](Box& b) { b.init(1, "Hit"); }, kSong, "mapLocationPanel", false, mapPanel, 1},
      {2,
       [](Box& b) { b.init(2, "Red Comet"); },
       "Not enough money to rent this Red Comet",
       "uiEquipment",
       false,
       {},
       1},
      {3, [](Box& b) { b.init(3, "ignored"); }, kCharm, "uiShop", true, {}, 1},
      {4, [](Box& b) { b.init(4, "ignored"); }, kCharm, "uiWearLuckyCharm", false, {}, 1},
      {5, [](Box& b) { b.init(5, "Jess"); }, "Not enough money to hire Jess", "uiBandMembers", false, {}, 1},
      {6, [](Box& b) { b.init(6, "Jess"); }, "Not enough money to upgrade Jess", "uiBandMembers", false, {}, 1},
      {7, [](Box& b) { b.init(7, "bass"); }, "Not enough money to upgrade this bass", "uiEquipment", false, {}, 1},
      {8, [this](Box& b) { b.init2(allSongs); }, kSong, "uiLocationAllSongs", false, allSongs, 1},
      {9, [this](Box& b) { b.init3(duelTour); }, kSong, "uiLocationDuelTour", false, duelTour, 2},
      {9, [this](Box& b) { b.init4(duelTour); }, "Not enough money to play this tournament", "uiLocationDuelTour",
       false, duelTour, 2},
      {0, [](Box& b) { b.init(0, "x"); }, "Not enough money", "", false, {}, 1},
      {10, [](Box& b) { b.init(10, "x"); }, "Not enough money", "", false, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.parentId));
    auto name = [&](const std::string& call) {
      return c.screen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.screen + "." + call};
    };

    // Closing hands back and pops out.
    Ref<Box> box = Box::activate();
    ASSERT_TRUE(box);
    c.open(*box);
    EXPECT_EQ(box->ParentId, c.parentId);
    EXPECT_EQ(text(*box, "txtNotEnoughCash"), c.text);
    forget();
    ASSERT_TRUE(press(*box, "btnClose"));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(calledBack(), c.direct ? none() : name("deactivateMsg"));
    if (c.direct) {
      EXPECT_FALSE(shop->MessageActive);
    }
    settle();
    EXPECT_TRUE(poppedOut(box));

    // Getting more money hands back, hides that screen, opens the cash store and goes.
    box = Box::activate();
    c.open(*box);
    forget();
    ASSERT_TRUE(press(*box, "btnGetMoreMoney"));
    EXPECT_TRUE(clicked());
    std::vector<std::string> want = c.direct ? name("hide") : name("deactivateMsg");
    if (!c.direct && !c.screen.empty()) want.push_back(c.screen + ".hide");
    EXPECT_EQ(calledBack(), want);
    EXPECT_FALSE(box);
    Ref<uiCash> store = cashStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->ParentId, c.parentId);
    EXPECT_TRUE(c.storeScreen ? storeScreen(*store) == c.storeScreen : !storeScreen(*store));
    EXPECT_EQ(static_cast<bool>(store->LocDuelTour), c.storeVariant == 2);
    destroy(&store->gameObject());
    Headless::step();
  }
}

// The tournament location screen opens the box with ParentId 1 too: the box hands back to whichever location
// panel was open when it opened, and to nobody once that panel is gone.
TEST_F(NotEnoughMoney, ParentIdOneHandsBackToTheLocationPanelThatOpenedIt) {
  struct Case {
    const char* name;
    bool mapPanelOpen, tourPanelOpen, tourPanelGoesFirst;
    std::vector<std::string> calledBack;
  } cases[] = {
      {"world map", true, false, false, {"mapLocationPanel.deactivateMsg"}},
      {"tournament", false, true, false, {"uiTournamentLocation.deactivateMsg"}},
      {"tournament gone", false, true, true, {}},
      {"both open", true, true, false, {"mapLocationPanel.deactivateMsg"}},
      {"neither open", false, false, false, {"mapLocationPanel.deactivateMsg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mapPanel->gameObject().setActive(c.mapPanelOpen);
    if (!tourPanel) tour->SubPanel = tourPanel = screen("uiTournamentLocation");
    tourPanel->gameObject().setActive(c.tourPanelOpen);
    auto box = Box::activate();
    box->init(1, "");
    forget();
    mapPanel->gameObject().setActive(true);  // the panels may change before the box closes
    if (c.tourPanelGoesFirst) destroy(&tourPanel->gameObject());
    ASSERT_TRUE(press(*box, "btnClose"));
    EXPECT_EQ(calledBack(), c.calledBack);
  }
  // Getting more money hides the tournament location panel it hands back to.
  mapPanel->gameObject().setActive(false);
  tourPanel->gameObject().setActive(true);
  auto box = Box::activate();
  box->init(1, "");
  forget();
  ASSERT_TRUE(press(*box, "btnGetMoreMoney"));
  EXPECT_EQ(calledBack(),
            (std::vector<std::string>{"uiTournamentLocation.deactivateMsg", "uiTournamentLocation.hide"}));
  ASSERT_TRUE(cashStore());
  EXPECT_EQ(cashStore()->ParentId, 1);
  EXPECT_TRUE(cashStore()->LocPanel == tourPanel);
}

TEST_F(NotEnoughMoney, AMissingOrMutedScreenMeansNobody) {
  // No controller fields, and a screen that does not answer boxes.
  m->Equipment = {};
  m->Shop = Object::create("uiShopWithoutCalls", GameGUI::CanvasRoot.get())->addComponent<uiWidget>();
  m->Map = {};
  for (int id : {1, 2, 3, 7}) {
    SCOPED_TRACE(id);
    auto box = Box::activate();
    box->init(id, "x");
    forget();
    ASSERT_TRUE(press(*box, "btnClose"));
    EXPECT_TRUE(calledBack().empty());
    EXPECT_TRUE(shop->MessageActive);
  }
  // A location screen gone before the box closes.
  auto box = Box::activate();
  box->init3(duelTour);
  destroy(&duelTour->gameObject());
  forget();
  ASSERT_TRUE(press(*box, "btnClose"));
  EXPECT_TRUE(calledBack().empty());
}

// The screen stays hidden while the cash store is up, and the store's close shows it again: the player is
// never left without a screen.
TEST_F(NotEnoughMoney, TheCashStoresCloseShowsTheScreenAgain) {
  auto box = Box::activate();
  box->init(2, "guitar");
  forget();
  ASSERT_TRUE(press(*box, "btnGetMoreMoney"));
  EXPECT_EQ(calledBack(), (std::vector<std::string>{"uiEquipment.deactivateMsg", "uiEquipment.hide"}));
  EXPECT_FALSE(box);
  auto store = cashStore();
  ASSERT_TRUE(store);
  ASSERT_TRUE(press(*store, "btnClose"));
  EXPECT_EQ(calledBack(), (std::vector<std::string>{"uiEquipment.deactivateMsg", "uiEquipment.hide",
                                                    "uiEquipment.refresh", "uiEquipment.show"}));
  EXPECT_FALSE(findObject("Canvas GUI/uiCash"));
}

// The screen keeps its box and reuses it while it lives; a variant sets only its own fields.
TEST_F(NotEnoughMoney, APoppedOutBoxIsReusedAndKeepsWhatAVariantDoesNotSet) {
  Ref<Box> field;
  auto use = [&](const std::function<void(Box&)>& open) {
    if (!field) field = Box::activate();
    open(*field);
    settle();
    EXPECT_TRUE(field->gameObject().activeSelf());
    EXPECT_TRUE(field->Active);
  };
  use([](Box& b) { b.init(5, "Jess"); });
  Ref<Box> first = field;
  ASSERT_TRUE(press(*field, "btnClose"));
  settle();
  ASSERT_TRUE(poppedOut(field));

  // Ids outside 1 to 7 keep the label; the all-songs list stays remembered under another id.
  use([](Box& b) { b.init(12, "x"); });
  EXPECT_EQ(text(*field, "txtNotEnoughCash"), "Not enough money to hire Jess");
  use([this](Box& b) { b.init2(allSongs); });
  use([this](Box& b) { b.init4(duelTour); });
  EXPECT_TRUE(field == first);
  EXPECT_EQ(inCanvas("uiMsgBoxNotEnoughMoney"), 1);
  EXPECT_TRUE(field->LocAllSongs == allSongs);
  forget();
  ASSERT_TRUE(press(*field, "btnClose"));
  EXPECT_EQ(calledBack(), (std::vector<std::string>{"uiLocationDuelTour.deactivateMsg"}));

  // The cash store gets the all-songs list only for ParentId 8, even when the box remembers one.
  use([](Box& b) { b.init(2, "guitar"); });
  ASSERT_TRUE(press(*field, "btnGetMoreMoney"));
  ASSERT_TRUE(cashStore());
  EXPECT_FALSE(storeScreen(*cashStore()));
  EXPECT_FALSE(field);
}
