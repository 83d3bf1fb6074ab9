/*
 * Runs the knock-out bracket the player fights alone, from the first draw to the final place and
 * its rewards. The constructor fetches the roster bands and draws round 1; from then on roundOver
 * drives it. A win raises CurrentStep and draws the next round from the pairs of the last one,
 * while a loss or a won final goes to tournamentOver. The draw and the place both read
 * CurrentStep, so it has to be raised before either is worked out.
 */
#include "gameplay/Tournament.h"

#include "catalogues/GameTournaments.h"
#include "catalogues/Opponents.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Random.h"
#include "gameplay/OpponentAi.h"
#include "services/GameAPI.h"

namespace {

// The difficulty bonus by difficulty 1 to 4.
constexpr std::array<float, 4> FameBonus = {0.0f, 0.2f, 0.5f, 1.0f};
constexpr std::array<float, 4> CashBonus = {0.0f, 0.1f, 0.2f, 0.35f};

// The place of a lost duel by the rounds left after it (TotalSteps - CurrentStep): drawn between the bounds.
struct PlaceRange {
  int roundsLeft;
  float from, to;
};
// With 2 rounds left after this one 4 bands go on, so its losers share places 5 to 8. A won
// tournament and a lost final are settled in decidePlace.
constexpr PlaceRange LostPlaces[] = {{1, 3, 4}, {2, 5, 8}, {3, 9, 16}, {4, 17, 32}};

// The words for a place, by size: 4, 8, 16, 32 bands and any other size.
struct Words {
  int from, to;
  const char* bySize[5];
};
constexpr const char* W = "WINNER";
constexpr const char* F = "FINALIST";
constexpr const char* SF = "SEMI FINALIST";
constexpr const char* QF = "QUARTER FINALIST";
constexpr const char* R1 = "FIRST ROUND EXIT";
constexpr const char* R2 = "SECOND ROUND EXIT";
constexpr Words PlaceWords[] = {
    {1, 1, {W, W, W, W, W}},      {2, 2, {F, F, F, F, F}},       {3, 4, {R1, SF, SF, SF, ""}},
    {5, 8, {R1, R1, QF, QF, ""}}, {9, 16, {R1, "", R1, R2, ""}},
};
constexpr const char* OtherPlaceWords[5] = {R1, "", "", R1, ""};

int sizeColumn(int nbPlayers) {
  switch (nbPlayers) {
    case 4:
      return 0;
    case 8:
      return 1;
    case 16:
      return 2;
    case 32:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

// The player fills one slot, hence NbPlayers - 1 roster bands. They must be in the list before
// setTournamentKey, which draws round 1 from it.
Tournament::Tournament(std::shared_ptr<GameTournamentData> _currentTourData,
                       std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers)
    : TournamentBracket(std::move(_currentTourData), std::move(_currentTourLocData), _nbPlayers) {
  PlayerData* player = GameAPI::player();
  AllPlayersInTournament = Opponents::getOpponentsForTournament(player ? player->FameLevel : 0, NbPlayers - 1);
  setTournamentKey();
}

// Call it once per round, since pairs and opponents are appended. With 8 bands, 7 come from the
// roster: element 0 meets the player and 1 to 6 form three pairs. Round 2 keeps the first band of
// each pair, giving an opponent and one pair; round 3 keeps one band, the last opponent.
void Tournament::setTournamentKey() {
  std::vector<Pair>* previous = nullptr;
  std::vector<Pair>* current = nullptr;
  switch (CurrentStep) {
    case 1:
      current = &TournamentFirstRound;
      break;
    case 2:
      previous = &TournamentFirstRound, current = &TournamentSecondRound;
      break;
    case 3:
      previous = &TournamentSecondRound, current = &TournamentThirdRound;
      break;
    case 4:
      previous = &TournamentThirdRound, current = &TournamentFourthRound;
      break;
    case 5:
      // The fourth round of 32 bands leaves a single pair, so its first band is the final opponent
      // and nothing remains to be paired.
      if (!TournamentFourthRound.empty()) {
        CurPlayerOpponent = TournamentFourthRound.front()[0];
        AllPlayerDirectOpponents.push_back(CurPlayerOpponent);
      }
      return;
    default:
      return;
  }
  if (previous) {
    AllPlayersInTournament.clear();
    for (const Pair& p : *previous) AllPlayersInTournament.push_back(p[0]);
  }
  if (AllPlayersInTournament.empty()) return;
  CurPlayerOpponent = AllPlayersInTournament.front();
  AllPlayerDirectOpponents.push_back(CurPlayerOpponent);
  if (CurrentStep == 1)
    eng::Log::write("TournamentFirstRound CurPlayerOpponent " +
                    (CurPlayerOpponent && CurPlayerOpponent->OppInfo ? CurPlayerOpponent->OppInfo->BandTitle : ""));
  // A band without a partner (a roster smaller than the bracket) is left out rather than paired with nothing.
  for (size_t i = 1; i + 1 < AllPlayersInTournament.size(); i += 2)
    current->push_back({AllPlayersInTournament[i], AllPlayersInTournament[i + 1]});
}

std::shared_ptr<OpponentAi> Tournament::getPlayerOpponentForStep(int _step) const {
  if (_step < 1 || _step > static_cast<int>(AllPlayerDirectOpponents.size())) return nullptr;
  return AllPlayerDirectOpponents[_step - 1];
}

void Tournament::roundOver(bool _victory) {
  // A won bracket is over: a repeated report must not count the tournament twice.
  if (CurrentStep > TotalSteps) return;
  Flow* main = ui::Main.get();
  if (_victory) {
    CurrentStep += 1;
    if (CurrentStep > TotalSteps) {
      tournamentOver();
      if (main) main->showTournamentPosition();
      if (PlayerData* player = GameAPI::player()) player->winTournament(NbPlayers);
    } else {
      setTournamentKey();
      if (main) main->showTourKeys(false);
    }
  } else {
    tournamentOver();
    if (main) main->showTournamentPosition();
  }
}

// With 16 bands TotalSteps is 4: a loss in round 2 leaves 2 rounds and draws from 5 to 8, a lost
// final leaves 0 and gives 2, and a won final has raised CurrentStep to 5, so -1 gives place 1.
void Tournament::decidePlace() {
  int roundsLeft = TotalSteps - CurrentStep;
  if (roundsLeft == -1) PlayerFinalPos = 1;
  if (roundsLeft == 0) PlayerFinalPos = 2;
  for (const PlaceRange& r : LostPlaces)
    if (r.roundsLeft == roundsLeft) PlayerFinalPos = static_cast<int>(eng::Random::range(r.from, r.to));
}

void Tournament::tournamentOver() {
  decidePlace();
  setRewards(FameBonus, CashBonus);
}

TournamentBracket::Prize Tournament::rewardFor(const GameTournamentData& row, int nbPlayers, int place) {
  Prize p = prizeOf(row, nbPlayers, place);
  int level = row.DifficultyLevel;
  if (level < 1 || level > 4) return p;
  return {withBonus(p.fame, FameBonus[static_cast<size_t>(level - 1)]),
          withBonus(p.cash, CashBonus[static_cast<size_t>(level - 1)])};
}

// The place is drawn anew, but the answer holds: each range in LostPlaces is paid or unpaid as a
// whole. For 16 bands, 3 to 4 is paid and 5 to 8 is not.
bool Tournament::willGetReward() {
  decidePlace();
  return isRewardPlace(NbPlayers, PlayerFinalPos);
}

// Place 6 of 16 bands matches the 5 to 8 row and reads column 2, QUARTER FINALIST. Places past 16,
// or 0 while none is decided, fall through to OtherPlaceWords.
std::string Tournament::getPlayerPositionString() const {
  int column = sizeColumn(NbPlayers);
  for (const Words& w : PlaceWords)
    if (PlayerFinalPos >= w.from && PlayerFinalPos <= w.to) return w.bySize[column];
  return OtherPlaceWords[column];
}
