#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/LocalAPI.h"
#include "services/MirroredParts.h"
#include "services/RequestQueue.h"
#include "services/wwwRequest.h"

class PlayerData;
class MusicData;

// The client of the account web service. Every call is one form POST to AppUrl + path, with an ok and an err
// handler, queued as every web client's are.
class RemoteAPI : public RequestQueue<RemoteAPI> {
 public:
  using wwwCallback = WebCallbacks::wwwCallback;
  using errCallback = WebCallbacks::errCallback;
  using apiCallback = WebCallbacks::apiCallback;

  // Makes the client on the facade's profile and starts its two re-arming timers.
  static std::shared_ptr<RemoteAPI> create(std::shared_ptr<PlayerData> data);

  // The address a new client starts with (tests point it at a local service before the game boots).
  static inline std::string DefaultAppUrl = RD_ACCOUNT_URL;
  std::shared_ptr<PlayerData> Data;
  float Version = 1.22f;
  int GameVersion = 122;
  std::string Platform = "android";
  std::string FIUnid;

  apiCallback cbLogin, cbConnect, cbRegister;
  // The latest callback of each account-dialog and hall-of-fame call; each request answers its own.
  apiCallback cbSetBandName, cbSetEmail, cbSendCodeByEmail, cbVerifyEmailCodeLoadAccount, cbVerifyEmailCodeChangeEmail,
      cbErrGetRegisteredBattle;
  wwwCallback cbGetTopPlayers, cbGetPlayerRanking, cbOkGetRegisteredBattle;

  void pulse() {}

  // Login, first connection, account creation, game-version report.
  void login(apiCallback callback);
  void okLogin(const std::vector<std::string>& reply);
  void errLogin(const std::string& errcode, const std::string& errmsg);
  void setGameVersion();
  void connect(apiCallback callback);
  void registerAccount(apiCallback callback);  // the account creation; "register" is a C++ keyword
  void okRegister(const std::vector<std::string>& reply);
  void errRegister(const std::string& errcode, const std::string& errmsg);

  // The profile mirror: posts a part as the profile holds it now. The facade calls it after the local write
  // and never waits for, or reads, the outcome; a part the service takes loses its unsent mark.
  void send(Mirrored part);
  void saveDateDailyGift() { send(Mirrored::DateDailyGift); }
  void saveCash() { send(Mirrored::Cash); }
  void saveFame() { send(Mirrored::Fame); }
  void saveTotalPoints() { send(Mirrored::TotalPoints); }
  void saveEquipment() { send(Mirrored::Equipment); }
  void saveBandMember() { send(Mirrored::BandMember); }
  void saveLuckyCharms() { send(Mirrored::LuckyCharms); }
  void saveQuests() { send(Mirrored::Quests); }
  void saveWonBattles() { send(Mirrored::WonBattles); }
  void saveNbWonTours() { send(Mirrored::NbWonTours); }
  void savePrecision() { send(Mirrored::Precision); }
  // Sends every part marked unsent for the profile's account and calls `done` once the service has taken them
  // all (true), or as soon as one is refused or lost (false). The account's texts are asked for first (a login
  // that only reads): what is sent, and what the device then holds, is each marked part merged against them.
  void sendUnsent(std::function<void(bool)> done);

  // Band name, e-mail and account recovery.
  void setBandName(const std::string& _bandName, apiCallback callback);
  void setEmail(const std::string& _email, apiCallback callback);
  void sendCodeByEmail(const std::string& _email, apiCallback callback);
  void verifyCodeForEmail(const std::string& _emailcode, const std::string& _email, apiCallback callback);
  void verifyCodeChangeEmail(const std::string& _emailcode, const std::string& _email, apiCallback callback);

  // Hall of fame.
  void getTopPlayers(wwwCallback _cbGetTopPlayers);
  void getPlayerRanking(wwwCallback _cbGetPlayerRanking);

  // Recorded duels.
  void registerBattleResult(int _songId, int _difficulty, int _playerPrecision, int _luckyCharmId,
                            const std::string& bandMembersString, const std::string& equipmentString,
                            const std::string& playerPtsString, int _totalPts, int _win, int _tour, int _tourRound,
                            const std::string& _battleIdOpponent, int _gameVersion);
  void getBattle(const MusicData& _song, wwwCallback callbackOk, apiCallback callbackError);
  // The match precision sent with an opponent request (rounded tap precision of the difficulty, moved by the
  // player's winning and losing runs).
  int matchPrecision(int difficulty) const;
  // The tournament round under way as the stage controller knows it; 0 outside a tournament.
  static int tournamentRound();

  // Usage reports.
  void firstInstallLaunch();
  void firstInstallNew();
  void firstInstallScreenX(int screenNb);
  void firstInstallSongStage(int stage);
  void firstInstallBattleOver(bool win);
  void increaseVisits();
  void increaseBattlesPlayed();
  void setRatedGame();
  void increaseOfferRefused();
  void increaseOfferAccepted();
  void increaseAdSuccess();
  void increaseAdFailure();

  // What an account's reply is read onto: the profile as it is (the login of the device's own account), or
  // the defaults of a new device (an account loaded by e-mail), so that what the reply leaves unfilled is never
  // the left account's.
  enum class Onto { Profile, NewDevice };
  // Reads an account of the login layout into the profile; `first` is the field of the band title (6 for a
  // login, 7 for a recovery). Every field is checked before anything is written; false leaves all unchanged.
  bool readAccount(const std::vector<std::string>& reply, size_t first, Onto onto = Onto::Profile);
  // The same for the account `unid`, whose parts marked unsent on this device are merged against the reply's
  // (PartMerge); those whose merged texts the reply does not hold are named in `kept`, to be sent again once
  // the account is the profile's.
  bool readAccountKeepingUnsent(const std::vector<std::string>& reply, size_t first, const std::string& unid,
                                std::vector<LocalAPI::Resend>& kept, Onto onto = Onto::Profile);

 private:
  RemoteAPI() = default;
  // readAccount, which with `take` false only tells whether the reply reads, and changes nothing.
  bool readAccountInto(const std::vector<std::string>& reply, size_t first, Onto onto, bool take);
  // The texts of `parts` in an account layout read into the profile; false, and nothing changed, when one does
  // not read.
  bool readParts(const std::vector<std::string>& account, size_t first, const std::vector<Mirrored>& parts);
  // Asks the service for the account `unid` in the login layout, without reading it into the profile; the
  // answer is null when the call failed or the reply does not read.
  void askAccount(const std::string& unid, std::function<void(const std::vector<std::string>*)> answer);
  // Sends `parts` as the profile holds them, then sendUnsent(done) again for what was marked meanwhile.
  void sendRound(const std::vector<Mirrored>& parts, std::function<void(bool)> done);
  // A call that sends the account id; refused (with one log line) while the profile has none.
  std::shared_ptr<wwwRequest> accountRequest(const std::string& path, wwwCallback ok, errCallback err);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // One save of each part on its way at a time, so that the service keeps a part's saves in the order they
  // were made; a save made meanwhile waits for it, and only the newest waiting one of each account is sent.
  // Each goes under the account it was made for.
  using Heard = std::vector<std::function<void(bool)>>;
  struct Save {
    Fields fields;
    std::string unid;
    Heard heard;  // told whether the service took this save, or the newer one of its account that replaced it
  };
  struct MirrorState {
    bool busy = false;
    Heard heard;                // of the save on its way
    std::vector<Save> waiting;  // at most one per account, oldest first
  };
  std::array<MirrorState, 11> mirrors_;
  // The part's save as the profile holds it now, under the profile's account.
  Save saveOf(Mirrored part) const;
  void mirror(Mirrored part, Save save);
  // `texts`: what the save carried.
  void mirrored(Mirrored part, const std::string& unid, bool taken, const PartTexts& texts);
  void sendAll(const std::vector<Mirrored>& parts);
  void sendAll(const std::vector<LocalAPI::Resend>& parts);
  // The recovered account `r` (the account id at 6) becomes the profile's and the device's.
  void takeRecovered(const std::vector<std::string>& r, const apiCallback& callback);
  void report(const std::string& path, const std::string& field, const std::string& value, const std::string& okLog,
              const std::string& errName, bool withUnid = true);
};
