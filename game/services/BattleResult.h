#pragma once
#include <string>

// One battle of an online tournament round as the battle service reports it. The battle client names it
// battleAPI::BattleResult.
struct BattleResult {
  std::string bandname1, bandname2;
  int score1 = 0, score2 = 0;
  std::string winner;  // "" while the battle is undecided
};
