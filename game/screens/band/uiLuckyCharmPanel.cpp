/*
 * Shows the lucky charms as pages of two-card rows, for a screen that only sells them or one that
 * also lets the player wear them. The panel collects charm ids from the player, makes a row for
 * each pair, and the rows fill their cards, which read the stock themselves. A press on a card
 * goes the other way, straight to the shop or charm screen through the uiLuckyCharmBuyer
 * interface. refresh runs down the same chain to update stock and buttons, but keeps the rows and
 * their order; only init rebuilds them.
 */
#include "screens/band/uiLuckyCharmPanel.h"

#include <algorithm>

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "services/GameAPI.h"
#include "ui/Widgets.h"
#include "ui/uiIcons.h"

namespace {
// Without a player the stock counts as 0, which makes the card offer the charm for sale.
int stockOf(const LuckyCharmData& c) {
  PlayerData* p = GameAPI::player();
  return p ? p->getLuckyCharmQty(c.Id) : 0;
}

uiLuckyCharmBuyer* buyer(FlowScreen field) {
  Flow* m = ui::Main.get();
  // The cast goes from the screen to the buyer interface it may also implement. Null covers a
  // missing flow, a missing screen and one that is no buyer, so callers need a single test.
  return m ? dynamic_cast<uiLuckyCharmBuyer*>(m->screen(field).get()) : nullptr;
}
}  // namespace

// ---- card ----

void uiLuckyCharmCard::init(std::shared_ptr<LuckyCharmData> _data, int _typeUi) {
  Data = std::move(_data);
  TypeUI = _typeUi;
  txtName = getText("txtName");
  txtDescription = getText("txtDescription");
  txtPrice = getText("txtPrice");
  txtInStock = getText("txtInStock");
  cashImg = getObj("cashImg");
  btnBuy = getObj("btnBuy");
  btnWear = getObj("btnWear");
  if (auto o = getObj("uiLuckyCharmIcons")) LuckyCharmIcon = o->getComponent<uiIcons>();
  if (!Data) return;
  gui::setText(txtName, Data->Name);
  gui::setText(txtDescription, Data->Bonus ? Data->Bonus->Description : std::string());
  gui::setText(txtPrice, eng::num::formatInt(Data->Cost));
  int stock = stockOf(*Data);
  gui::setText(txtInStock, "In stock : " + eng::num::formatInt(stock));
  if (txtInStock) txtInStock->gameObject().setActive(true);
  showButtons(stock);
  if (LuckyCharmIcon) LuckyCharmIcon->init(Data->Id);
}

void uiLuckyCharmCard::showButtons(int stock) {
  // Mode 1 sells whatever the stock. In another mode a stock of 0 gives the buy button with price
  // and cash picture, while a stock of 3 gives the wear button and hides both.
  bool buy = TypeUI == 1 || stock < 1;
  gui::setActive(btnBuy, buy);
  gui::setActive(btnWear, !buy);
  if (txtPrice) txtPrice->gameObject().setActive(buy);
  gui::setActive(cashImg, buy);
}

void uiLuckyCharmCard::refresh() {
  if (!Data) return;
  int stock = stockOf(*Data);
  gui::setText(txtInStock, "In stock : " + eng::num::formatInt(stock));
  // In mode 1 the buttons do not depend on the stock, so those set by init still hold. In the
  // other mode the first charm bought turns buy into wear here.
  if (TypeUI != 1) showButtons(stock);
}

void uiLuckyCharmCard::btnBuyLuckyCharm() {
  gui::click();
  // The mode decides who receives the purchase: the shop for 1, the charm screen for any other
  // value.
  auto* screen = buyer(TypeUI == 1 ? FlowScreen::Shop : FlowScreen::WearCharm);
  if (screen && Data) screen->tryBuyLuckyCharm(Data);
}

void uiLuckyCharmCard::btnWearLuckyCharm() {
  gui::click();
  auto* screen = buyer(FlowScreen::WearCharm);
  if (screen && Data) screen->wearLuckyCharm(Data);
}

void uiLuckyCharmCard::destroy() { eng::destroy(&gameObject()); }

// ---- row ----

void uiLuckyCharmListElement::init(int _luckyCharmIndex1, int _luckyCharmIndex2, int _typeUi) {
  CardAsset = eng::Resources::load("GUI/uiLuckyCharmCard");
  auto card = [this](const char* name) {
    auto o = getObj(name);
    return o ? o->getComponent<uiLuckyCharmCard>() : eng::Ref<uiLuckyCharmCard>();
  };
  Card1 = card("uiLuckyCharmCard2_1");
  Card2 = card("uiLuckyCharmCard2_2");
  // Both index arguments are charm ids, as the panel passes them, and not places in the list.
  if (Card1) Card1->init(GameLuckyCharms::getLuckyCharm(_luckyCharmIndex1), _typeUi);
  NbOfActiveCards = 1;
  // A negative second id marks a row with one charm, the last row of an odd list.
  if (_luckyCharmIndex2 < 0) {
    if (Card2) Card2->gameObject().setActive(false);
    return;
  }
  if (Card2) Card2->init(GameLuckyCharms::getLuckyCharm(_luckyCharmIndex2), _typeUi);
  NbOfActiveCards = 2;
}

void uiLuckyCharmListElement::refresh() {
  if (Card1) Card1->refresh();
  // In a row of one charm the hidden second card is left alone.
  if (NbOfActiveCards == 2 && Card2) Card2->refresh();
}

void uiLuckyCharmListElement::destroy() { eng::destroy(&gameObject()); }

// ---- panel ----

void uiLuckyCharmPanel::init(int _typeUi) {
  TypeUi = _typeUi;
  GridWithElements = getObj("luckyCharmsList/gridWithElements");
  ListElementAsset = eng::Resources::load("GUI/uiLuckyCharmListElement");
  // The rows of an earlier init go first, or opening the panel again would add a second set below
  // them.
  for (const auto& r : LuckyCharmListElements)
    if (r) r->destroy();
  LuckyCharmListElements.clear();

  std::vector<int> ids;
  if (PlayerData* p = GameAPI::player()) {
    // Charms in stock are added before the others, and this order alone decides their place in the
    // grid.
    for (const auto& c : p->getMyLuckyCharms()) ids.push_back(c->Id);
    for (const auto& c : p->getLuckyCharmsNotInStock()) ids.push_back(c->Id);
  }
  // Each step takes two ids: five ids give the rows (0, 1), (2, 3) and (4, none). Without a
  // template or a grid no row is made, and the panel still opens, empty.
  for (size_t k = 0; k < ids.size() && ListElementAsset && GridWithElements; k += 2) {
    auto o = eng::Resources::instantiate(*ListElementAsset, GridWithElements.get());
    auto row = o ? o->getComponent<uiLuckyCharmListElement>() : eng::Ref<uiLuckyCharmListElement>();
    // A copy without the row component is passed over and does not count towards the pages.
    if (!row) continue;
    // Named by its place, so that each row can be told from the others.
    o->name = "row" + std::to_string(k / 2);
    row->init(ids[k], k + 1 < ids.size() ? ids[k + 1] : -1, TypeUi);
    o->transform.localScale = eng::Vec3::one();
    LuckyCharmListElements.push_back(row);
  }
  // Must follow the loop, since the page count comes from the rows made.
  showPage(0);
  gameObject().setActive(true);
}

void uiLuckyCharmPanel::refresh() {
  for (const auto& r : LuckyCharmListElements)
    if (r) r->refresh();
}

void uiLuckyCharmPanel::hide() { gameObject().setActive(false); }

int uiLuckyCharmPanel::pageCount() const {
  int rows = static_cast<int>(LuckyCharmListElements.size());
  // An empty list still has one page, which keeps the upper bound of the clamp in showPage from
  // falling below 0.
  if (RowsPerPage <= 0 || rows == 0) return 1;
  // Rounds up, so that a part-filled last page counts: 16 rows at 3 a page give 18 / 3 = 6.
  return (rows + RowsPerPage - 1) / RowsPerPage;
}

void uiLuckyCharmPanel::btnPrevPage() {
  gui::click();
  showPage(Page - 1);
}

void uiLuckyCharmPanel::btnNextPage() {
  gui::click();
  showPage(Page + 1);
}

void uiLuckyCharmPanel::showPage(int page) {
  int pages = pageCount();
  // The arrows pass Page - 1 or Page + 1 unchecked; this clamp is what stops them at either end.
  Page = std::clamp(page, 0, pages - 1);
  for (size_t i = 0; i < LuckyCharmListElements.size(); ++i) {
    const auto& r = LuckyCharmListElements[i];
    // With 3 rows a page, row 7 gives 7 / 3 = 2 and shows on page 2, the third. The test for 0
    // comes first and so also prevents a division by zero.
    bool on = RowsPerPage <= 0 || static_cast<int>(i) / RowsPerPage == Page;
    if (r) r->gameObject().setActive(on);
  }
  gui::setActive(getObj("btnPrevPage"), Page > 0);
  gui::setActive(getObj("btnNextPage"), Page + 1 < pages);
  gui::setText(getText("txtPage"),
               pages > 1 ? eng::num::formatInt(Page + 1) + " / " + eng::num::formatInt(pages) : std::string());
}

namespace {
eng::Class<uiLuckyCharmCard> regCard("uiLuckyCharmCard", [](eng::Class<uiLuckyCharmCard>& c) {
  c.base<uiWidget>();
  c.handler("btnBuyLuckyCharm", &uiLuckyCharmCard::btnBuyLuckyCharm);
  c.handler("btnWearLuckyCharm", &uiLuckyCharmCard::btnWearLuckyCharm);
});
eng::Class<uiLuckyCharmListElement> regRow("uiLuckyCharmListElement",
                                           [](eng::Class<uiLuckyCharmListElement>& c) { c.base<uiWidget>(); });
eng::Class<uiLuckyCharmListElement1> regRow1("uiLuckyCharmListElement1");
eng::Class<uiLuckyCharmPanel> regPanel("uiLuckyCharmPanel", [](eng::Class<uiLuckyCharmPanel>& c) {
  c.base<uiWidget>();
  c.field("RowsPerPage", &uiLuckyCharmPanel::RowsPerPage);
  c.handler("btnPrevPage", &uiLuckyCharmPanel::btnPrevPage);
  c.handler("btnNextPage", &uiLuckyCharmPanel::btnNextPage);
});
}  // namespace
