#include "gameplay/OpponentAi.h"

#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

GameOpponentInfo::GameOpponentInfo(int _playerId, std::string _bandTitle, int _fameLvl,
                                   std::array<int, 3> _currentlyEquiped, std::array<int, 4> _currentlyOnBand,
                                   int _luckyCharmId)
    : PlayerId(_playerId),
      BandTitle(std::move(_bandTitle)),
      FameLevel(_fameLvl),
      CurrentlyEquiped(_currentlyEquiped),
      CurrentlyOnBand(_currentlyOnBand),
      CurrentLuckyCharmId(_luckyCharmId) {}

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
  PlayerPts = splitInts(_playerPts, 0).value_or(std::vector<int>{});
  auto equip = splitInts(_currentlyEquiped, 3).value_or(std::vector<int>(3, 0));
  auto band = splitInts(_currentlyOnBand, 4).value_or(std::vector<int>(4, 0));
  for (size_t i = 0; i < 3; ++i) CurrentlyEquiped[i] = equip[i];
  for (size_t i = 0; i < 4; ++i) CurrentlyOnBand[i] = band[i];
}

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
  PlayerLevel = _fameLevel < 100 ? 1 : _fameLevel < 300 ? 2 : _fameLevel < 500 ? 3 : 4;
  Guitars = std::move(_guitars);
  Basses = std::move(_basses);
  Drums = std::move(_drums);
  LuckyCharms = std::move(_luckyCharms);
  auto first = [](const std::shared_ptr<std::vector<int>>& l) { return l && !l->empty() ? l->front() : 0; };
  OppInfo = std::make_shared<GameOpponentInfo>(-1, std::move(_bandTitle), _fameLevel,
                                               std::array<int, 3>{first(Guitars), first(Basses), first(Drums)},
                                               std::array<int, 4>{0, 0, 0, 0}, -1);
  CurrentState = 1;
  NbOfHitsToChangeState = 0;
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
