#include "services/mmAPI.h"

#include "core/Clock.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "services/PlayerData.h"

namespace {
using eng::Log;

// The joined bands as a waiting or starting registration lists them: names and fame levels go by position,
// and a list may be empty or shorter than the other (an empty field is one empty name). A fame level that is
// given must be a number, and no more bands are listed than a tournament holds.
bool soundBandList(const std::vector<std::string>& names, const std::vector<std::string>& fames) {
  if (names.size() > 64 || fames.size() > 64) return false;
  for (const std::string& f : fames)
    if (!f.empty() && !eng::num::parseInt(f)) return false;
  return true;
}
}  // namespace

std::shared_ptr<mmAPI> mmAPI::create(std::shared_ptr<PlayerData> data, std::shared_ptr<battleAPI> battle) {
  std::shared_ptr<mmAPI> m(new mmAPI());
  m->Data = std::move(data);
  m->Battle = std::move(battle);
  m->AppUrl = DefaultAppUrl;
  m->startTimers();
  return m;
}

void mmAPI::registerBand(int song_id, int tloc, int tsize, int tdiff, int matchscore, statusCallback callback_status,
                         battleAPI::battleStartCallback callback_battle_start,
                         battleAPI::battleErrorCallback callback_battle_error) {
  Log::write("mmAPI register");
  cbStatus = std::move(callback_status);
  cbBattleStart = std::move(callback_battle_start);
  cbBattleError = std::move(callback_battle_error);
  send("register/",
       {{"unid", Data ? Data->Unid : ""},
        {"bandname", Data ? Data->BandTitle : ""},
        {"fame", Data ? Data->FameLevel : 0},
        {"song", song_id},
        {"tloc", tloc},
        {"tsize", tsize},
        {"tdiff", tdiff},
        {"mscore", matchscore},
        {"items", Data ? Data->getSerializedItems() : ""}},
       &mmAPI::okRegister, &mmAPI::errRegister);
}

void mmAPI::okRegister(const std::vector<std::string>& reply) {
  if (reply.size() < 4 || reply[1].empty() || reply[2].empty()) {
    errRegister("N02", "malformed registration reply");
    return;
  }
  RegistrationIdx = reply[1];
  TournamentID = reply[2];
  Token = reply[3];
  // The ids stay out of the log: they are the registration's keys.
  Log::write("okRegister");
  checkStatusLater();
}

void mmAPI::errRegister(const std::string& /*errcode*/, const std::string& /*errmsg*/) {
  Log::write("errRegister");
  if (cbStatus) cbStatus(0, {}, {});
}

void mmAPI::checkStatusLater() {
  std::weak_ptr<mmAPI> weak = weak_from_this();
  Clock::evt(Handlers::Simple([weak] {
               if (auto s = weak.lock()) s->checkStatus();
             }),
             1.0f, false, true, "");
}

void mmAPI::checkStatus() {
  Log::write("checkStatus");
  send("status/", {{"unid", Data ? Data->Unid : ""}, {"tix", RegistrationIdx}, {"tid", TournamentID}}, &mmAPI::okStatus,
       &mmAPI::errStatus);
}

void mmAPI::okStatus(const std::vector<std::string>& reply) {
  std::optional<int> status = reply.size() >= 6 ? eng::num::parseInt(reply[1]) : std::nullopt;
  if (!status) {
    // Nothing of it is kept; the registration is asked about again as if the reply had not come.
    Log::write("okStatus refused: malformed reply");
    checkStatusLater();
    return;
  }
  std::vector<std::string> names = wwwRequest::split(reply[2], ','), fames = wwwRequest::split(reply[3], ',');
  if (*status >= 1 && *status <= 3 && !soundBandList(names, fames)) {
    Log::write("okStatus refused: odd list of joined bands");
    checkStatusLater();
    return;
  }
  BattleServer = reply[4];
  TournamentIdx = reply[5];
  Log::write("mmAPI okStatus bnames " + reply[2]);
  Log::write("mmAPI okStatus bandnames[].length " + std::to_string(names.size()));
  Log::write("okStatus >> " + std::to_string(*status) + " >> " + reply[2] + " >> " + reply[3]);
  switch (*status) {
    case 1:
    case 2:
      checkStatusLater();
      if (cbStatus) cbStatus(*status, names, fames);
      break;
    case 3:
      Log::write("First battle is initiated--------------------------------------------");
      Log::write("tstatus == 3");
      Log::write("BattleServer  = " + BattleServer);
      if (Battle) Battle->Token = Token;
      if (Battle) Battle->joinBattle(BattleServer, TournamentID, TournamentIdx, cbBattleStart, cbBattleError);
      if (cbStatus) cbStatus(3, names, fames);
      break;
    case 0:
      if (cbStatus) cbStatus(0, names, fames);
      break;
    default:
      break;
  }
}

void mmAPI::errStatus(const std::string& errcode, const std::string& errmsg) {
  Log::write("errStatus >> " + errcode + " >> " + errmsg);
  // Polling ends; the screen learns it as a failed registration rather than waiting for a reply that will
  // never come.
  if (cbStatus) cbStatus(0, {}, {});
}

void mmAPI::nextTournamentBattle() {
  if (Battle) Battle->Token = Token;
  if (Battle) Battle->joinBattle(BattleServer, TournamentID, TournamentIdx, cbBattleStart, cbBattleError);
}
