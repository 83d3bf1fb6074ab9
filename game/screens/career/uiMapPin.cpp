/*
 * Sets a map pin's state from the player's fame and sends its taps to the map that owns it. init
 * fixes the state once, so a change in fame shows only after another init. The pin knows its map
 * just through the uiPinMap interface.
 */
#include "screens/career/uiMapPin.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/Widgets.h"
#include "ui/uiWidget.h"

namespace {
using gui::setActive;
}  // namespace

void uiMapPin::init(std::shared_ptr<GameLocationData> _locationData, int _type) {
  UnlockedImg = gameObject().find("unlockedImg");
  LockedImg = gameObject().find("lockedImg");
  NextToUnockImg = gameObject().find("nextToUnlockImg");
  setActive(NextToUnockImg, false);
  Type = _type;
  const PlayerData* p = GameAPI::player();
  // Without a player fame counts as 0. Reaching the needed level is enough: with 5 needed, 4 is
  // locked and 5 is open.
  int fame = p ? p->FameLevel : 0;
  // A pin without a location stays locked and opens nothing.
  IsLocked = !_locationData || fame < _locationData->FameLvlNeeded;
  if (_locationData) eng::Log::write(_locationData->LocName + "             " + (IsLocked ? "True" : "False"));
  LocationData = _locationData;
  setActive(LockedImg, IsLocked);
  setActive(UnlockedImg, !IsLocked);
  // Only the picture changes here. IsLocked stays true, so a tap still brings the locked message.
  if (IsLocked && LocationData && GameLocations::isLocationNextToUnlock(*LocationData)) {
    setActive(LockedImg, false);
    setActive(NextToUnockImg, true);
  }
}

void uiMapPin::btnSelect() {
  if (!ui::Main) return;
  ui::Main->clickSound();
  if (!LocationData) return;
  auto* map = dynamic_cast<uiPinMap*>(ui::Main->screen(Type == 1 ? FlowScreen::Map : FlowScreen::Tournament).get());
  // The controller may hold no such screen, or one that is no pin map; the tap then ends with its
  // click sound.
  if (!map) return;
  if (IsLocked)
    map->showMsgLocationLocked(LocationData);
  else
    map->selectedLocation(LocationData->LocIndex);
}

namespace {
eng::Class<uiMapPin> reg("uiMapPin", [](eng::Class<uiMapPin>& c) {
  c.field("Type", &uiMapPin::Type);
  c.handler("btnSelect", &uiMapPin::btnSelect);
});
}  // namespace
