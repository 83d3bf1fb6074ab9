/*
 * Works out every tournament prize from two numbers per location, the entry cost and the fame
 * prize base. init passes each table row to tournament, whose constructor scales both numbers by
 * tournament size and then by place. The table position becomes the location index that
 * getTournament searches for.
 */
#include "catalogues/GameTournaments.h"

#include "engine/sys/Numbers.h"

namespace {
struct TournamentTableRow {
  int cost;
  int fame4;  // fame prize of a four-band tournament
};
// By location id.
constexpr TournamentTableRow kTournaments[10] = {
    {50, 5}, {75, 7}, {100, 10}, {125, 12}, {150, 15}, {175, 17}, {200, 20}, {225, 22}, {250, 25}, {300, 27},
};

// The winner's prize of a size and the shares of the lower places, all single-precision products.
constexpr float kCash8 = 9.8f, kCash16 = 14.400001f, kCash32 = 22.0f;
// 3.6000001f and 14.400001f are the floats just above 3.6f and 14.4f. Shortening them changes the
// products and could tip a rounding.
constexpr float kFame4 = 2.2f, kFame8 = 3.6000001f, kFame16 = 5.2f, kFame32 = 7.5f;
constexpr float kSecond = 0.4f, kThird = 0.2f, kFifth = 0.1f;

int prize(float v) { return eng::num::roundToInt(v); }
}  // namespace

GameTournamentData::GameTournamentData(int _locIndex, int _cost, int _rewardFame)
    : LocIndex(_locIndex), Cost(_cost), DifficultyLevel(1) {
  // Lower places take their share of the unrounded winner's prize, so rounding happens once per
  // prize. At cost 50 the 8-band winner gets 490 cash and the second 196.
  const float c = static_cast<float>(_cost), f = static_cast<float>(_rewardFame);
  const float cash4 = c * 6.0f, cash8 = c * kCash8, cash16 = c * kCash16, cash32 = c * kCash32;
  const float fame4 = f * kFame4, fame8 = f * kFame8, fame16 = f * kFame16, fame32 = f * kFame32;

  RewardCash1_4P = prize(cash4);
  RewardFame1_4P = prize(fame4);

  RewardCash1_8P = prize(cash8);
  RewardFame1_8P = prize(fame8);
  RewardCash2_8P = prize(cash8 * kSecond);
  RewardFame2_8P = prize(fame8 * kSecond);

  RewardCash1_16P = prize(cash16);
  RewardFame1_16P = prize(fame16);
  RewardCash2_16P = prize(cash16 * kSecond);
  RewardFame2_16P = prize(fame16 * kSecond);
  // Third and fourth place get the same prize: at cost 50 the winner gets 720 and each of them
  // 144.
  RewardCash3_16P = RewardCash4_16P = prize(cash16 * kThird);
  RewardFame3_16P = RewardFame4_16P = prize(fame16 * kThird);

  RewardCash1_32P = prize(cash32);
  RewardFame1_32P = prize(fame32);
  RewardCash2_32P = prize(cash32 * kSecond);
  RewardFame2_32P = prize(fame32 * kSecond);
  RewardCash3_32P = RewardCash4_32P = prize(cash32 * kThird);
  RewardFame3_32P = RewardFame4_32P = prize(fame32 * kThird);
  // Places five to eight share one value: at cost 50 the winner gets 1100 and each of them 110.
  RewardCash5_32P = RewardCash6_32P = RewardCash7_32P = RewardCash8_32P = prize(cash32 * kFifth);
  RewardFame5_32P = RewardFame6_32P = RewardFame7_32P = RewardFame8_32P = prize(fame32 * kFifth);
}

void GameTournaments::init() {
  Tournaments.clear();
  for (int i = 0; i < 10; ++i) tournament(i, kTournaments[i].cost, kTournaments[i].fame4);
}

void GameTournaments::tournament(int _locIndex, int _cost4p, int _rewardFame4p) {
  Tournaments.push_back(std::make_shared<GameTournamentData>(_locIndex, _cost4p, _rewardFame4p));
}

// Matches the stored index rather than the position, so the order of the list does not matter.
TournamentRow GameTournaments::getTournament(int _locIndex) {
  for (const TournamentRow& t : Tournaments)
    if (t->LocIndex == _locIndex) return t;
  return nullptr;
}
