#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/Game.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Headless.h"
#include "gameplay/GameCam.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/SongManager.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/Songs.h"

namespace rdtest {

// What the engine reported, in order.
struct Reports : InGameReports {
  struct Hit {
    float t;
    NoteData* note;
    double stamp;  // the dispatched touch's timestamp
  };
  std::vector<Hit> hits;
  std::vector<int> misses;  // lanes
  int ticks = 0;
  std::vector<std::pair<int, NoteData*>> opponent;
  std::vector<bool> over;
  int inits = 0;
  bool aiAhead = false;
  void init(std::shared_ptr<OpponentAi>, std::shared_ptr<MusicData>) override { ++inits; }
  void successNote(float t, NoteData& n) override {
    hits.push_back({t, &n, eng::Input::dispatching() ? eng::Input::dispatchTimestamp() : -1});
  }
  void missedNote(int lane) override { misses.push_back(lane); }
  void holdingNote() override { ++ticks; }
  void opponentNoteInResult(int r, NoteData& n) override { opponent.emplace_back(r, &n); }
  void songOver(bool practice) override { over.push_back(practice); }
  bool isAI_ptsHigher() override { return aiAhead; }
};

// The stage scene booted headless, its song engine driven frame by frame with touches stamped between frames.
class SongTest : public ScreensTest {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    ScreensTest::SetUp();
    m = boot();
    ASSERT_TRUE(m && Game::songManager);
    ASSERT_TRUE(waitFor([] { return exists("uiWelcomeNewPlayer"); }));
    e().Observer = &reports;
  }
  void TearDown() override {
    if (Game::songManager) Game::songManager->Observer = nullptr;
    ScreensTest::TearDown();
  }
  static SongManager& e() { return *Game::songManager; }

  // A song of `seconds` of silence in music pack 9 (the pack as the downloader stores it), with its chart.
  static std::shared_ptr<TestSong> packSong(int id, float seconds, std::vector<TestSong::Note> chart, int difficulty) {
    return silentSong(id, seconds, std::move(chart), difficulty);
  }
  // Starts the song and steps until the engine runs (the count-in has begun).
  void start(std::shared_ptr<MusicData> song, bool practice = true, std::shared_ptr<OpponentAi> opp = nullptr) {
    e().init(std::move(song), practice, std::move(opp));
    ASSERT_TRUE(eng::Headless::stepUntil([] { return Game::songManager->Active; }, kDt, 120));
  }
  // Device seconds at song time 0: when the count-in's first sample is heard.
  static double songStart() {
    return static_cast<double>(e().DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();
  }
  // The device moment of a song time.
  static double stampOf(float songT) { return songStart() + songT; }
  // Steps frames of `dt` until the next frame would pass song time `t` (so a touch at `t` lands in it).
  static void runUntilBefore(float t, float dt = kDt) {
    while (eng::Headless::clock() + dt < stampOf(t)) eng::Headless::step(dt);
  }
  static void runTo(float t, float dt = kDt) {
    while (eng::Headless::clock() < stampOf(t)) eng::Headless::step(dt);
  }
  // The screen point of a point on the stage floor.
  static eng::Vec2 onStage(float x, float z = 0) {
    eng::Vec3 p = Game::Cam->getScreenPosition({x, 0, z});
    return {p.x, p.y};
  }
  static eng::Vec2 onLane(int lane, float z = 0) { return onStage(e().NotePosX[static_cast<size_t>(lane)], z); }
  // A finger lands at song time `t` on a stage point (between two frames), and the frame runs.
  static void pressAt(int finger, float t, eng::Vec2 where, float dt = kDt) {
    runUntilBefore(t, dt);
    eng::Headless::touchDown(finger, where, stampOf(t));
    eng::Headless::step(dt);
  }
  // A tap: pressed at `t`, lifted in the next frame.
  static void tapAt(int finger, float t, eng::Vec2 where, float dt = kDt) {
    pressAt(finger, t, where, dt);
    eng::Headless::touchUp(finger);
    eng::Headless::step(dt);
  }
  static NoteData& note(const MusicData& s, size_t i) { return *s.Notes.at(i); }

  eng::Ref<uiMain> m;
  Reports reports;
};

}  // namespace rdtest
