/*
 * Checks how the player's current quests are matched with equipment, band members and songs: which
 * quest an action marks as ready to collect, whether one could be met with the cash at hand, and
 * which item or member it points at. The fixture's quest() puts quests straight into the profile's
 * list, past addQuest and its save, so a test can count the flushes that the code under test
 * makes. The song table is static, so it is filled for each test and emptied afterwards. The last
 * test covers the withdrawal of instruments and members instead.
 */
#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameSongs.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct QuestProgress : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
    GameSongs::Songs.clear();
    // Fifty songs with ids 0 to 49 and no requirements, so a test can give song 20 its own, and id
    // 99 has no row.
    for (int id = 0; id < 50; ++id)
      GameSongs::Songs.push_back(std::make_shared<MusicData>(id, 120, 0, 100, 1, 2, 3, 4));
  }
  void TearDown() override {
    GameSongs::Songs.clear();
    CatalogueTest::TearDown();
  }
  // A field left at -1 sets no condition. The types used here are 5 for a song, 7 for hiring and 8
  // for upgrading a member, 9 for renting and 10 for upgrading an instrument. The list and the
  // caller share the quest, so a mark made through the profile shows in the returned pointer.
  std::shared_ptr<QuestData> quest(int type, int equipType = -1, int memberType = -1, int level = -1, int songId = -1) {
    auto q = std::make_shared<QuestData>(type, "q", 40, -1, -1, -1, songId, -1, -1, memberType, equipType, level);
    p->CurQuests.push_back(q);
    return q;
  }
};

TEST_F(QuestProgress, AddingAndRemovingSave) {
  auto q = std::make_shared<QuestData>(1, "Win 3 duels.", 300, 3, -1, -1, -1, -1, 0, -1, -1, -1);
  p->addQuest(q);
  // An equal copy in a separate object: the saved texts are the same, and only the address tells
  // later which of the two was removed.
  p->addQuest(std::make_shared<QuestData>(*q));
  EXPECT_EQ(eng::Prefs::getString("api-quests"),
            "1,Win 3 duels.,300,3,-1,-1,-1,-1,0,-1,-1,-1,0,0,0,0|"
            "1,Win 3 duels.,300,3,-1,-1,-1,-1,0,-1,-1,-1,0,0,0,0");
  QuestData same = *q;
  same.InitialQtyX = 9;  // not compared
  p->removeQuest(same);
  ASSERT_EQ(p->CurQuests.size(), 1u);
  EXPECT_EQ(p->CurQuests[0].get(), p->CurQuests.back().get());
  EXPECT_NE(p->CurQuests[0].get(), q.get()) << "the first of the two identical quests goes";
  long flushes = eng::Prefs::flushCount();
  QuestData other = *q;
  // Precision does take part in the comparison, so this quest matches nothing, unlike the one with
  // a changed InitialQtyX.
  other.Precision = 5;
  p->removeQuest(other);
  EXPECT_EQ(p->CurQuests.size(), 1u);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1) << "saved also when nothing matched";
}

TEST_F(QuestProgress, RentingMarksTheQuestOfItsTypeWithoutSaving) {
  auto guitarQuest = quest(9, 1);
  auto bassQuest = quest(9, 2);
  long flushes = eng::Prefs::flushCount();
  // An instrument of type 2 has to pass over the guitar quest, which comes first in the list. A
  // type that no quest asks for gives an empty pointer.
  auto found = p->verifyQuestsRentEquip(*GameEquipment::getEquipment(2, 4));
  EXPECT_EQ(found.get(), bassQuest.get());
  EXPECT_TRUE(bassQuest->ReadyToCollect);
  EXPECT_FALSE(guitarQuest->ReadyToCollect);
  EXPECT_EQ(eng::Prefs::flushCount(), flushes);
  EXPECT_FALSE(p->verifyQuestsRentEquip(*GameEquipment::getEquipment(3, 4)));
}

TEST_F(QuestProgress, UpgradesAndHiresMarkTheirQuests) {
  auto up = quest(10, 3, -1, 3);
  auto e = GameEquipment::getEquipment(3, 1);
  // The quest asks for level 3, so reaching level 2 finds nothing.
  e->setEquipmentLevel(2);
  EXPECT_FALSE(p->verifyQuestsUpgradeEquip(*e));
  e->setEquipmentLevel(3);
  EXPECT_EQ(p->verifyQuestsUpgradeEquip(*e).get(), up.get());
  EXPECT_TRUE(up->ReadyToCollect);

  auto hire = quest(7, -1, 4);
  EXPECT_EQ(p->verifyQuestsHireBandMember(*GameBandMembers::getMember(7)).get(), hire.get());
  EXPECT_TRUE(hire->ReadyToCollect);
  EXPECT_FALSE(p->verifyQuestsHireBandMember(*GameBandMembers::getMember(4)));

  // Marking does not stop at the first match: both quests for level 2 are marked, while the one
  // for level 3 waits.
  auto a = quest(8, -1, 1, 2), b = quest(8, -1, 1, 2), c = quest(8, -1, 1, 3);
  GameBandMembers::setMemberLevel(4, 2);
  p->verifyQuestsUpgradeBandMember(*GameBandMembers::getMember(4));
  EXPECT_TRUE(a->ReadyToCollect);
  EXPECT_TRUE(b->ReadyToCollect);
  EXPECT_FALSE(c->ReadyToCollect);
}

TEST_F(QuestProgress, ARentQuestCanBeMetOnceAGuitarIsAffordable) {
  quest(9, 1);
  p->Cash = 40;
  EXPECT_FALSE(p->canQuestEqmtConditionsBeMet()) << "the cheapest guitar not held costs 100";
  // A price equal to the cash is enough. The answer then names instrument 5, quest type 9 and, at
  // the end, equipment type 1.
  GameEquipment::getEquipment(1, 5)->Cost = 40;
  EXPECT_TRUE(p->canQuestEqmtConditionsBeMet());
  EXPECT_EQ(p->getEquipDataToCompleteQuest(), (std::array<int, 4>{5, 9, -1, 1}));
  // A quest that is ready to collect needs no more help, so it no longer counts and the answer
  // falls back to -1 throughout.
  p->CurQuests[0]->ReadyToCollect = true;
  EXPECT_FALSE(p->canQuestEqmtConditionsBeMet());
  EXPECT_EQ(p->getEquipDataToCompleteQuest(), (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(QuestProgress, AnUpgradeQuestPointsAtAHeldInstrument) {
  quest(10, 2, -1, 2);
  // The upgrade costs 50, so 49 is one short.
  p->Cash = 49;
  EXPECT_FALSE(p->canQuestEqmtConditionsBeMet());
  p->Cash = 50;
  EXPECT_TRUE(p->canQuestEqmtConditionsBeMet());
  EXPECT_EQ(p->getEquipDataToCompleteQuest(), (std::array<int, 4>{0, 10, -1, 2}));
}

TEST_F(QuestProgress, MemberQuestsPointAtTheMemberToActOn) {
  EXPECT_EQ(p->getBandMembersDataToCompleteQuest(), (std::array<int, 3>{-1, -1, -1}));
  EXPECT_FALSE(p->canQuestBandConditionsBeMet());
  quest(7, -1, 3);
  p->Cash = 39;
  EXPECT_FALSE(p->canQuestBandConditionsBeMet());
  p->Cash = 200;
  EXPECT_TRUE(p->canQuestBandConditionsBeMet());
  EXPECT_EQ(p->getBandMembersDataToCompleteQuest(), (std::array<int, 3>{6, 7, -1}));
  // The hire quest is removed so that it cannot be the one that answers for the upgrade quest.
  p->CurQuests.clear();
  quest(8, -1, 2, 2);
  p->Cash = 100;
  EXPECT_TRUE(p->canQuestBandConditionsBeMet());
  EXPECT_EQ(p->getBandMembersDataToCompleteQuest(), (std::array<int, 3>{1, 8, -1}));
  p->HasBandMember[1] = 2;  // on stage: no longer off stage
  EXPECT_FALSE(p->canQuestBandConditionsBeMet());
}

TEST_F(QuestProgress, ASongQuestWithARequirementPointsAtWhatUnlocksIt) {
  // The requirements go on the song's row in the catalogue; the quest itself holds only the song
  // id, and the wanted guitar and member are found through it.
  auto song = GameSongs::getMusicData(20);
  song->EquipmentTypeNeeded = 1;
  song->EquipmentRankNeeded = 2;
  song->BandMemberTypeNeeded = 4;
  song->BandMemberIdNeeded = 7;
  auto q = quest(5, -1, -1, -1, 20);
  p->Cash = 250;
  EXPECT_TRUE(p->canQuestEqmtConditionsBeMet());
  EXPECT_EQ(p->getEquipDataToCompleteQuest(), (std::array<int, 4>{4, 5, 0, 1}));
  EXPECT_TRUE(p->canQuestBandConditionsBeMet());
  EXPECT_EQ(p->getBandMembersDataToCompleteQuest(), (std::array<int, 3>{7, 5, 1}));
  EXPECT_EQ(p->verifyQuestsRentEquip(*GameEquipment::getEquipment(1, 4)).get(), q.get());
  EXPECT_FALSE(q->ReadyToCollect) << "a song quest is found but not marked";
  // A song id without a row is passed over.
  p->CurQuests.clear();
  quest(5, -1, -1, -1, 99);
  EXPECT_FALSE(p->canQuestEqmtConditionsBeMet());
  EXPECT_FALSE(p->verifyQuestsRentEquip(*GameEquipment::getEquipment(1, 4)));
}

TEST_F(QuestProgress, WithdrawingEmptiesOnlyTheSlotThatHeldIt) {
  p->HasGuitars[4] = 1;
  // Slots count from 0 and types from 1, so a guitar, type 1, sits in slot 0.
  p->CurrentlyEquiped[0] = 4;
  p->setEquipmentNotAvailable(1, 4);
  EXPECT_EQ(p->HasGuitars[4], 0);
  EXPECT_EQ(p->CurrentlyEquiped[0], -1);
  p->HasGuitars[4] = 1;
  p->CurrentlyEquiped[0] = 2;
  p->setEquipmentNotAvailable(1, 4);
  EXPECT_EQ(p->CurrentlyEquiped[0], 2);
  p->setEquipmentNotAvailable(1, 99);  // no entry: nothing happens
  // The two checks below use index 2 for different reasons: HasBandMember goes by member id,
  // CurrentlyOnBand by type less one.
  p->setBandMemberNotAvailable(3, 2);
  EXPECT_EQ(p->HasBandMember[2], 0);
  EXPECT_EQ(p->CurrentlyOnBand[2], -1);
}

}  // namespace
