#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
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
  // An account creation has been asked for and has not answered yet.
  bool accountPending() const { return registering_; }
  // Runs `go` once the account creation in flight has answered, whatever the answer, or at once when none
  // is: what is asked under the account id waits for it.
  void afterAccount(std::function<void()> go);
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

  // The account dialogs' calls. Each keeps its dialog in the field of its kind and answers it through
  // BandNameReplies or EmailReplies; a reply meets only the dialog that made the latest call of its kind, and
  // is dropped once that dialog is gone or a newer call of the kind has been made.
  eng::Ref<eng::Component> UIBandName, UIChangeBandName, UIChangeEmail, UILoadAccountByEmail;
  void changeBandName(const std::string& _bandName, eng::Ref<eng::Component> _uiChangeBandName);
  void setBandName(const std::string& _bandName, eng::Ref<eng::Component> _uiBandName);
  void changeEmail(const std::string& _email, eng::Ref<eng::Component> _uiChangeEmail);
  void sendCodeByEmail(const std::string& _email, eng::Ref<eng::Component> _uiLoadAccountByEmail);
  void verifyCodeLoadAccount(const std::string& _emailcode, const std::string& _email,
                             eng::Ref<eng::Component> _uiLoadAccountByEmail);
  void verifyCodeSaveEmail(const std::string& _emailcode, const std::string& _email,
                           eng::Ref<eng::Component> _uiChangeEmail);
  void onChangeBandName(const std::string& rcode, const std::string& msg);
  void onSetBandName(const std::string& rcode, const std::string& msg);
  void onChangeEmail(const std::string& rcode, const std::string& msg);
  void onSendCodeByEmail(const std::string& rcode, const std::string& msg);
  void onEmailCodeVerified(const std::string& rcode, const std::string& msg);
  void onChangeEmailCodeVerified(const std::string& rcode, const std::string& msg);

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
  // The account dialogs' calls by kind, and the number of the latest call of each.
  enum Relay { kChangeBandName, kSetBandName, kChangeEmail, kSendCode, kVerifyLoad, kVerifySave, kRelays };
  std::array<unsigned, kRelays> relayCalls_{};
  void saveMirrored(Mirrored part, void (LocalAPI::*localSave)());
  bool registering_ = false;
  std::vector<std::function<void()>> afterAccount_;
  // The callback of one call: the handler runs only while the call is the latest of its kind and its dialog is
  // still the one kept; the texts sent (an address, a code) are kept out of the message it logs.
  RemoteAPI::apiCallback relay(Relay kind, eng::Ref<eng::Component> GameAPI::*field, eng::Ref<eng::Component> dlg,
                               void (GameAPI::*handler)(const std::string&, const std::string&),
                               std::vector<std::string> sent = {});
};
