#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "core/Game.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlPng.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "engine/ui/RectLayout.h"
#include "flow/uiMain.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiComboBar.h"
#include "screens/song/uiInGame.h"
#include "screens/song/uiPauseGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Songs.h"
#include "ui/GameGUI.h"

namespace {

// Counts what the engine judged.
struct Tally : InGameReports {
  int hits = 0, misses = 0, ticks = 0;
  void successNote(float, NoteData&) override { ++hits; }
  void missedNote(int) override { ++misses; }
  void holdingNote() override { ++ticks; }
};

// A key press or release to send when the song clock reaches `at`.
struct KeyEvent {
  float at;
  char key;
  bool down;
};

std::string shotDir() {
  const char* d = std::getenv("RD_SCREENSHOT_DIR");
  std::string dir = d && *d ? d : rdtest::tempDir("desktop");
  std::filesystem::create_directories(dir);
  return dir;
}

int liveParticles() {
  int n = 0;
  for (auto* ps : eng::ParticleSystem::all())
    if (ps->isActiveAndEnabled()) n += ps->particleCount();
  return n;
}

// A click of the mouse on a button where it shows in the window: down now, up `upAfter` frames later.
struct Click {
  int x = 0, y = 0, upIn = -1;
  bool at(const std::string& path) {
    auto b = eng::findObject(path);
    auto c = b ? eng::RectLayout::screenCenter(*b) : std::nullopt;
    if (!c) return false;
    x = static_cast<int>(c->x);
    y = static_cast<int>(static_cast<float>(eng::Screen::height()) - c->y);
    eng::SdlEvents::queueMouse(eng::SdlEvents::Move, x, y, eng::SdlEvents::ticks());
    eng::SdlEvents::queueMouse(eng::SdlEvents::Down, x, y, eng::SdlEvents::ticks());
    upIn = 3;
    return true;
  }
  void frame() {
    if (upIn > 0 && --upIn == 0) eng::SdlEvents::queueMouse(eng::SdlEvents::Up, x, y, eng::SdlEvents::ticks());
  }
};

// The share of points of a window picture above the stage floor that differ from the same points of the
// backdrop the stage shows at its start (a picture of smooth light, stretched over the window).
float shareUnlikeTheBackdrop(const std::string& shot) {
  int w = 0, h = 0, tw = 0, th = 0;
  std::vector<uint32_t> px, texels;
  if (!eng::readPng(shot, w, h, px) ||
      !eng::readPng(eng::Resources::fileFor("Sprites/Backdrops/bg0", ".png"), tw, th, texels))
    return 1;
  int points = 0, unlike = 0;
  for (float fy : {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f})
    for (int x = 4; x < w - 4; x += 8) {
      int y = static_cast<int>(fy * static_cast<float>(h));
      uint32_t a = px[static_cast<size_t>(y * w + x)];
      uint32_t b = texels[static_cast<size_t>((y * th / h) * tw + x * tw / w)];
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
      ++points;
      if (most > 10) ++unlike;
    }
  return static_cast<float>(unlike) / static_cast<float>(points);
}

int notesOnStage(const SongManager& e) {
  return static_cast<int>(std::count_if(e.Notes.begin(), e.Notes.end(), [](const auto& n) {
    return !n->Destroyed && n->Obj && n->Obj->transform.localPosition.z < 12;
  }));
}

// The real stage scene in the real window: a practice run of a song with holds, played through the keys D F
// J K as SDL delivers key events (each stamped with the moment of the press), on SDL's audio device.
// `driver`: the renderer asked of SDL ("" for the one SDL picks). `timing`: nearly every note is hit, which
// asks for a steady frame rate (the software renderer's depends on the machine).
void playASongOnTheStage(const std::string& driver, bool timing) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card under the virtual display: SDL's own silent device
  if (!driver.empty()) setenv("SDL_RENDER_DRIVER", driver.c_str(), 1);
  std::string dir = shotDir();
  std::string shotFile = dir + "/stage-mid-song" + (driver.empty() ? "" : "-" + driver) + ".png";
  std::string backdropFile = dir + "/stage-backdrop" + (driver.empty() ? "" : "-" + driver) + ".png";
  std::filesystem::remove(shotFile);
  std::filesystem::remove(backdropFile);
  eng::SdlOptions opt;
  opt.title = "RiffDuel stage test";
  opt.maxFrames = 60 * 90;
  Tally tally;
  std::vector<KeyEvent> keys;
  size_t nextKey = 0;
  long frame = 0;
  bool started = false, shot = false, sdlAudio = false;
  float lastSongTime = 0;
  std::string song;
  int rc = eng::SdlApp::run(opt, [&] {
    eng::Engine::reset();
    ASSERT_TRUE(eng::SceneManager::loadScene("SceneStage"));
    eng::Engine::addFrameStep(
        eng::Engine::AfterHooks, 100,
        [&] {
          ++frame;
          auto& e = Game::songManager;
          // The bare stage first: the screens put away, its backdrop over the whole window.
          if (frame == 8)
            for (const auto& c : GameGUI::CanvasRoot->children()) c->setActive(false);
          if (frame == 14) eng::SdlApp::requestScreenshot(backdropFile);
          if (!started && frame == 20 && ui::Main && e) {
            started = true;
            sdlAudio = dynamic_cast<eng::SdlAudioDevice*>(&eng::Audio::device()) != nullptr;
            // A song of a music pack, the pack as the downloader would have stored it, at the hardest
            // difficulty whose chart holds early on.
            auto s = GameSongs::getMusicData(3);
            ASSERT_TRUE(rdtest::storeBuiltPack(s->AssetBundleId));
            for (int d = 4; d >= 1; --d) {
              s->DifficultyLevel = d;
              s->init();
              if (std::any_of(s->Notes.begin(), s->Notes.end(),
                              [](const auto& n) { return n->holdtime > 0 && n->hittime < 40; }))
                break;
            }
            song = s->MusicTitle;
            e->Observer = &tally;
            ui::Main->playPractice(s);
            // Every note pressed at its hit time, holds held to their end, as a player with four fingers.
            const char lane[] = {0, 'd', 'f', 'j', 'k'};
            for (const auto& n : s->Notes) {
              float hit = 4 + n->hittime;
              keys.push_back({hit, lane[n->index], true});
              keys.push_back({hit + std::max(n->holdtime + 0.03f, 0.06f), lane[n->index], false});
            }
            std::stable_sort(keys.begin(), keys.end(),
                             [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
            return;
          }
          if (!started || !e || !e->Active) return;
          // The screens that lead to a song are not part of the game yet: what the first start shows (the
          // offline notice, as no account service runs here) is put away.
          for (const auto& c : GameGUI::CanvasRoot->children()) c->setActive(false);
          float t = e->songTime();
          lastSongTime = t;
          // Events of the last frame, stamped with when they happened.
          uint32_t now = eng::SdlEvents::ticks();
          while (nextKey < keys.size() && keys[nextKey].at <= t) {
            const KeyEvent& k = keys[nextKey++];
            uint32_t ago = static_cast<uint32_t>(std::lround((t - k.at) * 1000));
            eng::SdlEvents::queueLetter(k.key, k.down, now - std::min(ago, now));
          }
          bool holding = std::any_of(e->ActiveHolds.begin(), e->ActiveHolds.end(), [](const auto& h) { return h; });
          if (!shot && holding && notesOnStage(*e) >= 5 && liveParticles() > 10 && t > 12) {
            shot = true;
            eng::SdlApp::requestScreenshot(shotFile);
          }
          if (shot && t > 60) eng::SdlApp::stop();
        },
        "test.stage");
  });
  eng::Engine::removeFrameStep("test.stage");
  if (!driver.empty()) unsetenv("SDL_RENDER_DRIVER");
  if (!driver.empty()) {
    EXPECT_EQ(eng::SdlApp::rendererName(), driver);
  }
  EXPECT_EQ(rc, 0);
  EXPECT_LE(shareUnlikeTheBackdrop(backdropFile), 0.02f)
      << "the backdrop is not drawn as its picture: " << backdropFile;
  EXPECT_TRUE(started);
  EXPECT_TRUE(sdlAudio) << "the song did not play on SDL's audio device";
  EXPECT_GT(lastSongTime, 12) << song;
  EXPECT_TRUE(shot) << "no frame showed notes, a held trail and an effect together";
  EXPECT_TRUE(std::filesystem::exists(shotFile));
  // Key events come stamped in whole milliseconds and pass through the window's event queue: nearly every
  // note is still hit.
  EXPECT_GT(tally.hits, 0);
  EXPECT_GT(tally.ticks, 0);
  if (timing) {
    EXPECT_LE(tally.misses, tally.hits / 20)
        << tally.hits << " hits in " << frame << " frames, song time " << lastSongTime;
  }
  Game::songManager.reset();
  eng::Engine::reset();
}

TEST(StageWindow, ASongPlaysOnTheStageWithItsNotesTrailsLightsAndEffects) {
  if (!std::getenv("RD_DESKTOP_TEST")) GTEST_SKIP() << "runs as desktop.window_under_xvfb";
  ASSERT_TRUE(eng::SdlApp::displayAvailable());
  playASongOnTheStage("", true);
}

// Where no GPU driver exists SDL falls back to its software renderer: the stage plays on it as well.
TEST(StageWindow, ASongPlaysOnTheStageWithSdlsSoftwareRenderer) {
  if (!std::getenv("RD_DESKTOP_TEST")) GTEST_SKIP() << "runs as desktop.window_under_xvfb";
  ASSERT_TRUE(eng::SdlApp::displayAvailable());
  playASongOnTheStage("software", false);
}

// A whole duel in the real window against a band of the roster: the in-song screen over the stage while
// every note is played through the keys, a pause and a continue by mouse clicks on the screen's buttons,
// and the song settled into the profile at its end. The song is cut to 45 s so that the run stays short.
TEST(StageWindow, ADuelPlaysToItsEndOnTheInSongScreen) {
  if (!std::getenv("RD_DESKTOP_TEST")) GTEST_SKIP() << "runs as desktop.window_under_xvfb";
  ASSERT_TRUE(eng::SdlApp::displayAvailable());
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string dir = shotDir();
  for (const char* f : {"/uiInGame.png", "/uiPauseGame.png"}) std::filesystem::remove(dir + f);
  eng::SdlOptions opt;
  opt.title = "RiffDuel duel test";
  opt.maxFrames = 60 * 120;
  Tally tally;
  std::vector<KeyEvent> keys;
  size_t nextKey = 0;
  long frame = 0, overAt = -1;
  bool started = false, shotSong = false, paused = false, shotPause = false, continued = false;
  float pausedAt = -1, pauseSeen = -1, continuedAt = -1;
  int pointsAtShot = -1, wins = -1, total = -1, opp = -1, streakFrames = 0;
  std::string pointsLabel, doneAt;
  Click click;
  std::shared_ptr<MusicData> song;
  float fullLength = 0;
  int rc = eng::SdlApp::run(opt, [&] {
    eng::Engine::reset();
    ASSERT_TRUE(eng::SceneManager::loadScene("SceneStage"));
    eng::Engine::addFrameStep(
        eng::Engine::AfterHooks, 100,
        [&] {
          ++frame;
          click.frame();
          auto& e = Game::songManager;
          if (!started && frame == 20 && ui::Main && e) {
            started = true;
            // What the first start shows (the offline notice: no account service runs here) is put away.
            for (const auto& c : GameGUI::CanvasRoot->children()) c->setActive(false);
            GameAPI::player()->BandTitle = "The Night Owls";
            song = GameSongs::getMusicData(3);
            ASSERT_TRUE(rdtest::storeBuiltPack(song->AssetBundleId));
            song->DifficultyLevel = 3;
            song->init();
            fullLength = song->musicTotalTime;
            song->musicTotalTime = 45;
            e->Observer = &tally;
            ui::Main->play(song, Opponents::AllOpponents.at(40));
            const char lane[] = {0, 'd', 'f', 'j', 'k'};
            for (const auto& n : song->Notes) {
              float hit = 4 + n->hittime;
              keys.push_back({hit, lane[n->index], true});
              keys.push_back({hit + std::max(n->holdtime + 0.03f, 0.06f), lane[n->index], false});
            }
            std::stable_sort(keys.begin(), keys.end(),
                             [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
            return;
          }
          if (!started || !e) return;
          // Nothing but the song's own screens over the stage.
          for (const auto& c : GameGUI::CanvasRoot->children())
            if (c->name != "uiInGame" && c->name != "uiPauseGame") c->setActive(false);
          auto screen = uiInGame::Instance;
          if (screen && screen->settled() && overAt < 0) {
            overAt = frame;
            wins = GameAPI::player()->NbWonBattles;
            total = screen->totalPoints;
            opp = screen->oppPoints;
          }
          if (overAt > 0 && frame > overAt + 90) eng::SdlApp::stop();

          if (!e->Active || !screen) return;
          float t = e->songTime();
          uint32_t now = eng::SdlEvents::ticks();
          while (nextKey < keys.size() && keys[nextKey].at <= t) {
            const KeyEvent& k = keys[nextKey++];
            uint32_t ago = static_cast<uint32_t>(std::lround((t - k.at) * 1000));
            eng::SdlEvents::queueLetter(k.key, k.down, now - std::min(ago, now));
          }
          // Mid-song with a streak word growing over the notes.
          bool streakWord = false;
          for (int k = 0; k < 4; ++k) streakWord = streakWord || screen->streakTexts(k).live() > 0;
          if (streakWord)
            ++streakFrames;
          else
            streakFrames = 0;
          if (!shotSong && t > 10 && streakFrames == 7 && notesOnStage(*e) >= 3) {
            shotSong = true;
            pointsAtShot = screen->totalPoints;
            pointsLabel = screen->titleMyPoints ? screen->titleMyPoints->text : "";
            eng::SdlApp::requestScreenshot(dir + "/uiInGame.png");
            return;
          }
          // A pause between two notes, a look at the box, and on.
          if (shotSong && !paused && t > 20 && (nextKey >= keys.size() || keys[nextKey].at > t + 0.25f) &&
              std::none_of(e->ActiveHolds.begin(), e->ActiveHolds.end(), [](const auto& h) { return h; })) {
            paused = click.at("Canvas GUI/uiInGame/btnPause");
          }
        },
        "test.duel");
    // The pause box is looked at and left while the song engine is inactive: a step of its own.
    eng::Engine::addFrameStep(
        eng::Engine::AfterHooks, 101,
        [&] {
          auto& e = Game::songManager;
          if (!paused || continued || !e) return;
          // The position the pause holds, taken once it took hold: the click itself spans frames.
          if (e->isPaused() && pauseSeen < 0) {
            pauseSeen = static_cast<float>(frame);
            pausedAt = e->songTime();
          }
          if (pauseSeen < 0 || frame < pauseSeen + 60) return;
          if (!shotPause) {
            shotPause = true;
            eng::SdlApp::requestScreenshot(dir + "/uiPauseGame.png");
            return;
          }
          if (frame > pauseSeen + 70 && click.upIn <= 0) {
            continued = click.at("Canvas GUI/uiPauseGame/btnContinue");
            continuedAt = e->songTime();
          }
        },
        "test.duel.pause");
  });
  eng::Engine::removeFrameStep("test.duel");
  eng::Engine::removeFrameStep("test.duel.pause");
  if (song) song->musicTotalTime = fullLength;
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(shotSong) << "no frame showed notes and effects under the screen";
  EXPECT_TRUE(std::filesystem::exists(dir + "/uiInGame.png"));
  EXPECT_EQ(pointsLabel, std::to_string(pointsAtShot));
  EXPECT_GT(pointsAtShot, 0);
  // Paused and continued by clicks on the screen's buttons; the song stood still between them.
  EXPECT_TRUE(paused && shotPause && continued)
      << "paused " << paused << " at " << pausedAt << ", seen " << pauseSeen << ", shot " << shotPause;
  EXPECT_TRUE(std::filesystem::exists(dir + "/uiPauseGame.png"));
  EXPECT_NEAR(continuedAt, pausedAt, 0.1f);
  // Played to its end and settled: every note hit through the window's keys wins against the band.
  ASSERT_GT(overAt, 0) << "the song did not end";
  EXPECT_LE(tally.misses, tally.hits / 20) << tally.hits << " hits";
  EXPECT_GT(total, opp);
  EXPECT_EQ(wins, 1);
  Game::songManager.reset();
  eng::Engine::reset();
}

}  // namespace
#endif
