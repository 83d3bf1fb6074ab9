/*
 * Checks the band member catalogue row by row against a fixed table, then drives levels, contracts
 * and the choice of who plays on stage. The pointers from getMember refer to the catalogue's own
 * members, so a level or contract set through one is seen by later lookups and by the static
 * methods. Stage state lives in the profile instead, in HasBandMember by member id and
 * CurrentlyOnBand by role, and tests that read it need withProfile first. The fixture's SetUp
 * refills the catalogues and fixes the clock before each test, so expected dates and draws can be
 * exact.
 */
#include <gtest/gtest.h>

#include <array>

#include "catalogues/GameBandMembers.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Members = rdtest::CatalogueTest;

// Both arrays run by level. At level L the bonus is bonusIds[L - 1], while the price of the next
// level is upgradeCosts[L], so the leading 0 belongs to the starting level. p5 is compared with
// Cost and is also the input for the expected contract prices.
struct Listed {
  const char* name;
  const char* description;
  int p5;
  std::array<int, 5> bonusIds, upgradeCosts;
};
// The published member list, by id.
const Listed kListed[16] = {
    {"JONNHY", "let's rock!", 100, {276, 278, 280, 282, 284}, {0, 100, 200, 300, 400}},
    {"TIFFANY", "born to be wild!", 50, {275, 308, 310, 312, 314}, {0, 100, 200, 300, 400}},
    {"THEODORE", "will get you hooked!", 40, {310, 306, 307, 308, 309}, {0, 50, 100, 150, 200}},
    {"PHILIP", "firestarter!", 30, {309, 276, 277, 278, 279}, {0, 50, 100, 150, 200}},
    {"SCARLET", "sings like a bird!", 400, {314, 284, 286, 288, 290}, {0, 500, 600, 700, 800}},
    {"DEAN", "feeling good!", 300, {313, 314, 316, 318, 320}, {0, 500, 600, 700, 800}},
    {"LILY", "beautiful princess", 200, {276, 309, 310, 311, 312}, {0, 250, 300, 350, 400}},
    {"LUNA", "the devil is on the floor!", 100, {311, 279, 280, 281, 282}, {0, 250, 300, 350, 400}},
    {"DAVE", "hard metal", 1200, {281, 290, 292, 294, 296}, {0, 1000, 1200, 1400, 1600}},
    {"ROXY", "classy girl", 600, {278, 320, 322, 324, 326}, {0, 1000, 1200, 1400, 1600}},
    {"LUKE", "PERFECT pitch", 400, {316, 312, 313, 314, 315}, {0, 500, 600, 700, 800}},
    {"TEMPEST", "let's get crazy", 300, {277, 282, 283, 284, 285}, {0, 500, 600, 700, 800}},
    {"FLORENCE", "gipsy magic", 2000, {285, 296, 298, 300, 302}, {0, 2000, 3000, 4000, 5000}},
    {"ACE", "fingers in flames", 1500, {324, 326, 328, 330, 332}, {0, 2000, 3000, 4000, 5000}},
    {"RAVEN", "let the thunder strike", 1000, {280, 315, 316, 317, 318}, {0, 1000, 1500, 2000, 2500}},
    {"ROBIN", "the timemachine!", 800, {279, 285, 286, 287, 288}, {0, 1000, 1500, 2000, 2500}},
};

TEST_F(Members, RowsMatchThePublishedList) {
  ASSERT_EQ(GameBandMembers::getTotalMembersNumber(), 16);
  for (int id = 0; id < 16; ++id) {
    SCOPED_TRACE(id);
    auto m = GameBandMembers::getMember(id);
    // A fatal assertion, because the lines below dereference m.
    ASSERT_TRUE(m);
    const Listed& l = kListed[id];
    EXPECT_EQ(m->Name, l.name);
    EXPECT_EQ(m->Description, l.description);
    EXPECT_EQ(m->Cost, l.p5);
    EXPECT_EQ(m->ToHireCosts, contractPrices(l.p5));
    EXPECT_EQ(m->BonusIds, l.bonusIds);
    EXPECT_EQ(m->UpgradeCosts, l.upgradeCosts);
    // Ids run through the four roles within a rank: id 13 is type 13 % 4 + 1 = 2 and rank 13 / 4 +
    // 1 = 4.
    EXPECT_EQ(m->Type, id % 4 + 1);
    EXPECT_EQ(m->Rank, id / 4 + 1);
    EXPECT_EQ(m->Level, 1);
    ASSERT_TRUE(m->Bonus);
    // At level 1 the bonus carries the member's mark, icon type 3 with the member id. A level
    // change drops it, as a later test shows.
    EXPECT_EQ(m->Bonus->BonusIconType, 3);
    EXPECT_EQ(m->Bonus->BonusIconId, id);
    EXPECT_EQ(m->Bonus->BonusIconEquipType, 0);
  }
  auto ace = GameBandMembers::getMember(13);
  // Literal prices check the result independently of contractPrices: from a cost of 1500, entries
  // 2 and 3 are 1.8 and 2.88 times that, and entries 1 and 4 are 0.
  EXPECT_EQ(ace->ToHireCosts, (std::array<int, 5>{1500, 0, 2700, 4320, 0}));
  // JONNHY's levels give +7 to +27 % fame; TIFFANY's level 2 gives +4 % cash.
  EXPECT_EQ(GameBandMembers::getMember(0)->Bonus->Description, "+7% FAME on a victory");
  // Level 5 selects bonusIds[4] = 284, the tenth fame row, which is 27 %. Below, level 2 of member
  // 1 selects 308, the fourth cash row, hence 4 %.
  GameBandMembers::setMemberLevel(0, 5);
  EXPECT_EQ(GameBandMembers::getMember(0)->Bonus->Description, "+27% FAME on a victory");
  GameBandMembers::setMemberLevel(1, 2);
  EXPECT_EQ(GameBandMembers::getMember(1)->Bonus->Description, "+4% CASH on a victory");
}

TEST_F(Members, LookupsOutsideTheCatalogueGiveDefaults) {
  EXPECT_FALSE(GameBandMembers::getMember(16));
  EXPECT_FALSE(GameBandMembers::getMember(-1));
  // The fallback 1 is also a real level and a real type, so callers can't tell an unknown id from
  // these results; getMember gives null for that.
  EXPECT_EQ(GameBandMembers::getMemberLevel(16), 1);
  EXPECT_EQ(GameBandMembers::getMemberType(16), 1);
  EXPECT_FALSE(GameBandMembers::isBandMemberContractValid(16));
  EXPECT_TRUE(GameBandMembers::getMembersByType(5).empty());
  EXPECT_FALSE(GameBandMembers::getBestMembersByType(0));
}

TEST_F(Members, RoleListsRunThroughTheRanks) {
  auto bassists = GameBandMembers::getMembersByType(3);
  ASSERT_EQ(bassists.size(), 4u);
  const char* names[] = {"THEODORE", "LILY", "LUKE", "RAVEN"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bassists[i]->Name, names[i]);
    // Members of a type lie four ids apart, so ascending ids are also ascending ranks.
    EXPECT_EQ(bassists[i]->Id, 2 + 4 * i);
  }
}

TEST_F(Members, ALevelChangeGivesAnUnmarkedBonusAndStopsAtFive) {
  auto m = GameBandMembers::getMember(6);
  m->setMemberLevel(2);
  EXPECT_EQ(m->Bonus->BonusId, 309);
  EXPECT_EQ(m->Bonus->BonusIconType, 0);
  EXPECT_EQ(m->Bonus->BonusIconId, 0);
  // LILY's row at level 2: the current bonus is bonusIds[1] = 309, the next costs upgradeCosts[2]
  // = 300 and brings bonusIds[2] = 310.
  EXPECT_EQ(m->getNextUpgradeCost(), 300);
  EXPECT_EQ(m->getNextUpgradeBonus()->BonusId, 310);
  EXPECT_EQ(m->getNextUpgradeBonus()->BonusIconType, 0);
  m->setMemberLevel(5);
  EXPECT_EQ(m->getNextUpgradeCost(), 0);
  EXPECT_FALSE(m->getNextUpgradeBonus());
  // The level is already 5 here, so this proves that 6 is not taken over, but not whether it is
  // ignored or clamped.
  m->setMemberLevel(6);
  EXPECT_EQ(m->Level, 5);
  EXPECT_EQ(m->Bonus->BonusId, 312);
}

TEST_F(Members, HiringSavesTheBandMembersNotTheInstruments) {
  withProfile();
  // Emptied after the profile is created, so that a key found below was written by addContract.
  eng::Prefs::deleteAll();
  long flushes = eng::Prefs::flushCount();
  auto m = GameBandMembers::getMember(9);
  m->addContract(4);
  EXPECT_EQ(m->CurContract.Type, 1);
  // Kind 4 is a type 1 contract ending seven days after the fixture's fixed clock.
  EXPECT_EQ(m->CurContract.ExpireDate, eng::DateTime::fromCivil(2026, 3, 12, 10, 0, 0));
  EXPECT_TRUE(eng::Prefs::hasKey("api-band-members"));
  EXPECT_FALSE(eng::Prefs::hasKey("api-guitars"));
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  m->addContract(9);  // unknown kind: unchanged, still saved
  EXPECT_EQ(m->CurContract.Type, 1);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 2);
}

TEST_F(Members, OnePlayLeftThenPlayedLapses) {
  auto m = GameBandMembers::getMember(2);
  // Kind 5 leaves a single play, so one play() both ends the contract and puts its type back to 0.
  m->addContract(5);
  m->play();
  EXPECT_FALSE(m->isContractValid());
  EXPECT_EQ(m->CurContract.Type, 0);
}

struct BestMember : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    // The base SetUp resets Game, so the profile has to be created after it. p points into data
    // held through Game::API and does not own it.
    CatalogueTest::SetUp();
    p = &withProfile();
  }
};

TEST_F(BestMember, TheMemberOnStageWinsWhileTheContractRuns) {
  GameBandMembers::getMember(7)->addContract(2);
  GameBandMembers::getMember(3)->addContract(1);
  // Ids 3 and 7 share type 4, whose stage slot is index 3. Being on stage takes both the value 2
  // here and the id in that slot.
  p->HasBandMember[7] = 2;
  p->CurrentlyOnBand[3] = 7;
  EXPECT_EQ(GameBandMembers::getBestMembersByType(4)->Id, 7);
  GameBandMembers::getMember(7)->CurContract.TimesLeft = 0;
  // This lookup also writes to the profile: the lapsed member 7 loses its entry and its slot
  // becomes -1. Member 3 is returned but not put on stage.
  EXPECT_EQ(GameBandMembers::getBestMembersByType(4)->Id, 3);
  EXPECT_EQ(p->HasBandMember[7], 0);
  EXPECT_EQ(p->CurrentlyOnBand[3], -1);
  EXPECT_EQ(p->HasBandMember[11], 0);
  EXPECT_EQ(p->HasBandMember[0], 1) << "other roles are left alone";
}

TEST_F(BestMember, PlaySpendsOnePlayOfEachMemberOnStageAndSavesOnce) {
  // Kind 0 starts with five plays, and a fresh profile has ids 0 to 3 on stage.
  for (int id = 0; id < 4; ++id) GameBandMembers::getMember(id)->addContract(0);
  long flushes = eng::Prefs::flushCount();
  GameBandMembers::play();
  for (int id = 0; id < 4; ++id) EXPECT_EQ(GameBandMembers::getMember(id)->CurContract.TimesLeft, 4);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  // Slots holding -1 are skipped, so member 2 drops from 4 to 3 while member 0 stays at 4.
  p->CurrentlyOnBand = {-1, -1, 2, -1};
  GameBandMembers::play();
  EXPECT_EQ(GameBandMembers::getMember(0)->CurContract.TimesLeft, 4);
  EXPECT_EQ(GameBandMembers::getMember(2)->CurContract.TimesLeft, 3);
}

TEST_F(BestMember, RefreshWithdrawsEveryMemberWithoutAValidContract) {
  GameBandMembers::getMember(1)->addContract(1);
  GameBandMembers::refreshContractStatus();
  EXPECT_EQ(p->HasBandMember[0], 0);
  EXPECT_EQ(p->HasBandMember[1], 1);
  // Unlike getBestMembersByType, the refresh covers all four roles. Member 1 keeps its slot
  // because it alone has a contract.
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{-1, 1, -1, -1}));
}

TEST_F(Members, PackMembersAreRankTwoOrThreeAndFourOnlyOnAnExactDraw) {
  // For type 1 the candidates are ids 4, 8 and 12. Draws below 0.5 give the first, draws from 0.5
  // up to but not including 1 the second, and exactly 1 the third.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "SCARLET"}, {0.49f, "SCARLET"}, {0.5f, "DAVE"}, {0.999f, "DAVE"}, {1.0f, "FLORENCE"}};
  for (const auto& [draw, name] : cases) {
    eng::Random::script({draw});
    EXPECT_EQ(GameBandMembers::getMemberForPack(1)->Name, name) << draw;
  }
}

}  // namespace
