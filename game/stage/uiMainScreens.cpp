/*
 * Provides stage controllers with shared steps for opening and hiding screens, setting the
 * backdrop, opening the in-song fame box and counting a play; the references to the screens stay
 * with the caller.
 */
#include "stage/uiMainScreens.h"

#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "gameplay/SongManager.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"

namespace uiMainScreens {

bool openScreen(eng::Ref<uiWidget>& field, const char* name) {
  // Loads on first use and stores the screen in the caller's field; hideScreen keeps it there, so
  // reopening reuses the same object.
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

bool openInSongFameBox() {
  eng::Ref<uiWidget> inGame = Game::songManager ? Game::songManager->InGameUi : eng::Ref<uiWidget>{};
  // The handler is found by name, so this code needs no knowledge of the in-song screen's type.
  auto fameBox = inGame ? eng::Registry::handler(*inGame, "activateFameMsgBox") : nullptr;
  if (!fameBox) {
    eng::Log::write("showTournamentReward: no in-song screen");
    return false;
  }
  fameBox(*inGame);
  return true;
}

void spendPlays() {
  GameBandMembers::play();
  GameEquipment::play();
}

}  // namespace uiMainScreens
