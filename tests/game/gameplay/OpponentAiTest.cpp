#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Game.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/Headless.h"
#include "engine/sys/Random.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

class Band : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    eng::Headless::boot();
    CatalogueTest::SetUp();
    // A player without precision records yet.
    PlayerData& p = withProfile();
    for (float* f : {&p.HitPrecision_Easy, &p.HitPrecision_Normal, &p.HitPrecision_Hard, &p.HitPrecision_Extreme,
                     &p.TapPrecision_Easy, &p.TapPrecision_Normal, &p.TapPrecision_Hard, &p.TapPrecision_Extreme})
      *f = 0;
    SongManager::create();
    song = std::make_shared<MusicData>(3, 120, 0, 120, 10, 20, 30, 40);
    song->HitPrec_Beg_Normal = 0.3f;
    song->HitPrec_Good_Normal = 0.7f;
    song->DifficultyLevel = 2;
    Game::songManager->Data = song;
    auto o = eng::Object::create("uiInGame");
    // The in-song screen the band's state machine asks: the player one point ahead.
    screen = o->addComponent<uiInGame>();
    screen->totalPoints = 1;
    Game::songManager->InGameUi = screen;
  }
  void TearDown() override {
    CatalogueTest::TearDown();
    eng::Headless::boot();
  }
  static std::shared_ptr<OpponentAi> band(int fame, float tap) {
    auto none = std::make_shared<std::vector<int>>();
    return std::make_shared<OpponentAi>("The Test", fame, tap, none, none, none, none);
  }
  // The band plays `n` notes; their results in order.
  static std::vector<int> play(OpponentAi& b, int n) {
    std::vector<int> r;
    for (int i = 0; i < n; ++i) r.push_back(b.noteIn());
    return r;
  }
  std::shared_ptr<MusicData> song;
  eng::Ref<uiInGame> screen;
};

TEST_F(Band, ASongStartTakesThePlayersRecordOrTheSongsChanceForTheClass) {
  PlayerData& p = *Game::API->Data;
  p.HitPrecision_Easy = 87.5f;
  p.TapPrecision_Easy = 60;
  struct Case {
    int fame, difficulty;
    float hit, tap;
  } cases[] = {
      {0, 1, 0.875f, 0.6f},    // a record at Easy: the band plays like the player, whatever its class
      {400, 1, 0.875f, 0.6f},  //
      {0, 2, 0.3f, 0.95f},     // no record at Normal: the song's cell of its class, its own tap precision
      {400, 2, 0.7f, 0.95f},
  };
  for (const auto& c : cases) {
    auto b = band(c.fame, 95);
    song->DifficultyLevel = c.difficulty;
    b->init(*song);
    EXPECT_FLOAT_EQ(b->HitPrecision, c.hit) << c.fame << " " << c.difficulty;
    EXPECT_FLOAT_EQ(b->TapPrecision, c.tap) << c.fame << " " << c.difficulty;
  }
  // A difficulty outside 1 to 4 changes nothing; a recorded run takes nothing at all.
  auto b = band(0, 95);
  b->HitPrecision = 0.5f;
  song->DifficultyLevel = 7;
  b->init(*song);
  EXPECT_FLOAT_EQ(b->HitPrecision, 0.5f);
  OpponentAi recorded("b1", "u1", "Rec", 10, "0|0|0", "0|0|0|0", -1, "1|2", 3);
  song->DifficultyLevel = 1;
  recorded.init(*song);
  EXPECT_FLOAT_EQ(recorded.HitPrecision, 0);
}

TEST_F(Band, GradesFollowTheTapPrecisionAndMissesComeFromTheHitChance) {
  struct Case {
    float hit, tap;
    std::vector<float> draws;  // the first note's change of state, then r1 to r4
    int result;
  } cases[] = {
      {1, 1, {0.5f, 0.1f, 0.99f, 0.99f, 0.99f, 0.99f}, 1},           // catch-up hits everything; tap 1: PERFECT
      {1, 0, {0.5f, 0.1f, 0.5f, 0.5f, 0.5f, 0.5f}, 4},               // tap 0: Fair
      {0.2f, 0.5f, {0.5f, 0.95f, 0.3f, 0.4f, 0.9f, 0.6f, 0.4f}, 0},  // normal: r1 above the hit chance misses
      {0.5f, 0.5f, {0.5f, 0.95f, 0.3f, 0.4f, 0.9f, 0.6f, 0.4f}, 3},  // r2 and r3 above 0.5, r4 below: Good
      {0.5f, 0.5f, {0.5f, 0.95f, 0.3f, 0.5f, 0.5f, 0.6f, 0.4f}, 1},  // a draw equal to the chance counts
  };
  for (const auto& c : cases) {
    auto b = band(0, c.tap * 100);
    b->HitPrecision = c.hit;
    eng::Random::script(c.draws);
    EXPECT_EQ(b->noteIn(), c.result) << c.hit << " " << c.tap;
    eng::Random::clearScript();
  }
}

TEST_F(Band, TheFirstNoteOfANewBandChangesItsStateAndCatchUpLastsUntilTheScreenSaysLevel) {
  auto b = band(0, 50);
  b->HitPrecision = 0;  // would miss everything in the normal state
  // r 0.5 < 0.75, r'' 0.5 < 0.8: catch-up.
  eng::Random::script({0.5f, 0.5f});
  b->noteIn();
  eng::Random::clearScript();
  EXPECT_EQ(b->CurrentState, 3);
  auto results = play(*b, 20);
  for (int r : results) EXPECT_NE(r, 0);
  // A tie ends it: normal again with a fresh count.
  screen->oppPoints = screen->totalPoints;  // the band has caught up
  eng::Random::script({0.1f, 0.5f});
  b->noteIn();
  eng::Random::clearScript();
  EXPECT_EQ(b->CurrentState, 1);
  EXPECT_EQ(b->NbOfHitsToChangeState, 15);  // round(0.5 x 30)
  // A streak from the normal state: r at least 0.75, the count round(r' x 20) + 10, every note a hit.
  b->NbOfHitsToChangeState = 0;
  eng::Random::script({0.9f, 0.2f});
  b->noteIn();
  eng::Random::clearScript();
  EXPECT_EQ(b->CurrentState, 2);
  EXPECT_EQ(b->NbOfHitsToChangeState, 14);  // round(0.2 x 20) + 10
  for (int r : play(*b, 14)) EXPECT_NE(r, 0);
  EXPECT_EQ(b->CurrentState, 2);
  b->noteIn();
  EXPECT_EQ(b->CurrentState, 1);  // the streak covered that note and the fourteen after it
}

TEST_F(Band, RoundingOfTheCountsGoesToTheEvenNeighbour) {
  auto b = band(0, 50);
  struct Case {
    int from;  // state before the change
    float draw;
    int count;
  } cases[] = {
      {3, 0.25f, 8},    // normal again after catch-up: 7.5 rounds to 8
      {3, 0.75f, 22},   // 22.5 rounds to 22
      {1, 0.125f, 12},  // a streak: 2.5 rounds to 2, plus 10
      {1, 0.375f, 18},  // 7.5 rounds to 8, plus 10
  };
  screen->oppPoints = screen->totalPoints;  // the band has caught up
  for (const auto& c : cases) {
    b->CurrentState = c.from;
    b->NbOfHitsToChangeState = 0;
    eng::Random::script({c.from == 3 ? 0.0f : 0.75f, c.draw});
    b->verifyState();
    eng::Random::clearScript();
    EXPECT_EQ(b->NbOfHitsToChangeState, c.count) << c.draw;
  }
}

TEST_F(Band, TheMultiplierStepsAtTheSongsThresholdsAndAMissResetsIt) {
  auto b = band(0, 100);
  b->CurrentState = 2;  // a long streak: every note a hit
  b->NbOfHitsToChangeState = 1000;
  std::vector<int> mult;
  for (int i = 1; i <= 35; ++i) {
    b->noteIn();
    mult.push_back(b->multiplier);
  }
  EXPECT_EQ(mult[8], 1);
  EXPECT_EQ(mult[9], 2);   // 10th hit in a row
  EXPECT_EQ(mult[19], 3);  // 20th
  EXPECT_EQ(mult[29], 4);  // 30th
  EXPECT_EQ(mult[34], 4);
  b->CurrentState = 1;
  b->HitPrecision = 0;
  eng::Random::script({0.5f});  // r1 above 0: a miss
  EXPECT_EQ(b->noteIn(), 0);
  eng::Random::clearScript();
  EXPECT_EQ(b->multiplier, 1);
  EXPECT_EQ(b->successCount, 0);
}

TEST_F(Band, ARosterBandCarriesItsStateIntoItsNextSongAndHoldsItsShareOfAHold) {
  auto b = band(150, 80);
  b->CurrentState = 2;
  b->NbOfHitsToChangeState = 7;
  b->successCount = 12;
  b->multiplier = 2;
  song->DifficultyLevel = 3;
  b->init(*song);
  EXPECT_EQ(b->CurrentState, 2);
  EXPECT_EQ(b->NbOfHitsToChangeState, 7);
  EXPECT_EQ(b->successCount, 12);
  EXPECT_EQ(b->multiplier, 2);
  EXPECT_FLOAT_EQ(b->holdTime(2), 1.6f);
}

TEST_F(Band, AfterTwoThirdsOfTheSongTheNormalStateTurnsToCatchUpOrStays) {
  // Eight seconds into a song of ten: two thirds have played.
  auto o = eng::Object::create("song");
  auto src = o->addComponent<eng::AudioSource>();
  src->clip = eng::AudioClip::fromSamples(std::vector<float>(8000 * 12, 0.0f), 8000, 1);
  src->Play();
  eng::Headless::step(0.5f, 16);
  Game::songManager->Source = src;
  song->musicTotalTime = 10;
  ASSERT_TRUE(Game::songManager->hasSongPlayedMoreThan2thirds());
  auto b = band(0, 50);
  struct Case {
    std::vector<float> draws;
    int state, count;
  } cases[] = {{{0.7f}, 3, -1}, {{0.69f, 0.5f}, 1, 15}};
  for (const auto& c : cases) {
    b->CurrentState = 1;
    b->NbOfHitsToChangeState = 0;
    eng::Random::script(c.draws);
    b->verifyState();
    eng::Random::clearScript();
    EXPECT_EQ(b->CurrentState, c.state);
    EXPECT_EQ(b->NbOfHitsToChangeState, c.count);
  }
  Game::songManager->Source = {};
}

}  // namespace
