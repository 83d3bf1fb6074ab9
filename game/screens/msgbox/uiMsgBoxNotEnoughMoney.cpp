#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"

#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
const char* const kSong = "Not enough money to play this song";
const char* const kCharm = "Not enough money to buy this lucky charm";

// The label of ParentId 1 to 7, before the item's name; whether the name follows.
struct Wording {
  const char* text;
  bool named;
};
const Wording kWordings[] = {{kSong, false},
                             {"Not enough money to rent this ", true},
                             {kCharm, false},
                             {kCharm, false},
                             {"Not enough money to hire ", true},
                             {"Not enough money to upgrade ", true},
                             {"Not enough money to upgrade this ", true}};

// The controller's screens called back by ParentId 2 to 7 (1, 8 and 9 name the location screen that opened
// the box).
const msgbox::ScreenField kScreens[] = {FlowScreen::None,      FlowScreen::Equipment,   FlowScreen::Shop,
                                        FlowScreen::WearCharm, FlowScreen::BandMembers, FlowScreen::BandMembers,
                                        FlowScreen::Equipment};

bool open(const eng::Ref<uiWidget>& p) { return p && p->gameObject().activeInHierarchy(); }
}  // namespace

void uiMsgBoxNotEnoughMoney::show(const std::string& _text) {
  txtNotEnoughCash = getText("txtNotEnoughCash");
  if (txtNotEnoughCash) txtNotEnoughCash->text = _text;
  popIn();
}

void uiMsgBoxNotEnoughMoney::init(int _parentId, const std::string& _name) {
  ParentId = _parentId;
  Opener = {};
  if (ParentId == 1) {
    eng::Ref<uiWidget> map = msgbox::mainSubPanel(FlowScreen::Map);
    eng::Ref<uiWidget> tour = msgbox::mainSubPanel(FlowScreen::Tournament);
    Opener = !open(map) && open(tour) ? tour : map;
  }
  if (ParentId < 1 || ParentId > 7) {
    popIn();
    return;
  }
  const Wording& w = kWordings[ParentId - 1];
  show(w.named ? w.text + _name : std::string(w.text));
}

void uiMsgBoxNotEnoughMoney::init2(eng::Ref<uiWidget> _locAllSongs) {
  ParentId = 8;
  LocAllSongs = _locAllSongs;
  show(kSong);
}

void uiMsgBoxNotEnoughMoney::init3(eng::Ref<uiWidget> _locDuelTour) {
  ParentId = 9;
  LocDuelTour = _locDuelTour;
  show(kSong);
}

void uiMsgBoxNotEnoughMoney::init4(eng::Ref<uiWidget> _locDuelTour) {
  ParentId = 9;
  LocDuelTour = _locDuelTour;
  show("Not enough money to play this tournament");
}

uiMsgCaller* uiMsgBoxNotEnoughMoney::callBack() {
  uiMsgCaller* screen = ParentId == 1   ? msgbox::caller(Opener)
                        : ParentId == 8 ? msgbox::caller(LocAllSongs)
                        : ParentId == 9 ? msgbox::caller(LocDuelTour)
                                        : msgbox::mainScreenByParent(ParentId, kScreens);
  msgbox::handBack(screen, ParentId);
  return screen;
}

void uiMsgBoxNotEnoughMoney::btnClose() {
  gui::click();
  callBack();
  popOut();
}

void uiMsgBoxNotEnoughMoney::btnGetMoreMoney() {
  gui::click();
  uiMsgCaller* screen = callBack();
  if (screen) screen->hide();
  // No store to go to: the screen comes back at once, as the store's close would bring it.
  if (!openCashStore() && screen) screen->show();
  eng::destroy(&gameObject());
}

// The cash store gets the screen to bring back when it closes: the location panel for 1, the list for 8,
// the location screen for 9. Without a store to open, nothing opens.
bool uiMsgBoxNotEnoughMoney::openCashStore() {
  if (!CashUi) CashUi = GameGUI::load("uiCash");
  if (!CashUi) {
    eng::Log::write("no screen uiCash");
    return false;
  }
  auto* store = dynamic_cast<uiCashStore*>(CashUi.get());
  if (!store) return false;
  if (ParentId == 9)
    store->init2(9, LocDuelTour);
  else
    store->init(ParentId, ParentId == 8 ? LocAllSongs : ParentId == 1 ? Opener : eng::Ref<uiWidget>());
  return true;
}

void uiMsgBoxNotEnoughMoney::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgBoxNotEnoughMoney> reg("uiMsgBoxNotEnoughMoney", [](eng::Class<uiMsgBoxNotEnoughMoney>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgBoxNotEnoughMoney::btnClose);
  c.handler("btnGetMoreMoney", &uiMsgBoxNotEnoughMoney::btnGetMoreMoney);
});
}  // namespace
