#pragma once
#include <memory>
#include <vector>

// The tournament of one location: one entry fee for every size, and the prizes of the places that have one
// (the winner of 4 bands, the top two of 8, the top four of 16, the top eight of 32).
class GameTournamentData {
 public:
  int LocIndex = 0;
  int Cost = 0;
  int RewardCash1_4P = 0, RewardFame1_4P = 0;
  int RewardCash1_8P = 0, RewardFame1_8P = 0, RewardCash2_8P = 0, RewardFame2_8P = 0;
  int RewardCash1_16P = 0, RewardFame1_16P = 0, RewardCash2_16P = 0, RewardFame2_16P = 0;
  int RewardCash3_16P = 0, RewardFame3_16P = 0, RewardCash4_16P = 0, RewardFame4_16P = 0;
  int RewardCash1_32P = 0, RewardFame1_32P = 0, RewardCash2_32P = 0, RewardFame2_32P = 0;
  int RewardCash3_32P = 0, RewardFame3_32P = 0, RewardCash4_32P = 0, RewardFame4_32P = 0;
  int RewardCash5_32P = 0, RewardFame5_32P = 0, RewardCash6_32P = 0, RewardFame6_32P = 0;
  int RewardCash7_32P = 0, RewardFame7_32P = 0, RewardCash8_32P = 0, RewardFame8_32P = 0;
  int DifficultyLevel = 1;

  GameTournamentData(int _locIndex, int _cost, int _rewardFame);
};

using TournamentRow = std::shared_ptr<GameTournamentData>;

class GameTournaments {
 public:
  static inline std::vector<TournamentRow> Tournaments;

  static void init();
  static void tournament(int _locIndex, int _cost4p, int _rewardFame4p);
  static TournamentRow getTournament(int _locIndex);  // empty when no row has the id
};
