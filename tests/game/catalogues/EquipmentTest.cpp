/*
 * Checks the instrument catalogue against a fixed table, then exercises what changes on its rows:
 * levels, rental contracts and the choice of the best instrument. A lookup hands out the shared
 * row itself, so a change made through one call shows through another. Contracts run to a date or
 * count plays, and asking whether one is valid also clears it once it has lapsed. The profile
 * tests add owned flags and three equipped slots, which are withdrawn when a contract ends. Random
 * draws are scripted where an exact row is expected.
 */
#include <gtest/gtest.h>

#include <array>

#include "catalogues/GameEquipment.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

using Equipment = rdtest::CatalogueTest;

struct Listed {
  const char* name;
  int p5, bonus1;
};
// The published instrument list: guitar, bass and drum set of each id.
const Listed kListed[16][3] = {
    {{"Flaming star", 50, 56}, {"Red Jewel", 30, 224}, {"Pink thunder", 20, 114}},
    {{"Black soul", 100, 171}, {"Blue bubbles", 60, 57}, {"Royal beat", 40, 226}},
    {{"Blue thunder", 150, 119}, {"Classic spirit", 90, 174}, {"Hypnotic buzz", 60, 174}},
    {{"Dancing spirit", 200, 11}, {"Shiny heart", 120, 121}, {"Black skull", 80, 60}},
    {{"Yellow buzz", 250, 59}, {"Cold flames", 150, 9}, {"Meteor sound", 100, 124}},
    {{"Sharp sound", 300, 176}, {"Bloddy sound", 180, 60}, {"Peace and love", 120, 11}},
    {{"Old soul", 350, 124}, {"Lava explosion", 210, 179}, {"Mega buzz", 140, 61}},
    {{"Metal sound", 400, 16}, {"Hippie buzz", 240, 126}, {"Dragon flames", 160, 179}},
    {{"Green dragon", 500, 61}, {"Hot sun", 300, 239}, {"Blue spikes", 200, 129}},
    {{"Golden heart", 600, 181}, {"Tiger star", 350, 61}, {"Toxic buzz", 240, 14}},
    {{"Black eagle", 700, 129}, {"Sharp sound", 400, 184}, {"Timemachine", 280, 62}},
    {{"Blue metal", 800, 24}, {"Pink metal", 450, 127}, {"Black Beast", 320, 131}},
    {{"Old times", 900, 64}, {"Black thunder", 500, 23}, {"Clear buzz", 360, 244}},
    {{"Purple star", 1000, 29}, {"Eletronic buzz", 550, 66}, {"Blue flames", 400, 27}},
    {{"Golden star", 1100, 194}, {"Green heart", 600, 135}, {"High sound", 440, 65}},
    {{"Classic heart", 1200, 69}, {"Orange lines", 750, 194}, {"Perfect beat", 500, 139}},
};

TEST_F(Equipment, RowsMatchThePublishedList) {
  EXPECT_EQ(GameEquipment::getTotalGuitarsNumber(), 16);
  EXPECT_EQ(GameEquipment::getTotalBassesNumber(), 16);
  EXPECT_EQ(GameEquipment::getTotalDrumsNumber(), 16);
  for (int type = 1; type <= 3; ++type) {
    for (int id = 0; id < 16; ++id) {
      SCOPED_TRACE(testing::Message() << "type " << type << " id " << id);
      auto e = GameEquipment::getEquipment(type, id);
      ASSERT_TRUE(e);
      const Listed& l = kListed[id][type - 1];
      EXPECT_EQ(e->Name, l.name);
      EXPECT_EQ(e->Cost, l.p5);
      EXPECT_EQ(e->BonusIds[0], l.bonus1);
      // Integer division puts four ids in each rank: 0 to 3 give 1, 4 to 7 give 2, and 15 gives 4.
      EXPECT_EQ(e->Rank, id / 4 + 1);
      EXPECT_EQ(e->Level, 1);
      EXPECT_EQ(e->Type, type);
      EXPECT_EQ(e->Description, type == 1 ? "Guitar description" : "Bass description");
      EXPECT_EQ(e->CurContract.Type, 0);
      ASSERT_TRUE(e->Bonus);
      EXPECT_EQ(e->Bonus->BonusId, l.bonus1);
      EXPECT_EQ(e->Bonus->BonusIconType, 1);
      EXPECT_EQ(e->Bonus->BonusIconId, id);
      EXPECT_EQ(e->Bonus->BonusIconEquipType, type);
      // The step is 50 and 80 for the first two ids and then grows by 20 per id, so id 5 gives 160
      // and upgrade costs of 160, 320, 480 and 640. The cost is read at the current level, which
      // starts at 1, so entry 0 stays 0.
      int s = id == 0 ? 50 : id == 1 ? 80 : 100 + 20 * (id - 2);
      EXPECT_EQ(e->UpgradeCosts, (std::array<int, 5>{0, s, 2 * s, 3 * s, 4 * s}));
    }
  }
}

// The bonus of a level stands at entry level - 1. Entry 0 comes from the table and the other four
// run on by one, as bass 1 shows with 57 and then 60 to 63.
TEST_F(Equipment, UpperLevelsGiveFourConsecutiveBonuses) {
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->BonusIds, (std::array<int, 5>{56, 2, 3, 4, 5}));
  EXPECT_EQ(GameEquipment::getEquipment(1, 15)->BonusIds, (std::array<int, 5>{69, 47, 48, 49, 50}));
  EXPECT_EQ(GameEquipment::getEquipment(2, 0)->BonusIds, (std::array<int, 5>{224, 56, 57, 58, 59}));
  EXPECT_EQ(GameEquipment::getEquipment(2, 1)->BonusIds, (std::array<int, 5>{57, 60, 61, 62, 63}));
  EXPECT_EQ(GameEquipment::getEquipment(3, 15)->BonusIds, (std::array<int, 5>{139, 157, 158, 159, 160}));
  auto g5 = GameEquipment::getEquipment(1, 5);
  EXPECT_EQ(g5->UpgradeCosts, (std::array<int, 5>{0, 160, 320, 480, 640}));
}

// Entry 0 is the five-play price itself, entry 2 is 1.8 times it and entry 3 is 2.88 times it. A
// price of 30 gives 54 and 86.4, and the expected 87 shows that the fraction is rounded up.
TEST_F(Equipment, PricesComeFromTheFivePlayPrice) {
  const std::pair<int, std::array<int, 5>> cases[] = {
      {50, {50, 0, 90, 144, 0}},        {30, {30, 0, 54, 87, 0}},         {750, {750, 0, 1350, 2160, 0}},
      {100, {100, 0, 180, 288, 0}},     {2000, {2000, 0, 3600, 5760, 0}}, {300, {300, 0, 540, 864, 0}},
      {1500, {1500, 0, 2700, 4320, 0}},
  };
  for (const auto& [p5, prices] : cases) EXPECT_EQ(contractPrices(p5), prices) << p5;
  auto bass15 = GameEquipment::getEquipment(2, 15);
  EXPECT_EQ(bass15->Name, "Orange lines");
  EXPECT_EQ(bass15->ToRentCosts, (std::array<int, 5>{750, 0, 1350, 2160, 0}));
}

TEST_F(Equipment, LookupsOutsideTheCatalogueGiveNothing) {
  EXPECT_FALSE(GameEquipment::getEquipment(4, 0));
  EXPECT_FALSE(GameEquipment::getEquipment(0, 0));
  EXPECT_FALSE(GameEquipment::getEquipment(1, 16));
  EXPECT_FALSE(GameEquipment::getEquipment(1, -1));
  EXPECT_EQ(GameEquipment::getEquipmentLevel(1, -1), 1);
  EXPECT_EQ(GameEquipment::getEquipmentLevel(5, 2), 1);
  EXPECT_TRUE(GameEquipment::getMyEquipByType(4).empty());
  EXPECT_TRUE(GameEquipment::getEquipToRentByType(0).empty());
  EXPECT_FALSE(GameEquipment::isEquipmentContractValid(1, 16));
  GameEquipment::setEquipmentLevel(1, 16, 3);  // no row: nothing happens
}

TEST_F(Equipment, RankListsHoldFourRowsInIdOrder) {
  auto rank2 = GameEquipment::getAllEquipByTypeAndRank(3, 2);
  ASSERT_EQ(rank2.size(), 4u);
  EXPECT_EQ(rank2[0]->Name, "Meteor sound");
  EXPECT_EQ(rank2[1]->Name, "Peace and love");
  EXPECT_EQ(rank2[2]->Name, "Mega buzz");
  EXPECT_EQ(rank2[3]->Name, "Dragon flames");
  EXPECT_EQ(GameEquipment::getAllEquipByType(2).size(), 16u);
  // Equal addresses prove that the list holds the catalogue's own rows and not copies, so a level
  // or contract set through it reaches later lookups.
  EXPECT_EQ(GameEquipment::getAllEquipByType(2)[3].get(), GameEquipment::getEquipment(2, 3).get());
}

TEST_F(Equipment, LevelsReplaceTheBonusAndStopAtFive) {
  auto e = GameEquipment::getEquipment(2, 1);
  // Holding the old bonus keeps it alive, so its address cannot be reused and the pointer
  // comparison below really tells a new object from the old one.
  auto before = e->Bonus;
  GameEquipment::setEquipmentLevel(2, 1, 4);
  EXPECT_EQ(e->Level, 4);
  EXPECT_NE(e->Bonus.get(), before.get());
  EXPECT_EQ(e->Bonus->BonusId, 62);
  EXPECT_EQ(e->Bonus->BonusIconType, 1);
  EXPECT_EQ(e->Bonus->BonusIconId, 1);
  EXPECT_EQ(e->Bonus->BonusIconEquipType, 2);
  EXPECT_EQ(e->getNextUpgradeCost(), e->UpgradeCosts[4]);
  ASSERT_TRUE(e->getNextUpgradeBonus());
  EXPECT_EQ(e->getNextUpgradeBonus()->BonusId, 63);
  e->setEquipmentLevel(5);
  EXPECT_EQ(e->getNextUpgradeCost(), 0);
  EXPECT_FALSE(e->getNextUpgradeBonus());
  // Past the top and below the bottom nothing changes.
  auto top = e->Bonus;
  // The unchanged bonus pointer shows that a refused level leaves the row alone, without clamping
  // the level or building the bonus again.
  for (int bad : {6, 0, -1}) {
    e->setEquipmentLevel(bad);
    EXPECT_EQ(e->Level, 5);
    EXPECT_EQ(e->Bonus.get(), top.get());
  }
}

TEST_F(Equipment, ADayContractEndsWhenLessThanAMinuteIsLeft) {
  auto e = GameEquipment::getEquipment(1, 2);
  e->addContract(1);
  EXPECT_EQ(e->CurContract.Type, 1);
  EXPECT_EQ(e->CurContract.ExpireDate, eng::DateTime::fromCivil(2026, 3, 6, 10, 0, 0));
  at(2026, 3, 6, 9, 59, 0);  // exactly one minute left
  EXPECT_TRUE(e->isContractValid());
  EXPECT_EQ(e->CurContract.getDescriptionTimeLeft(), "1 minutes");
  // With 59 seconds left the contract is over, because a whole minute has to remain. The check
  // also writes: it sets Type to 0.
  at(2026, 3, 6, 9, 59, 1);
  EXPECT_FALSE(e->isContractValid());
  EXPECT_EQ(e->CurContract.Type, 0);
  // Back at this time the old expiry date would leave a full day, so false here shows that the
  // cleared Type decides.
  at(2026, 3, 5, 10, 0, 0);
  EXPECT_FALSE(e->isContractValid()) << "a lapsed contract stays lapsed";
}

TEST_F(Equipment, HalfAMinuteBeforeTheEndTheContractIsOver) {
  auto e = GameEquipment::getEquipment(1, 2);
  e->addContract(1);
  at(2026, 3, 6, 9, 59, 30);
  EXPECT_FALSE(e->isContractValid());
  EXPECT_EQ(e->CurContract.Type, 0);
}

TEST_F(Equipment, ANewContractReplacesTheOld) {
  auto e = GameEquipment::getEquipment(3, 4);
  // The kinds used here are 4 for seven days, 0 for five plays, 5 for one, 2 for ten and 3 for
  // twenty. Type then tells how the contract ends: 1 by date, 2 by plays, and 0 means there is
  // none.
  e->addContract(4);
  EXPECT_EQ(e->CurContract.Type, 1);
  EXPECT_EQ(e->CurContract.ExpireDate, eng::DateTime::fromCivil(2026, 3, 12, 10, 0, 0));
  e->addContract(0);
  EXPECT_EQ(e->CurContract.Type, 2);
  EXPECT_EQ(e->CurContract.TimesLeft, 5);
  // Lowering the count first makes the difference visible: a renewal that added plays would give
  // 8, while a replacement gives 5.
  e->CurContract.TimesLeft = 3;
  e->addContract(0);
  EXPECT_EQ(e->CurContract.TimesLeft, 5);
  e->addContract(5);
  EXPECT_EQ(e->CurContract.TimesLeft, 1);
  e->addContract(2);
  EXPECT_EQ(e->CurContract.TimesLeft, 10);
  e->addContract(3);
  EXPECT_EQ(e->CurContract.TimesLeft, 20);
}

TEST_F(Equipment, AnUnknownContractKindChangesNothingButStillSaves) {
  withProfile();
  auto e = GameEquipment::getEquipment(1, 0);
  e->addContract(0);
  long flushes = eng::Prefs::flushCount();
  // With the stored key gone, finding it again below proves that the call with the unknown kind
  // wrote the guitars.
  eng::Prefs::deleteKey("api-guitars");
  e->addContract(7);
  EXPECT_EQ(e->CurContract.Type, 2);
  EXPECT_EQ(e->CurContract.TimesLeft, 5);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  EXPECT_TRUE(eng::Prefs::hasKey("api-guitars"));
  EXPECT_TRUE(eng::Log::contains("GameAPI saveEquipment"));
}

// Spending the last play leaves the contract in place, so its text can still read 0x.
// isContractValid() is what clears it, so the text has to be checked first.
TEST_F(Equipment, APlayContractLapsesOnceItsPlaysAreSpent) {
  auto e = GameEquipment::getEquipment(1, 3);
  e->addContract(5);
  EXPECT_TRUE(e->isContractValid());
  e->play();
  EXPECT_EQ(e->CurContract.getDescriptionTimeLeft(), "0x duels or tournaments");
  EXPECT_FALSE(e->isContractValid());
  EXPECT_EQ(e->CurContract.Type, 0);
}

TEST_F(Equipment, TimeLeftTexts) {
  RentContract c;
  c.setContractNumberTimes(5);
  EXPECT_EQ(c.getDescriptionTimeLeft(), "5x duels or tournaments");
  // The texts hold only while the clock stands still up to the checks: exactly 59 minutes would
  // read 58 a second later.
  eng::DateTime now = eng::UtcClock::now();
  const std::pair<double, const char*> cases[] = {
      {((2 * 24 + 3) * 60 + 4) * 60.0, "2 days, 3H4"},
      {((6 * 24 + 23) * 60 + 59) * 60.0 + 59, "6 days, 23H59"},
      {(5 * 60 + 7) * 60.0, "5H7"},
      {59 * 60.0, "59 minutes"},
      {42 * 60.0 + 30, "42 minutes"},
  };
  for (const auto& [seconds, text] : cases) {
    c.setContractDate(now.addSeconds(seconds));
    EXPECT_EQ(c.getDescriptionTimeLeft(), text);
  }
}

// The base SetUp has to run before the profile is added. Owned flags are indexed by instrument id,
// and equipped slot type - 1 holds an id, or -1 for nothing.
struct BestCase : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }
};

TEST_F(BestCase, TheEquippedInstrumentWinsWhileItsContractRuns) {
  GameEquipment::getEquipment(1, 3)->addContract(0);
  GameEquipment::getEquipment(1, 1)->addContract(4);
  p->HasGuitars[3] = p->HasGuitars[1] = 1;
  p->CurrentlyEquiped[0] = 3;
  EXPECT_EQ(GameEquipment::getBestEquipmentByType(1)->Id, 3);
  GameEquipment::getEquipment(1, 3)->CurContract.TimesLeft = 0;
  // The lookup has side effects: it finds guitar 3 out of plays, clears its owned flag and its
  // slot, and falls back to guitar 1.
  EXPECT_EQ(GameEquipment::getBestEquipmentByType(1)->Id, 1);
  EXPECT_EQ(p->HasGuitars[3], 0);
  EXPECT_EQ(p->CurrentlyEquiped[0], -1);
  EXPECT_EQ(p->HasGuitars[0], 0) << "guitar 0 was never rented, so it is withdrawn too";
}

TEST_F(BestCase, ADatedContractGoesBeforePlaysAndTheLowestIdFirst) {
  GameEquipment::getEquipment(1, 6)->addContract(0);
  GameEquipment::getEquipment(1, 2)->addContract(2);
  p->CurrentlyEquiped[0] = 9;
  EXPECT_EQ(GameEquipment::getBestEquipmentByType(1)->Id, 2);
  GameEquipment::getEquipment(1, 11)->addContract(1);
  EXPECT_EQ(GameEquipment::getBestEquipmentByType(1)->Id, 11);
  for (int id : {2, 6, 11}) GameEquipment::getEquipment(1, id)->CurContract.Type = 0;
  EXPECT_FALSE(GameEquipment::getBestEquipmentByType(1));
}

TEST_F(BestCase, PlaySpendsThePlaysOfTheEquippedInstrumentsAndSavesOnce) {
  GameEquipment::getEquipment(1, 0)->addContract(0);
  GameEquipment::getEquipment(2, 0)->addContract(2);
  GameEquipment::getEquipment(3, 0)->addContract(4);
  eng::DateTime drumsEnd = GameEquipment::getEquipment(3, 0)->CurContract.ExpireDate;
  long flushes = eng::Prefs::flushCount();
  // The fresh profile has id 0 in all three slots, so the guitar and the bass lose one play each.
  // The drums' dated contract has no plays to spend and keeps its end date.
  GameEquipment::play();
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->CurContract.TimesLeft, 4);
  EXPECT_EQ(GameEquipment::getEquipment(2, 0)->CurContract.TimesLeft, 9);
  EXPECT_EQ(GameEquipment::getEquipment(3, 0)->CurContract.Type, 1);
  EXPECT_EQ(GameEquipment::getEquipment(3, 0)->CurContract.ExpireDate, drumsEnd);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  // An empty slot is passed over.
  p->CurrentlyEquiped = {-1, 0, -1};
  GameEquipment::play();
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->CurContract.TimesLeft, 4);
  EXPECT_EQ(GameEquipment::getEquipment(2, 0)->CurContract.TimesLeft, 8);
}

TEST_F(BestCase, RefreshWithdrawsEveryInstrumentWithoutAValidContract) {
  GameEquipment::getEquipment(2, 5)->addContract(0);
  p->HasBasses[5] = 1;
  p->CurrentlyEquiped = {0, 5, 0};
  // Only bass 5 has a contract, so it keeps its flag and its slot while the id 0 in the other
  // slots gives way to -1. The sixteen basses then split into one owned and fifteen to rent.
  GameEquipment::refreshContractStatus();
  EXPECT_EQ(p->HasGuitars[0], 0);
  EXPECT_EQ(p->HasBasses[0], 0);
  EXPECT_EQ(p->HasBasses[5], 1);
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{-1, 5, -1}));
  EXPECT_EQ(GameEquipment::getMyEquipByType(2).size(), 1u);
  EXPECT_EQ(GameEquipment::getEquipToRentByType(2).size(), 15u);
}

TEST_F(Equipment, RandomRowsStayInTheirBands) {
  struct Case {
    EquipmentRow (*pick)(int);
    float draw;
    int id;
  };
  // The results fit low + draw * (high - low) with the fraction dropped, for bands of 4 to 15, 2
  // to 15 and 1 to 8. For the pack, 4 + 0.999 * 11 is 14.989 and gives 14, so id 15 comes up only
  // on a draw of exactly 1.
  const Case cases[] = {
      {GameEquipment::getEquipmentForPack, 0.0f, 4},
      {GameEquipment::getEquipmentForPack, 0.999f, 14},
      {GameEquipment::getEquipmentForPack, 1.0f, 15},
      {GameEquipment::getEquipmentForVictoryOffer, 0.0f, 2},
      {GameEquipment::getEquipmentForVictoryOffer, 0.999f, 14},
      {GameEquipment::getEquipmentForVictoryOffer, 1.0f, 15},
      {GameEquipment::getEquipmentForConsolationOffer, 0.0f, 1},
      {GameEquipment::getEquipmentForConsolationOffer, 0.999f, 7},
      {GameEquipment::getEquipmentForConsolationOffer, 1.0f, 8},
  };
  for (const Case& c : cases) {
    eng::Random::script({c.draw});
    auto e = c.pick(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Id, c.id) << c.draw;
    EXPECT_EQ(e->Type, 1);
  }
  eng::Random::script({0.5f});
  EXPECT_EQ(GameEquipment::getEquipmentForPack(7)->Type, 3) << "any other type draws drums";
  eng::Random::clearScript();
  for (int i = 0; i < 500; ++i) {
    int id = GameEquipment::getEquipmentForConsolationOffer(1)->Id;
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 8);
  }
}

}  // namespace
