/*
 * Opens a screen held in the caller's field, hides it, changes the backdrop and calls play on the
 * band and equipment catalogues.
 */
#include "core/uiMainScreens.h"

#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Game.h"
#include "core/GameGUI.h"
#include "core/uiSceneBg.h"
#include "engine/sys/Log.h"

namespace uiMainScreens {

bool openScreen(eng::Ref<uiWidget>& field, const char* name) {
  // A failed load leaves the field empty, so the next call tries the load again.
  if (!field) field = GameGUI::load(name);
  if (!field) {
    eng::Log::write(std::string("no screen ") + name);
    return false;
  }
  field->gameObject().setActive(true);
  field->popIn();
  return true;
}

void hideScreen(eng::Ref<uiWidget>& field) {
  if (field) field->gameObject().setActive(false);
}

void setBackdrop(int id) {
  if (Game::sceneBgs) Game::sceneBgs->setBg(id);
}

void spendPlays() {
  GameBandMembers::play();
  GameEquipment::play();
}

}  // namespace uiMainScreens
