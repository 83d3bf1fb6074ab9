/*
 * Fills the career map and routes its pins: init hands each pin its location, and a pin answers
 * through selectedLocation or showMsgLocationLocked. Both calls create their screen on first use
 * and keep it in a reference for the next press. MessageActive ties them together: it is raised
 * when the locked box opens, lowered by deactivateMsg, and makes both calls do nothing in between.
 * Opening a location only hides the map, while close tears it down.
 */
#include "screens/career/uiWorldMap.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "screens/career/uiLocationDuelTour.h"
#include "screens/msgbox/uiMsgBoxLocationLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

void uiWorldMap::init() {
  setFullScreen();
  // A pin's position in MapPins is the location index it shows, so reordering the list moves pins
  // to other locations. Empty entries are skipped.
  for (size_t i = 0; i < MapPins.size(); ++i)
    if (MapPins[i]) MapPins[i]->init(GameLocations::getLocation(static_cast<int>(i)), 1);
  txtPlayerCash = getText("playerStatus/txtTotalCash");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  refresh();
  MessageActive = false;
  gameObject().setActive(true);
  popIn();
}

void uiWorldMap::refresh() {
  const PlayerData* p = GameAPI::player();
  // Without a profile the texts keep what they last showed.
  if (!p) return;
  if (txtPlayerCash) txtPlayerCash->text = eng::num::formatInt(p->Cash);
  if (txtPlayerFame) txtPlayerFame->text = eng::num::formatInt(p->FameLevel);
}

void uiWorldMap::selectedLocation(int _locId) {
  if (MessageActive) return;
  auto loc = LocationDuelTour.as<uiLocationDuelTour>();
  if (!loc) LocationDuelTour = loc = uiLocationDuelTour::activate();
  if (!loc) {
    eng::Log::write("no screen uiLocationDuelTour");
    return;
  }
  loc->init(_locId, self<uiWorldMap>());
  gameObject().setActive(false);
}

void uiWorldMap::showMsgLocationLocked(std::shared_ptr<GameLocationData> _locData) {
  if (MessageActive) return;
  auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>();
  if (!box) MsgBoxLocationLocked = box = uiMsgBoxLocationLocked::activate();
  if (!box) {
    eng::Log::write("no screen uiMsgBoxLocationLocked");
    return;
  }
  box->init(std::move(_locData), 1);
  // Raised only once the box exists: after a failed activation the pins still respond.
  MessageActive = true;
}

void uiWorldMap::deactivateMsg() { MessageActive = false; }

void uiWorldMap::btnClose() {
  gui::click();
  close();
}

void uiWorldMap::close() {
  // LocationPanel is held as a plain widget, so the cast finds its close(); an empty reference or
  // another type is skipped.
  if (auto* panel = dynamic_cast<uiMapLocationPanel*>(LocationPanel.get())) panel->close();
  if (auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>()) box->btnClose();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

void uiWorldMap::show() {
  refresh();
  gameObject().setActive(true);
}

void uiWorldMap::hide() {
  if (uiMsgCaller* panel = msgbox::caller(LocationPanel)) panel->hide();
  if (auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>()) box->hide();
  gameObject().setActive(false);
}

namespace {
eng::Class<uiWorldMap> reg("uiWorldMap", [](eng::Class<uiWorldMap>& c) {
  c.base<uiWidget>();
  c.field("MapPins", &uiWorldMap::MapPins);
  c.handler("btnClose", &uiWorldMap::btnClose);
});
}  // namespace
