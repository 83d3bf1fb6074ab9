/*
 * Opens and hides panels held in a controller's fields, picks the box for a tournament's final
 * reward, and takes or returns the plays of a song start. The plays work as a pair: spendPlays
 * returns a record that the caller keeps, and givePlaysBack undoes it when the song fails to load.
 * Nothing is remembered here between calls.
 */
#include "flow/uiMainScreens.h"

#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"

namespace uiMainScreens {

bool openScreen(eng::Ref<uiWidget>& field, const char* name) {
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

bool openTournamentRewards(int fameReward, int cashReward) {
  uiInGame* inGame = Game::songManager ? Game::songManager->InGameUi.get() : nullptr;
  if (!inGame) {
    // Logged only when a reward is lost; with 0 and 0 there was nothing to show.
    if (fameReward >= 1 || cashReward >= 1) eng::Log::write("showTournamentReward: the last song's screen is gone");
    return false;
  }
  // Fame goes first: with 50 fame and 200 cash only the fame box is opened here.
  if (fameReward >= 1) {
    inGame->activateFameMsgBox();
    return true;
  }
  if (cashReward >= 1) {
    inGame->activateCashMsgBox();
    return true;
  }
  return false;
}

SpentPlays spendPlays() {
  SpentPlays spent;
  if (PlayerData* p = GameAPI::player()) {
    // The record must be taken before the play calls below, while the contracts still stand as
    // they were.
    for (int id : p->CurrentlyOnBand)
      if (auto m = GameBandMembers::getMember(id); m && m->CurContract.Type == 2) spent.members.push_back(id);
    for (int type = 1; type <= 3; ++type) {
      // Types run from 1 to 3, slots from 0 to 2: type 3 is read from slot 2.
      int id = p->CurrentlyEquiped[static_cast<size_t>(type - 1)];
      if (auto e = GameEquipment::getEquipment(type, id); e && e->CurContract.Type == 2)
        spent.instruments.emplace_back(type, id);
    }
  }
  GameBandMembers::play();
  GameEquipment::play();
  return spent;
}

void givePlaysBack(const SpentPlays& spent) {
  // The type is checked again, since the contract may have changed since the play was spent.
  for (int id : spent.members)
    if (auto m = GameBandMembers::getMember(id); m && m->CurContract.Type == 2) ++m->CurContract.TimesLeft;
  for (const auto& [type, id] : spent.instruments)
    if (auto e = GameEquipment::getEquipment(type, id); e && e->CurContract.Type == 2) ++e->CurContract.TimesLeft;
  if (!spent.members.empty()) GameAPI::saveIfRunning(&GameAPI::saveBandMember);
  if (!spent.instruments.empty()) GameAPI::saveIfRunning(&GameAPI::saveEquipment);
}

}  // namespace uiMainScreens
