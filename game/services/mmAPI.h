#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/RemoteAPI.h"
#include "services/RequestQueue.h"
#include "services/battleAPI.h"
#include "services/wwwRequest.h"

class PlayerData;

// The client of the matchmaking service of online play: registers the band for a duel or a tournament, asks
// every second how the registration stands, and hands the first battle over to the battle client.
class mmAPI : public RequestQueue<mmAPI> {
 public:
  // 0 the registration failed or ended, 1 and 2 still waiting, 3 the first battle starts.
  using statusCallback = std::function<void(int registration_status, const std::vector<std::string>& bandnames,
                                            const std::vector<std::string>& famelevels)>;

  static std::shared_ptr<mmAPI> create(std::shared_ptr<PlayerData> data, std::shared_ptr<battleAPI> battle);

  // The address a new client starts with (tests point it at a local service before the game boots).
  static inline std::string DefaultAppUrl = RD_MATCHMAKING_URL;
  std::shared_ptr<PlayerData> Data;
  std::shared_ptr<battleAPI> Battle;
  std::string RegistrationIdx, TournamentID, Token;
  std::string BattleServer, TournamentIdx;
  statusCallback cbStatus;
  battleAPI::battleStartCallback cbBattleStart;
  battleAPI::battleErrorCallback cbBattleError;

  // "register" is a C++ keyword.
  void registerBand(int song_id, int tloc, int tsize, int tdiff, int matchscore, statusCallback callback_status,
                    battleAPI::battleStartCallback callback_battle_start,
                    battleAPI::battleErrorCallback callback_battle_error);
  void checkStatus();
  void nextTournamentBattle();
  void pulse() {}

  void okRegister(const std::vector<std::string>& reply);
  void errRegister(const std::string& errcode, const std::string& errmsg);
  void okStatus(const std::vector<std::string>& reply);
  void errStatus(const std::string& errcode, const std::string& errmsg);

 private:
  mmAPI() = default;
  void checkStatusLater();
};
