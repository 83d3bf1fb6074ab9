#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameSongs.h"
#include "catalogues/QuestData.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiQuestProgress.h"
#include "tests/game/screens/career/CareerFixture.h"
#include "ui/uiMsgCaller.h"

using namespace eng;

namespace {

// The equipment screen as the box sees it: what it was asked to do.
class ScreenStandIn : public uiWidget, public uiMsgCaller {
 public:
  // The tests compare exact counts, so a call made twice fails as surely as a missing one. open()
  // switches the object off directly, without hide(), and so leaves these at 0.
  int deactivated = 0, shown = 0, hidden = 0, collected = 0;
  void deactivateMsg() override {
    ++deactivated;
    MessageActive = false;
  }
  void show() override {
    ++shown;
    gameObject().setActive(true);
  }
  void hide() override {
    ++hidden;
    gameObject().setActive(false);
  }
  void rewardCollected() override { ++collected; }
};

class QuestProgress : public rdtest::CareerTest {
 protected:
  void SetUp() override {
    CareerTest::SetUp();
    auto o = Object::create("uiEquipment", GameGUI::CanvasRoot.get());
    screen = o->addComponent<ScreenStandIn>();
    screen->initWidget();
    m->Equipment = screen;
    m->hideMainMenu();
  }
  void TearDown() override {
    // song stays null in a test that changes no needs, and setNeeds() would dereference it. This
    // also runs after a failed ASSERT in the test body.
    if (song) setNeeds(0, 0, 0, 0, 0, 0);
    CareerTest::TearDown();
  }
  // Opened as the equipment screen opens it after a rent: the screen waits and makes way.
  void open(std::shared_ptr<QuestData> q) {
    // A box that was only closed is still held here and is used again; a new one is loaded only
    // when the reference is empty.
    if (!field) field = GameGUI::load("uiQuestProgress");
    auto* box = dynamic_cast<uiQuestProgressBox*>(field.get());
    ASSERT_TRUE(box);
    box->init(std::move(q), 1);
    // Both are set after init() so that closing has something to undo: deactivateMsg() clears the
    // flag and show() switches the object on again.
    screen->MessageActive = true;
    screen->gameObject().setActive(false);
    settle();
    EXPECT_TRUE(tidy());
  }
  // The instrument and member needs of the song the test changes (every catalogue song has none; the
  // fixture clears them again).
  void setNeeds(int equipType, int equipRank, int equipLevel, int memberType, int memberLevel, int memberId) {
    // song must be set before this is called. A 0 means that the song does not ask for that thing.
    song->EquipmentTypeNeeded = equipType;
    song->EquipmentRankNeeded = equipRank;
    song->EquipementLevelNeeded = equipLevel;
    song->BandMemberTypeNeeded = memberType;
    song->BandMemberLvlNeeded = memberLevel;
    song->BandMemberIdNeeded = memberId;
  }
  Ref<ScreenStandIn> screen;
  Ref<uiWidget> field;
  std::shared_ptr<MusicData> song;
};

std::shared_ptr<QuestData> unlockSong(int songId) {
  // The song id is the seventh argument; the -1 values leave the other conditions of the quest
  // unset.
  return std::make_shared<QuestData>(5, "Unlock a song.", 250, -1, -1, -1, songId, -1, -1, -1, -1, -1);
}

TEST_F(QuestProgress, ARentThatMetAQuestOffersItsRewardAndCollectingReturnsToTheScreen) {
  auto q = std::make_shared<QuestData>(9, "Rent a new guitar.", 40, -1, -1, -1, -1, -1, -1, -1, 1, -1);
  // No rent takes place in the test, so the quest is marked done by hand. It must also be among
  // the open quests, as the reward is paid only for one of those.
  q->ReadyToCollect = true;
  p->CurQuests = {q};
  open(q);
  EXPECT_EQ(shown("uiQuestProgress/txtQuestState"), "Completed !!");
  EXPECT_EQ(shown("uiQuestProgress/txtQuestDescription"), "Rent a new guitar.");
  EXPECT_FALSE(opened("uiQuestProgress/lockObjects"));
  const int cash = p->Cash;
  ASSERT_TRUE(press("uiQuestProgress/btnCollect"));
  settle();
  EXPECT_FALSE(exists("uiQuestProgress"));
  EXPECT_EQ(screen->hidden, 1);
  ASSERT_TRUE(opened("uiCollectReward"));
  EXPECT_EQ(shown("uiCollectReward/txtTotalCash"), "+40");
  EXPECT_EQ(backdrop(), 3);
  ASSERT_TRUE(press("uiCollectReward/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, cash + 40);
  EXPECT_TRUE(p->CurQuests.empty());
  EXPECT_EQ(screen->collected, 1);
}

TEST_F(QuestProgress, ASongQuestShowsWhatTheSongStillNeedsEachWithItsCheck) {
  p->FameLevel = 0;
  int lockedId = -1;
  // With fame at 0, the first song that needs more than 0 is taken. If there were none, lockedId
  // would stay -1 and the ASSERT below would end the test.
  for (const auto& s : GameSongs::getAllSongs())
    if (p->FameLevel < s->FameLvlNeeded) {
      lockedId = s->Id;
      break;
    }
  ASSERT_GE(lockedId, 0);
  const int fameNeeded = GameSongs::getMusicData(lockedId)->FameLvlNeeded;

  // Only fame is missing: the fame need alone, in the middle, without its check.
  open(unlockSong(lockedId));
  EXPECT_EQ(shown("uiQuestProgress/txtQuestState"), "Almost completed !!");
  EXPECT_FALSE(opened("uiQuestProgress/btnCollect"));
  EXPECT_EQ(shown("uiQuestProgress/lockObjects/fameNeededObjs/txtFameNeeded"), std::to_string(fameNeeded));
  EXPECT_FALSE(opened("uiQuestProgress/lockObjects/fameNeededObjs/checkFame"));
  EXPECT_FALSE(opened("uiQuestProgress/lockObjects/actionNeededObjs"));
  auto fame = findObject("Canvas GUI/uiQuestProgress/lockObjects/fameNeededObjs");
  ASSERT_TRUE(fame);
  EXPECT_EQ(fame->transform.localPosition.x, 0);
  EXPECT_EQ(fame->transform.localPosition.y, -250);

  // Closing hands the screen back; the box stays for the next time.
  ASSERT_TRUE(press("uiQuestProgress/btnClose"));
  settle();
  EXPECT_EQ(screen->deactivated, 1);
  EXPECT_EQ(screen->shown, 1);
  EXPECT_FALSE(screen->MessageActive);
  EXPECT_TRUE(field && !field->gameObject().activeSelf());

  // A song that also asks for an instrument or a member: the fame need moves aside for it.
  struct Case {
    // Zeros mark needs that the case leaves out, and a null text skips its check. For example 1,
    // 2, 0 asks for rank 2 of type 1 and reads "Buy" and "Rank 2 guitar", while 3, 0, 3 asks for
    // level 3 of type 3 and reads "Upgrade" and "drums level 3".
    const char* what;
    int equipType, equipRank, equipLevel, memberType, memberLevel, memberId;
    const char *title, *action, *member;
  } cases[] = {
      {"a rank of guitar", 1, 2, 0, 0, 0, 0, "Buy", "Rank 2 guitar", nullptr},
      {"a level of drums", 3, 0, 3, 0, 0, 0, "Upgrade", "drums level 3", nullptr},
      {"a level of bassist", 0, 0, 0, 3, 4, 0, "Upgrade", "bassist Level 4", nullptr},
      {"a member to hire", 0, 0, 0, 2, 0, 5, "Hire", nullptr, "member"},
  };
  // Setting song only here also arms the clean-up in TearDown().
  song = GameSongs::getMusicData(lockedId);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setNeeds(c.equipType, c.equipRank, c.equipLevel, c.memberType, c.memberLevel, c.memberId);
    open(unlockSong(lockedId));
    const std::string a = "uiQuestProgress/lockObjects/actionNeededObjs/";
    // fame was looked up before the first close. It can still be read because closing hides the
    // box and does not destroy it.
    EXPECT_EQ(fame->transform.localPosition.x, -250);
    EXPECT_EQ(fame->transform.localPosition.y, -250);
    EXPECT_EQ(shown(a + "txtActionTitle"), c.title);
    if (c.action) {
      EXPECT_EQ(shown(a + "txtAction"), c.action);
    }
    if (c.member) {
      EXPECT_EQ(shown(a + "txtBandMemberName"), GameBandMembers::getMember(c.memberId)->Name);
      EXPECT_TRUE(rdtest::seen("Canvas GUI/" + a + "bandMemberNeededImg"));
    }
    EXPECT_FALSE(opened(a + "checkAction"));
    ASSERT_TRUE(press("uiQuestProgress/btnClose"));
    settle();
  }
  // Once the song is unlocked the quest is complete.
  setNeeds(0, 0, 0, 0, 0, 0);
  p->FameLevel = fameNeeded;
  open(unlockSong(lockedId));
  EXPECT_EQ(shown("uiQuestProgress/txtQuestState"), "Completed !!");
  EXPECT_TRUE(opened("uiQuestProgress/btnCollect"));
}

}  // namespace
