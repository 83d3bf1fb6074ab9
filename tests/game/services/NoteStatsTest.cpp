/*
 * Checks the statistics PlayerData keeps about play: notes per grade and difficulty, runs of wins
 * and losses, and precision. Each test gets a loaded profile, records songs or results through it,
 * and reads back shares, counts or the stored text. Shares are taken over the songs kept for one
 * difficulty.
 */
#include <gtest/gtest.h>

#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct NoteStats : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }
};

TEST_F(NoteStats, TheLastFiveSongsOfADifficultyAreKept) {
  for (int i = 0; i < 5; ++i) p->addNotesStats(1, 2, 3, 4, 2);
  // The sixth song pushes out the oldest. What is left is 4 fair, 8 good, 12 great and 26 perfect
  // notes, 50 in all, so 26/50 gives 52% and 4/50 gives 8%.
  p->addNotesStats(0, 0, 0, 10, 2);
  EXPECT_EQ(p->Pts_FairNotes_Pro, (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(p->Pts_PerfectNotes_Pro, (std::vector<int>{4, 4, 4, 4, 10}));
  EXPECT_EQ(p->getNbBattlesForStats(2), 5);
  EXPECT_EQ(p->getNotesStat(2, 4), "52%");
  EXPECT_EQ(p->getNotesStat(2, 1), "8%");
  EXPECT_EQ(p->getNotesStat(2, 5), "0%");
  EXPECT_EQ(p->getPerfectNotePrecision(2), 26.0f / 50.0f * 100.0f);
  EXPECT_EQ(eng::Prefs::getString("api-notes-stats-perfect-pro"), "4|4|4|4|10");
  EXPECT_TRUE(
      eng::Log::contains("addNotesStats _nbFairNotes 0 _nbGoodNotes 0 _nbGreatNotes 0 _nbPerfectNotes 10 _diff 2"));
}

TEST_F(NoteStats, NoHitNotesGiveNoShareAndTheDefaultPerfectShare) {
  // A song without hit notes leaves a total of zero to divide by, so the perfect share falls back
  // to a fixed value per difficulty.
  p->addNotesStats(0, 0, 0, 0, 1);
  EXPECT_EQ(p->getNotesStat(1, 1), "not available");
  EXPECT_EQ(p->getPerfectNotePrecision(1), 50);
  EXPECT_EQ(p->getPerfectNotePrecision(2), 40);
  EXPECT_EQ(p->getPerfectNotePrecision(3), 30);
  EXPECT_EQ(p->getPerfectNotePrecision(4), 20);
  EXPECT_EQ(p->getPerfectNotePrecision(5), 0);
  EXPECT_EQ(p->getNotesStat(0, 1), "not available");
  EXPECT_EQ(p->getNbBattlesForStats(7), 0);
}

TEST_F(NoteStats, HalvesRoundToEven) {
  p->addNotesStats(1, 7, 0, 0, 3);
  // 1 of 8 is 12.5%, which goes down to 12; 3 of 8 below is 37.5%, which goes up to 38.
  EXPECT_EQ(p->getNotesStat(3, 1), "12%");
  p->Pts_FairNotes_Legend = {3};
  p->Pts_GoodNotes_Legend = {5};
  p->Pts_GreatNotes_Legend = {0};
  p->Pts_PerfectNotes_Legend = {0};
  EXPECT_EQ(p->getNotesStat(4, 1), "38%");
}

TEST_F(NoteStats, AnUnknownDifficultyRecordsNothingAndStillSaves) {
  long flushes = eng::Prefs::flushCount();
  p->addNotesStats(1, 1, 1, 1, 0);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(p->getNbBattlesForStats(d), 0);
}

TEST_F(NoteStats, RunsOfWinsAndLosses) {
  p->saveConsecutiveBattleResults(true);
  p->saveConsecutiveBattleResults(true);
  EXPECT_EQ(p->ConsecutiveVictorys, 2);
  p->saveConsecutiveBattleResults(false);
  EXPECT_EQ(p->ConsecutiveVictorys, 0);
  EXPECT_EQ(p->ConsecutiveDefeats, 1);
  // Wins come first, then losses; a result of one kind resets the run of the other.
  EXPECT_EQ(eng::Prefs::getString("api-consecutive-battle-results"), "0|1");
}

TEST_F(NoteStats, PlayerPrecisionIsTheRoundedMean) {
  p->TapPrecision_Extreme = 60.5f;
  EXPECT_EQ(p->getPlayerPrecision(4), 60);
  // The unknown difficulty 7 gets the same answer as 4.
  EXPECT_EQ(p->getPlayerPrecision(7), 60);
  p->TapPrecision_Hard = 72.5f;
  EXPECT_EQ(p->getPlayerPrecision(3), 72);
  p->TapPrecision_Easy = 73.5f;
  EXPECT_EQ(p->getPlayerPrecision(1), 74);
  EXPECT_EQ(p->getPlayerPrecision(2), 70);
}

}  // namespace
