#include "core/uiMain.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameSongs.h"
#include "catalogues/GameTournaments.h"
#include "core/BackgroundLoader.h"
#include "core/Clock.h"
#include "core/Easing.h"
#include "core/Events.h"
#include "core/Game.h"
#include "core/GameGUI.h"
#include "core/uiLoad.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "gameplay/SongManager.h"
#include "services/GameAPI.h"

namespace {
const char* const kLoops[] = {"Songs/finger-loop01", "Songs/finger-loop02", "Songs/finger-loop03",
                              "Songs/finger-loop04"};

// A copy of a sound template under the music layer, and its audio source.
eng::Ref<eng::AudioSource> soundUnderMusicLayer(const std::string& path) {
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

// Opens a screen whose panel class is not part of the game yet: the panel is loaded by its class name and
// popped in, as the class's own activate and init would.
void openScreen(eng::Ref<uiWidget>& field, const char* name, bool reuse) {
  if (!reuse || !field) field = GameGUI::load(name);
  if (field) field->popIn();
}
}  // namespace

void uiMain::step(const char* name) { BootOrder.emplace_back(name); }

// ---- boot (creation hook) ----

void uiMain::Awake() {
  BootOrder.clear();
  ui::Main = self<uiMain>();
  step("ui.Main");
  bootServices();
  Game::LayerFx = eng::findObject("layerFx");
  Game::LayerMusic = eng::findObject("layerMusic");
  step("layers");
  GameGUI::boot();
  step("GameGUI.boot");
  fillCatalogues();
  createSongManager();
  createPurchaser();
  createAPI();
  LastFrame = 0;
  API = Game::API;
  fillOpponentRoster();
}

void uiMain::bootServices() {
  Clock::boot();
  step("Clock.boot");
  Events::boot();
  step("Events.boot");
  Easing::boot();
  step("Easing.boot");
}

// Bonuses first: instrument, band-member and lucky-charm rows look their bonus up when they are built.
void uiMain::fillCatalogues() {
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
  GameSpecialPacks::init();
  step("GameSpecialPacks.init");
  GameTournaments::init();
  step("GameTournaments.init");
}

void uiMain::createSongManager() {
  SongManager::create();
  step("SongManager");
}

// The purchase controller is not part of the game yet; its step stays empty until it is.
void uiMain::createPurchaser() {}

void uiMain::createAPI() {
  GameAPI::create();
  step("GameAPI");
}

// The roster of computer-played bands is not part of the game yet; its step stays empty until it is.
void uiMain::fillOpponentRoster() {}

// ---- first frame ----

void uiMain::Start() {
  uiLoad::activate();
  if (needsFirstConnection()) askFirstConnection();
  loadClickSound();
}

// A stored welcome flag without an account id is a first start too: no login would ever answer.
bool uiMain::needsFirstConnection() const {
  PlayerData* p = GameAPI::player();
  return !p || !p->ShowedWelcome || p->Unid.empty();
}

// The account-service client is not part of the game yet: nothing is sent, and the overlay stays up.
void uiMain::askFirstConnection() {}

void uiMain::reportFirstLaunch() {}

void uiMain::loadClickSound() { ClickSound = soundUnderMusicLayer("Sounds/Click"); }

// ---- replies and the roads to the first screen ----

void uiMain::onFirstTimeConnection(std::string rcode, std::string /*msg*/) {
  uiLoad::hide();
  if (rcode == "ok") {
    askIfNewPlayer();
    reportFirstLaunch();
  } else {
    showOfflineFirstTime();
  }
}

void uiMain::askIfNewPlayer() { openScreen(WelcomeNewPlayer, "uiWelcomeNewPlayer", false); }

void uiMain::showOfflineFirstTime() { openScreen(UIOfflineFirstTime, "uiOfflineFirstTime", true); }

void uiMain::showWelcomeBack() { openScreen(WelcomeBack, "uiWelcomeBack", true); }

void uiMain::loginResult(std::string _rcode, std::string _urlToUpdate) {
  uiLoad::hide();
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
  startBackgroundLoader();
}

void uiMain::showNewVersionUi(bool /*_mandatory*/, std::string /*_urlToUpdate*/) {
  openScreen(NewVersion, "uiNewVersion", true);
}

void uiMain::showOfflineUi() { openScreen(Offline, "uiOffline", true); }

void uiMain::continueWelcome() {
  eng::Log::write("continueWelcome!!");
  showWelcomeBack();
}

void uiMain::loadedAccountByEmail() {
  uiLoad::hide();
  eng::Log::write("Login success!!");
  showWelcomeBack();
  startBackgroundLoader();
}

void uiMain::playOffline() {
  if (Game::API) Game::API->playOffline();
  openScreen(MainMenu, "uiMainMenu", false);
}

void uiMain::showWelcomeNewPlayer() { openScreen(Welcome, "uiWelcome", false); }

void uiMain::startBackgroundLoader() {
  if (!BG_MusicLoader) BG_MusicLoader = std::make_shared<BackgroundLoader>();
}

void uiMain::delayedStartBackgroundLoader(float _delayToStart) {
  Clock::evt(Handlers::Simple(bind(&uiMain::startBackgroundLoader)), _delayToStart, false, true, "");
}

// ---- frame loop ----

void uiMain::Update() {
  Clock::pulse();
  Easing::pulse();
  if (BG_MusicLoader) BG_MusicLoader->pulse();
  if (Game::songManager) Game::songManager->pulse();
  measureFrameRate();
  if (OnMenu && CurLoop && !CurLoop->isPlaying()) nextLoop();
}

void uiMain::measureFrameRate() {
  float t = eng::Time::realtimeSinceStartup();
  // Two reads a frame apart always differ, but a zero interval must never give an infinite rate.
  float dt = t - LastFrame;
  if (dt > 0) FPS = 1 / dt;
  LastFrame = eng::Time::realtimeSinceStartup();
  if (txt_FPS) txt_FPS->text = eng::num::formatGeneral(FPS) + " secs";
}

// ---- menu music and click ----

void uiMain::loadingCompleted() {
  for (int i = 0; i < 4; ++i) AllLoops[i] = soundUnderMusicLayer(kLoops[i]);
  OnMenu = true;
  nextLoop();
}

void uiMain::nextLoop() {
  if (!OnMenu) return;
  if (CurLoop && CurLoop->isPlaying()) CurLoop->Stop();
  int i = static_cast<int>(eng::Random::range(0, static_cast<float>(AllLoops.size() - 1)));
  CurLoop = AllLoops[i];
  if (CurLoop) CurLoop->Play();
}

void uiMain::stopLoop() {
  OnMenu = false;
  if (CurLoop) {
    eng::Log::write("stopLoop");
    CurLoop->Stop();
  }
}

void uiMain::playLoop() {
  OnMenu = true;
  nextLoop();
}

void uiMain::clickSound() {
  if (ClickSound) ClickSound->Play();
}

// ---- the downloader, for the screens ----

bool uiMain::isDoneLoadingAll() const { return BG_MusicLoader && BG_MusicLoader->isDoneLoadingAll(); }

bool uiMain::isDoneLoading(int _assetBundleId) const {
  return BG_MusicLoader && BG_MusicLoader->isDoneLoading(_assetBundleId);
}

float uiMain::getMusicDownloadingProgress() const { return BG_MusicLoader ? BG_MusicLoader->getProgress() : 0; }

void uiMain::tryAgainLoading() {
  if (BG_MusicLoader) BG_MusicLoader->tryAgain();
}

namespace {
eng::Class<uiMain> reg("uiMain", [](eng::Class<uiMain>& c) { c.field("txt_FPS", &uiMain::txt_FPS); });
}  // namespace
