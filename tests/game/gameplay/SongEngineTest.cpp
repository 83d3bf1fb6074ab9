#include <gtest/gtest.h>

#include <cmath>

#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "engine/input/Input.h"
#include "engine/render/Space.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "gameplay/GameStageBeatBand.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/StagePool.h"
#include "tests/game/gameplay/SongFixture.h"

using namespace eng;
using rdtest::TestSong;

namespace {

class SongEngine : public rdtest::SongTest {};

TEST_F(SongEngine, TravelTimeWindowLanesAndBandsFollowTheDifficulty) {
  struct Case {
    int songId, difficulty;
    float slide, window;
    std::array<float, 5> x;
  } cases[] = {
      {4, 1, 5.0f, 0.4f, {0, -2, 0, 2, 0}},    // built-in audio: the longer Easy travel
      {3, 1, 4.5f, 0.4f, {0, -2, 0, 2, 0}},    // a pack song
      {4, 2, 3.3f, 0.2f, {0, -3, -1, 1, 3}},   //
      {3, 3, 2.5f, 0.15f, {0, -3, -1, 1, 3}},  //
      {4, 4, 2.0f, 0.12f, {0, -3, -1, 1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.songId) + " at " + std::to_string(c.difficulty));
    auto song = rdtest::SongTest::packSong(c.songId, 20, {{1, 6, 0}}, c.difficulty);
    if (SongManager::isBuiltInSong(c.songId)) {
      song->MusicFileEmplacement = GameSongs::getMusicData(c.songId)->MusicFileEmplacement;
      song->AssetBundleId = 0;
    }
    Log::clearCaptured();
    start(song);
    EXPECT_FLOAT_EQ(e().TimeToSlide, c.slide);
    EXPECT_FLOAT_EQ(e().InputOffsetT, c.window);
    EXPECT_FLOAT_EQ(e().TimeToDistance, 25 / c.slide);
    EXPECT_EQ(e().NotePosX, c.x);
    EXPECT_TRUE(Log::contains("Time to slide " + num::formatGeneral(c.slide)));
    for (size_t lane = 1; lane <= 3; ++lane)
      EXPECT_FLOAT_EQ(worldPosition(e().SuccessBands[lane]->gameObject()).x, c.x[lane]) << lane;
    EXPECT_FLOAT_EQ(worldPosition(e().SuccessBands[4]->gameObject()).x, 3);  // never moved
    // The stage of the difficulty, the game camera tilted onto it, the lane keys on its lanes.
    EXPECT_EQ(Game::sceneObjects->StageEasy->activeSelf(), c.difficulty == 1);
    EXPECT_EQ(Game::sceneObjects->Stage->activeSelf(), c.difficulty != 1);
    EXPECT_FLOAT_EQ(Game::Cam->gameObject().transform.localEulerAngles.x, 40.84f);
    EXPECT_TRUE(KeyTouches::bound('d') && KeyTouches::bound('f') && KeyTouches::bound('j'));
    EXPECT_EQ(KeyTouches::bound('k'), c.difficulty != 1);
    e().quitGame();
  }
}

TEST_F(SongEngine, ANoteSpawnsUpTheLaneAndReachesTheHitLineAtItsHitTime) {
  // Difficulty 2: travel 3.3 s, window 0.2 s. A note at 2 s is due at 2.7 s, still in the count-in.
  auto song = packSong(3, 20, {{2, 2, 0}}, 2);
  start(song);
  NoteData& n = note(*song, 0);
  runTo(2.69f);
  EXPECT_FALSE(n.Obj);
  runTo(2.71f);
  ASSERT_TRUE(n.Obj);
  EXPECT_TRUE(e().Intro);
  EXPECT_FLOAT_EQ(n.T0, 2.7f);
  EXPECT_FLOAT_EQ(n.SuccTime, 5.8f);
  EXPECT_FLOAT_EQ(n.FailTime, 6.2f);
  EXPECT_EQ(n.Pos0, (Vec3{-1, 0.1f, 25}));
  EXPECT_EQ(n.Pos1, (Vec3{-1, 0.1f, 0}));
  EXPECT_NEAR(n.Obj->transform.localPosition.z, 25, 0.2f);
  runTo(6);  // its hit time on the song clock, after the count-in
  EXPECT_FALSE(e().Intro);
  EXPECT_NEAR(n.Obj->transform.localPosition.z, 0, 0.2f);
  EXPECT_FLOAT_EQ(n.Obj->transform.localPosition.x, -1);
}

TEST_F(SongEngine, TheAudioStartsFourSecondsAfterTheCountIn) {
  auto song = packSong(3, 20, {{1, 10, 0}}, 3);
  start(song);
  double rate = Audio::mixer().sampleRate();
  EXPECT_EQ(e().Source->voice()->startFrame - e().DrumStick->voice()->startFrame, static_cast<int64_t>(4 * rate));
  runTo(2);
  EXPECT_TRUE(e().Intro);
  EXPECT_FLOAT_EQ(e().audioTime(), 0);
  EXPECT_FLOAT_EQ(e().getSongCompletion(), 0);
  EXPECT_EQ(e().getSongTimeLeft(), "0:20");
  EXPECT_NEAR(e().songTime(), 2, 0.02f);
  runTo(5);
  EXPECT_FALSE(e().Intro);
  EXPECT_NEAR(e().audioTime(), 1, 0.02f);
  EXPECT_NEAR(e().songTime(), 5, 0.02f);
  EXPECT_NEAR(e().getSongCompletion(), 0.05f, 0.002f);
}

TEST_F(SongEngine, TimeLeftShowsMinutesAndRoundedSeconds) {
  auto song = packSong(3, 30, {{1, 20, 0}}, 2);
  start(song);
  runTo(6);  // two seconds of audio
  struct Case {
    float left;
    const char* text;
  } cases[] = {{59.6f, "1:00"}, {9.2f, "0:09"}, {600, "10:00"}, {125.4f, "2:05"}, {0.4f, "0:00"}};
  for (const auto& c : cases) {
    song->musicTotalTime = e().audioTime() + c.left;
    EXPECT_EQ(e().getSongTimeLeft(), c.text) << c.left;
  }
  song->musicTotalTime = e().audioTime();
  EXPECT_EQ(e().getSongTimeLeft(), "0:00");
  EXPECT_FLOAT_EQ(e().getSongCompletion(), 1);
}

TEST_F(SongEngine, ProgressIsReportedByQuartersAndTheEndOnce) {
  auto song = packSong(3, 200, {{1, 10, 0}}, 2);
  start(song, false, Opponents::AllOpponents.at(3));
  EXPECT_EQ(e().songCurStage, 0);
  std::vector<std::pair<int, float>> changes;  // stage, audio time when seen
  int last = 0;
  while (e().Active) {
    Headless::step(0.25f);
    if (e().songCurStage != last) changes.emplace_back(last = e().songCurStage, e().audioTime());
  }
  ASSERT_EQ(changes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(changes[static_cast<size_t>(i)].first, i + 1);
    EXPECT_GT(changes[static_cast<size_t>(i)].second, 50.0f * static_cast<float>(i + 1));
    EXPECT_LT(changes[static_cast<size_t>(i)].second, 50.0f * static_cast<float>(i + 1) + 0.3f);
  }
  EXPECT_EQ(changes[3].first, 4);
  EXPECT_TRUE(Log::contains("Music Over"));
  EXPECT_EQ(reports.over, (std::vector<bool>{false}));
  EXPECT_FALSE(e().AudioPrefab);
  EXPECT_FALSE(KeyTouches::bound('d'));
}

TEST_F(SongEngine, AudioThatStopsEarlyEndsTheSongWhenItsTimeReadsZeroAgain) {
  auto song = packSong(3, 20, {{1, 6, 0}}, 2);
  start(song);
  runTo(6);
  e().Source->Stop();
  Headless::step();
  EXPECT_FALSE(e().Active);
  EXPECT_EQ(reports.over.size(), 1u);
}

TEST_F(SongEngine, ATouchCountsInsideTheWindowOnlyAndAMissIsCountedOnce) {
  // Difficulty 2: the window is 0.2 s either side of the hit time 7 (song clock 11).
  struct Case {
    float from;  // seconds from the hit time
    int hits;
    std::vector<int> misses;
  } cases[] = {
      {-0.199f, 1, {}},   {0.199f, 1, {}},
      {0, 1, {}},         {-0.21f, 0, {2, 2}},  // a touch on an empty lane, then the note closes untouched
      {0.21f, 0, {2, 2}},                       // judged first in its frame: too late; then the window closes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    reports = {};
    auto song = packSong(3, 20, {{2, 7, 0}}, 2);
    start(song);
    tapAt(0, 11 + c.from, onLane(2));
    runTo(11.3f);
    EXPECT_EQ(static_cast<int>(reports.hits.size()), c.hits);
    EXPECT_EQ(reports.misses, c.misses);
    NoteData& n = note(*song, 0);
    EXPECT_EQ(n.Success, c.hits == 1);
    EXPECT_EQ(n.Failed, c.hits == 0);
    if (c.hits == 0) {
      // The missed note slides on past the hit line and leaves below z -5.
      EXPECT_FALSE(n.Destroyed);
      EXPECT_LT(n.Obj->transform.localPosition.z, 0);
      runTo(11 + 0.2f + 5 / e().TimeToDistance + 0.1f);
      EXPECT_TRUE(n.Destroyed && n.Remove);
      Headless::step();
      EXPECT_TRUE(e().Notes.empty());
    }
    e().quitGame();
  }
}

TEST_F(SongEngine, ATouchBelongsToTheLaneWhoseZoneItIsIn) {
  struct Case {
    int difficulty;
    float x, z;
    int hits;
    std::vector<int> misses;  // up to the note's own miss, by lane
  } cases[] = {
      {2, -1.55f, 0, 1, {}},   // 0.55 beside lane 2
      {2, -1, 0.55f, 1, {}},   // 0.55 up the lane
      {2, -0.35f, 0, 0, {2}},  // between lanes: nothing, then the note's miss
      {2, -1, 0.7f, 0, {2}},   // too far from the hit line: nothing
      {2, 3, 0, 0, {4, 2}},    // an empty lane: its miss, then the note's
      {1, 0, 0, 1, {}},        // difficulty 1: x 0 is lane 2
      {1, 0.05f, 0.1f, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    reports = {};
    auto song = packSong(3, 20, {{2, 7, 0}}, c.difficulty);
    start(song);
    tapAt(0, 11, onStage(c.x, c.z));
    runTo(12);
    EXPECT_EQ(static_cast<int>(reports.hits.size()), c.hits);
    EXPECT_EQ(reports.misses, c.misses);
    e().quitGame();
  }
}

TEST_F(SongEngine, ATouchTakesOneNoteOfItsLaneAndAChordNeedsAFingerPerLane) {
  auto song = packSong(3, 20, {{1, 7, 0}, {1, 7.1f, 0}, {3, 8, 0}, {1, 8, 0}}, 2);
  start(song);
  tapAt(0, 11.05f, onLane(1));
  ASSERT_EQ(reports.hits.size(), 1u);
  EXPECT_EQ(reports.hits[0].note, &note(*song, 0));  // the earlier of the two in the window
  tapAt(1, 11.1f, onLane(1));
  ASSERT_EQ(reports.hits.size(), 2u);
  EXPECT_EQ(reports.hits[1].note, &note(*song, 1));
  // The chord on lanes 1 and 3: one finger on lane 1 leaves lane 3's note to be missed.
  tapAt(2, 12, onLane(1));
  runTo(12.5f);
  EXPECT_EQ(reports.hits.size(), 3u);
  EXPECT_EQ(reports.hits[2].note, &note(*song, 3));
  EXPECT_EQ(reports.misses, (std::vector<int>{3}));
}

TEST_F(SongEngine, ATouchIsJudgedAtTheAudioTimeOfItsOwnTimestamp) {
  for (float dt : {1.0f / 60, 1.0f / 20}) {
    SCOPED_TRACE(dt);
    reports = {};
    auto song = packSong(3, 20, {{2, 7, 0}, {3, 8, 0}}, 4);
    start(song);
    // Each finger lands a little before the frame that sees it: judged when it landed, not at the frame.
    for (auto [lane, at] : {std::pair{2, 11.0f}, std::pair{3, 12.03f}}) {
      runUntilBefore(at, dt);
      float frameEnd = static_cast<float>(Headless::clock() + dt - songStart());
      Headless::touchDown(lane, onLane(lane), stampOf(at));
      Headless::step(dt);
      Headless::touchUp(lane);
      ASSERT_FALSE(reports.hits.empty());
      EXPECT_NEAR(reports.hits.back().t, at, 1e-4f);
      EXPECT_GT(frameEnd - at, 0);
      Headless::step(dt);
    }
    EXPECT_EQ(reports.hits.size(), 2u);
    e().quitGame();
  }
}

TEST_F(SongEngine, TheOpponentPlaysEachNoteWhenItsWindowOpensButNotInPractice) {
  Random::seed(5);
  auto opp = Opponents::AllOpponents.at(10);
  // A tap judged in the very frame its window opens goes before the opponent sees it; a hold pressed then
  // is still handed over.
  auto song = packSong(3, 20, {{1, 7, 0}, {2, 8, 0}, {3, 9, 1}}, 2);
  start(song, false, opp);
  runTo(11.5f);
  ASSERT_EQ(reports.opponent.size(), 1u);
  EXPECT_EQ(reports.opponent[0].second, &note(*song, 0));
  EXPECT_TRUE(note(*song, 0).GivenToOpponent);
  for (int lane : {2, 3}) {
    float succ = 4 + 8 + static_cast<float>(lane - 2) - 0.2f;
    pressAt(lane, succ + 0.0005f, onLane(lane));
    EXPECT_TRUE(note(*song, static_cast<size_t>(lane - 1)).Success || note(*song, static_cast<size_t>(lane - 1)).Hold);
  }
  EXPECT_EQ(reports.opponent.size(), 2u);
  EXPECT_EQ(reports.opponent[1].second, &note(*song, 2));
  EXPECT_FALSE(note(*song, 1).GivenToOpponent);
  e().quitGame();

  reports = {};
  auto practice = packSong(3, 20, {{1, 7, 0}}, 2);
  start(practice);
  runTo(12);
  EXPECT_TRUE(note(*practice, 0).GivenToOpponent);
  EXPECT_TRUE(reports.opponent.empty());
}

TEST_F(SongEngine, AHeldNoteTicksEveryFifthFrameAndEndsWhenItsLengthHasBeenHeld) {
  // A hold of 1 s at 7, pressed 0.1 s early: it ends 0.1 s early as well.
  auto song = packSong(3, 20, {{3, 7, 1}}, 2);
  start(song);
  NoteData& n = note(*song, 0);
  pressAt(0, 10.9f, onLane(3));
  ASSERT_TRUE(n.Hold);
  EXPECT_FLOAT_EQ(n.HoldTime0, 10.9f);
  EXPECT_EQ(e().ActiveHolds[0].get(), &n);
  EXPECT_EQ(reports.ticks, 1);  // in the frame of the press
  EXPECT_FLOAT_EQ(n.Obj->transform.localPosition.z, 0);
  EXPECT_TRUE(e().SuccessBands[3]->successBand->activeSelf());
  ASSERT_EQ(reports.hits.size(), 1u);
  Headless::step(kDt, 4);
  EXPECT_EQ(reports.ticks, 1);
  Headless::step(kDt);
  EXPECT_EQ(reports.ticks, 2);
  // The trail shrinks to what is left of the hold.
  runTo(11.4f);
  float left = (1 - (e().songTime() - 10.9f)) * e().TimeToDistance;
  EXPECT_NEAR(n.Trail->transform.localScale.z, left, 0.3f);
  EXPECT_FLOAT_EQ(n.Trail->transform.localScale.x, 0);
  runTo(11.89f);
  EXPECT_FALSE(n.Destroyed);
  runTo(11.92f);
  EXPECT_TRUE(n.Destroyed && n.Remove);
  EXPECT_FALSE(e().ActiveHolds[0]);
  EXPECT_FALSE(e().SuccessBands[3]->successBand->activeSelf());
  int ticks = reports.ticks;
  EXPECT_NEAR(ticks, 12, 1);  // a second held: one tick every fifth frame
  Headless::touchUp(0);
  runTo(13);
  EXPECT_EQ(reports.ticks, ticks);
  EXPECT_TRUE(reports.misses.empty());
  EXPECT_EQ(reports.hits.size(), 1u);
}

TEST_F(SongEngine, AHoldLetGoEarlyEndsWithoutAMissAndLeavingTheZoneLetsGo) {
  struct Case {
    const char* what;
    void (*letGo)(int finger);
  } cases[] = {
      {"lifted", [](int f) { Headless::touchUp(f); }},
      {"slid off the lane", [](int f) { Headless::touchMove(f, onStage(1.7f)); }},
      {"slid away from the hit line", [](int f) { Headless::touchMove(f, onStage(1, 0.7f)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reports = {};
    auto song = packSong(3, 20, {{3, 7, 2}}, 2);
    start(song);
    NoteData& n = note(*song, 0);
    pressAt(5, 11, onLane(3));
    ASSERT_TRUE(n.Hold);
    runTo(11.5f);
    // A finger that drifts within the lane keeps the hold.
    Headless::touchMove(5, onStage(1.5f, 0.5f));
    Headless::step(kDt, 3);
    ASSERT_FALSE(n.Destroyed);
    c.letGo(5);
    Headless::step(kDt, 2);
    EXPECT_TRUE(n.Destroyed && n.Remove);
    EXPECT_FALSE(e().ActiveHolds[5]);
    EXPECT_FALSE(e().SuccessBands[3]->successBand->activeSelf());
    int ticks = reports.ticks;
    runTo(14);
    EXPECT_EQ(reports.ticks, ticks);
    EXPECT_TRUE(reports.misses.empty());
    Headless::touchUp(5);
    e().quitGame();
  }
}

TEST_F(SongEngine, NotesDueInOneFrameAllSpawnAndOnlyOneLeavesAFrame) {
  auto song = packSong(3, 20, {{1, 7, 0}, {2, 7, 0}, {3, 7, 0}, {4, 7.2f, 0}}, 2);
  start(song);
  runTo(7.5f);
  Headless::step(0.6f);  // one long frame: all four are due
  EXPECT_EQ(e().Notes.size(), 4u);
  EXPECT_EQ(e().NoteIndex, 4);
  EXPECT_TRUE(e().NoMoreNotes);
  runUntilBefore(11);
  for (int lane : {1, 2, 3}) Headless::touchDown(lane, onLane(lane), stampOf(11));
  Headless::step();
  EXPECT_EQ(reports.hits.size(), 3u);
  EXPECT_EQ(e().Notes.size(), 3u);  // the first of the three finished leaves, in the frame of the taps
  Headless::step();
  EXPECT_EQ(e().Notes.size(), 2u);
  Headless::step();
  EXPECT_EQ(e().Notes.size(), 1u);  // the lane 4 note still slides: it stays
  Headless::step();
  EXPECT_EQ(e().Notes.size(), 1u);
}

TEST_F(SongEngine, QuittingStopsTheSongAndEmptiesTheHeldSlots) {
  // During the count-in: no report, nothing told to the screen.
  auto song = packSong(3, 20, {{1, 1, 0}}, 2);
  start(song);
  runTo(2);
  ASSERT_TRUE(note(*song, 0).Obj);
  e().quitGame();
  EXPECT_FALSE(e().Active);
  EXPECT_FALSE(e().AudioPrefab);
  EXPECT_FALSE(e().DrumStick->isPlaying());
  EXPECT_TRUE(note(*song, 0).Destroyed);
  EXPECT_EQ(e().Notes.size(), 1u);  // destroyed, left in the list
  EXPECT_FALSE(KeyTouches::bound('d'));
  Headless::step(kDt, 30);
  EXPECT_TRUE(reports.over.empty());
  EXPECT_TRUE(reports.misses.empty());

  // While holding: the slot forgets the note, and the next song's touches never reach it.
  auto held = packSong(3, 20, {{2, 7, 3}}, 2);
  start(held);
  pressAt(4, 11, onLane(2));
  ASSERT_TRUE(e().ActiveHolds[4]);
  e().quitGame();
  for (const auto& h : e().ActiveHolds) EXPECT_FALSE(h);
  auto next = packSong(3, 20, {{1, 7, 0}}, 2);
  start(next);
  Headless::touchUp(4);
  Headless::step();
  EXPECT_TRUE(note(*held, 0).Destroyed);
  EXPECT_FALSE(note(*held, 0).Remove);  // destroyed by the quit, nothing since
}

TEST_F(SongEngine, PausingHoldsTheAudioTheCountInAndTheSongsTimers) {
  auto song = packSong(3, 20, {{1, 9, 0}}, 2);
  start(song);
  runTo(2);
  int fired = 0;
  e().songEvt([&](float) { ++fired; }, 0.5f, 0);
  e().pauseGame();
  EXPECT_FALSE(e().Active);
  EXPECT_TRUE(e().isPaused());
  float count = e().DrumStick->time();
  Headless::step(kDt, 120);
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(e().DrumStick->time(), count);
  e().continueGame();
  EXPECT_TRUE(e().Active);
  Headless::step(kDt, 35);
  EXPECT_EQ(fired, 1);
  // The count-in and the audio went on together: the audio starts as the count-in ends.
  ASSERT_TRUE(Headless::stepUntil([] { return !Game::songManager->Intro; }, kDt, 300));
  EXPECT_LT(e().audioTime(), 0.05f);
  Headless::step(kDt, 60);
  EXPECT_NEAR(e().audioTime(), 1, 0.05f);
  // A quit drops the song's timers.
  e().songEvt([&](float) { ++fired; }, 0.5f, 0);
  e().quitGame();
  Headless::step(kDt, 60);
  EXPECT_EQ(fired, 1);
}

TEST_F(SongEngine, TheLaneKeysAreFingersOnTheHitLine) {
  auto song = packSong(3, 20, {{2, 7, 0}, {4, 8, 1}}, 2);
  start(song);
  runUntilBefore(11);
  Headless::keyDown('f', stampOf(11));
  Headless::step();
  Headless::keyUp('f');
  ASSERT_EQ(reports.hits.size(), 1u);
  EXPECT_NEAR(reports.hits[0].t, 11, 1e-4f);
  runUntilBefore(12);
  Headless::keyDown('k', stampOf(12));
  Headless::step();
  EXPECT_TRUE(note(*song, 1).Hold);
  runTo(12.5f);
  Headless::keyUp('k');
  Headless::step(kDt, 2);
  EXPECT_TRUE(note(*song, 1).Destroyed);
  e().quitGame();
  EXPECT_FALSE(KeyTouches::bound('f'));
  // At difficulty 1 there are three lanes, and three keys.
  auto easy = packSong(3, 20, {{3, 7, 0}}, 1);
  start(easy);
  EXPECT_FALSE(KeyTouches::bound('k'));
  runUntilBefore(11);
  Headless::keyDown('j', stampOf(11));
  Headless::step();
  EXPECT_EQ(reports.hits.size(), 3u);  // the tap, the press of the hold, the tap on the Easy stage
}

TEST_F(SongEngine, NotesTrailsAndEffectsComeFromPoolsThatDoNotGrowWhileASongPlays) {
  std::vector<TestSong::Note> chart;
  for (int i = 0; i < 40; ++i) chart.push_back({1 + i % 4, 6 + 0.25f * static_cast<float>(i), i % 5 == 0 ? 0.2f : 0});
  auto song = packSong(3, 30, chart, 4);
  start(song);
  Object* pool = Game::sceneObjects->gameObject().tryFind("StagePool").get();
  ASSERT_TRUE(pool);
  size_t copies = pool->childCount();
  size_t spawned = 0;
  while (e().Active && e().songTime() < 22) {
    for (size_t i = spawned; i < song->Notes.size() && song->Notes[i]->Obj; ++i) spawned = i + 1;
    // Every note is hit at its time, so effects play too.
    for (size_t i = 0; i < song->Notes.size(); ++i) {
      NoteData& n = *song->Notes[i];
      float hit = 4 + n.hittime;
      if (!n.Success && !n.Hold && e().songTime() + kDt > hit && e().songTime() <= hit) {
        Headless::touchDown(static_cast<int>(i % 10), onLane(n.index), stampOf(hit));
      }
    }
    Headless::step();
    for (int f = 0; f < 10; ++f)
      if (!e().ActiveHolds[static_cast<size_t>(f)]) Headless::touchUp(f);
  }
  EXPECT_EQ(spawned, song->Notes.size());
  EXPECT_EQ(reports.hits.size(), song->Notes.size());
  EXPECT_EQ(pool->childCount(), copies);
  // A note's copy goes back when it is done: the copies in use are only the notes still on the stage.
  int inUse = 0;
  for (const auto& c : pool->children())
    if (auto mark = c->getComponent<PooledObject>(); mark && mark->inUse) ++inUse;
  EXPECT_EQ(inUse, 0);
}

TEST_F(SongEngine, AComputerBandWithASeededRandomPlaysTheSameNotesTheSameWay) {
  std::vector<TestSong::Note> chart;
  for (int i = 0; i < 60; ++i) chart.push_back({1 + i % 4, 5 + 0.2f * static_cast<float>(i), 0});
  auto run = [&](uint32_t seed) {
    reports = {};
    auto band = std::make_shared<OpponentAi>(*Opponents::AllOpponents.at(20));
    Random::seed(seed);
    start(packSong(3, 30, chart, 3), false, band);
    runTo(22);
    e().quitGame();
    std::vector<int> results;
    for (const auto& [r, n] : reports.opponent) results.push_back(r);
    return results;
  };
  auto first = run(42);
  EXPECT_EQ(first.size(), chart.size());
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
}

TEST_F(SongEngine, ADifficultyWithoutNotesPlaysTheSongWithNothingToHit) {
  auto song = packSong(3, 8, {}, 2);
  start(song);
  EXPECT_TRUE(e().NoMoreNotes);
  runTo(6);
  EXPECT_TRUE(e().Active);
  EXPECT_TRUE(e().Notes.empty());
}

}  // namespace
