#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/TournamentBracket.h"

class OpponentAi;

// The knock-out bracket the player plays alone against roster bands. Only the player's duel of a round is
// played; in every other pair the first band goes through.
class Tournament : public TournamentBracket {
 public:
  using Pair = std::array<std::shared_ptr<OpponentAi>, 2>;

  // The roster bands still in the bracket, in draw order; element 0 meets the player this round.
  std::vector<std::shared_ptr<OpponentAi>> AllPlayersInTournament;
  // The pairs of roster bands meeting in rounds 1 to 4 (the player's own match is not among them).
  std::vector<Pair> TournamentFirstRound, TournamentSecondRound, TournamentThirdRound, TournamentFourthRound;
  std::shared_ptr<OpponentAi> CurPlayerOpponent;
  // The player's opponent of every round drawn so far, round 1 first.
  std::vector<std::shared_ptr<OpponentAi>> AllPlayerDirectOpponents;

  // Draws the bands from the roster by the player's fame and draws round 1.
  Tournament(std::shared_ptr<GameTournamentData> _currentTourData,
             std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers);

  // Draws the pairs of the current round.
  void setTournamentKey();
  std::shared_ptr<OpponentAi> getPlayerOpponent() const { return CurPlayerOpponent; }
  // The player's opponent of a round already drawn (1-based); empty for any other round.
  std::shared_ptr<OpponentAi> getPlayerOpponentForStep(int _step) const;

  // The player's duel of the current round is over: the next round, or the final place and its screen.
  void roundOver(bool _victory);
  // Decides the final place and the rewards.
  void tournamentOver();
  // Decides the final place as tournamentOver does and tells whether it is paid.
  bool willGetReward();
  // What the bracket pays a place of a field of that size at the row's current difficulty, bonus included.
  static Prize rewardFor(const GameTournamentData& row, int nbPlayers, int place);
  // The words for the final place.
  std::string getPlayerPositionString() const;

 private:
  void decidePlace();
};
