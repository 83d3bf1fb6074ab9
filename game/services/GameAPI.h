#pragma once
#include <memory>
#include <string>

#include "services/LocalAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteSaves.h"

// The one object through which the game reaches the profile services: it owns the profile and the local
// store, and routes every save to the local store and, for eleven parts, to the account service.
class GameAPI {
 public:
  std::shared_ptr<PlayerData> Data;
  std::shared_ptr<LocalAPI> Local;
  // The account service's side of the saves; empty means the saves stay on the device.
  std::shared_ptr<RemoteSaves> Remote;
  bool Offline = false;

  // Makes the facade and registers it as Game::API before anything else is built, since the local store
  // binds itself to the facade's profile while it is made; then sets the defaults and loads the local keys.
  static std::shared_ptr<GameAPI> create();

  // The profile of the registered facade; null before there is one.
  static PlayerData* player();
  // Calls a save on the registered facade; does nothing before there is one (catalogue rows are changed
  // before the facade exists while the game starts, and in tests of the catalogues alone).
  static void saveIfRunning(void (GameAPI::*saveOp)());

  void playOffline();
  void resetData();

  void save();
  void saveProfile();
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
  void saveNotesStats();
  void saveConsecutiveBattleResults();

 private:
  GameAPI() = default;
};
