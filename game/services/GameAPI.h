#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/LocalAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"

// The one object through which the game reaches the profile services: it owns the profile and the local
// store, and routes every save to the local store and, for eleven parts, to the account service.
class GameAPI {
 public:
  std::shared_ptr<PlayerData> Data;
  std::shared_ptr<LocalAPI> Local;
  // The account service client; it also carries the account side of the saves.
  std::shared_ptr<RemoteAPI> Remote;
  // The clients of online play: matchmaking, and the battle server it names.
  std::shared_ptr<mmAPI> MM_API;
  std::shared_ptr<battleAPI> BATTLE_API;
  bool Offline = false;

  // Makes the facade and registers it as Game::API before anything else is built, since the local store
  // binds itself to the facade's profile while it is made; then sets the defaults and loads the local keys.
  static std::shared_ptr<GameAPI> create();

  // The profile of the registered facade; null before there is one.
  static PlayerData* player();
  // Calls a save on the registered facade; does nothing before there is one (catalogue rows are changed
  // before the facade exists while the game starts, and in tests of the catalogues alone).
  static void saveIfRunning(void (GameAPI::*saveOp)());

  // Account and duels.
  void registerAccount();  // "register": makes the account on the first welcome panel
  void onRegister(const std::string& rcode, const std::string& msg);
  void registerBattleResult(int _songId, int _difficulty, int _playerPrecision, int _luckyCharmId,
                            const std::vector<int>& _playerPts, int _totalPts, bool _win,
                            const std::string& _battleIdOpponent, int _gameVersion);
  void getBattle(const MusicData& _song, RemoteAPI::wwwCallback callbackOk, RemoteAPI::apiCallback callbackError);
  // The login at start-up reports here; the stage controller hears it through LoginResult.
  void onLogin(const std::string& rcode, const std::string& urlToUpdate);
  static inline std::function<void(const std::string&, const std::string&)> LoginResult;
  // The offline screens' retries: the reply code goes to the screen that asked.
  std::function<void(std::string)> UIOffline, UIOfflineFirstTime;
  void retryLogin(std::function<void(std::string)> _offlineUI);
  void onRetryLogin(const std::string& rcode, const std::string& msg);
  void retryConnect(std::function<void(std::string)> _offlineFirstTimeUI);
  void onRetryConnect(const std::string& rcode, const std::string& msg);

  // Band titles are stored and sent encoded: braces dropped, ten characters as "{code}".
  static std::string NameEncode(const std::string& name);
  static std::string NameDecode(const std::string& safe);

  void pulse();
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
