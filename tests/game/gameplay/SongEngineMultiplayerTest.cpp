/*
 * Plays short songs through the online song engine on the headless backend and checks its timing,
 * its reports and the notes it hands to the battle client. The fixture hooks the engine's pulse
 * into the frame loop, so each test only steps frames and injects touches. What the engine reports
 * collects in one observer, while released holds are read from the battle client's own list. Both
 * outlast a single song, so a test that plays several must empty them in between. Song time starts
 * with the four-second count-in, so a note charted at 7 is due at 11.
 */
#include <gtest/gtest.h>

#include "catalogues/Opponents.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Random.h"
#include "gameplay/InGameMultiplayerReports.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManagerMultiplayer.h"
#include "services/GameAPI.h"
#include "tests/game/gameplay/SongFixture.h"

using namespace eng;

namespace {

// What the online engine told the online screen.
struct OnlineReports : InGameMultiplayerReports {
  std::vector<std::pair<float, int>> misses;  // song time, lane
  std::vector<float> hits;
  int battles = 0, ticks = 0;
  // Points into the song's own notes, so the test must keep the song alive while it compares them.
  std::vector<NoteData*> opponent;
  std::vector<bool> over;
  void successNote(float t, NoteData&) override { hits.push_back(t); }
  void missedNote(float t, int lane) override { misses.emplace_back(t, lane); }
  void beginBattle() override { ++battles; }
  void holdingNote() override { ++ticks; }
  void opponentNoteInResult(int, NoteData& n) override { opponent.push_back(&n); }
  // One entry for each reported end, so the vector's size shows whether the end came once and its
  // value which mode was reported.
  void songOver(bool practice) override { over.push_back(practice); }
};

// The stage booted headless with an online engine of the test's own, pulsed every frame as its keeper would.
class OnlineSong : public rdtest::SongTest {
 protected:
  static constexpr float kDt = 1.0f / 60;
  void SetUp() override {
    SongTest::SetUp();
    mp = std::make_shared<SongManagerMultiplayer>();
    mp->Observer = &online;
    // The frame step holds the engine weakly: the registration doesn't prolong its life, and a
    // step that outlived it would do nothing.
    std::weak_ptr<SongManagerMultiplayer> weak = mp;
    Engine::addFrameStep(
        Engine::AfterHooks, 50,
        [weak] {
          if (auto s = weak.lock()) s->pulse();
        },
        "online song engine");
  }
  void TearDown() override {
    // The step goes first, so no frame can pulse the engine while it is being quit and released.
    Engine::removeFrameStep("online song engine");
    mp->quitGame();
    mp.reset();
    SongTest::TearDown();
  }
  void start(std::shared_ptr<MusicData> song, bool practice, std::shared_ptr<OpponentAi> opp = nullptr) {
    mp->init(std::move(song), practice, std::move(opp));
    ASSERT_TRUE(mp->Active);
  }
  // Turns song time into the headless clock's seconds. Zero is the audio frame on which the
  // count-in voice starts, divided by the sample rate, so the result holds only after a song has
  // started.
  double stamp(float songT) const {
    return static_cast<double>(mp->DrumStick->voice()->startFrame) / Audio::mixer().sampleRate() + songT;
  }
  // Stops on the first frame at or after t, so it can overshoot by almost one frame of 1/60 s.
  void runTo(float t) const {
    while (Headless::clock() < stamp(t)) Headless::step(kDt);
  }
  Vec2 lane(int l) const { return onStage(mp->NotePosX[static_cast<size_t>(l)]); }
  // Stops short of the frame that would reach t, then stamps the touch with t itself, so the press
  // carries its exact time whatever the frame grid. The finger stays down until the caller lifts
  // it.
  void pressAt(int finger, float t, Vec2 where) const {
    while (Headless::clock() + kDt < stamp(t)) Headless::step(kDt);
    Headless::touchDown(finger, where, stamp(t));
    Headless::step(kDt);
  }
  std::vector<battleAPI::Note>& sent() const { return Game::API->BATTLE_API->Notes; }

  std::shared_ptr<SongManagerMultiplayer> mp;
  OnlineReports online;
};

TEST_F(OnlineSong, TravelTimeAndWindowFollowTheOnlineTableOfTheDifficulty) {
  struct Case {
    int difficulty;
    float slide, window;
  } cases[] = {{1, 4.0f, 0.4f}, {2, 3.0f, 0.2f}, {3, 2.5f, 0.15f}, {4, 2.0f, 0.12f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    Log::clearCaptured();
    start(packSong(3, 20, {{1, 6, 0}}, c.difficulty), false);
    EXPECT_FLOAT_EQ(mp->TimeToSlide, c.slide);
    EXPECT_FLOAT_EQ(mp->InputOffsetT, c.window);
    // The lane is 25 units long, so this is a speed: 4 s of travel gives 6.25 units a second, 2.5
    // s gives 10.
    EXPECT_FLOAT_EQ(mp->TimeToDistance, 25 / c.slide);
    EXPECT_TRUE(Log::contains("Song Manager init -----------------------"));
    EXPECT_TRUE(Log::contains("no screen uiInGameMultiplayer"));
    EXPECT_FALSE(Game::songManager->Active);  // the offline engine stays out of it
    mp->quitGame();
  }
  // Without its music pack the song does not start.
  auto lost = packSong(3, 20, {{1, 6, 0}}, 2);
  lost->AssetBundleId = 42;
  mp->init(lost, false, nullptr);
  EXPECT_FALSE(mp->Active);
  EXPECT_EQ(mp->lastFailure(), SongManager::LoadFailure::PackMissing);
}

TEST_F(OnlineSong, ABattleBeginsOnceWhenTheCountInEndsAndTheOpponentBandDrawsNothing) {
  Random::seed(5);
  auto song = packSong(3, 16, {{1, 7, 0}, {2, 8, 0}}, 2);
  start(song, false, Opponents::AllOpponents.at(10));
  // 3.9 and 4.1 bracket the end of the count-in at 4; the check at 13 then shows that later frames
  // don't begin a second battle.
  runTo(3.9f);
  EXPECT_EQ(online.battles, 0);
  runTo(4.1f);
  EXPECT_EQ(online.battles, 1);
  runTo(13);
  EXPECT_EQ(online.battles, 1);
  EXPECT_TRUE(online.opponent.empty());
  for (auto& n : song->Notes) EXPECT_FALSE(n->GivenToOpponent);
  // Misses carry the song time: the first note's window closes at 4 + 7 + 0.2.
  ASSERT_EQ(online.misses.size(), 2u);
  EXPECT_EQ(online.misses[0].second, 1);
  EXPECT_NEAR(online.misses[0].first, 11.2f, kDt);
  // A touch that finds nothing is a miss of its lane at the touch's time.
  pressAt(2, 13.25f, lane(4));
  Headless::touchUp(2);
  ASSERT_EQ(online.misses.size(), 3u);
  EXPECT_EQ(online.misses[2].second, 4);
  EXPECT_NEAR(online.misses[2].first, 13.25f, 0.002f);
  // The audio runs from 4 to 20 on the song clock, so 21 is past its end.
  runTo(21);
  EXPECT_EQ(online.over, std::vector<bool>{false});
  EXPECT_FALSE(mp->Active);
}

TEST_F(OnlineSong, InPracticeTheOpponentBandPlaysEachNoteAndNoBattleBegins) {
  Random::seed(5);
  auto song = packSong(3, 16, {{1, 7, 0}, {2, 8, 0}, {3, 9, 1}}, 2);
  start(song, true, Opponents::AllOpponents.at(10));
  // The last note is due at 13 and its hold lasts until 14, so by now all three have had their
  // turn.
  runTo(14.5f);
  EXPECT_EQ(online.battles, 0);
  ASSERT_EQ(online.opponent.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(online.opponent[i], song->Notes[i].get());
}

TEST_F(OnlineSong, HoldsScoreEveryTenthOfASecondAndOnlyAnEarlyReleaseInABattleIsSent) {
  struct Case {
    const char* what;
    bool practice;
    float letGo;            // song time; 0 holds to the end
    // Times are in ten-thousandths of a second: a release at 12.5 gives 125000, and a hold from 11
    // to 12.5 gives 15000.
    std::vector<int> sent;  // time, lane, grade, hold of what reaches the battle client
  } cases[] = {
      {"let go early in a battle", false, 12.5f, {125000, 3, 1, 15000}},
      {"held to its end in a battle", false, 0, {}},
      {"let go early in practice", true, 12.5f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so the engine's observer pointer stays valid.
    online = {};
    sent().clear();
    auto song = packSong(3, 20, {{3, 7, 2}}, 2);
    start(song, c.practice);
    pressAt(5, 11, lane(3));
    ASSERT_TRUE(song->Notes[0]->Hold);
    EXPECT_EQ(online.ticks, 1);  // on the first frame of the hold
    // Four frames after the press only 0.067 s have passed; three more make 0.117 s, which crosses
    // the first tenth and brings the second tick.
    Headless::step(kDt, 4);
    EXPECT_EQ(online.ticks, 1);  // the hold effect every fifth frame brings nothing
    Headless::step(kDt, 3);
    EXPECT_EQ(online.ticks, 2);
    if (c.letGo > 0) {
      runTo(c.letGo - 0.01f);
      Headless::touchUp(5);
      Headless::step(kDt);
    } else {
      // The two-second hold ended at 13 with the finger still down, so lifting it now must send
      // nothing.
      runTo(13.5f);
      Headless::touchUp(5);
    }
    EXPECT_TRUE(song->Notes[0]->Destroyed);
    std::vector<int> got;
    for (const auto& n : sent()) got.insert(got.end(), {n.time, n.index, n.grade, n.hold});
    // The size check guards the indexing below. A wrong number of values falls through to the
    // plain comparison and fails there.
    if (!c.sent.empty() && got.size() == 4) {
      // 200 units are 0.02 s, a little more than one frame.
      EXPECT_NEAR(got[0], c.sent[0], 200);  // within the frame of the release
      EXPECT_EQ(got[1], c.sent[1]);
      EXPECT_EQ(got[2], c.sent[2]);
      EXPECT_NEAR(got[3], c.sent[3], 200);
    } else {
      EXPECT_EQ(got, c.sent);
    }
    mp->quitGame();
  }
}

}  // namespace
