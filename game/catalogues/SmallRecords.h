#pragma once
#include <memory>
#include <string>

#include "catalogues/GameLuckyCharms.h"

// The gift of one day: cash (type 1) or a number of one lucky charm (type 2).
struct DailyGiftData {
  int GiftType = 1;
  int CashAmount = 0;
  LuckyCharmRow LuckyCharm;
  int LuckyCharmQty = 0;

  DailyGiftData(int _giftType, int _cashAmount, LuckyCharmRow _luckyCharm, int _luckyCharmQty)
      : GiftType(_giftType),
        CashAmount(_cashAmount),
        LuckyCharm(std::move(_luckyCharm)),
        LuckyCharmQty(_luckyCharmQty) {}
};

// One row of a ranking.
struct PlayerPosition {
  int Position = 0;
  int PlayerId = 0;
  std::string BandTitle;
  int FameLevel = 0;
  int TotalPoints = 0;

  PlayerPosition(int _pos, int _playerId, std::string _bandTitle, int _fameLvl, int _points)
      : Position(_pos),
        PlayerId(_playerId),
        BandTitle(std::move(_bandTitle)),
        FameLevel(_fameLvl),
        TotalPoints(_points) {}
};

class GameAllPlayers {
 public:
  static void init() {}
};
