// The tournament steps of the controller: entry, bracket, rounds, position screen and reward.
#include "core/uiMain.h"
#include "engine/sys/Log.h"

// Sets the flag but not CurTournament, so a true OnTournament does not prove that a bracket
// exists.
void uiMain::setTournament(std::shared_ptr<GameTournamentData> _tourData, std::shared_ptr<GameLocationData> _locData,
                           int _nbPlayers) {
  OnTournament = true;
  TourData = std::move(_tourData);
  TourlocData = std::move(_locData);
  TourNbPlayers = _nbPlayers;
}

void uiMain::startTournament() { eng::Log::write("startTournament: no bracket yet"); }
void uiMain::showTourKeys(bool) {}
void uiMain::tournamentRoundOver(bool) {}
void uiMain::showTournamentPosition() {}
void uiMain::showTournamentReward() {}
// Drops the flag and the bracket; TourData, TourlocData and TourNbPlayers stay as setTournament
// left them.
void uiMain::endTournament() {
  OnTournament = false;
  CurTournament.reset();
}
