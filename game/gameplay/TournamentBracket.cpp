/*
 * Holds the rules both kinds of bracket share: rounds and paid places by size, the prize lookup,
 * the difficulty bonus and the song of a round. One table, Sizes, answers the size questions, so
 * the round count and the prizes cannot drift apart. The derived classes settle PlayerFinalPos
 * first and then call setRewards, which reads it.
 */
#include "gameplay/TournamentBracket.h"

#include <cmath>
#include <span>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "gameplay/MusicData.h"

namespace {

using T = GameTournamentData;

// Pointers to members let a table row name the columns of any tournament entry, so the lookup
// needs no branch per size and place.
struct PrizeFields {
  int T::*fame;
  int T::*cash;
};

// The fields paying each place, place 1 first, by size.
constexpr PrizeFields Prizes4[] = {{&T::RewardFame1_4P, &T::RewardCash1_4P}};
constexpr PrizeFields Prizes8[] = {{&T::RewardFame1_8P, &T::RewardCash1_8P}, {&T::RewardFame2_8P, &T::RewardCash2_8P}};
constexpr PrizeFields Prizes16[] = {{&T::RewardFame1_16P, &T::RewardCash1_16P},
                                    {&T::RewardFame2_16P, &T::RewardCash2_16P},
                                    {&T::RewardFame3_16P, &T::RewardCash3_16P},
                                    {&T::RewardFame4_16P, &T::RewardCash4_16P}};
constexpr PrizeFields Prizes32[] = {
    {&T::RewardFame1_32P, &T::RewardCash1_32P}, {&T::RewardFame2_32P, &T::RewardCash2_32P},
    {&T::RewardFame3_32P, &T::RewardCash3_32P}, {&T::RewardFame4_32P, &T::RewardCash4_32P},
    {&T::RewardFame5_32P, &T::RewardCash5_32P}, {&T::RewardFame6_32P, &T::RewardCash6_32P},
    {&T::RewardFame7_32P, &T::RewardCash7_32P}, {&T::RewardFame8_32P, &T::RewardCash8_32P}};

struct Size {
  int nbPlayers;
  int steps;
  std::span<const PrizeFields> prizes;
};

// The length of each prize list is also the number of paid places, so adding a row to a list makes
// one more place paid.
constexpr Size Sizes[] = {{4, 2, Prizes4}, {8, 3, Prizes8}, {16, 4, Prizes16}, {32, 5, Prizes32}};

const Size* sizeOf(int nbPlayers) {
  for (const Size& s : Sizes)
    if (s.nbPlayers == nbPlayers) return &s;
  return nullptr;
}

}  // namespace

TournamentBracket::TournamentBracket(std::shared_ptr<GameTournamentData> _currentTourData,
                                     std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers)
    : CurrentTourData(std::move(_currentTourData)),
      CurrentTourLocData(std::move(_currentTourLocData)),
      NbPlayers(_nbPlayers),
      TotalSteps(stepsFor(_nbPlayers)) {}

int TournamentBracket::stepsFor(int nbPlayers) {
  const Size* s = sizeOf(nbPlayers);
  return s ? s->steps : 0;
}

bool TournamentBracket::isRewardPlace(int nbPlayers, int place) {
  const Size* s = sizeOf(nbPlayers);
  return s && place >= 1 && place <= static_cast<int>(s->prizes.size());
}

// At factor 0.5 a value of 5 adds 2.5, rounded to 2, and gives 7, while 7 adds 3.5, rounded to 4,
// and gives 11. The halves go to even under the default rounding mode.
int TournamentBracket::withBonus(int value, float factor) {
  return value + static_cast<int>(std::nearbyint(static_cast<float>(value) * factor));
}

// The check comes first because it proves both that the size is in the table and that the index
// fits. Place 3 of 16 then reads index 2, RewardFame3_16P and RewardCash3_16P.
TournamentBracket::Prize TournamentBracket::prizeOf(const GameTournamentData& row, int nbPlayers, int place) {
  if (!isRewardPlace(nbPlayers, place)) return {};
  const PrizeFields& f = sizeOf(nbPlayers)->prizes[static_cast<size_t>(place - 1)];
  return {row.*f.fame, row.*f.cash};
}

// Rounds count from 1 and MusicIds from 0, so round 1 plays the first id.
std::shared_ptr<MusicData> TournamentBracket::getCurrentSong() {
  if (!CurrentTourLocData || CurrentStep < 1 || CurrentStep > static_cast<int>(CurrentTourLocData->MusicIds.size()))
    return nullptr;
  auto song = GameSongs::getMusicData(CurrentTourLocData->MusicIds[CurrentStep - 1]);
  if (song && CurrentTourData) song->DifficultyLevel = CurrentTourData->DifficultyLevel;
  return song;
}

// A paid place starts again from the table, so a repeated call does not add the bonus twice. A
// cash prize of 100 with a factor of 0.2 becomes 120; a difficulty outside 1 to 4 has no factor
// and leaves the prize plain.
void TournamentBracket::setRewards(const Factors& fameFactors, const Factors& cashFactors) {
  if (!CurrentTourData) return;
  if (isRewardPlace(NbPlayers, PlayerFinalPos)) {
    Prize p = prizeOf(*CurrentTourData, NbPlayers, PlayerFinalPos);
    CurrentFameReward = p.fame;
    CurrentCashReward = p.cash;
  }
  int level = CurrentTourData->DifficultyLevel;
  if (level < 1 || level > 4) return;
  CurrentFameReward = withBonus(CurrentFameReward, fameFactors[level - 1]);
  CurrentCashReward = withBonus(CurrentCashReward, cashFactors[level - 1]);
}
