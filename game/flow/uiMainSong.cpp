// The song start of the controller (a duel or a practice run) and the way out of a song from its pause box.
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
  StartingCharge = std::move(SongCharge);
  SongCharge = {};
  if (Game::songManager) Game::songManager->init(std::move(song), practice, std::move(opponent));
}

// A tournament left in the middle ends without a result.
void uiMain::quitGame() {
  closeTournament();
  if (Game::sceneObjects) Game::sceneObjects->quitGame();
  showMainMenu(true);
}

void uiMain::songLoadFailed(bool _packMissing) {
  closeTournament();
  uiMainScreens::givePlaysBack(StartingCharge);
  StartingCharge = {};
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
  closeTournament();
  if (Game::sceneObjects) Game::sceneObjects->hideStage();
  hideGUI();
  uiMainScreens::hideScreen(Battle);
  uiMainScreens::hideScreen(TourKeys);
  showMainMenu(true);
  if (auto box = uiMsgOnlineFailed::activate()) box->init(_why);
}
