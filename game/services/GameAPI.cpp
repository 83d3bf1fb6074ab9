/*
 * Builds the profile services and routes saves and login retries through them. create() wires the
 * catalogues to the facade by hooks, loads the profile from the device and only then logs in. A
 * save goes to the local store, and a mirrored one is also marked unsent and handed to the account
 * client. Replies come back through weak pointers, so one that arrives after the facade is gone is
 * dropped.
 */
#include "services/GameAPI.h"

#include "catalogues/CatalogueHooks.h"
#include "catalogues/Opponents.h"
#include "core/Game.h"
#include "engine/sys/Log.h"

std::shared_ptr<GameAPI> GameAPI::create() {
  std::shared_ptr<GameAPI> api(new GameAPI());
  Game::API = api;
  CatalogueHooks::Changed = [](CatalogueTable table) {
    // Any table other than Equipment saves the band members.
    saveIfRunning(table == CatalogueTable::Equipment ? &GameAPI::saveEquipment : &GameAPI::saveBandMember);
  };
  // Looks the profile up at each call, so the hook follows whichever facade is registered and
  // gives null when there is none.
  CatalogueHooks::Player = []() -> PlayerFacts* { return player(); };
  Opponents::FindBattle = [](const MusicData& song) {
    if (!Game::API) return;
    Game::API->getBattle(
        song,
        [](const std::vector<std::string>* reply) {
          if (reply) Opponents::okFindBattle(*reply);
        },
        [](const std::string& c, const std::string& m) { Opponents::errFindBattle(c, m); });
  };
  api->Data = std::make_shared<PlayerData>();
  api->Local = std::make_shared<LocalAPI>();
  api->Remote = RemoteAPI::create(api->Data);
  api->Data->init();
  api->Local->loadProfile();
  // Tested after loadProfile, which can fill the id in: without an account id there is nothing to
  // log in with.
  if (!api->Data->Unid.empty()) {
    // A shared pointer here would let the facade's own client keep it alive.
    std::weak_ptr<GameAPI> weak = api;
    api->Remote->login([weak](const std::string& rcode, const std::string& msg) {
      if (auto a = weak.lock()) a->onLogin(rcode, msg);
    });
  }
  api->BATTLE_API = battleAPI::create(api->Data);
  api->MM_API = mmAPI::create(api->Data, api->BATTLE_API);
  return api;
}

PlayerData* GameAPI::player() { return Game::API ? Game::API->Data.get() : nullptr; }

void GameAPI::saveIfRunning(void (GameAPI::*saveOp)()) {
  // Local is tested too, because create() registers the facade before the local store exists and
  // the saves use Local unchecked.
  if (Game::API && Game::API->Local) (Game::API.get()->*saveOp)();
}

void GameAPI::retryLogin(std::function<void(std::string)> _offlineUI) {
  // Stored before the request goes out, so even an immediate reply finds it.
  UIOffline = std::move(_offlineUI);
  if (!Remote) return;
  std::weak_ptr<GameAPI> weak = Game::API;
  Remote->login([weak](const std::string& rcode, const std::string& msg) {
    if (auto a = weak.lock()) a->onRetryLogin(rcode, msg);
  });
}

void GameAPI::onRetryLogin(const std::string& rcode, const std::string& /*msg*/) {
  // The callback is read when the reply comes and stays set: with two retries in flight, both
  // replies reach the later one.
  if (UIOffline) UIOffline(rcode);
}

void GameAPI::retryConnect(std::function<void(std::string)> _offlineFirstTimeUI) {
  UIOfflineFirstTime = std::move(_offlineFirstTimeUI);
  if (!Remote) return;
  std::weak_ptr<GameAPI> weak = Game::API;
  Remote->connect([weak](const std::string& rcode, const std::string& msg) {
    if (auto a = weak.lock()) a->onRetryConnect(rcode, msg);
  });
}

void GameAPI::onRetryConnect(const std::string& rcode, const std::string& /*msg*/) {
  if (UIOfflineFirstTime) UIOfflineFirstTime(rcode);
}

void GameAPI::playOffline() {
  Offline = true;
  Local->loadAllInfo();
}

void GameAPI::resetData() {
  // The reset comes first, so the reload reads what it left in the store.
  Local->resetData();
  Local->loadProfile();
}

// Each save writes the device first, then posts the part where the account service keeps it too.
void GameAPI::save() { Local->save(); }
// From here to saveConsecutiveBattleResults the parts stay on the device and are not posted.
void GameAPI::saveProfile() { Local->saveProfile(); }
void GameAPI::saveDateSpecialOffer() { Local->saveDateSpecialOffer(); }
void GameAPI::saveLastBattlesIds() { Local->saveLastBattlesIds(); }
void GameAPI::saveLastPlayersIds() { Local->saveLastPlayersIds(); }
void GameAPI::saveNotesStats() { Local->saveNotesStats(); }
void GameAPI::saveConsecutiveBattleResults() { Local->saveConsecutiveBattleResults(); }

void GameAPI::saveDateDailyGift() { saveMirrored(Mirrored::DateDailyGift, &LocalAPI::saveDateDailyGift); }
// For cash, this marks Cash unsent, runs LocalAPI::saveCash, then sends Cash.
void GameAPI::saveCash() { saveMirrored(Mirrored::Cash, &LocalAPI::saveCash); }
void GameAPI::saveFame() { saveMirrored(Mirrored::Fame, &LocalAPI::saveFame); }
void GameAPI::saveTotalPoints() { saveMirrored(Mirrored::TotalPoints, &LocalAPI::saveTotalPoints); }
void GameAPI::saveWonBattles() { saveMirrored(Mirrored::WonBattles, &LocalAPI::saveWonBattles); }
void GameAPI::saveEquipment() {
  eng::Log::write("GameAPI saveEquipment");
  saveMirrored(Mirrored::Equipment, &LocalAPI::saveEquipment);
}
void GameAPI::saveBandMember() { saveMirrored(Mirrored::BandMember, &LocalAPI::saveBandMember); }
void GameAPI::saveLuckyCharms() { saveMirrored(Mirrored::LuckyCharms, &LocalAPI::saveLuckyCharms); }
void GameAPI::saveQuests() { saveMirrored(Mirrored::Quests, &LocalAPI::saveQuests); }
void GameAPI::saveNbWonTours() { saveMirrored(Mirrored::NbWonTours, &LocalAPI::saveNbWonTours); }
void GameAPI::savePrecision() { saveMirrored(Mirrored::Precision, &LocalAPI::savePrecision); }

// The part is marked unsent in the same flush as its value, and stays so until the service has taken it: a
// save that fails, or never leaves because the game quits or has no connection, is not undone by the next
// login.
void GameAPI::saveMirrored(Mirrored part, void (LocalAPI::*localSave)()) {
  // Marking first means the local save that follows can write mark and value together.
  Local->markUnsent(part);
  (Local.get()->*localSave)();
  // Without a client the part simply stays marked.
  if (Remote) Remote->send(part);
}
