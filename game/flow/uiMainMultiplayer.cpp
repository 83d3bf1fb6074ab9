#include "flow/uiMainMultiplayer.h"

#include "core/BackgroundLoader.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "flow/uiMainScreens.h"
#include "gameplay/SongManagerMultiplayer.h"
#include "gameplay/TournamentMultiplayer.h"
#include "screens/career/uiBattle.h"
#include "screens/career/uiTourKeysMultiplayer.h"
#include "screens/menus/uiMainMenu.h"
#include "screens/menus/uiWelcome.h"
#include "screens/song/uiInGameMultiplayer.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

using namespace uiMainScreens;

// As the hub of its scene it is ui::Main from the first step on, its songs play on the online engine, and
// the login reply comes to it.
void uiMainMultiplayer::Awake() {
  BootOrder.clear();
  if (Hub) {
    ui::Main = self<uiMain>();
    step("ui.Main");
  }
  bootGame(false);
  if (!Hub) return;
  Game::songManager = std::make_shared<SongManagerMultiplayer>();
  step("SongManagerMultiplayer");
  eng::Ref<uiMainMultiplayer> me = self<uiMainMultiplayer>();
  GameAPI::LoginResult = [me](const std::string& rcode, const std::string& url) {
    if (me) me->loginResult(rcode, url);
  };
}

// No loading overlay and no first connection: a player who never saw the welcome gets it at once.
void uiMainMultiplayer::Start() {
  PlayerData* p = GameAPI::player();
  if (p && !p->ShowedWelcome) {
    auto w = uiWelcome::activate();
    Welcome = w;
    if (w) w->init();
  }
  loadClickSound();
}

void uiMainMultiplayer::Update() {
  pulseTimers();
  if (BG_MusicLoader) BG_MusicLoader->pulse();
  pulseRest();
}

void uiMainMultiplayer::loginResult(std::string _rcode, std::string) { loginResult(std::move(_rcode)); }

// The online engine plays a song only from its music pack: the stage of online play fetches the packs (or
// takes them from the device) as the stage does, or no online song could ever start.
void uiMainMultiplayer::loginResult(std::string _rcode) {
  if (_rcode == "ok") {
    eng::Log::write("Login success!!");
    showWelcomeBack();
  } else {
    eng::Log::write("Login failed!!");
    showOfflineUi();
  }
  if (Hub) startBackgroundLoader();
}

void uiMainMultiplayer::showMainMenu() { openMainMenu(true); }

void uiMainMultiplayer::refreshMainMenu() {
  if (auto menu = MainMenu.as<uiMainMenu>()) menu->show();
}

void uiMainMultiplayer::showEquipment() { openEquipment(false, 1); }
void uiMainMultiplayer::showBandMembers() { openBandMembers(false, 1); }

// The menu music is left as it is.
void uiMainMultiplayer::showHallOfFame(bool _showMainMenu) { openHallOfFame(_showMainMenu, false); }

// No opponent search and no plays spent: the versus screen gets what it is given, and without an opponent
// it starts matchmaking (or, in a tournament, the online battle).
void uiMainMultiplayer::showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opp,
                                     std::shared_ptr<GameOpponentInfo> _curOppInfo, float _delayToStartBattle) {
  if (!OnTournament) chargeSong({});  // online, a duel spends no plays; its song takes the entry and charm
  auto versus = Battle.as<uiBattle>();
  if (!versus) Battle = versus = uiBattle::activate();
  if (!versus) {
    eng::Log::write("no screen uiBattle");
    return;
  }
  setBackdrop(kScreenBg);
  versus->init(std::move(_song), std::move(_opp), std::move(_curOppInfo), _delayToStartBattle);
}

void uiMainMultiplayer::startTournament() {
  if (!tournamentEntered()) return;
  OnTournament = true;
  CurTournament = std::make_shared<TournamentMultiplayer>(TourData, TourlocData, TourNbPlayers);
  showTourKeys(false);
  chargeSong({});  // online, a tournament spends no plays; its first song takes the entry
}

// The bracket stands alone: the tournament screens it was entered from go.
void uiMainMultiplayer::showTourKeys(bool) {
  hideGUI();
  auto keys = TourKeys.as<uiTourKeysMultiplayer>();
  if (!keys) TourKeys = keys = uiTourKeysMultiplayer::activate();
  if (!keys) {
    eng::Log::write("no screen uiTourKeysMultiplayer");
    return;
  }
  setBackdrop(kScreenBg);
  eng::Log::write("showTourKeys");
  keys->init(CurTournament);
}

void uiMainMultiplayer::tournamentRoundOver(bool _victory) {
  static const std::vector<BattleResult> none;
  auto screen = uiInGameMultiplayer::Instance;
  tournamentRoundOver(_victory, screen ? screen->Tour_Results : none);
}

void uiMainMultiplayer::tournamentRoundOver(bool _victory, const std::vector<BattleResult>& _tour_Results) {
  if (CurTournament) CurTournament->roundOver(_victory, _tour_Results);
}

void uiMainMultiplayer::showTournamentPosition() { showTournamentReward(); }

// Without a bracket (already ended) there is no reward to show: the menu comes back.
void uiMainMultiplayer::showTournamentReward() {
  if (CurTournament && openTournamentRewards(CurTournament->getFameReward(), CurTournament->getCashReward())) return;
  closeTournament();
  showMainMenu();
}

void uiMainMultiplayer::endTournament() {
  closeTournament();
  showMainMenu();
}

TournamentBracket* uiMainMultiplayer::bracket() const { return OnTournament ? CurTournament.get() : nullptr; }

// The round's results decide the place; one that pays nothing ends at the menu.
bool uiMainMultiplayer::lostRoundPays() { return OnTournament && CurTournament; }

// As in the stage scene, a tournament's charm goes with its tournament.
void uiMainMultiplayer::closeTournament() {
  if (OnTournament || CurTournament)
    if (PlayerData* p = GameAPI::player()) p->LuckyCharmId = -1;
  OnTournament = false;
  if (CurTournament) entryDecided();
  CurTournament.reset();
}

namespace {
eng::Class<uiMainMultiplayer> reg("uiMainMultiplayer", [](eng::Class<uiMainMultiplayer>& c) {
  c.field("txt_FPS", &uiMainMultiplayer::txt_FPS);
  c.field("Hub", &uiMainMultiplayer::Hub);
});
}  // namespace
