#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogues/GameLuckyCharms.h"
#include "engine/scene/Registry.h"
#include "screens/band/uiLuckyCharmPanel.h"
#include "tests/game/screens/band/BandFixture.h"
#include "tests/support/PanelFixture.h"
#include "ui/GameGUI.h"

using namespace eng;

namespace {

// A screen that embeds the panel as the shop and the charm choice before a song do: it buys a charm for its
// price and wears one, and notes what the cards handed it.
class uiTestCharms : public uiWidget, public uiLuckyCharmBuyer {
 public:
  std::vector<std::string> calls;
  Ref<uiLuckyCharmPanel> panel() {
    auto o = getObj("uiLuckyCharmPanel");
    return o ? o->getComponent<uiLuckyCharmPanel>() : Ref<uiLuckyCharmPanel>();
  }
  void tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> c) override {
    calls.push_back("buy " + c->Name);
    PlayerData* p = GameAPI::player();
    if (p->Cash < c->Cost) return;
    p->addCash(-c->Cost);
    p->addLuckyCharm(c->Id, c->Quantity);
    panel()->refresh();
  }
  void wearLuckyCharm(std::shared_ptr<LuckyCharmData> c) override {
    calls.push_back("wear " + c->Name);
    GameAPI::player()->wearLuckyCharm(c->Id);
  }
};
Class<uiTestCharms> reg("uiTestCharms", [](Class<uiTestCharms>& c) { c.base<uiWidget>(); });

class LuckyCharms : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    assets.put("GUI/uiTestCharms", R"({"name":"uiTestCharms","rect":{"size":[1136,640]},
      "components":[{"type":"uiTestCharms"}],
      "children":[{"template":"GUI/uiLuckyCharmPanel","name":"uiLuckyCharmPanel","rect":{"anchored":[0,-10]}}]})");
    toMenu();
  }
  // The screen of the mode in the controller's field for it, its panel built.
  Ref<uiTestCharms> embed(int mode) {
    auto s = GameGUI::loadAs<uiTestCharms>("uiTestCharms");
    EXPECT_TRUE(s);
    (mode == 1 ? m->Shop : m->WearCharm) = s;
    m->hideMainMenu();
    s->panel()->init(mode);
    settle();
    return s;
  }
  static std::string card(int row, int which, const std::string& rest = "") {
    return "uiTestCharms/uiLuckyCharmPanel/luckyCharmsList/gridWithElements/row" + std::to_string(row) +
           "/uiLuckyCharmCard2_" + std::to_string(which) + (rest.empty() ? "" : "/" + rest);
  }
  static std::string nameOf(int id) { return GameLuckyCharms::getLuckyCharm(id)->Name; }
  rdtest::ExtraAssets assets;
};

// The charms in stock come first, then the others, both in catalogue order; a page of three rows at a time.
TEST_F(LuckyCharms, StockFirstThenTheRestPagedThreeRowsAtATime) {
  p->addLuckyCharm(7, 2);
  p->addLuckyCharm(20, 1);
  auto s = embed(2);
  auto panel = s->panel();
  EXPECT_EQ(panel->LuckyCharmListElements.size(), 15u);
  EXPECT_EQ(shown(card(0, 1, "txtName")), nameOf(7));
  EXPECT_EQ(shown(card(0, 1, "txtInStock")), "In stock : 2");
  EXPECT_EQ(shown(card(0, 2, "txtName")), nameOf(20));
  EXPECT_EQ(shown(card(0, 2, "txtInStock")), "In stock : 1");
  EXPECT_EQ(shown(card(1, 1, "txtName")), nameOf(0));
  EXPECT_EQ(shown(card(1, 2, "txtName")), nameOf(1));
  EXPECT_EQ(shown(card(1, 1, "txtDescription")), GameLuckyCharms::getLuckyCharm(0)->Bonus->Description);
  // The choice before a song: wear what is in stock, buy what is not.
  EXPECT_TRUE(sees(card(0, 1, "btnWear")));
  EXPECT_FALSE(opened(card(0, 1, "btnBuy")));
  EXPECT_FALSE(opened(card(0, 1, "txtPrice")));
  EXPECT_TRUE(sees(card(1, 1, "btnBuy")));
  EXPECT_EQ(shown(card(1, 1, "txtPrice")), "35");
  EXPECT_TRUE(sees(card(1, 1, "cashImg")));
  EXPECT_TRUE(tidy());

  // Pages: three rows on each, arrows where there is a page to go to.
  EXPECT_EQ(shown("uiTestCharms/uiLuckyCharmPanel/txtPage"), "1 / 5");
  EXPECT_FALSE(opened("uiTestCharms/uiLuckyCharmPanel/btnPrevPage"));
  EXPECT_FALSE(opened(card(3, 1)));
  for (int page = 2; page <= 5; ++page) ASSERT_TRUE(press("uiTestCharms/uiLuckyCharmPanel/btnNextPage"));
  EXPECT_EQ(shown("uiTestCharms/uiLuckyCharmPanel/txtPage"), "5 / 5");
  EXPECT_FALSE(opened("uiTestCharms/uiLuckyCharmPanel/btnNextPage"));
  EXPECT_FALSE(opened(card(11, 1)));
  EXPECT_EQ(shown(card(14, 2, "txtName")), nameOf(29));
  EXPECT_TRUE(tidy());
  ASSERT_TRUE(press("uiTestCharms/uiLuckyCharmPanel/btnPrevPage"));
  EXPECT_EQ(shown("uiTestCharms/uiLuckyCharmPanel/txtPage"), "4 / 5");
  EXPECT_TRUE(sees(card(9, 1)));

  // Built again from scratch: back to the first page.
  panel->init(2);
  EXPECT_EQ(panel->LuckyCharmListElements.size(), 15u);
  EXPECT_EQ(shown("uiTestCharms/uiLuckyCharmPanel/txtPage"), "1 / 5");
}

// Before a song: buy a charm, the card turns to wear in its place, wear it; the cash is taken once and the
// stock is read back after a restart.
TEST_F(LuckyCharms, BuyThenWearByTapsBeforeASong) {
  setCash(200);
  auto s = embed(2);
  ASSERT_TRUE(press(card(1, 2, "btnBuy")));  // charm 3, for 60
  EXPECT_EQ(s->calls, std::vector<std::string>{"buy " + nameOf(3)});
  EXPECT_EQ(p->Cash, 140);
  EXPECT_EQ(p->getLuckyCharmQty(3), 1);
  EXPECT_EQ(shown(card(1, 2, "txtName")), nameOf(3)) << "the card stays in its place until the next build";
  EXPECT_EQ(shown(card(1, 2, "txtInStock")), "In stock : 1");
  EXPECT_TRUE(sees(card(1, 2, "btnWear")));
  EXPECT_FALSE(opened(card(1, 2, "btnBuy")));
  EXPECT_FALSE(opened(card(1, 2, "txtPrice")));
  EXPECT_FALSE(opened(card(1, 2, "cashImg")));
  EXPECT_TRUE(tidy());

  ASSERT_TRUE(press(card(1, 2, "btnWear")));
  EXPECT_EQ(s->calls.back(), "wear " + nameOf(3));
  EXPECT_EQ(p->LuckyCharmId, 3);
  EXPECT_EQ(p->getLuckyCharmQty(3), 0);
  EXPECT_EQ(p->Cash, 140);

  // The next opening builds the grid again: the worn charm is out of stock and on sale. One more, kept in
  // stock over a restart; the grid then puts it first.
  s->panel()->init(2);
  ASSERT_TRUE(press(card(1, 2, "btnBuy")));
  EXPECT_EQ(p->Cash, 80);
  restart();
  EXPECT_EQ(p->getLuckyCharmQty(3), 1);
  EXPECT_EQ(p->Cash, 80);
  s = embed(2);
  EXPECT_EQ(shown(card(0, 1, "txtName")), nameOf(3));
}

// In the shop every card offers to buy, also a charm in stock, and keeps doing so after a purchase.
TEST_F(LuckyCharms, TheShopOffersEveryCharmToBuy) {
  p->addLuckyCharm(5, 3);
  setCash(1000);
  auto s = embed(1);
  EXPECT_EQ(shown(card(0, 1, "txtName")), nameOf(5));
  EXPECT_EQ(shown(card(0, 1, "txtInStock")), "In stock : 3");
  EXPECT_TRUE(sees(card(0, 1, "btnBuy")));
  EXPECT_TRUE(sees(card(0, 1, "cashImg")));
  EXPECT_EQ(shown(card(0, 1, "txtPrice")), std::to_string(GameLuckyCharms::getLuckyCharm(5)->Cost));
  EXPECT_FALSE(opened(card(0, 1, "btnWear")));
  ASSERT_TRUE(press(card(0, 1, "btnBuy")));
  EXPECT_EQ(s->calls, std::vector<std::string>{"buy " + nameOf(5)});
  EXPECT_EQ(shown(card(0, 1, "txtInStock")), "In stock : 4");
  EXPECT_TRUE(sees(card(0, 1, "btnBuy")));
  EXPECT_FALSE(opened(card(0, 1, "btnWear")));
}

// An odd number of charms leaves the last row with one card.
TEST_F(LuckyCharms, AnOddCountEndsOnARowOfOne) {
  GameLuckyCharms::LuckCharms.pop_back();
  p->HasLuckyCharm.resize(29);
  auto s = embed(2);
  auto panel = s->panel();
  ASSERT_EQ(panel->LuckyCharmListElements.size(), 15u);
  EXPECT_EQ(panel->LuckyCharmListElements.back()->NbOfActiveCards, 1);
  for (int page = 2; page <= 5; ++page) ASSERT_TRUE(press("uiTestCharms/uiLuckyCharmPanel/btnNextPage"));
  EXPECT_EQ(shown(card(14, 1, "txtName")), nameOf(28));
  EXPECT_FALSE(opened(card(14, 2)));
}

}  // namespace
