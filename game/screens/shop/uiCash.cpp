#include "screens/shop/uiCash.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/band/BandScreens.h"
#include "screens/msgbox/uiMsgPurchase.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/shop/uiCashPanel.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// What Close brings back, by return code 1 to 9: a screen the controller keeps, or one the store was given;
// whether the world map's labels are refreshed first.
enum class Kept { None, LocPanel, LocAllSongs, LocDuelTour };
struct Return {
  msgbox::ScreenField screen;
  Kept kept;
  bool mapFirst;
};
const Return kReturns[9] = {
    {FlowScreen::None, Kept::LocPanel, true},      // 1 a location panel, a tournament entry fee
    {FlowScreen::Equipment, Kept::None, false},    // 2 the equipment, rent
    {FlowScreen::Shop, Kept::None, false},         // 3 the shop, a lucky charm
    {FlowScreen::WearCharm, Kept::None, false},    // 4 the lucky-charm choice before a song
    {FlowScreen::BandMembers, Kept::None, false},  // 5 the band members, hire
    {FlowScreen::BandMembers, Kept::None, false},  // 6 the band members, upgrade
    {FlowScreen::Equipment, Kept::None, false},    // 7 the equipment, upgrade
    {FlowScreen::None, Kept::LocAllSongs, true},   // 8 a location's song list, a song's price
    {FlowScreen::None, Kept::LocDuelTour, true},   // 9 a duel location, a song's price or a tournament
};
}  // namespace

void uiCash::init(int _parentId, eng::Ref<uiWidget> _locAllSongs) {
  // Code 1 comes with the location panel that ran short, the others with none.
  (_parentId == 1 ? LocPanel : LocAllSongs) = _locAllSongs;
  open(_parentId);
}

void uiCash::init2(int _parentId, eng::Ref<uiWidget> _locDuelTour) {
  LocDuelTour = _locDuelTour;
  open(_parentId);
}

void uiCash::open(int _parentId) {
  setFullScreen();
  ParentId = _parentId;
  if (auto o = getObj("uiCashPanel")) CashPanel = o->getComponent<uiCashPanel>();
  txtTotalCash = getText("playerStatus/txtTotalCash");
  band::showCash(txtTotalCash);
  MessageActive = false;
  if (CashPanel) CashPanel->initFromUiCash(self<uiCash>());
  popIn();
}

void uiCash::refreshCash() { band::showCash(txtTotalCash); }

void uiCash::successfullPurchase(const std::string& _purchasedProd) {
  if (auto box = band::reuse(PurchaseSuccessMsgBox)) box->initCash(_purchasedProd, self<uiCash>());
  MessageActive = true;
  refreshCash();
}

void uiCash::purchaseFailed(const std::string& _errorMsg) {
  if (auto box = band::reuse(PurchaseFailedMsgBox)) box->initCash(_errorMsg, self<uiCash>());
  MessageActive = true;
  refreshCash();
}

void uiCash::deactivateMsg() { MessageActive = false; }

void uiCash::shoxMsgSuccess() {
  if (auto box = band::reuse(SuccessMsgBox)) box->init(3);
  MessageActive = true;
}

void uiCash::btnClose() {
  gui::click();
  band::drop(SuccessMsgBox);
  SuccessMsgBox = {};
  handBack();
  eng::destroy(&gameObject());
}

void uiCash::handBack() {
  if (ParentId < 1 || ParentId > 9) return;
  const Return& r = kReturns[ParentId - 1];
  if (r.mapFirst)
    if (uiMsgCaller* map = msgbox::mainScreen(FlowScreen::Map)) map->refresh();
  uiMsgCaller* screen = r.kept == Kept::LocPanel      ? msgbox::caller(LocPanel)
                        : r.kept == Kept::LocAllSongs ? msgbox::caller(LocAllSongs)
                        : r.kept == Kept::LocDuelTour ? msgbox::caller(LocDuelTour)
                                                      : msgbox::mainScreen(r.screen);
  if (!screen) return;
  screen->refresh();
  screen->show();
}

void uiCash::show() { gameObject().setActive(true); }
void uiCash::hide() {
  band::hideBox(SuccessMsgBox);
  gameObject().setActive(false);
}

namespace {
eng::Class<uiCash> reg("uiCash", [](eng::Class<uiCash>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiCash::btnClose);
});
}  // namespace
