/*
 * Plays through the offer box that the line-up check raises over missing contracts, using button
 * presses and then reading contracts, cash, labels and captured log lines. The fixture empties the
 * contracts of four members and three pieces of equipment, and toOffer walks from the main menu to
 * the box. Each test then answers it and checks what the line-up screen shows on return. The clock
 * and the video service are static state, so the video's readiness and result have to be set
 * before its button is pressed.
 */
#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "engine/store/RewardedVideo.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;
using eng::store::RewardedVideo;
using eng::store::ShowResult;

namespace {
const DateTime kNow = DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

// A band whose contracts have all run out, short of the cash to renew them, at the line-up check.
class LineUpOffer : public rdtest::RoadTest {
 protected:
  // The clock is pinned before the base set-up, so anything read from it there already sees kNow.
  // Contracts and cash are overwritten afterwards, replacing whatever the base set-up left.
  void SetUp() override {
    UtcClock::setFixed(kNow);
    RoadTest::SetUp();
    RewardedVideo::reset();
    for (int id : {0, 1, 2, 3}) GameBandMembers::getMember(id)->CurContract = {};
    for (int type : {1, 2, 3}) GameEquipment::getEquipment(type, 0)->CurContract = {};
    p->Cash = 20;
  }
  void TearDown() override {
    RewardedVideo::reset();
    RoadTest::TearDown();
  }
  // Main menu -> line-up check -> its box about the first gap -> the offer.
  void toOffer() {
    // Needs the main menu open. A failed ASSERT here leaves only this helper, so the calling test
    // carries on.
    ASSERT_TRUE(press("uiMainMenu/btnPlay"));
    ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
    ASSERT_TRUE(press("uiMsgHireRent/btnOk"));
    settle();
    ASSERT_TRUE(opened("uiSpecialOffer"));
    EXPECT_FALSE(opened("uiBandEquipToPlay"));
  }
  // Slots count from 1 while the starting members' ids count from 0, so member 0 is looked up in
  // slot 1.
  static std::string member(int slot) { return "uiBandEquipToPlay/uiBandMembers/member" + std::to_string(slot); }
};
}  // namespace

// Only a video watched to the end fills the gaps; a member's longer contract is never cut to one play.
TEST_F(LineUpOffer, AFinishedVideoFillsEveryGapForOneDuelAndNothingElseGrants) {
  struct Case {
    const char* name;
    bool ready;
    const char* button;
    ShowResult result;
    int guitaristPlays;  // the guitarist's contract before the offer (0: none)
    bool granted;
    // Null when no log line is checked, as for the declined offer.
    const char* log;
  } cases[] = {
      {"finished", true, "btnVideo", ShowResult::Finished, 0, true, "add successfully shown"},
      {"finished, the guitarist on twenty plays", true, "btnVideo", ShowResult::Finished, 20, true,
       "add successfully shown"},
      {"skipped", true, "btnVideo", ShowResult::Skipped, 0, false, "add skiped"},
      {"failed", true, "btnVideo", ShowResult::Failed, 0, false, "add failed"},
      {"declined", true, "btnNo", ShowResult::Finished, 0, false, nullptr},
  };
  // All cases share one running game, so each pass restores contracts, cash and log, and must end
  // on the main menu, where toOffer starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::clearCaptured();
    RewardedVideo::setReady(c.ready);
    RewardedVideo::setNextResult(c.result);
    for (int id : {0, 1, 2, 3}) GameBandMembers::getMember(id)->CurContract = {};
    for (int type : {1, 2, 3}) GameEquipment::getEquipment(type, 0)->CurContract = {};
    if (c.guitaristPlays) GameBandMembers::getMember(1)->setContractNumberTimes(c.guitaristPlays);
    p->Cash = 20;
    toOffer();
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press(std::string("uiSpecialOffer/") + c.button));
    settle();
    EXPECT_FALSE(exists("uiSpecialOffer"));
    ASSERT_TRUE(opened("uiBandEquipToPlay"));
    if (c.log) {
      EXPECT_EQ(logged(c.log), 1);
    }
    // A grant also pays 50 cash: 20 becomes 70.
    EXPECT_EQ(p->Cash, c.granted ? 70 : 20);
    for (int id : {0, 1, 2, 3}) {
      auto mem = GameBandMembers::getMember(id);
      // With twenty plays beforehand, member 1 stays at 20 while the others go from 0 to 1.
      int plays = id == 1 && c.guitaristPlays ? c.guitaristPlays : (c.granted ? 1 : 0);
      EXPECT_EQ(mem->CurContract.TimesLeft, plays) << id;
      if (plays) {
        EXPECT_EQ(shown(member(id + 1) + "/hired/txtName"), mem->Name) << id;
      }
    }
    for (int type : {1, 2, 3})
      EXPECT_EQ(GameEquipment::getEquipment(type, 0)->CurContract.TimesLeft, c.granted ? 1 : 0) << type;
    EXPECT_EQ(opened(member(1) + "/noContract"), !c.granted);
    EXPECT_TRUE(tidy());
    if (c.granted) {
      // With the gaps filled, the same button now leads to the world map instead of the hire box.
      ASSERT_TRUE(press("uiBandEquipToPlay/btnContinue"));
      ASSERT_TRUE(opened("uiWorldMap"));
      ASSERT_TRUE(press("uiWorldMap/btnClose"));
    } else {
      ASSERT_TRUE(press("uiBandEquipToPlay/btnClose"));
    }
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}

TEST_F(LineUpOffer, WithNoVideoReadyBothButtonsStaySoThePlayerCanDecline) {
  RewardedVideo::setReady(false);
  toOffer();
  ASSERT_TRUE(press("uiSpecialOffer/btnVideo"));
  settle();
  EXPECT_EQ(RewardedVideo::shownCount(), 0);
  EXPECT_TRUE(opened("uiSpecialOffer/btnVideo"));
  ASSERT_TRUE(press("uiSpecialOffer/btnNo"));
  settle();
  EXPECT_FALSE(exists("uiSpecialOffer"));
  EXPECT_TRUE(opened("uiBandEquipToPlay"));
  EXPECT_EQ(p->Cash, 20);
}

// A singer of the player's own choice keeps the stage; the first singer gets its play all the same.
TEST_F(LineUpOffer, AMemberOnStageWithAContractKeepsTheStage) {
  auto scarlet = GameBandMembers::getMember(4);
  ASSERT_EQ(scarlet->Type, 1);
  // This contract is expected to still hold 5 plays after the offer, neither cut nor extended.
  p->addBandMember(*scarlet, 0);
  p->putMemberOnStage(1, 4);
  toOffer();
  ASSERT_TRUE(press("uiSpecialOffer/btnVideo"));
  settle();
  // Stage position 1 is index 0 of CurrentlyOnBand.
  EXPECT_EQ(p->CurrentlyOnBand[0], 4);
  EXPECT_EQ(scarlet->CurContract.TimesLeft, 5);
  EXPECT_EQ(GameBandMembers::getMember(0)->CurContract.TimesLeft, 1);
  EXPECT_EQ(shown(member(1) + "/hired/txtName"), scarlet->Name);
}
