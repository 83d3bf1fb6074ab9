#pragma once
#include <array>
#include <memory>

class GameTournamentData;
class GameLocationData;
class MusicData;

// What the single-player and the online bracket share: the entry, the size and its rounds, the song of each
// round, and the prize of the final place with its difficulty bonus.
class TournamentBracket {
 public:
  std::shared_ptr<GameTournamentData> CurrentTourData;
  std::shared_ptr<GameLocationData> CurrentTourLocData;
  int NbPlayers = 0;
  int TotalSteps = 0;
  int CurrentStep = 1;
  int PlayerFinalPos = 0;
  int CurrentFameReward = 0;
  int CurrentCashReward = 0;

  // The location's song of the current round, with the tournament's difficulty written into the shared song.
  // Empty when the location has no song for the round.
  std::shared_ptr<MusicData> getCurrentSong();
  bool isLastRound() const { return CurrentStep >= TotalSteps; }

  int getNbPlayers() const { return NbPlayers; }
  int getPlayerPosition() const { return PlayerFinalPos; }
  int getFameReward() const { return CurrentFameReward; }
  int getCashReward() const { return CurrentCashReward; }

  // Rounds by size: 2, 3, 4, 5 for 4, 8, 16, 32 bands, 0 for any other size.
  static int stepsFor(int nbPlayers);
  // Whether the place is paid with that many bands: 1 of 4, 1-2 of 8, 1-4 of 16, 1-8 of 32.
  static bool isRewardPlace(int nbPlayers, int place);
  // value + round(value x factor), in single precision with halves to even.
  static int withBonus(int value, float factor);
  // What the entry's prize table pays a place (fame, cash), before the difficulty bonus; an unpaid place gets
  // nothing.
  struct Prize {
    int fame = 0;
    int cash = 0;
  };
  static Prize prizeOf(const GameTournamentData& row, int nbPlayers, int place);

 protected:
  // The bonus factor by difficulty 1 to 4.
  using Factors = std::array<float, 4>;

  TournamentBracket(std::shared_ptr<GameTournamentData> _currentTourData,
                    std::shared_ptr<GameLocationData> _currentTourLocData, int _nbPlayers);
  ~TournamentBracket() = default;

  // Pays PlayerFinalPos from the entry's prize table (other places leave the rewards as they are), then adds
  // the difficulty bonus, fame and cash each from its own value.
  void setRewards(const Factors& fameFactors, const Factors& cashFactors);
};
