#pragma once
#include <utility>
#include <vector>

#include "stage/uiSceneBg.h"
#include "ui/uiWidget.h"

// What both stage controllers do to the screens they keep in fields.
namespace uiMainScreens {

using sceneBg::kBandBg;
using sceneBg::kEquipmentBg;
using sceneBg::kMenuBg;
using sceneBg::kScreenBg;
using sceneBg::setBackdrop;

// Loads the panel "GUI/<name>" unless the field holds a live one, then shows it and pops it in. A screen
// whose template is not there yet logs "no screen <name>", and the caller stays where it is.
bool openScreen(eng::Ref<uiWidget>& field, const char* name);
void hideScreen(eng::Ref<uiWidget>& field);
// A tournament's final rewards go through the reward boxes of the in-song screen of its last song: the fame
// box when it pays fame, else the cash box when it pays cash. False when it pays neither, or when there is
// no such screen; the caller then ends the tournament.
bool openTournamentRewards(int fameReward, int cashReward);
// The plays a song start spent: the band members (ids) and instruments (type, id) whose play contracts
// counted one.
struct SpentPlays {
  std::vector<int> members;
  std::vector<std::pair<int, int>> instruments;
};
// One play of the band members on stage, then of the equipped instruments; each saves its part. Returns
// whose plays were spent.
SpentPlays spendPlays();
// Gives back what spendPlays spent, to contracts still counting plays, and saves.
void givePlaysBack(const SpentPlays& spent);

}  // namespace uiMainScreens
