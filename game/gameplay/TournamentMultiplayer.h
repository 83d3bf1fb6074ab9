#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/TournamentBracket.h"
#include "services/BattleResult.h"

// The knock-out bracket of an online tournament: the bands are players the matchmaking service names, the
// pairs come from its lists of names, and a lost tournament's place from the battle service's results.
class TournamentMultiplayer : public TournamentBracket {
 public:
  struct Band {
    std::string name;
    std::string fameLvl;
    bool operator==(const Band&) const = default;
  };
  using Pair = std::array<Band, 2>;

  // Every band of the tournament as the matchmaking service named it; absent until setAllBands.
  std::optional<std::vector<Band>> AllBandsInTour;
  // The pairs of other bands meeting in rounds 1 to 4.
  std::vector<Pair> TournamentFirstRound, TournamentSecondRound, TournamentThirdRound, TournamentFourthRound;
  Band CurPlayerOpponent;
  // The player's opponent of each round drawn so far (index 0 is round 1).
  std::vector<Band> PlayerOpponents;

  // No band is drawn until the service names them.
  TournamentMultiplayer(std::shared_ptr<GameTournamentData> _currentTourData,
                        std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers);

  // The fame texts go with the names by position.
  void setAllBands(const std::vector<std::string>& _bandnames, const std::vector<std::string>& _famelevels);
  // Draws the current round from the names in pairing order: positions 0 and 1, 2 and 3, ...
  void setTournamentKey(const std::vector<std::string>& _bandnames);
  const Band& getPlayerOpponent() const { return CurPlayerOpponent; }

  // The player's duel of the current round is over; the results are the whole round's.
  void roundOver(bool _victory, const std::vector<BattleResult>& _tour_Results);
  // Stores the final place and sets the rewards.
  void tournamentOver(int _playerPos);

 private:
  std::string fameOf(const std::string& name) const;
  int placeAfterLoss(const std::vector<BattleResult>& results) const;
};
