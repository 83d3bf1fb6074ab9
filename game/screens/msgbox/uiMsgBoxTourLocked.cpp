/*
 * Turns a tournament's size into the number of unlocked songs it asks for, shows that with the
 * location's name, and on closing releases the screen that opened the box.
 */
#include "screens/msgbox/uiMsgBoxTourLocked.h"

#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// Unlocked songs of the location that a tournament of that many bands asks for.
int songsToUnlock(int _nbPlayers) {
  // Each doubling from 4 to 32 bands asks for one more song, so 16 bands read "4 unlocked songs
  // in" and the location's name. Other sizes give 0.
  switch (_nbPlayers) {
    case 4:
      return 2;
    case 8:
      return 3;
    case 16:
      return 4;
    case 32:
      return 5;
    default:
      return 0;
  }
}
}  // namespace

void uiMsgBoxTourLocked::init(int _nbPlayers, const std::string& _locName, eng::Ref<uiWidget> _locDuelTour) {
  LocDuelTour = _locDuelTour;
  txtToUnlock = getText("txtSongsToUnlock");
  if (txtToUnlock)
    txtToUnlock->text = eng::num::formatInt(songsToUnlock(_nbPlayers)) + " unlocked songs in " + _locName;
  popIn();
}

void uiMsgBoxTourLocked::btnClose() {
  gui::click();
  // With no duel screen stored, the tournament sub-panel is looked up at the moment of closing.
  uiMsgCaller* screen =
      LocDuelTour ? msgbox::caller(LocDuelTour) : msgbox::caller(msgbox::mainSubPanel(FlowScreen::Tournament));
  if (screen) screen->deactivateMsg();
  eng::destroy(&gameObject());
}

void uiMsgBoxTourLocked::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgBoxTourLocked> reg("uiMsgBoxTourLocked", [](eng::Class<uiMsgBoxTourLocked>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgBoxTourLocked::btnClose);
});
}  // namespace
