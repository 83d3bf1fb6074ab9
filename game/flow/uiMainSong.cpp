// The song start of the controller (a duel or a practice run) and the way out of a song from its pause box.
#include <utility>

#include "catalogues/GameLocations.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"
#include "flow/uiMain.h"
#include "flow/uiMainScreens.h"
#include "gameplay/MusicData.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "screens/msgbox/uiMsgOnlineFailed.h"
#include "screens/msgbox/uiMsgSongNotLoaded.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace {
// From the first song on the whole game asks for this rate; nothing lowers it again.
constexpr int kSongFrameRate = 60;
}  // namespace

void uiMainBase::play(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opponent) {
  startSong(std::move(_song), false, std::move(_opponent));
}

void uiMainBase::playPractice(std::shared_ptr<MusicData> _song) { startSong(std::move(_song), true, nullptr); }

void uiMainBase::startSong(std::shared_ptr<MusicData> song, bool practice, std::shared_ptr<OpponentAi> opponent) {
  if (!song) {
    eng::Log::write("play: no song");
    return;
  }
  eng::Time::setTargetFrameRate(kSongFrameRate);
  hideGUI();
  stopLoop();
  if (auto loc = GameLocations::getLocationForSong(song->Id)) uiMainScreens::setBackdrop(loc->SceneBgId);
  if (!OnTournament || ChargeFresh) {
    StartingCharge = std::exchange(SongCharge, {});
    StartingEntry = std::exchange(SongEntry, 0);
    StartingCharm = std::exchange(SongCharm, -1);
  }
  if (practice) StartingCharm = -1;  // a practice run wears no charm
  ChargeFresh = false;
  if (Game::songManager) Game::songManager->init(std::move(song), practice, std::move(opponent));
}

// A tournament left in the middle ends without a result.
void uiMain::quitGame() {
  closeTournament();
  if (Game::sceneObjects) Game::sceneObjects->quitGame();
  showMainMenu(true);
}

void uiMainBase::chargeSong(uiMainScreens::SpentPlays _spent) {
  SongCharge = std::move(_spent);
  const PlayerData* p = GameAPI::player();
  SongCharm = p ? p->LuckyCharmId : -1;
  ChargeFresh = true;
}

void uiMainBase::giveCharmBack(int& _charm) {
  const int id = std::exchange(_charm, -1);
  PlayerData* p = GameAPI::player();
  if (!p || id < 0) return;
  // A duel's charm still worn has not been used and stays on for the next duel.
  if (OnTournament || p->LuckyCharmId != id) p->addLuckyCharm(id, 1);
}

void uiMain::songLoadFailed(bool _packMissing) {
  giveCharmBack(StartingCharm);
  closeTournament();
  uiMainScreens::givePlaysBack(StartingCharge);
  StartingCharge = {};
  // The entry goes back with the plays; online play has nothing left to give back for it.
  if (const int cash = std::exchange(StartingEntry, 0); cash > 0) {
    EntryCash = 0;
    if (PlayerData* p = GameAPI::player()) p->addCash(cash);
  }
  if (Game::sceneObjects) Game::sceneObjects->hideStage();
  showMainMenu(true);
  if (auto box = uiMsgSongNotLoaded::activate()) box->init(_packMissing);
}

void uiMainBase::giveEntryBack() {
  const int cash = EntryCash;
  EntryCash = 0;
  if (PlayerData* p = GameAPI::player(); p && cash > 0) p->addCash(cash);
}

void uiMain::onlineStopped(int _why) {
  eng::Log::write("online play stopped: " + std::to_string(_why));
  giveEntryBack();
  giveCharmBack(ChargeFresh ? SongCharm : StartingCharm);
  closeTournament();
  if (Game::sceneObjects) Game::sceneObjects->hideStage();
  hideGUI();
  uiMainScreens::hideScreen(Battle);
  uiMainScreens::hideScreen(TourKeys);
  showMainMenu(true);
  if (auto box = uiMsgOnlineFailed::activate()) box->init(_why);
}
