/*
 * Runs the bracket of an online tournament from lists of names and battle results instead of a
 * roster. setAllBands comes first, because setTournamentKey looks up the fame texts in its list.
 * After that roundOver turns the winners of each round into the names of the next draw, or settles
 * the place and rewards when the player loses or wins the final. Bands are matched by name, and
 * the player by the band title.
 */
#include "gameplay/TournamentMultiplayer.h"

#include <algorithm>

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"

namespace {

// One bonus for fame and cash, by difficulty 1 to 4.
constexpr std::array<float, 4> Bonus = {0.0f, 0.1f, 0.2f, 0.3f};

std::string playerTitle() {
  PlayerData* player = GameAPI::player();
  return player ? player->BandTitle : std::string();
}

}  // namespace

TournamentMultiplayer::TournamentMultiplayer(std::shared_ptr<GameTournamentData> _currentTourData,
                                             std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers)
    : TournamentBracket(std::move(_currentTourData), std::move(_currentTourLocData), _nbPlayers) {}

// Replaces the whole list; a name without a fame text at its position gets an empty one.
void TournamentMultiplayer::setAllBands(const std::vector<std::string>& _bandnames,
                                        const std::vector<std::string>& _famelevels) {
  eng::Log::write("setAllBands _bandnames.Length " + std::to_string(_bandnames.size()));
  std::vector<Band> bands;
  for (size_t i = 0; i < _bandnames.size(); ++i)
    bands.push_back({_bandnames[i], i < _famelevels.size() ? _famelevels[i] : std::string()});
  AllBandsInTour = std::move(bands);
}

std::string TournamentMultiplayer::fameOf(const std::string& name) const {
  if (!AllBandsInTour) return {};
  for (const Band& b : *AllBandsInTour)
    if (b.name == name) return b.fameLvl;
  return {};
}

// The field halves each round: 16 bands in round 2 give 16 >> 1 = 8 expected names. The player's
// own pair is kept out of the round's list and sets CurPlayerOpponent instead.
void TournamentMultiplayer::setTournamentKey(const std::vector<std::string>& _bandnames) {
  size_t n = CurrentStep >= 1 && CurrentStep <= TotalSteps ? static_cast<size_t>(NbPlayers >> (CurrentStep - 1)) : 0;
  std::vector<std::string> names = _bandnames;
  // Missing names are empty bands; a name left without a partner meets an empty band.
  names.resize(std::max(n, names.size()));
  if (names.size() % 2) names.emplace_back();

  std::string title = playerTitle();
  std::vector<Pair> pairs;
  for (size_t i = 0; i < names.size(); i += 2) {
    Band a{names[i], fameOf(names[i])}, b{names[i + 1], fameOf(names[i + 1])};
    if (a.name == title)
      CurPlayerOpponent = b;
    else if (b.name == title)
      CurPlayerOpponent = a;
    else
      pairs.push_back({a, b});
  }
  std::vector<Pair>* rounds[] = {&TournamentFirstRound, &TournamentSecondRound, &TournamentThirdRound,
                                 &TournamentFourthRound};
  if (CurrentStep >= 1 && CurrentStep <= 4) *rounds[CurrentStep - 1] = std::move(pairs);
  // The opponent is stored by round rather than appended, so drawing the same round again
  // overwrites its entry.
  if (CurrentStep >= 1 && CurrentStep <= TotalSteps) {
    PlayerOpponents.resize(std::max(PlayerOpponents.size(), static_cast<size_t>(CurrentStep)));
    PlayerOpponents[static_cast<size_t>(CurrentStep - 1)] = CurPlayerOpponent;
  }
}

// The place is 1, plus the losers of this round with a higher score, plus the bands that go on. In
// round 1 of 8 bands 4 go on, so a player outscored by two other losers is 1 + 2 + 4 = 7th. Equal
// scores share a place, and a lost final gives 1 + 1 = 2. CurrentStep must still be the lost
// round.
int TournamentMultiplayer::placeAfterLoss(const std::vector<BattleResult>& results) const {
  std::string title = playerTitle();
  int score = 0;
  for (const BattleResult& r : results) {
    if (r.bandname1 == title) {
      score = r.score1;
      break;
    }
    if (r.bandname2 == title) {
      score = r.score2;
      break;
    }
  }
  int rank = 1;
  for (const BattleResult& r : results) {
    std::optional<int> loserScore;
    if (r.bandname1 != r.winner)
      loserScore = r.score1;
    else if (r.bandname2 != r.winner)
      loserScore = r.score2;
    if (loserScore && *loserScore > score) ++rank;
  }
  // The bands that go through the lost round take the places ahead of its losers.
  int goThrough = CurrentStep >= 1 && CurrentStep <= TotalSteps ? NbPlayers >> CurrentStep : 0;
  return rank + goThrough;
}

// Winners keep the order of the results, and setTournamentKey pairs neighbours, so the results
// must come in bracket order. The step is raised before the draw because it sets the field size
// and the round's list.
void TournamentMultiplayer::roundOver(bool _victory, const std::vector<BattleResult>& _tour_Results) {
  Flow* main = ui::Main.get();
  if (!_victory) {
    tournamentOver(placeAfterLoss(_tour_Results));
    if (main) main->showTournamentPosition();
    return;
  }
  CurrentStep += 1;
  if (CurrentStep > TotalSteps) {
    tournamentOver(1);
    if (main) main->showTournamentPosition();
    if (PlayerData* player = GameAPI::player()) player->winTournament(NbPlayers);
    return;
  }
  std::vector<std::string> winners;
  // A battle nobody won (its winner names neither band) leaves its place in the next round empty.
  for (const BattleResult& r : _tour_Results)
    winners.push_back(r.winner == r.bandname1 || r.winner == r.bandname2 ? r.winner : std::string());
  setTournamentKey(winners);
  if (main) main->showTourKeys(false);
}

void TournamentMultiplayer::tournamentOver(int _playerPos) {
  PlayerFinalPos = _playerPos;
  setRewards(Bonus, Bonus);
}
