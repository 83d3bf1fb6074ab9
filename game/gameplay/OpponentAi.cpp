/*
 * Describes opponent bands and decides how a computer-played one does on each note. init sets the
 * chances for a song; noteIn then lets verifyState move between the normal, streak and catch-up
 * states and draws a grade. The combo thresholds, the score comparison and the song's progress are
 * read through Game::songManager. init leaves a recorded run alone, and getCurPts steps through
 * its samples instead.
 */
#include "gameplay/OpponentAi.h"

#include <cmath>

#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

GameOpponentInfo::GameOpponentInfo(int _playerId, std::string _bandTitle, int _fameLvl,
                                   std::array<int, 3> _currentlyEquiped, std::array<int, 4> _currentlyOnBand,
                                   int _luckyCharmId)
    : PlayerId(_playerId),
      BandTitle(std::move(_bandTitle)),
      FameLevel(_fameLvl),
      CurrentlyEquiped(_currentlyEquiped),
      CurrentlyOnBand(_currentlyOnBand),
      CurrentLuckyCharmId(_luckyCharmId) {}

// Walks from bar to bar; the last piece has no bar after it and ends the loop. One bad piece
// rejects the whole text, so no value can slip into another's position. An empty text gives an
// empty list, accepted only when `atLeast` is 0.
std::optional<std::vector<int>> GameOpponentInfo::splitInts(const std::string& text, size_t atLeast) {
  std::vector<int> out;
  if (!text.empty()) {
    size_t pos = 0;
    while (true) {
      size_t bar = text.find('|', pos);
      auto v = eng::num::parseInt(text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
      if (!v) return std::nullopt;
      out.push_back(*v);
      if (bar == std::string::npos) break;
      pos = bar + 1;
    }
  }
  if (out.size() < atLeast) return std::nullopt;
  return out;
}

GameOpponentInfo::GameOpponentInfo(std::string _battleId, std::string _playerId, std::string _bandTitle, int _fameLvl,
                                   const std::string& _currentlyEquiped, const std::string& _currentlyOnBand,
                                   int _luckyCharmId, const std::string& _playerPts, int _totalPts)
    : BandTitle(std::move(_bandTitle)),
      FameLevel(_fameLvl),
      CurrentLuckyCharmId(_luckyCharmId),
      BattleId(std::move(_battleId)),
      PlayerUnId(std::move(_playerId)),
      FromDB(true),
      TotalPts(_totalPts) {
  // A text that cannot be split becomes an empty sample list, or zeros for the line-up, so the
  // loops below can read three and four entries without a check.
  PlayerPts = splitInts(_playerPts, 0).value_or(std::vector<int>{});
  auto equip = splitInts(_currentlyEquiped, 3).value_or(std::vector<int>(3, 0));
  auto band = splitInts(_currentlyOnBand, 4).value_or(std::vector<int>(4, 0));
  for (size_t i = 0; i < 3; ++i) CurrentlyEquiped[i] = equip[i];
  for (size_t i = 0; i < 4; ++i) CurrentlyOnBand[i] = band[i];
}

void GameOpponentInfo::setLevels(const std::vector<int>& items) {
  // The level of pair n sits at 2n + 1: the first member is pair 3 and is read from items[7]. A
  // list that ends earlier gives 0.
  auto level = [&items](size_t pair) { return 2 * pair + 1 < items.size() ? items[2 * pair + 1] : 0; };
  for (size_t i = 0; i < 3; ++i) EquipmentLevels[i] = level(i);
  for (size_t i = 0; i < 4; ++i) MemberLevels[i] = level(3 + i);
}

// The samples are increments, not running scores: 100 and 50 with a total of 160 return 100, 150,
// and then 160 on every later call.
int GameOpponentInfo::getCurPts() {
  if (CurIndex >= static_cast<int>(PlayerPts.size())) return TotalPts;
  CurPts += PlayerPts[static_cast<size_t>(CurIndex)];
  ++CurIndex;
  return CurPts;
}

OpponentAi::OpponentAi(std::string _bandTitle, int _fameLevel, float _tapPrecision,
                       std::shared_ptr<std::vector<int>> _guitars, std::shared_ptr<std::vector<int>> _basses,
                       std::shared_ptr<std::vector<int>> _drums, std::shared_ptr<std::vector<int>> _luckyCharms) {
  TapPrecision = _tapPrecision / 100.0f;
  successCount = 0;
  multiplier = 1;
  // Fame 99 is class 1, 100 is class 2 and 500 is class 4; init uses the class to pick the song's
  // hit chance.
  PlayerLevel = _fameLevel < 100 ? 1 : _fameLevel < 300 ? 2 : _fameLevel < 500 ? 3 : 4;
  Guitars = std::move(_guitars);
  Basses = std::move(_basses);
  Drums = std::move(_drums);
  LuckyCharms = std::move(_luckyCharms);
  // The band wears the first item of each list; a null or empty list gives id 0.
  auto first = [](const std::shared_ptr<std::vector<int>>& l) { return l && !l->empty() ? l->front() : 0; };
  OppInfo = std::make_shared<GameOpponentInfo>(-1, std::move(_bandTitle), _fameLevel,
                                               std::array<int, 3>{first(Guitars), first(Basses), first(Drums)},
                                               std::array<int, 4>{0, 0, 0, 0}, -1);
  CurrentState = 1;
  // With 0 here the very first note draws a new state, because verifyState lowers the count to -1
  // before testing it.
  NbOfHitsToChangeState = 0;
  // Must come after OppInfo is built, since the bonuses are looked up from its line-up.
  setAllActiveBonus();
}

OpponentAi::OpponentAi(std::string _battleId, std::string _pUnid, std::string _bandTitle, int _fameLevel,
                       const std::string& _currentlyEquiped, const std::string& _currentlyOnBand, int _luckyCharmId,
                       const std::string& _playerPts, int _totalPts) {
  OppInfo =
      std::make_shared<GameOpponentInfo>(std::move(_battleId), std::move(_pUnid), std::move(_bandTitle), _fameLevel,
                                         _currentlyEquiped, _currentlyOnBand, _luckyCharmId, _playerPts, _totalPts);
}

void OpponentAi::setAllActiveBonus() {
  ActiveBonus.clear();
  // The catalogue numbers the instrument types from 1 and the line-up array from 0, hence i + 1.
  // An item without a catalogue row or a bonus adds nothing.
  for (int i = 0; i < 3; ++i)
    if (auto e = GameEquipment::getEquipment(i + 1, OppInfo->CurrentlyEquiped[static_cast<size_t>(i)]))
      if (e->Bonus) ActiveBonus.push_back(e->Bonus);
  if (OppInfo->CurrentLuckyCharmId >= 0) {
    if (auto charm = GameLuckyCharms::getLuckyCharm(OppInfo->CurrentLuckyCharmId); charm && charm->Bonus) {
      ActiveBonus.push_back(charm->Bonus);
      eng::Log::write("Opponent Got bonus from lucky charm " + charm->Bonus->Description + " id " +
                      std::to_string(charm->Bonus->BonusId));
    }
  }
}

namespace {
enum State { Normal = 1, Streak = 2, CatchUp = 3 };

// Nearest whole number, a half to the even neighbour.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void OpponentAi::init(const MusicData& _song) {
  if (OppInfo && OppInfo->FromDB) return;
  int diff = _song.DifficultyLevel;
  if (PlayerData* p = GameAPI::player()) {
    const std::pair<float, float> records[] = {{p->HitPrecision_Easy, p->TapPrecision_Easy},
                                               {p->HitPrecision_Normal, p->TapPrecision_Normal},
                                               {p->HitPrecision_Hard, p->TapPrecision_Hard},
                                               {p->HitPrecision_Extreme, p->TapPrecision_Extreme}};
    // A record counts only when its hit value is above 0. Both values are percentages, so 80
    // becomes a chance of 0.8.
    if (diff >= 1 && diff <= 4 && records[diff - 1].first > 0) {
      HitPrecision = records[diff - 1].first / 100.0f;
      TapPrecision = records[diff - 1].second / 100.0f;
      return;
    }
  }
  // Without a record only the hit chance is set; TapPrecision keeps its value, and a class or
  // difficulty outside 1 to 4 changes nothing.
  if (PlayerLevel >= 1 && PlayerLevel <= 4 && diff >= 1 && diff <= 4) HitPrecision = _song.hitPrec(PlayerLevel, diff);
}

int OpponentAi::noteIn() {
  verifyState();
  float r1 = eng::Random::value(), r2 = eng::Random::value(), r3 = eng::Random::value(), r4 = eng::Random::value();
  // In the streak and catch-up states every note is a hit, and chance decides only its grade.
  bool hit = CurrentState != Normal || r1 <= HitPrecision;
  int result = 0;
  if (hit) {
    ++successCount;
    // Each grade gets its own draw after the better one fails: at TapPrecision 0.8 the results 1,
    // 2, 3 and 4 have chances of 0.8, 0.16, 0.032 and 0.008.
    result = r2 <= TapPrecision ? 1 : r3 <= TapPrecision ? 2 : r4 <= TapPrecision ? 3 : 4;
  } else {
    successCount = 0;
    multiplier = 1;
  }
  if (Game::songManager && Game::songManager->Data) {
    const MusicData& d = *Game::songManager->Data;
    // The first two steps match an exact count and the multiplier stays put in between. With
    // thresholds 10, 20 and 30, a run counted from 0 plays at 2 from the 10th hit, at 3 from the
    // 20th and at 4 from the 30th.
    if (successCount == d.notesForCombo)
      multiplier = 2;
    else if (successCount == d.notesForSuper)
      multiplier = 3;
    else if (successCount >= d.notesForMega)
      multiplier = 4;
  }
  return result;
}

void OpponentAi::verifyState() {
  if (CurrentState == CatchUp) {
    InGameReports* screen = Game::songManager ? Game::songManager->inGame() : nullptr;
    // Catch-up ends by score, not by a note count: it lasts until the band is level or ahead, and
    // goes on while there is no screen to ask.
    if (!screen || !screen->isAI_ptsHigher()) return;
    NbOfHitsToChangeState = -1;
  } else {
    --NbOfHitsToChangeState;
    // A count of 2 keeps the state for two more notes (1, then 0); the third brings it to -1 and
    // draws again.
    if (NbOfHitsToChangeState >= 0) return;
  }
  float r = eng::Random::value();
  bool late = Game::songManager && Game::songManager->hasSongPlayedMoreThan2thirds();
  if (CurrentState == Normal && !late) {
    // In the earlier part of the song a streak has a chance of 0.25 and a count of 10 to 30;
    // catch-up has 0.75 * 0.8 = 0.6, and another normal stretch the remaining 0.15.
    if (r >= 0.75f) {
      CurrentState = Streak;
      NbOfHitsToChangeState = roundEven(eng::Random::value() * 20) + 10;
    } else if (eng::Random::value() < 0.8f) {
      CurrentState = CatchUp;
    } else {
      CurrentState = Normal;
      NbOfHitsToChangeState = roundEven(eng::Random::value() * 30);
    }
  } else if (CurrentState == Normal) {
    // Late in the song no new streak starts: catch-up has a chance of about 0.3, otherwise the
    // normal state goes on for up to 30 more notes.
    if (r >= 0.7f) {
      CurrentState = CatchUp;
    } else {
      NbOfHitsToChangeState = roundEven(eng::Random::value() * 30);
    }
  } else {
    // A streak or a catch-up leads back to normal, so one never follows the other directly.
    CurrentState = Normal;
    NbOfHitsToChangeState = roundEven(eng::Random::value() * 30);
  }
}
