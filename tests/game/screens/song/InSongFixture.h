#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogues/Opponents.h"
#include "core/Game.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Headless.h"
#include "gameplay/GameCam.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "tests/game/gameplay/SongFixture.h"
#include "tests/support/ScreensFixture.h"

namespace rdtest {

// The stage booted headless with a returning player's account on the local service (the band hired and on
// stage), a song of a test pack played on it frame by frame, and the in-song screen read as a player sees it.
class InSongTest : public ScreensTest {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    ScreensTest::SetUp();
    storeAccount();
    m = boot();
    ASSERT_TRUE(m && Game::songManager);
    // Home, where a player starts a song from.
    ASSERT_TRUE(welcomeBackToMenu(hireStartingBand));
  }
  static SongManager& e() { return *Game::songManager; }
  static uiInGame& screen() { return *uiInGame::Instance; }
  static PlayerData& player() { return *GameAPI::player(); }

  // A song of `seconds` of silence in music pack 9 with its chart (lane, time, hold in seconds of audio).
  static std::shared_ptr<TestSong> song(float seconds, std::vector<TestSong::Note> chart, int difficulty, int id = 7) {
    auto s = silentSong(id, seconds, std::move(chart), difficulty);
    s->MusicTitle = "Test Song";
    return s;
  }
  // A computer band of the roster that plays every note with the given chances.
  static std::shared_ptr<OpponentAi> band(float hit = 0.5f, float tap = 0.5f) {
    auto none = std::make_shared<std::vector<int>>();
    auto b = std::make_shared<OpponentAi>("The Rivals", 0, tap * 100, none, none, none, none);
    b->HitPrecision = hit;
    return b;
  }
  // Starts the song as the versus screen does (or as the practice screen does) and steps until it runs.
  void start(std::shared_ptr<MusicData> s, std::shared_ptr<OpponentAi> opp = nullptr, bool practice = false) {
    if (practice)
      m->playPractice(std::move(s));
    else
      m->play(std::move(s), opp ? std::move(opp) : band());
    ASSERT_TRUE(eng::Headless::stepUntil([] { return Game::songManager->Active; }, kDt, 120));
    ASSERT_TRUE(uiInGame::Instance);
  }
  // The device moment of a song time, and frame steps up to it.
  static double songStart() {
    // A song replaced or stopped under the test fails it here rather than ending the program.
    if (!e().DrumStick || !e().DrumStick->voice()) {
      ADD_FAILURE() << "no song is playing";
      return 0;
    }
    return static_cast<double>(e().DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();
  }
  static double stampOf(float songT) { return songStart() + songT; }
  static void runUntilBefore(float t) {
    while (eng::Headless::clock() + kDt < stampOf(t)) eng::Headless::step(kDt);
  }
  static void runTo(float t) {
    while (eng::Headless::clock() < stampOf(t)) eng::Headless::step(kDt);
  }
  static eng::Vec2 onLane(int lane) {
    eng::Vec3 p = Game::Cam->getScreenPosition({e().NotePosX[static_cast<size_t>(lane)], 0, 0});
    return {p.x, p.y};
  }
  // A finger taps a lane at song time `t`: down between two frames, up in the next.
  static void tapAt(int lane, float t) {
    runUntilBefore(t);
    eng::Headless::touchDown(lane, onLane(lane), stampOf(t));
    eng::Headless::step(kDt);
    eng::Headless::touchUp(lane);
    eng::Headless::step(kDt);
  }
  // Steps until the song clock reaches `t`, however long the song stood paused.
  static void runSongTo(float t) {
    while (Game::songManager->Active && e().songTime() < t) eng::Headless::step(kDt);
  }
  // Steps until the song has ended and been settled.
  static bool playToEnd() {
    return eng::Headless::stepUntil([] { return uiInGame::Instance && uiInGame::Instance->settled(); }, kDt, 60 * 600);
  }
  // A label of the in-song screen as a player reads it.
  static std::string label(const std::string& child) { return shown("uiInGame/" + child); }

  eng::Ref<uiMain> m;
};

}  // namespace rdtest
