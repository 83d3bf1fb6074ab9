/*
 * Checks a player profile by changing it through its own methods or fields, then reading the
 * result from the profile, the equipment, member and charm catalogues and the stored preference
 * texts. Each test starts from the profile that withProfile returns, and the catalogues and
 * preferences are shared state that the profile's methods read and write. Types and modes count
 * from 1 while the arrays behind them count from 0, so type 2 is slot 1. A restart is played by
 * running GameBandMembers::init and then playOffline on a newly created API, and later checks go
 * through Game::API->Data because p is not set again.
 */
#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "gameplay/MusicData.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct Profile : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }
};

TEST_F(Profile, AFreshProfileHasTheDefaults) {
  EXPECT_EQ(p->Unid, "");
  EXPECT_EQ(p->BandTitle, "");
  EXPECT_EQ(p->Cash, 200);
  EXPECT_EQ(p->FameLevel, 0);
  EXPECT_EQ(p->TotalPoints, 0);
  EXPECT_EQ(p->diffLevel, 3);
  EXPECT_EQ(p->LuckyCharmId, -1);
  // Item 0 of each instrument is owned from the start, which is what the equipped slots {0, 0, 0}
  // below rely on.
  for (auto* list : {&p->HasGuitars, &p->HasBasses, &p->HasDrums}) {
    ASSERT_EQ(list->size(), 16u);
    EXPECT_EQ((*list)[0], 1);
    EXPECT_EQ(std::count(list->begin(), list->end(), 0), 15);
  }
  for (int type = 1; type <= 3; ++type) EXPECT_EQ(GameEquipment::getEquipment(type, 0)->CurContract.Type, 0);
  // The four starting members carry the mark 1, not 2, although CurrentlyOnBand already has them
  // on stage. A fresh profile therefore tells who plays by the slots and not by the marks.
  EXPECT_EQ(p->HasBandMember, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(p->HasLuckyCharm, std::vector<int>(30, 0));
  const eng::DateTime longAgo = eng::DateTime::fromCivil(2018, 9, 24);
  EXPECT_EQ(p->LastDateDailyGift, longAgo);
  EXPECT_EQ(p->LastTimeCreatedQuest, longAgo);
  EXPECT_EQ(p->LastTimeViewedVideo, longAgo);
  EXPECT_EQ(p->LastSpecialOffer, longAgo);
  EXPECT_EQ((std::vector<float>{p->HitPrecision_Easy, p->TapPrecision_Easy, p->HitPrecision_Normal,
                                p->TapPrecision_Normal, p->HitPrecision_Hard, p->TapPrecision_Hard,
                                p->HitPrecision_Extreme, p->TapPrecision_Extreme}),
            (std::vector<float>{75, 75, 70, 70, 70, 70, 60, 60}));
  EXPECT_EQ(p->NbBattlesEasy + p->NbBattlesNormal + p->NbBattlesHard + p->NbBattlesExtreme, 0);
  EXPECT_TRUE(p->CurQuests.empty());
  EXPECT_EQ(p->NbWonTour, (std::array<int, 4>{}));
  EXPECT_FALSE(p->HaveRatedGame);
}

TEST_F(Profile, MoneyFameAndPointsAreSavedAtOnce) {
  // Spending has no floor at zero: 30 less 50 gives -20, and the stored text carries the sign.
  // Each total is read back from the preferences right after its call, with no separate save in
  // between.
  p->Cash = 30;
  p->addCash(-50);
  EXPECT_EQ(p->Cash, -20);
  EXPECT_EQ(eng::Prefs::getString("api-ccc"), "-20");
  p->addFame(15);
  EXPECT_EQ(eng::Prefs::getString("api-fff"), "15");
  p->addTotalPoints(1234);
  EXPECT_EQ(eng::Prefs::getString("api-tp"), "1234");
  EXPECT_TRUE(eng::Log::contains("addTotalPoints----------------------------------"));
}

TEST_F(Profile, RentingAndHiringFillEmptySlots) {
  // The default bass has to leave slot 1 first, since renting equips the new item only when the
  // slot of its type is empty.
  p->CurrentlyEquiped[1] = -1;
  auto bass = GameEquipment::getEquipment(2, 6);
  p->addEquipment(*bass, 3);
  EXPECT_EQ(p->HasBasses[6], 1);
  EXPECT_EQ(bass->CurContract.TimesLeft, 20);
  EXPECT_EQ(p->CurrentlyEquiped[1], 6);
  p->addEquipment(*GameEquipment::getEquipment(2, 7), 0);
  EXPECT_EQ(p->CurrentlyEquiped[1], 6) << "a filled slot is kept";

  // Member 1 keeps the mark 2 while its slot is emptied. Hiring it again further down must give 1,
  // which shows that the slot, by then held by member 5, decides the new mark and not the old one.
  p->HasBandMember[1] = 2;
  p->CurrentlyOnBand[1] = -1;
  auto dean = GameBandMembers::getMember(5);
  p->addBandMember(*dean, 1);
  EXPECT_EQ(p->HasBandMember[5], 2) << "hired onto the stage: stored as on stage";
  EXPECT_EQ(dean->CurContract.Type, 1);
  EXPECT_EQ(p->CurrentlyOnBand[1], 5);
  p->addBandMember(*GameBandMembers::getMember(1), 0);
  EXPECT_EQ(p->HasBandMember[1], 1) << "hired again while another holds the stage: off stage";
  p->addBandMember(*dean, 0);
  EXPECT_EQ(p->HasBandMember[5], 2) << "hired again while on stage: still on stage";

  // The stage that hiring filled comes back after a restart.
  GameBandMembers::init();
  GameAPI::create()->playOffline();
  EXPECT_EQ(Game::API->Data->CurrentlyOnBand[1], 5);
  EXPECT_EQ(Game::API->Data->HasBandMember[1], 1);
}

TEST_F(Profile, WearingACharmWithoutStockStillWearsIt) {
  // No charm 3 is in stock, so its count stays at 0 instead of dropping to -1. Charm 4 shows the
  // ordinary case: two added, one worn, one left.
  p->wearLuckyCharm(3);
  EXPECT_EQ(p->HasLuckyCharm[3], 0);
  EXPECT_EQ(p->LuckyCharmId, 3);
  p->addLuckyCharm(4, 2);
  p->wearLuckyCharm(4);
  EXPECT_EQ(p->HasLuckyCharm[4], 1);
  EXPECT_EQ(eng::Prefs::getString("api-lucky-charms").substr(0, 10), "0|0|0|0|1|");
}

TEST_F(Profile, ACharmLastsOneDuelButAWholeTournament) {
  p->wearLuckyCharm(3);
  // The list holds the bonuses of the three equipped instruments in type order, then the worn
  // charm's. Passing true leaves the charm on. Passing false still counts it in that call's four
  // bonuses and then takes it off, so the next call returns three.
  auto bonuses = p->getAllActiveBonus(true);
  ASSERT_EQ(bonuses.size(), 4u);
  EXPECT_EQ(bonuses[0].get(), GameEquipment::getEquipment(1, 0)->Bonus.get());
  EXPECT_EQ(bonuses[3].get(), GameLuckyCharms::getLuckyCharm(3)->Bonus.get());
  EXPECT_EQ(p->LuckyCharmId, 3);
  EXPECT_EQ(p->getAllActiveBonus(false).size(), 4u);
  EXPECT_EQ(p->LuckyCharmId, -1);
  EXPECT_EQ(p->getAllActiveBonus(false).size(), 3u);
  p->CurrentlyEquiped[2] = -1;
  EXPECT_EQ(p->getAllActiveBonus(false).size(), 2u) << "an empty slot gives no bonus";
}

TEST_F(Profile, PuttingAMemberOnStageMarksItAndSurvivesARestart) {
  // Member 5 is made a hired member who is off stage, so that the change to 2 can only come from
  // putMemberOnStage.
  p->HasBandMember[5] = 1;
  p->putMemberOnStage(2, 5);
  EXPECT_EQ(p->HasBandMember[1], 1);
  EXPECT_EQ(p->HasBandMember[5], 2);
  EXPECT_EQ(p->CurrentlyOnBand[1], 5);
  // A restart: fresh catalogues and profile, then the stored progress.
  GameBandMembers::init();
  GameAPI::create()->playOffline();
  EXPECT_EQ(Game::API->Data->CurrentlyOnBand[1], 5);
}

TEST_F(Profile, SlotsFromTheLineUpCheckAreNotMarked) {
  // These setters copy ids only: a null entry becomes -1, and member 4 enters slot 0 while its
  // mark stays 0.
  p->setCurrentlyOnBand(
      {GameBandMembers::getMember(4), GameBandMembers::getMember(5), nullptr, GameBandMembers::getMember(7)});
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{4, 5, -1, 7}));
  EXPECT_EQ(p->HasBandMember[4], 0);
  p->setCurrentlyEquiped({GameEquipment::getEquipment(1, 2), GameEquipment::getEquipment(2, 3), nullptr});
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{2, 3, -1}));
  // Type 3 writes slot 2. Type 4 has no slot, and the call changes nothing.
  p->doEquip(3, 9);
  p->doEquip(4, 1);
  EXPECT_EQ(p->CurrentlyEquiped, (std::array<int, 3>{2, 3, 9}));
}

TEST_F(Profile, OffStageQueriesIgnoreMembersMarkedOnStage) {
  // Member 4 is at level 3 but marked 2, so the level queries for type 1 see only member 0, still
  // at level 1. hasBandMember, by contrast, accepts either mark.
  GameBandMembers::setMemberLevel(4, 3);
  p->HasBandMember[4] = 2;
  p->CurrentlyOnBand[0] = 4;
  EXPECT_FALSE(p->hasBandMemberLevel(1, 2));
  EXPECT_EQ(p->getBandMemberMaxLevel(1), 1);
  EXPECT_TRUE(p->hasBandMember(4));
  EXPECT_TRUE(p->isMemberOnStage(1, 4));
  EXPECT_FALSE(p->isMemberOnStage(5, 4));
  EXPECT_TRUE(p->hasBandMemberToHire(1));
  EXPECT_TRUE(p->hasBandMemberToUpgrade(1, 2));
  // Having exactly the price is enough: 100 buys the upgrade of member 0 to level 2, and 99 finds
  // nobody.
  p->Cash = 100;
  EXPECT_EQ(p->getBandMemberToUpgrade(1, 2)->Id, 0);
  p->Cash = 99;
  EXPECT_FALSE(p->getBandMemberToUpgrade(1, 2));
  EXPECT_FALSE(p->getBandMemberToUpgrade(1, 6)) << "no level beyond 5";
}

TEST_F(Profile, InstrumentQueries) {
  EXPECT_TRUE(p->hasEquipment(1, 0));
  EXPECT_FALSE(p->hasEquipment(1, 1));
  EXPECT_FALSE(p->hasEquipment(4, 0));
  EXPECT_FALSE(p->hasEquipment(1, 16));
  EXPECT_TRUE(p->isEquipmentEquiped(2, 0));
  EXPECT_FALSE(p->isEquipmentEquiped(0, 0));
  EXPECT_TRUE(p->hasEquipmentRank(1, 1));
  EXPECT_FALSE(p->hasEquipmentRank(1, 2));
  EXPECT_TRUE(p->hasEquipmentToBuy(3));
  EXPECT_FALSE(p->hasEquipmentToBuy(4));
  p->Cash = 100;
  EXPECT_EQ(p->getEquipRankToBuy(1, 1)->Id, 1);  // guitar 1 costs 100
  p->Cash = 99;
  EXPECT_FALSE(p->getEquipRankToBuy(1, 1));
  p->Cash = 50;
  EXPECT_EQ(p->getEquipToUpgrade(1, 2)->Id, 0);
  EXPECT_FALSE(p->getEquipToUpgrade(1, 6));
  GameEquipment::setEquipmentLevel(1, 0, 4);
  EXPECT_EQ(p->getEquipmentMaxLevel(1), 4);
  EXPECT_TRUE(p->hasEquipmentLevel(1, 4));
  EXPECT_FALSE(p->hasEquipmentLevel(1, 5));
  // A type that does not exist reads as level 1, the same as an instrument never upgraded.
  EXPECT_EQ(p->getEquipmentMaxLevel(9), 1);
  EXPECT_EQ(p->getAllMyEquipment(1).size(), 1u);
  // Sixteen guitars less the one owned leaves 15 in the shop. In the same way, 30 charms less the
  // one added leave 29 out of stock, and charm id 30 lies just past the end and counts as 0.
  EXPECT_EQ(p->getAllShopEquipment(1, 1).size(), 15u);
  EXPECT_EQ(p->getLuckyCharmQty(30), 0);
  p->addLuckyCharm(2, 1);
  EXPECT_EQ(p->getMyLuckyCharms().size(), 1u);
  EXPECT_EQ(p->getLuckyCharmsNotInStock().size(), 29u);
}

TEST_F(Profile, CountersFlagsAndDates) {
  p->winBattle(2);
  EXPECT_EQ(p->NbWonBattles, 1);
  EXPECT_EQ(p->NbWinBattlesOnMode, (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_EQ(eng::Prefs::getString("api-nb-won-battles-on-mode"), "0|1|0|0");
  p->winTournament(32);
  EXPECT_EQ(p->NbWonTour, (std::array<int, 4>{0, 0, 0, 1}));
  // A tournament of 12 matches no counter, so the four counts stay put, yet the call still flushes
  // the preferences exactly once.
  long flushes = eng::Prefs::flushCount();
  p->winTournament(12);
  EXPECT_EQ(p->NbWonTour, (std::array<int, 4>{0, 0, 0, 1}));
  EXPECT_EQ(eng::Prefs::flushCount(), flushes + 1);
  p->showed_welcome();
  p->showed_tutorial();
  EXPECT_EQ(eng::Prefs::getString("api-showed-welcome"), "1");
  EXPECT_EQ(eng::Prefs::getString("api-showed-tutorial"), "1");

  // One second before midnight shows that the gift keeps only the day: the stored time fields are
  // all 0.
  at(2026, 3, 5, 23, 59, 59);
  p->receivedDailyGift();
  EXPECT_EQ(p->LastDateDailyGift, eng::DateTime::fromCivil(2026, 3, 5));
  EXPECT_EQ(eng::Prefs::getString("api-date-last-gift"), "2026|3|5|0|0|0");
  // The extra 0.8 seconds is dropped, not rounded up to 43, so the date held in memory has whole
  // seconds only.
  eng::UtcClock::setFixed(eng::DateTime::fromCivil(2026, 3, 5, 10, 15, 42).addSeconds(0.8));
  p->showedSpecialOffer();
  EXPECT_EQ(p->LastSpecialOffer, eng::DateTime::fromCivil(2026, 3, 5, 10, 15, 42));
  EXPECT_TRUE(eng::Log::contains("showedSpecialOffer LastSpecialOffer 2026-03-05T10:15:42Z"));
  p->createdQuest();
  p->viewedVideo();
  EXPECT_EQ(p->LastTimeCreatedQuest, eng::DateTime::fromCivil(2026, 3, 5, 10, 15, 42));
  EXPECT_EQ(p->LastTimeViewedVideo, eng::DateTime::fromCivil(2026, 3, 5, 10, 15, 42));
}

TEST_F(Profile, ASongIsLockedByFameAndByItsRequirements) {
  MusicData song(0, 120, 0, 100, 1, 2, 3, 4);
  // Requirements are added one by one, each first unmet and then met, so every change of the
  // answer has a single cause. Fame equal to the needed level is enough.
  song.FameLvlNeeded = 40;
  EXPECT_TRUE(p->isSongLocked(song));
  p->FameLevel = 40;
  EXPECT_FALSE(p->isSongLocked(song));
  song.EquipmentTypeNeeded = 3;
  song.EquipmentRankNeeded = 4;
  EXPECT_TRUE(p->isSongLocked(song));
  p->HasDrums[13] = 1;
  EXPECT_FALSE(p->isSongLocked(song));
  // The rank is cleared so that only the exact id counts: owning drum 13 does not satisfy a song
  // that asks for drum 12.
  song.EquipmentRankNeeded = 0;
  song.EquipementIdNeeded = 12;
  EXPECT_TRUE(p->isSongLocked(song));
  song.EquipementIdNeeded = 13;
  song.BandMemberTypeNeeded = 2;
  song.BandMemberIdNeeded = 9;
  EXPECT_TRUE(p->isSongLocked(song));
  // A member on stage meets a requirement by id, unlike in the level queries, where the mark 2 is
  // passed over.
  p->HasBandMember[9] = 2;
  EXPECT_FALSE(p->isSongLocked(song));
  song.BandMemberLvlNeeded = 1;
  EXPECT_FALSE(p->isSongLocked(song)) << "guitarist 1 is hired off stage at level 1";
}

}  // namespace
