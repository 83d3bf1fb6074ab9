#pragma once
#include <memory>

class PlayerData;

// The profile on the device: one text per part under a key beginning "api-" in the preferences store. Every
// save writes its keys and flushes once.
class LocalAPI {
 public:
  std::shared_ptr<PlayerData> Data;

  // Binds to the profile of the facade registered as Game::API.
  LocalAPI();

  // Identity, first-run flags, note statistics, the win and loss run and the special-offer date.
  void loadProfile();
  // The whole game progress, for offline play.
  void loadAllInfo();

  void saveProfile();
  void save();
  void saveDateDailyGift();
  void saveDateSpecialOffer();
  void saveCash();
  void saveFame();
  void saveTotalPoints();
  void saveWonBattles();
  void saveEquipment();
  void saveBandMember();
  void saveLuckyCharms();
  void saveQuests();
  void saveNbWonTours();
  void savePrecision();
  void saveLastBattlesIds();
  void saveLastPlayersIds();
  void saveConsecutiveBattleResults();
  void saveNotesStats();
  void ratedGame();
  bool haveRatedGame() const;
  void resetData() {}
};
