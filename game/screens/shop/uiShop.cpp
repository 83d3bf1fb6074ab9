/*
 * Runs the shop's two tabs and the sale of charms for game cash. init finds the panels and opens
 * the cash tab; from then on each tab handler fills its own panel and hides the other.
 * MessageActive is raised whenever a box opens and blocks further charm purchases until
 * deactivateMsg lowers it. Purchases of cash packs start on the cards and come back through
 * successfullPurchase or purchaseFailed.
 */
#include "screens/shop/uiShop.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgPurchase.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/shop/uiCashPanel.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// The return code of the boxes the shop opens.
constexpr int kParentId = 3;

// An empty Ref if there is no object at the path; the methods test a panel or tab before each use.
template <class T>
eng::Ref<T> componentAt(uiWidget& w, const char* path) {
  auto o = w.getObj(path);
  return o ? o->getComponent<T>() : eng::Ref<T>();
}

void select(const eng::Ref<uiTab>& tab, bool on) {
  if (tab) tab->setSelected(on);
}
}  // namespace

void uiShop::init() {
  setFullScreen();
  LuckyCharmsPanel = componentAt<uiLuckyCharmPanel>(*this, "uiLuckyCharmPanel");
  CashPanel = componentAt<uiCashPanel>(*this, "uiCashPanel");
  tabLuckyCharms = componentAt<uiTab>(*this, "tabLuckyCharms");
  tabCash = componentAt<uiTab>(*this, "tabCash");
  txtTotalCash = getText("playerStatus/txtTotalCash");
  band::showCash(txtTotalCash);
  txtTitleTab = getText("txtTitleTab");
  MessageActive = false;
  // Goes through the button's own handler, click sound included, so the panels, tabs and title
  // must have been found above.
  tabCashSelected();
  popIn();
}

void uiShop::tabCashSelected() {
  gui::click();
  tabCurSelected = 2;
  gui::setText(txtTitleTab, "Cash");
  select(tabLuckyCharms, false);
  select(tabCash, true);
  // The panel gets this shop so that its cards can report back here; its init also makes it
  // visible again after hide().
  if (CashPanel) CashPanel->initFromUiShop(self<uiShop>());
  if (LuckyCharmsPanel) LuckyCharmsPanel->hide();
}

void uiShop::tabLuckyCharmsSelected() {
  gui::click();
  tabCurSelected = 1;
  gui::setText(txtTitleTab, "Lucky charms");
  select(tabLuckyCharms, true);
  select(tabCash, false);
  if (LuckyCharmsPanel) LuckyCharmsPanel->init(1);
  if (CashPanel) CashPanel->hide();
}

// Takes the cash and gives the charm at once, with no question in between. A call while a box is
// open is ignored, so a second tap cannot buy twice.
void uiShop::tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) {
  PlayerData* p = GameAPI::player();
  if (MessageActive || !p || !_data) return;
  // A cost equal to the cash can be paid: 300 against 300 leaves 0, while 299 opens the
  // not-enough-money box and changes nothing.
  if (p->Cash < _data->Cost) {
    if (auto box = band::reuse(NotEnoughCashMsgBox)) box->init(kParentId, "");
    MessageActive = true;
    return;
  }
  p->addCash(-_data->Cost);
  p->addLuckyCharm(_data->Id, _data->Quantity);
  if (auto box = band::reuse(SuccessMsgBox)) {
    // The code is set directly, before the box pops in, so that it hands back to the shop.
    box->ParentId = kParentId;
    box->popIn();
  }
  MessageActive = true;
  // Comes after the cash and the charms have changed, so that both are drawn with the new values.
  refresh();
}

void uiShop::successfullPurchase(const std::string& _purchasedProd) {
  if (auto box = band::reuse(PurchaseSuccessMsgBox)) box->initShop(_purchasedProd, self<uiShop>());
  MessageActive = true;
  refreshCash();
}

void uiShop::purchaseFailed(const std::string& _errorMsg) {
  if (auto box = band::reuse(PurchaseFailedMsgBox)) box->initShop(_errorMsg, self<uiShop>());
  MessageActive = true;
  refreshCash();
}

void uiShop::refresh() {
  refreshCash();
  if (LuckyCharmsPanel) LuckyCharmsPanel->refresh();
}

void uiShop::refreshCash() { band::showCash(txtTotalCash); }

void uiShop::show() { gameObject().setActive(true); }

// The two boxes of the charm sale are hidden along with the screen; the two purchase boxes are not
// touched.
void uiShop::hide() {
  band::hideBox(NotEnoughCashMsgBox);
  band::hideBox(SuccessMsgBox);
  gameObject().setActive(false);
}

void uiShop::deactivateMsg() { MessageActive = false; }

// Not held back by an open box; a store purchase's box stays for the player to close.
void uiShop::btnClose() {
  gui::click();
  band::drop(NotEnoughCashMsgBox);
  NotEnoughCashMsgBox = {};
  band::drop(SuccessMsgBox);
  SuccessMsgBox = {};
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiShop> reg("uiShop", [](eng::Class<uiShop>& c) {
  c.base<uiWidget>();
  c.handler("tabCashSelected", &uiShop::tabCashSelected);
  c.handler("tabLuckyCharmsSelected", &uiShop::tabLuckyCharmsSelected);
  c.handler("btnClose", &uiShop::btnClose);
});
}  // namespace
