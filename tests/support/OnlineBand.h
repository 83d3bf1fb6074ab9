#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/BattleResult.h"
#include "services/PlayerData.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"
#include "services/wwwRequest.h"
#include "tests/support/Services.h"

namespace rdtest {

// One player of online play: a profile with its account and the two clients, and what they were told. A
// band of another install is made with `OnlineBand::other`; its battle client needs a pulse every frame.
struct OnlineBand {
  std::shared_ptr<PlayerData> data;
  std::shared_ptr<battleAPI> battle;
  std::shared_ptr<mmAPI> mm;
  std::vector<int> statuses;
  std::vector<std::string> names;
  std::optional<std::string> opponent, joinError;
  int oppFame = -1;
  std::vector<int> oppItems;
  std::optional<std::array<int, 6>> score;
  std::optional<std::vector<BattleResult>> results;
  std::optional<std::string> resultError;

  // A profile of its own with an account of the local services under this band title.
  static void other(OnlineBand& b, LocalServices& svc, const std::string& title, int fame) {
    b.data = std::make_shared<PlayerData>();
    b.data->init();
    b.battle = battleAPI::create(b.data);
    b.mm = mmAPI::create(b.data, b.battle);
    b.mm->AppUrl = svc.matchmakingUrl();
    b.data->Unid = wwwRequest::split(svc.accounts().call("create_account/", {{"gameversion", "122"}}))[4];
    svc.accounts().call("set_band_name/", {{"unid", b.data->Unid}, {"bname", title}});
    b.data->BandTitle = title;
    b.data->FameLevel = fame;
  }

  mmAPI::statusCallback onStatus() {
    return [this](int st, const std::vector<std::string>& n, const std::vector<std::string>&) {
      statuses.push_back(st);
      names = n;
    };
  }
  battleAPI::battleStartCallback onStart() {
    return [this](const std::string& name, int fame, const std::vector<int>& items, float) {
      opponent = name;
      oppFame = fame;
      oppItems = items;
    };
  }
  battleAPI::battleErrorCallback onJoinError() {
    return [this](const std::string& code) { joinError = code; };
  }
  void registerFor(int song, int tloc, int tsize, int tdiff, int matchscore = 80) {
    mm->RegistrationIdx.clear();
    mm->registerBand(song, tloc, tsize, tdiff, matchscore, onStatus(), onStart(), onJoinError());
  }
  void begin() {
    battle->beginBattle(
        [this](int a, int b, int c, int d, int e, int f) { score = std::array<int, 6>{a, b, c, d, e, f}; });
  }
  void end() {
    battle->EndBattle([this](const std::vector<BattleResult>& r) { results = r; },
                      [this](const std::string& code) { resultError = code; });
  }
};

}  // namespace rdtest
