#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/OpponentAi.h"

class MusicData;

// The roster of 235 computer-played bands and the choice of an opponent: a recorded run of another player
// when the account service has one, else the bracket's band in a tournament or a roster band near the
// player's fame.
class Opponents {
 public:
  static inline std::vector<std::shared_ptr<OpponentAi>> AllOpponents;

  static void init();
  static void opponent(const std::string& _bandTitle, int _fameLevel, float _tapPrecision,
                       std::shared_ptr<std::vector<int>> _guitars, std::shared_ptr<std::vector<int>> _basses,
                       std::shared_ptr<std::vector<int>> _drums, std::shared_ptr<std::vector<int>> _luckyCharms);
  static void getOpponent(const MusicData& _song);
  static void okFindBattle(const std::vector<std::string>& reply);
  static void errFindBattle(const std::string& errcode, const std::string& errmsg);
  static void setOppFromAI();
  static std::vector<std::shared_ptr<OpponentAi>> getOpponentsForTournament(int _fameLevel, int _nb);
  static bool isBandNameInUse(const std::string& _bandName);

  // Where the chosen opponent goes: the stage controller's opponentSet.
  static inline std::function<void(std::shared_ptr<OpponentAi>)> OpponentSet;
  // The battle search for a song's opponent, installed by the facade; its reply comes to okFindBattle or
  // errFindBattle. Without it no opponent is searched for.
  static inline std::function<void(const MusicData&)> FindBattle;

 private:
  static void dress(OpponentAi& b);
  static void handOver(std::shared_ptr<OpponentAi> opp);
};
