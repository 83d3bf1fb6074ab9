/*
 * Runs the stage controller: the boot, the replies that pick the first screen, the frame loop and
 * the menu music. Awake publishes the controller as ui::Main, boots services, catalogues and
 * clients in a fixed order and wires the replies; Start then shows the loading overlay unless a
 * reply came first. A connection or login reply hides the overlay and opens a screen, and a login
 * reply also creates the music downloader. OnMenu and CurLoop together decide whether Update keeps
 * the menu music going.
 */
#include "flow/uiMain.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "catalogues/Opponents.h"
#include "core/BackgroundLoader.h"
#include "core/Clock.h"
#include "core/Easing.h"
#include "core/Events.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "gameplay/SongManager.h"
#include "services/GameAPI.h"
#include "services/Purchaser.h"
#include "stage/uiLoad.h"
#include "ui/GameGUI.h"

namespace {
const char* const kLoops[] = {"Songs/finger-loop01", "Songs/finger-loop02", "Songs/finger-loop03",
                              "Songs/finger-loop04"};

// A copy of a sound template under the music layer, and its audio source.
eng::Ref<eng::AudioSource> soundUnderMusicLayer(const std::string& path) {
  // Each failure gives an empty ref, which the code that plays loops and clicks tests first, so a
  // missing sound means silence.
  auto t = eng::Resources::load(path);
  if (!t) {
    eng::LookupLog::record("no template " + path);
    return {};
  }
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*t, Game::LayerMusic.get());
  if (!o) return {};
  eng::Ref<eng::AudioSource> src = o->getComponent<eng::AudioSource>();
  if (!src) eng::LookupLog::record(path + " has no AudioSource");
  return src;
}

}  // namespace

// Called after the work it names, so the last entry in BootOrder is the last step that finished.
void uiMainBase::step(const char* name) { BootOrder.emplace_back(name); }

// The rooms below stop reaching a controller that has gone.
void uiMainBase::OnDestroy() {
  // The comparison keeps a controller that is destroyed late from clearing ui::Main after a newer
  // one has put itself there.
  if (ui::Main == self<Flow>()) ui::Main = {};
}

// ---- boot (creation hook) ----

void uiMain::Awake() {
  // Cleared first, so that the list holds the steps of this boot alone.
  BootOrder.clear();
  ui::Main = self<uiMain>();
  step("ui.Main");
  bootGame(true);
  wireReplies();
}

void uiMainBase::bootGame(bool withSpecialPacks) {
  bootServices();
  // The layers must be found before any sound is loaded, because soundUnderMusicLayer parents its
  // copies to LayerMusic.
  Game::LayerFx = eng::findObject("layerFx");
  Game::LayerMusic = eng::findObject("layerMusic");
  step("layers");
  GameGUI::boot();
  step("GameGUI.boot");
  fillCatalogues(withSpecialPacks);
  SongManager::create();
  step("SongManager");
  Purchaser::create()->init();
  step("Purchaser");
  GameAPI::create();
  step("GameAPI");
  LastFrame = 0;
  API = Game::API;
  Opponents::init();
  step("Opponents");
}

void uiMainBase::bootServices() {
  Clock::boot();
  step("Clock.boot");
  Events::boot();
  step("Events.boot");
  Easing::boot();
  step("Easing.boot");
}

// Bonuses first: instrument, band-member and lucky-charm rows look their bonus up when they are built.
void uiMainBase::fillCatalogues(bool withSpecialPacks) {
  GameBonus::init();
  step("GameBonus.init");
  GameSongs::init();
  step("GameSongs.init");
  GameLocations::init();
  step("GameLocations.init");
  GameEquipment::init();
  step("GameEquipment.init");
  GameBandMembers::init();
  step("GameBandMembers.init");
  GameLuckyCharms::init();
  step("GameLuckyCharms.init");
  GameCash::init();
  step("GameCash.init");
  if (withSpecialPacks) {
    GameSpecialPacks::init();
    step("GameSpecialPacks.init");
  }
  GameTournaments::init();
  step("GameTournaments.init");
}

// ---- first frame ----

void uiMain::Start() {
  if (!FirstScreenUp) uiLoad::activate();
  if (needsFirstConnection()) askFirstConnection();
  loadClickSound();
}

// A stored welcome flag without an account id is a first start too: no login would ever answer.
bool uiMain::needsFirstConnection() const {
  PlayerData* p = GameAPI::player();
  // The null test comes first because the other two read through the pointer.
  return !p || !p->ShowedWelcome || p->Unid.empty();
}

void uiMain::askFirstConnection() {
  if (!Game::API || !Game::API->Remote) return;
  // Held weakly: the client lives in the facade, which the controller holds.
  eng::Ref<uiMain> me = self<uiMain>();
  Game::API->Remote->connect([me](const std::string& rcode, const std::string& msg) {
    // A reply that arrives after the controller is gone is dropped here.
    if (me) me->onFirstTimeConnection(rcode, msg);
  });
}

void uiMain::reportFirstLaunch() {
  if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallLaunch();
}

void uiMainBase::loadClickSound() { ClickSound = soundUnderMusicLayer("Sounds/Click"); }

// ---- replies and the roads to the first screen ----

void uiMain::onFirstTimeConnection(std::string rcode, std::string /*msg*/) {
  uiLoad::hide();
  FirstScreenUp = true;
  // Any code other than ok leads to the offline screen, and the first launch is then not reported.
  if (rcode == "ok") {
    askIfNewPlayer();
    reportFirstLaunch();
  } else {
    showOfflineFirstTime();
  }
}

void uiMain::loginResult(std::string _rcode, std::string _urlToUpdate) {
  uiLoad::hide();
  FirstScreenUp = true;
  if (_rcode == "ok") {
    eng::Log::write("Login success!!");
    showWelcomeBack();
  } else if (_rcode == "update_available") {
    eng::Log::write("Update Available!!");
    showNewVersionUi(false, _urlToUpdate);
  } else if (_rcode == "update_required") {
    eng::Log::write("Update Mandatory!!");
    showNewVersionUi(true, _urlToUpdate);
  } else {
    eng::Log::write("Login failed!!");
    showOfflineUi();
  }
  // Runs for each outcome above, so the music packs start to load even after a failed login or
  // beside an update notice.
  startBackgroundLoader();
}

void uiMain::continueWelcome() {
  eng::Log::write("continueWelcome!!");
  showWelcomeBack();
}

void uiMain::loadedAccountByEmail() {
  uiLoad::hide();
  FirstScreenUp = true;
  eng::Log::write("Login success!!");
  showWelcomeBack();
  startBackgroundLoader();
}

void uiMain::startBackgroundLoader() {
  // Keeps an existing loader, so a second login reply or a delayed start does not throw away its
  // progress.
  if (!BG_MusicLoader) BG_MusicLoader = std::make_shared<BackgroundLoader>();
}

void uiMain::delayedStartBackgroundLoader(float _delayToStart) {
  // If a login reply has created the loader before the delay is over, the late call changes
  // nothing.
  Clock::evt(Handlers::Simple(bind(&uiMain::startBackgroundLoader)), _delayToStart, false, true, "");
}

// ---- frame loop ----

void uiMain::Update() {
  pulseTimers();
  if (BG_MusicLoader) BG_MusicLoader->pulse();
  pulseRest();
}

void uiMainBase::pulseTimers() {
  Clock::pulse();
  Easing::pulse();
}

void uiMainBase::pulseRest() {
  if (Game::songManager) Game::songManager->pulse();
  measureFrameRate();
  // A loop that ends by itself is followed by a new pick. An empty CurLoop is not retried here,
  // and stopLoop clears OnMenu so that the loop it stops stays silent.
  if (OnMenu && CurLoop && !CurLoop->isPlaying()) nextLoop();
  if (Game::API) Game::API->pulse();
  watchStore();
}

void uiMainBase::measureFrameRate() {
  float t = eng::Time::realtimeSinceStartup();
  // Two reads a frame apart always differ, but a zero interval must never give an infinite rate.
  float dt = t - LastFrame;
  // A frame 0.02 seconds after the last one gives a rate of 50; with a zero interval the previous
  // rate stands. LastFrame is 0 after the boot, so the first value reflects the whole time since
  // startup rather than one frame.
  if (dt > 0) FPS = 1 / dt;
  LastFrame = eng::Time::realtimeSinceStartup();
  if (txt_FPS) txt_FPS->text = eng::num::formatGeneral(FPS) + " secs";
}

// ---- menu music and click ----

void uiMainBase::loadingCompleted() {
  for (int i = 0; i < 4; ++i) AllLoops[i] = soundUnderMusicLayer(kLoops[i]);
  // Must be set before nextLoop, which returns at once while OnMenu is false.
  OnMenu = true;
  nextLoop();
}

void uiMainBase::nextLoop() {
  if (!OnMenu) return;
  // Stopped before CurLoop is replaced, since nothing here would stop the old source afterwards
  // and two loops would sound together.
  if (CurLoop && CurLoop->isPlaying()) CurLoop->Stop();
  int i = static_cast<int>(eng::Random::range(0, static_cast<float>(AllLoops.size() - 1)));
  CurLoop = AllLoops[i];
  if (CurLoop) CurLoop->Play();
}

void uiMainBase::stopLoop() {
  // Cleared even when no loop is held; otherwise a loop chosen later could start over a song.
  OnMenu = false;
  if (CurLoop) {
    eng::Log::write("stopLoop");
    CurLoop->Stop();
  }
}

void uiMainBase::playLoop() {
  OnMenu = true;
  nextLoop();
}

void uiMainBase::clickSound() {
  if (ClickSound) ClickSound->Play();
}

// ---- the downloader, for the screens ----

bool uiMain::isDoneLoadingAll() const { return BG_MusicLoader && BG_MusicLoader->isDoneLoadingAll(); }

// Before the downloader exists the answer is false, just as progress is 0 and a retry request is
// dropped.
bool uiMain::isDoneLoading(int _assetBundleId) const {
  return BG_MusicLoader && BG_MusicLoader->isDoneLoading(_assetBundleId);
}

float uiMain::getMusicDownloadingProgress() const { return BG_MusicLoader ? BG_MusicLoader->getProgress() : 0; }

void uiMain::tryAgainLoading(int _assetBundleId) {
  if (BG_MusicLoader) BG_MusicLoader->tryAgain(_assetBundleId);
}

namespace {
eng::Class<uiMain> reg("uiMain", [](eng::Class<uiMain>& c) { c.field("txt_FPS", &uiMain::txt_FPS); });
}  // namespace
