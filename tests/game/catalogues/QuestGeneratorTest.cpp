/*
 * Runs the quest generators against a hand-set player profile and checks the type, target, text
 * and cash reward of the quests they return. The random draws are mostly scripted, and a script
 * lists its values in the order the generator draws them, so a change of draw order breaks the
 * expected numbers. A generator only returns its quest; the profile's current quests grow through
 * the fixture's helper alone, which is how a test makes a type unavailable. The song catalogue is
 * filled before a test and emptied after it, so a test may overwrite song data.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalogues/GameQuests.h"
#include "catalogues/GameSongs.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct Quests : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    GameSongs::init();
    // Tests edit the profile through this pointer before they call a generator, which reads the
    // values at the time of the call.
    p = &withProfile();
  }
  void TearDown() override {
    // Throws away the entries together with what a test changed in them, such as an overwritten
    // note total.
    GameSongs::Songs.clear();
    CatalogueTest::TearDown();
  }
  // Puts a quest of the given type among the current ones. The generators leave out a type that is
  // already there, so only the type matters here.
  void open(int type) {
    p->CurQuests.push_back(std::make_shared<QuestData>(type, "open", 1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  }
  std::string title(int id) { return GameSongs::getMusicData(id)->MusicTitle; }
};

// Unit draws for t(a, b) = trunc(a + u (b - a)).
constexpr float kFirst = 0.0f;     // the first of a pick, or the lower bound
constexpr float kDiff2 = 0.4f;     // t(1, 4) = 2
constexpr float kDiff3 = 0.7f;     // t(1, 4) = 3
constexpr float kBonusM5 = 0.5f;   // t(-10, 0) = -5
// The truncation goes toward zero: -10 + 0.05 * 10 = -9.5 becomes -9, not -10.
constexpr float kBonusM9 = 0.05f;  // t(-10, 0) = -9
constexpr float kBonusM2 = 0.75f;  // t(-10, 0) = -2
constexpr float kExact = 1.0f;     // the upper bound

TEST_F(Quests, ScoreQuestAtRookie) {
  p->TapPrecision_Easy = 75;
  p->FameLevel = 100;
  ASSERT_EQ(GameSongs::getMusicData(0)->totalNotes1, 401);
  // Fame 100 is enough for song 0, which needs 80, and as the lowest id it is the one a draw of 0
  // picks. The draws are song, difficulty, bonus.
  eng::Random::script({kFirst, kFirst, kBonusM5});  // song 0 of the unlocked ones, Rookie, b = -5
  auto q = GameQuests::createNewQuestScore();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Type, 12);
  EXPECT_EQ(q->Score, 14400);
  // Fits 100 per difficulty step, plus 20 per point of the bonus, plus 150: 100 - 100 + 150. The
  // Pro quest in the next test fits it too, with 200 + 0 + 150.
  EXPECT_EQ(q->CashReward, 150);
  EXPECT_EQ(q->SongId, 0);
  EXPECT_EQ(q->Difficulty, 1);
  EXPECT_EQ(q->QtyX, -1);
  EXPECT_EQ(q->Description, "Get a score of at least 14400 points playing the song (" + title(0) + ") as a Rookie.");
  // An open quest of type 12 makes the generator return null instead of a second one.
  open(12);
  EXPECT_FALSE(GameQuests::createNewQuestScore());
}

TEST_F(Quests, ScoreQuestAtProWithTheFameFactor) {
  p->TapPrecision_Normal = 100;  // capped at 99
  p->FameLevel = 1000;
  // Changes the catalogue's own entry, which is where the generator finds the note total behind
  // the target score.
  GameSongs::getMusicData(0)->totalNotes2 = 1017;
  eng::Random::script({kFirst, kDiff2, kExact});
  auto q = GameQuests::createNewQuestScore();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Score, 61200);
  EXPECT_EQ(q->CashReward, 350);
  EXPECT_NE(q->Description.find(") as a Pro."), std::string::npos);
}

TEST_F(Quests, PrecisionQuestClampsItsTarget) {
  p->TapPrecision_Hard = 70;
  // Unlike the score quest, this one draws the difficulty first, then the bonus and the song last.
  // The target is 70 - 9 = 61.
  eng::Random::script({kDiff3, kBonusM9, kFirst});  // the song draw of exactly -1: any song
  auto q = GameQuests::createNewQuestPrecision();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Type, 11);
  EXPECT_EQ(q->Precision, 61);
  EXPECT_EQ(q->SongId, -1);
  EXPECT_EQ(q->CashReward, 300 - 180 + 150);
  EXPECT_EQ(q->Description, "Get a precision of 61% or higher playing the song (any) as a Rockstar.");

  p->TapPrecision_Easy = 3;
  // 3 - 5 = -2 is raised to the lower limit of 5. Since truncation goes toward zero, a song value
  // such as -0.8 becomes index 0, and only an exact -1 means any song.
  eng::Random::script({kFirst, kBonusM5, 0.1f});  // draws between -1 and 1 give the first unlocked song
  q = GameQuests::createNewQuestPrecision();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Precision, 5);
  EXPECT_EQ(q->SongId, GameSongs::getUnlockedSongsIds()[0]);
  EXPECT_EQ(q->Difficulty, 1);
  p->TapPrecision_Extreme = 120;
  // Difficulty 4 with a bonus of 0 leaves 120, which is cut to the upper limit of 99.
  eng::Random::script({kExact, kExact, kExact});
  q = GameQuests::createNewQuestPrecision();
  EXPECT_EQ(q->Precision, 99);
  EXPECT_EQ(q->SongId, GameSongs::getUnlockedSongsIds().back());
}

TEST_F(Quests, PerfectNotesQuestWithNoKeptNotes) {
  GameSongs::getMusicData(8)->totalNotes3 = 757;
  // Guards the setup: the first pick must be song 8, whose note total was just set.
  ASSERT_EQ(GameSongs::getUnlockedSongsIds(), (std::vector<int>{8, 10}));
  eng::Random::script({kFirst, kDiff3, kBonusM2});
  auto q = GameQuests::createNewQuestPerfectNotes();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Type, 13);
  // 28 percent of 757 notes is 211.96, and the target is that brought down to a multiple of ten.
  // The 28 fits a base of 30 with the drawn bonus of -2.
  EXPECT_EQ(q->NbPerfectNotes, 210);
  EXPECT_EQ(q->SongId, 8);
  EXPECT_EQ(q->CashReward, 300 - 40 + 150);
  EXPECT_TRUE(eng::Log::contains("wantedPrecision 28"));
  EXPECT_EQ(q->Description, "Get at least 210 PERFECT NOTES playing the song (" + title(8) + ") as a Rockstar.");
}

TEST_F(Quests, DuelSongAndLocationQuests) {
  p->NbWonBattles = 7;
  eng::Random::script({kFirst, kFirst});  // type 1 of the six, N = 2
  auto q = GameQuests::createNewQuestBattleSongLocs();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Type, 1);
  EXPECT_EQ(q->Description, "Win 2 duels.");
  EXPECT_EQ(q->QtyX, 2);
  // The number of duels already won is stored with the quest when it is made.
  EXPECT_EQ(q->InitialQtyX, 7);
  EXPECT_EQ(q->CashReward, 200);

  // Types 3, 4 and 5 at fame 0: the candidates are 1 to 6, picked evenly by t(0, 6).
  eng::Random::script({2.5f / 6});
  // trunc(2.5) = 2 picks the third candidate, type 3. Aiming at the middle of a step keeps float
  // rounding from tipping the pick to a neighbour. The type 1 quest made above was never opened,
  // so all six candidates are still there.
  q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->Description, "Unlock 2 locations.");
  EXPECT_EQ(q->QtyX, 2);
  EXPECT_EQ(q->CashReward, 200);
  eng::Random::script({3.5f / 6});
  q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->Description, "Unlock London stage.");
  EXPECT_EQ(q->LocId, 1);
  EXPECT_EQ(q->CashReward, 300);
  eng::Random::script({4.5f / 6, kFirst});  // the first candidate of songs 4, 5 and 12
  q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->Type, 5);
  EXPECT_EQ(q->SongId, 4);
  EXPECT_EQ(q->Description, "Unlock (" + title(4) + ") song on New York stage.");
  EXPECT_EQ(q->CashReward, 250);
}

TEST_F(Quests, TournamentQuestSizesFollowTheBiggestWin) {
  open(1);  // candidates 2 to 6; type 2 is the first
  p->NbWonTour = {3, 0, 0, 0};
  // The second draw chooses between the biggest size won and the next one up. A win in the first
  // slot offers 4 or 8 players, and truncation leaves 8 to a draw of exactly 1, so 0.999 still
  // gives 4.
  eng::Random::script({kFirst, 0.999f});
  auto q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->Description, "Win a tournament with 4 players.");
  EXPECT_EQ(q->QtyY, 4);
  // The starting count belongs to the chosen size: 3 wins with 4 players here, none with 8 below.
  EXPECT_EQ(q->InitialQtyX, 3);
  EXPECT_EQ(q->CashReward, 300);
  eng::Random::script({kFirst, kExact});
  q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->QtyY, 8);
  EXPECT_EQ(q->InitialQtyX, 0);
  EXPECT_EQ(q->CashReward, 500);
  p->NbWonTour = {0, 0, 0, 1};
  // The last slot has no next size, so even the upper bound stays at 32.
  eng::Random::script({kFirst, kExact});
  q = GameQuests::createNewQuestBattleSongLocs();
  EXPECT_EQ(q->Description, "Win a tournament with 32 players.");
  EXPECT_EQ(q->InitialQtyX, 1);
  EXPECT_EQ(q->CashReward, 1000);
  p->NbWonTour = {0, 0, 0, 0};
  eng::Random::script({kFirst, kExact});
  EXPECT_EQ(GameQuests::createNewQuestBattleSongLocs()->QtyY, 4) << "no win yet: four bands";
}

TEST_F(Quests, DifficultyQuestAsksForTheNextDifficulty) {
  // Leaves type 6 as the only candidate, so the first draw cannot pick anything else.
  for (int t = 1; t <= 5; ++t) open(t);
  struct Case {
    std::array<int, 4> wins;
    const char* ending;
    int perDuel, difficulty, initial;
  };
  // In the first four rows the quest asks for the first difficulty without a win. Once all four
  // have one, it stays at the last difficulty and pays 120 per duel instead of 200.
  const Case cases[] = {
      {{0, 0, 0, 0}, " duels as a ROOKIE.", 100, 1, 0},   {{2, 0, 0, 0}, " duels as a PRO.", 120, 2, 0},
      {{2, 1, 0, 0}, " duels as a ROCKSTAR.", 150, 3, 0}, {{2, 1, 5, 0}, " duels as a LEGEND.", 200, 4, 0},
      {{2, 1, 5, 1}, " duels as a LEGEND.", 120, 4, 1},
  };
  for (const Case& c : cases) {
    p->NbWinBattlesOnMode = c.wins;
    eng::Random::script({kFirst, kExact});  // the only candidate, N = 10 on an exact draw
    auto q = GameQuests::createNewQuestBattleSongLocs();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Type, 6);
    EXPECT_EQ(q->Description, std::string("Win 10") + c.ending);
    EXPECT_EQ(q->CashReward, c.perDuel * 10);
    EXPECT_EQ(q->Difficulty, c.difficulty);
    EXPECT_EQ(q->InitialQtyX, c.initial);
  }
}

TEST_F(Quests, WithEverythingUnlockedOnlyDuelTournamentAndDifficultyQuestsRemain) {
  p->FameLevel = 5000;
  std::set<int> types;
  // These draws are not scripted; 300 of them make it practically certain that each remaining type
  // turns up.
  for (int i = 0; i < 300; ++i) types.insert(GameQuests::createNewQuestBattleSongLocs()->Type);
  EXPECT_EQ(types, (std::set<int>{1, 2, 6}));
  for (int t : {1, 2, 6}) open(t);
  EXPECT_FALSE(GameQuests::createNewQuestBattleSongLocs());
}

TEST_F(Quests, RentAndHireQuests) {
  eng::Random::script({kExact});
  auto q = GameQuests::createNewQuestEquipment();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Description, "Rent a new drum set.");
  EXPECT_EQ(q->EquipmentType, 3);
  EXPECT_EQ(q->CashReward, 40);
  eng::Random::script({kFirst});
  q = GameQuests::createNewQuestBandMember();
  EXPECT_EQ(q->Description, "Hire a new singer.");
  EXPECT_EQ(q->BandMemberType, 1);
  EXPECT_EQ(q->CashReward, 50);

  p->HasGuitars.assign(16, 1);
  p->HasBasses.assign(16, 1);
  // With guitars and basses complete, those kinds are no longer candidates, so even the first pick
  // is a drum set.
  eng::Random::script({kFirst});
  EXPECT_EQ(GameQuests::createNewQuestEquipment()->Description, "Rent a new drum set.");
  p->HasDrums.assign(16, 1);
  EXPECT_FALSE(GameQuests::createNewQuestEquipment());
  p->HasBandMember.assign(16, 1);
  EXPECT_FALSE(GameQuests::createNewQuestBandMember());
  // Frees one member again, so the null below comes from the open type 7 quest and not from a full
  // band. The drum freed further down does the same for type 9.
  p->HasBandMember[15] = 0;
  open(7);
  EXPECT_FALSE(GameQuests::createNewQuestBandMember());
  p->HasDrums[0] = 0;
  open(9);
  EXPECT_FALSE(GameQuests::createNewQuestEquipment());
}

TEST_F(Quests, TheFirstTwoDrawsChooseTheGenerator) {
  struct Case {
    float u, v;
    int type;
  };
  const Case cases[] = {{0.1f, 0.1f, 12}, {0.1f, 0.5f, 11}, {0.1f, 0.9f, 13},
                        {0.8f, 0.1f, 1},  {0.8f, 0.7f, 9},  {0.8f, 0.9f, 7}};
  for (const Case& c : cases) {
    // The first two values choose the generator and the others feed its own draws, three of them
    // for a score quest.
    eng::Random::script({c.u, c.v, kFirst, kFirst, kFirst, kFirst});
    auto q = GameQuests::createNewQuest();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Type, c.type) << c.u << " " << c.v;
  }
  // v = 1 in the second half gives no quest in that attempt; the next attempt runs.
  eng::Random::script({0.8f, 1.0f, 0.1f, 0.1f, kFirst, kFirst, kFirst});
  EXPECT_EQ(GameQuests::createNewQuest()->Type, 12);
}

TEST_F(Quests, TenFailedAttemptsGiveNothing) {
  for (int t : {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13}) open(t);
  long before = eng::Random::drawCount();
  EXPECT_FALSE(GameQuests::createNewQuest());
  // The exact count also shows that a generator whose types are all open returns before it draws.
  EXPECT_EQ(eng::Random::drawCount() - before, 20) << "two draws per attempt, ten attempts";
}

}  // namespace
