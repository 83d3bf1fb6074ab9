// The duel steps of the controller: the song of the duel being prepared, the opponent search and the versus
// screen.
#include "catalogues/Opponents.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "flow/uiMain.h"
#include "flow/uiMainScreens.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiBattle.h"
#include "services/GameAPI.h"
#include "stage/uiLoad.h"

// The replies that reach the controller through static hooks of the services.
void uiMain::wireReplies() {
  eng::Ref<uiMain> me = self<uiMain>();
  GameAPI::LoginResult = [me](const std::string& rcode, const std::string& url) {
    if (me) me->loginResult(rcode, url);
  };
  Opponents::OpponentSet = [me](std::shared_ptr<OpponentAi> opp) {
    if (me) me->opponentSet(std::move(opp));
  };
}

void uiMain::showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi>,
                          std::shared_ptr<GameOpponentInfo>, float) {
  battleCurSong = std::move(_song);
  if (!battleCurSong) {
    eng::Log::write("showBattleUi: no song");
    return;
  }
  // The search asks under the account: one still being made (a welcome closed at once) is waited for behind
  // the loading overlay, so the versus screen names the band and a recorded run can be found.
  auto search = [song = battleCurSong] { Opponents::getOpponent(*song); };
  if (!Game::API || !Game::API->accountPending()) {
    search();
    return;
  }
  uiLoad::activate();
  Game::API->afterAccount([search] {
    uiLoad::hide();
    search();
  });
}

void uiMain::opponentSet(std::shared_ptr<OpponentAi> _opponent) {
  BattleOpponent = std::move(_opponent);
  // The versus screen shows both bands and starts the song when its countdown ends. Without one the duel
  // cannot go on: the player goes home, and no play is spent on a duel that never starts.
  auto versus = Battle.as<uiBattle>();
  if (!versus) Battle = versus = uiBattle::activate();
  if (!versus) {
    eng::Log::write("no screen uiBattle");
    showMainMenu(true);
    return;
  }
  uiMainScreens::setBackdrop(uiMainScreens::kScreenBg);
  versus->init(battleCurSong, BattleOpponent, nullptr, 0);
  // A tournament spent its one play when it started.
  if (!OnTournament) chargeSong(uiMainScreens::spendPlays());
}
