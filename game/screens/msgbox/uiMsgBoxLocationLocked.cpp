/*
 * Fills a box with a locked location's name and needed fame, and remembers in Type which screen to
 * release when it closes.
 */
#include "screens/msgbox/uiMsgBoxLocationLocked.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

void uiMsgBoxLocationLocked::init(std::shared_ptr<GameLocationData> _locData, int _type) {
  txtLocationLocked = getText("txtLocationLocked");
  txtFameNeeded = getText("txtFameNeeded");
  // Without location data the labels keep the text they had, but the box still pops in and can be
  // closed.
  if (_locData) {
    if (txtLocationLocked) txtLocationLocked->text = _locData->LocName + " is locked";
    if (txtFameNeeded) txtFameNeeded->text = eng::num::formatInt(_locData->FameLvlNeeded);
  }
  Type = _type;
  popIn();
}

void uiMsgBoxLocationLocked::btnClose() {
  gui::click();
  // Type 1 releases the map; every other value, the default 0 included, releases the tournament
  // screen.
  uiMsgCaller* screen = msgbox::mainScreen(Type == 1 ? FlowScreen::Map : FlowScreen::Tournament);
  if (screen) screen->deactivateMsg();
  eng::destroy(&gameObject());
}

void uiMsgBoxLocationLocked::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgBoxLocationLocked> reg("uiMsgBoxLocationLocked", [](eng::Class<uiMsgBoxLocationLocked>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgBoxLocationLocked::btnClose);
});
}  // namespace
