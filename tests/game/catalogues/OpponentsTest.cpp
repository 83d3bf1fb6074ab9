/*
 * Checks the list of 235 computer bands and the ways an opponent is taken from it. A duel choice
 * reports its band through the OpponentSet callback, which the fixture collects in chosen, while a
 * tournament returns its whole field. Both prefer bands near the player's fame and fall back to a
 * wider list when none or too few are near. Picked bands are then dressed with instruments, a
 * charm and members by further random draws, so the order of scripted draws matters. A recorded
 * run can also take the opponent's place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "gameplay/MusicData.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

class Roster : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    Opponents::init();
    withProfile();
    Opponents::OpponentSet = [this](std::shared_ptr<OpponentAi> o) { chosen.push_back(o); };
  }
  void TearDown() override {
    // The callback captures this fixture, so it has to be dropped before the fixture is destroyed.
    Opponents::OpponentSet = nullptr;
    CatalogueTest::TearDown();
  }
  // Compares pointers, so it finds the list's own object. A band that is not in the list gives
  // 235, which fails the upper bounds in the tests.
  static int rowOf(const std::shared_ptr<OpponentAi>& o) {
    auto& all = Opponents::AllOpponents;
    return static_cast<int>(std::find(all.begin(), all.end(), o) - all.begin());
  }
  std::vector<std::shared_ptr<OpponentAi>> chosen;
};

TEST_F(Roster, RowsFollowTheTiers) {
  const auto& all = Opponents::AllOpponents;
  ASSERT_EQ(all.size(), 235u);
  struct Row {
    int row, fame;
    float tap;
    int firstGuitar;
    size_t charms;
    int level;
  } rows[] = {{0, 0, 0.65f, 0, 0, 1},      {4, 0, 0.60f, 0, 0, 1},     {20, 10, 0.80f, 0, 5, 1},
              {52, 30, 0.73f, 0, 5, 1},    {53, 35, 0.84f, 0, 5, 1},   {84, 100, 0.83f, 1, 5, 2},
              {110, 180, 0.94f, 2, 5, 2},  {123, 245, 0.95f, 2, 5, 2}, {143, 322, 0.86f, 3, 5, 3},
              {169, 450, 0.86f, 5, 5, 3},  {170, 452, 0.90f, 5, 5, 3}, {199, 640, 0.85f, 6, 5, 4},
              {214, 790, 0.94f, 8, 5, 4},  {227, 920, 0.94f, 8, 5, 4}, {233, 980, 0.98f, 10, 5, 4},
              {234, 1000, 0.96f, 10, 5, 4}};
  for (const auto& r : rows) {
    const auto& o = all[static_cast<size_t>(r.row)];
    EXPECT_EQ(o->OppInfo->FameLevel, r.fame) << r.row;
    EXPECT_FLOAT_EQ(o->TapPrecision, r.tap) << r.row;
    EXPECT_EQ(o->OppInfo->CurrentlyEquiped[0], r.firstGuitar) << r.row;
    EXPECT_EQ(o->LuckyCharms->size(), r.charms) << r.row;
    EXPECT_EQ(o->PlayerLevel, r.level) << r.row;
    EXPECT_EQ(o->OppInfo->PlayerId, -1);
    EXPECT_EQ(o->OppInfo->CurrentLuckyCharmId, -1);
  }
  EXPECT_EQ(all[60]->Guitars, all[70]->Guitars);  // the tier shares one list object
  EXPECT_NE(all[60]->Guitars, all[60]->Basses);
  EXPECT_EQ(*all[60]->Guitars, *all[60]->Basses);
  EXPECT_EQ((*all[150]->LuckyCharms)[0], 10);
  std::set<std::string> titles;
  for (const auto& o : all) {
    std::string t = o->OppInfo->BandTitle;
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(titles.insert(t).second) << t;
    EXPECT_EQ(t.find_first_of(",|?;:{}"), std::string::npos) << t;
  }
}

TEST_F(Roster, TheDuelChoiceTakesABandWithinThirtyFameOrTheTopBlock) {
  // For fame 0 the choice ends at row 52, which has fame 30, since row 53 has 35. At 1031 even the
  // last band, at 1000, is 31 away, so the choice falls back to the top block from row 169 on.
  struct Case {
    int fame, first, last;
  } cases[] = {{0, 0, 52}, {1000, 232, 234}, {1031, 169, 234}, {5000, 169, 234}};
  for (const auto& c : cases) {
    Game::API->Data->FameLevel = c.fame;
    for (float draw : {0.0f, 0.5f, 1.0f}) {
      chosen.clear();
      eng::Random::script({draw});
      Opponents::setOppFromAI();
      ASSERT_EQ(chosen.size(), 1u);
      int row = rowOf(chosen[0]);
      EXPECT_GE(row, c.first) << c.fame;
      EXPECT_LE(row, c.last) << c.fame;
      if (draw == 1.0f) {
        EXPECT_EQ(row, c.last);  // the last candidate only on an exact draw
      }
    }
  }
}

TEST_F(Roster, DressingDrawsKitCharmAndLineUp) {
  // Fame far from every band: the far list of all 235; the pick, then guitar, bass, drums, charm, members.
  eng::Random::script({1.0f, 1.0f, 0.99f, 0.0f, 0.5f, 0, 0, 0, 0});
  auto field = Opponents::getOpponentsForTournament(9999, 1);
  ASSERT_EQ(field.size(), 1u);
  const auto& b = *field[0];
  EXPECT_EQ(rowOf(field[0]), 234);  // the last band only on an exact draw
  EXPECT_EQ(b.OppInfo->CurrentlyEquiped, (std::array<int, 3>{11, 10, 10}));
  EXPECT_EQ(b.OppInfo->CurrentLuckyCharmId, 26);  // a draw of 1.5 between -1 and 4 picks the second charm
  EXPECT_EQ(b.ActiveBonus.size(), 4u);
  eng::Random::clearScript();
  // Free draws are repeated often enough to bring up the lowest bands. Those must keep charm -1
  // and instrument 0 in each slot whatever is drawn.
  for (int i = 0; i < 50; ++i)
    for (const auto& o : Opponents::getOpponentsForTournament(0, 3))
      if (rowOf(o) < 20) {
        EXPECT_EQ(o->OppInfo->CurrentLuckyCharmId, -1);
        EXPECT_EQ(o->OppInfo->CurrentlyEquiped, (std::array<int, 3>{0, 0, 0}));
      }
}

TEST_F(Roster, ATournamentFieldTakesNearBandsFirstAndNeverOneTwice) {
  for (int i = 0; i < 20; ++i) {
    auto field = Opponents::getOpponentsForTournament(0, 3);
    ASSERT_EQ(field.size(), 3u);
    for (const auto& b : field) EXPECT_LE(b->OppInfo->FameLevel, 20);
  }
  // Five rows within 20 of 950 (rows 228 to 232): those first, then the far list.
  auto field = Opponents::getOpponentsForTournament(950, 31);
  ASSERT_EQ(field.size(), 31u);
  std::set<OpponentAi*> seen;
  for (size_t i = 0; i < field.size(); ++i) {
    // The insert reports false for a band already in the set, so a repeat anywhere in the field
    // fails here.
    EXPECT_TRUE(seen.insert(field[i].get()).second);
    bool near = std::abs(field[i]->OppInfo->FameLevel - 950) <= 20;
    EXPECT_EQ(near, i < 5) << i;
  }
  // The highest fame is 1000, which is 30 away and so outside the tournament's limit of 20,
  // although a duel would still accept it.
  EXPECT_EQ(Opponents::getOpponentsForTournament(1030, 7).size(), 7u);  // all from the far list
}

TEST_F(Roster, BandNamesInUseIgnoreCase) {
  std::string title = Opponents::AllOpponents[42]->OppInfo->BandTitle;
  std::string shouted = title;
  std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_TRUE(Opponents::isBandNameInUse(title));
  EXPECT_TRUE(Opponents::isBandNameInUse(shouted));
  EXPECT_FALSE(Opponents::isBandNameInUse(""));
  EXPECT_FALSE(Opponents::isBandNameInUse("Nobody Plays Here"));
}

TEST_F(Roster, ARecordedRunBecomesTheOpponentAndIsRemembered) {
  // The comma-separated fields are battle id, player id, fame, title, charm, four band members,
  // three instruments, the score samples and the final score. Bars separate the values inside a
  // field.
  Opponents::okFindBattle({"ok", "b77,p42,310,Night{38}Day,3,1|2|3|4,5|6|7,10|20|30,60"});
  ASSERT_EQ(chosen.size(), 1u);
  const auto& info = *chosen[0]->OppInfo;
  EXPECT_TRUE(info.FromDB);
  EXPECT_EQ(info.BattleId, "b77");
  EXPECT_EQ(info.PlayerUnId, "p42");
  EXPECT_EQ(info.FameLevel, 310);
  EXPECT_EQ(info.CurrentLuckyCharmId, 3);
  EXPECT_EQ(info.CurrentlyOnBand, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(info.CurrentlyEquiped, (std::array<int, 3>{5, 6, 7}));
  EXPECT_EQ(Game::API->Data->getLastBattleIds(), "b77");
  EXPECT_EQ(Game::API->Data->getLastPlayerIds(), "p42");
  auto& replay = *chosen[0]->OppInfo;
  // Each call moves on through the samples 10, 20 and 30, so reading the score changes the state.
  // The second call gives 30, passing over 20, and the third already gives the final 60.
  EXPECT_EQ(replay.getCurPts(), 10);
  EXPECT_EQ(replay.getCurPts(), 30);
  EXPECT_EQ(replay.getCurPts(), 60);
  EXPECT_EQ(replay.getCurPts(), 60);  // samples used up: the final score

  chosen.clear();
  // A failed search must still deliver an opponent, so one of the computer bands is chosen and
  // FromDB stays false.
  Opponents::errFindBattle("e06", "no match");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_FALSE(chosen[0]->OppInfo->FromDB);
  EXPECT_TRUE(eng::Log::contains("Set opponent from AI"));
}

}  // namespace
