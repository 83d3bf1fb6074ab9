/*
 * Runs the tournament map screen. init hands each pin its location and shows the player's totals,
 * then the map waits for one of two calls: selectedLocation opens the location panel and hides the
 * map, showMsgLocationLocked opens a message box. MessageActive is raised while that box is up and
 * makes both calls do nothing until deactivateMsg lowers it.
 */
#include "screens/career/uiTournament.h"
#include "core/Game.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTournamentLocation.h"
#include "screens/msgbox/uiMsgBoxLocationLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// The tournament map's pins.
constexpr int kPinType = 2;
}  // namespace

void uiTournament::init() {
  setFullScreen();
  // A pin's place in the list is its location index, so reordering the list moves the pins to
  // other locations. Empty entries are skipped.
  for (size_t i = 0; i < MapPins.size(); ++i)
    if (MapPins[i]) MapPins[i]->init(GameLocations::getLocation(static_cast<int>(i)), kPinType);
  txtPlayerCash = getText("playerStatus/txtTotalCash");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  if (const PlayerData* p = GameAPI::player()) {
    tour::setNumber(txtPlayerCash, p->Cash);
    tour::setNumber(txtPlayerFame, p->FameLevel);
  }
  MessageActive = false;
  gameObject().setActive(true);
  popIn();
}

void uiTournament::selectedLocation(int _locId) {
  if (MessageActive) return;
  if (!TourLocationPanel) TourLocationPanel = uiTournamentLocation::activate();
  if (!TourLocationPanel) {
    eng::Log::write("no screen uiTournamentLocation");
    return;
  }
  // The panel gets a reference to this map because its close calls show here, which undoes the
  // hiding below.
  TourLocationPanel->init(_locId, self<uiTournament>());
  gameObject().setActive(false);
}

void uiTournament::showMsgLocationLocked(std::shared_ptr<GameLocationData> _locData) {
  if (MessageActive) return;
  auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>();
  if (!box) MsgBoxLocationLocked = box = uiMsgBoxLocationLocked::activate();
  if (!box) {
    eng::Log::write("no screen uiMsgBoxLocationLocked");
    return;
  }
  box->init(std::move(_locData), kPinType);
  // Raised only once a box exists; a failed activation must not leave the map deaf to its pins.
  MessageActive = true;
}

void uiTournament::deactivateMsg() { MessageActive = false; }

void uiTournament::btnClose() {
  gui::click();
  close();
}

void uiTournament::close() {
  // Closing the panel makes this map active again through show, so destroying the map has to come
  // last.
  if (TourLocationPanel) TourLocationPanel->close();
  if (auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>()) box->btnClose();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

void uiTournament::show() { gameObject().setActive(true); }

void uiTournament::hide() {
  if (TourLocationPanel) TourLocationPanel->hide();
  if (auto box = MsgBoxLocationLocked.as<uiMsgBoxLocationLocked>()) box->hide();
  gameObject().setActive(false);
}

eng::Ref<uiWidget> uiTournament::locationPanel() { return TourLocationPanel.as<uiWidget>(); }

namespace {
eng::Class<uiTournament> reg("uiTournament", [](eng::Class<uiTournament>& c) {
  c.base<uiWidget>();
  c.field("MapPins", &uiTournament::MapPins);
  c.handler("btnClose", &uiTournament::btnClose);
});
}  // namespace
