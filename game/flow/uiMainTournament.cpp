// The tournament steps of the controller: entry, bracket, rounds, position screen and reward.
#include "catalogues/Opponents.h"
#include "engine/sys/Log.h"
#include "flow/uiMain.h"
#include "flow/uiMainScreens.h"
#include "gameplay/MusicData.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiTourPos.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

void uiMainBase::setTournament(std::shared_ptr<GameTournamentData> _tourData,
                               std::shared_ptr<GameLocationData> _locData, int _nbPlayers) {
  OnTournament = true;
  TourData = std::move(_tourData);
  TourlocData = std::move(_locData);
  TourNbPlayers = _nbPlayers;
  showWearLuckyCharm(nullptr);
}

// The charm choice starts only an entered tournament; without an entry there is no bracket to draw.
bool uiMainBase::tournamentEntered() const {
  if (TourData && TourlocData) return true;
  eng::Log::write("startTournament: no tournament entered");
  return false;
}

// One play of the band is spent for the whole tournament, here and not per round.
void uiMain::startTournament() {
  if (!tournamentEntered()) return;
  OnTournament = true;
  CurTournament = std::make_shared<::Tournament>(TourData, TourlocData, TourNbPlayers);
  showTourKeys(false);
  chargeSong(uiMainScreens::spendPlays());
}

void uiMain::showTourKeys(bool) {
  if (!CurTournament) {
    eng::Log::write("showTourKeys: no tournament");
    return;
  }
  battleCurSong = CurTournament->getCurrentSong();
  if (!battleCurSong) {
    eng::Log::write("showTourKeys: no song for the round");
    return;
  }
  Opponents::getOpponent(*battleCurSong);
}

TournamentBracket* uiMain::bracket() const { return OnTournament ? CurTournament.get() : nullptr; }

bool uiMain::lostRoundPays() { return OnTournament && CurTournament && CurTournament->willGetReward(); }

void uiMain::tournamentRoundOver(bool _victory) {
  if (CurTournament) CurTournament->roundOver(_victory);
}

void uiMain::showTournamentPosition() {
  auto pos = TourPos.as<uiTourPos>();
  if (!pos) TourPos = pos = uiTourPos::activate();
  if (!pos) {
    eng::Log::write("no screen uiTourPos");
    return;
  }
  pos->init(CurTournament);
}

void uiMain::showTournamentReward() {
  // The reward boxes belong to the in-song screen of the last round; their chain ends in endTournament. A
  // place that pays nothing ends here.
  if (CurTournament &&
      uiMainScreens::openTournamentRewards(CurTournament->getFameReward(), CurTournament->getCashReward()))
    return;
  endTournament();
}

void uiMain::endTournament() {
  closeTournament();
  showHallOfFame(true);
}

// The charm worn for a tournament lasts the whole tournament and no longer: the next duel starts without it.
void uiMain::closeTournament() {
  if (OnTournament || CurTournament)
    if (PlayerData* p = GameAPI::player()) p->LuckyCharmId = -1;
  OnTournament = false;
  if (CurTournament) entryDecided();
  CurTournament.reset();
}
