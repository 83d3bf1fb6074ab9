#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogues/QuestData.h"
#include "engine/scene/World.h"
#include "screens/career/uiQuestProgress.h"
#include "tests/game/screens/band/BandFixture.h"

using namespace eng;

namespace {

class QuestMarkers : public rdtest::BandTest {
 protected:
  void SetUp() override {
    BandTest::SetUp();
    toMenuWithBand();
    setCash(1000);
  }
  std::shared_ptr<QuestData> quest(int type, int equipType, int memberType) {
    auto q = std::make_shared<QuestData>();
    q->Type = type;
    q->EquipmentType = equipType;
    q->BandMemberType = memberType;
    q->Description = "quest";
    p->CurQuests = {q};
    return q;
  }
};

// A quest to rent a bass marks the basses tab while guitars show, then the list; renting the bass meets it
// and the quest box opens over the hidden screen, which comes back when the box closes.
TEST_F(QuestMarkers, ARentQuestLeadsToItsTypeAndItsBoxOpensAfterTheRent) {
  auto q = quest(9, 2, -1);
  ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
  EXPECT_TRUE(sees("uiEquipment/tabBasses/imgQ"));
  EXPECT_FALSE(opened("uiEquipment/tabGuitars/imgQ"));
  EXPECT_FALSE(opened("uiEquipment/imgQListEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabBasses"));
  EXPECT_FALSE(opened("uiEquipment/tabBasses/imgQ"));
  EXPECT_TRUE(sees("uiEquipment/imgQListEquipment"));

  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
  EXPECT_TRUE(q->ReadyToCollect);
  EXPECT_FALSE(opened("uiMsgSuccess"));
  ASSERT_TRUE(opened("uiQuestProgress"));
  EXPECT_FALSE(opened("uiEquipment"));
  auto box = findObject("Canvas GUI/uiQuestProgress")->getComponent<uiQuestProgress>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Quest, q);
  EXPECT_EQ(box->ParentId, 1);
  EXPECT_EQ(shown("uiQuestProgress/txtQuestState"), "Completed !!");
  ASSERT_TRUE(press("uiQuestProgress/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabGuitars"));  // the screen takes taps again
}

// Collecting from the box pays the quest once and brings the equipment screen back, which takes taps again.
TEST_F(QuestMarkers, ARentThatMeetsAQuestIsCollectedFromItsBox) {
  auto q = quest(9, 1, -1);
  q->CashReward = 40;
  ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
  EXPECT_TRUE(sees("uiEquipment/imgQListEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
  const int cash = p->Cash;
  EXPECT_FALSE(opened("uiMsgSuccess"));
  ASSERT_TRUE(press("uiQuestProgress/btnCollect"));
  EXPECT_FALSE(opened("uiEquipment"));
  EXPECT_EQ(shown("uiCollectReward/txtTotalCash"), "+40");
  ASSERT_TRUE(press("uiCollectReward/btnClose"));
  settle();
  EXPECT_EQ(p->Cash, cash + 40);
  EXPECT_TRUE(p->CurQuests.empty());
  ASSERT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiEquipment/btnClose"));
}

// A quest to hire a bassist marks the bassists tab, then the entry of the bassist the player could hire, and
// that bassist's card once chosen; the hire meets it.
TEST_F(QuestMarkers, AHireQuestLeadsToTheMemberToHire) {
  auto q = quest(7, -1, 3);
  std::array<int, 3> want = p->getBandMembersDataToCompleteQuest();
  ASSERT_NE(want[0], -1);
  ASSERT_TRUE(press("uiMainMenu/uiBandBtn"));
  EXPECT_TRUE(sees("uiBandMembers/tabBassists/imgQ"));
  ASSERT_TRUE(press("uiBandMembers/tabBassists"));
  EXPECT_FALSE(opened("uiBandMembers/tabBassists/imgQ"));
  EXPECT_TRUE(sees("uiBandMembers/imgQListBandMembers"));
  EXPECT_TRUE(sees(member(want[0]) + "/imgQ"));
  EXPECT_FALSE(opened(memberCard("imgQHire")));

  ASSERT_TRUE(press(member(want[0])));
  EXPECT_FALSE(opened(member(want[0]) + "/imgQ"));
  EXPECT_TRUE(sees(memberCard("imgQHire")));
  ASSERT_TRUE(press(memberCard("btnHire")));
  EXPECT_FALSE(opened(memberCard("imgQHire")));
  ASSERT_TRUE(press(memberCard("toHirePanel/btn5x")));
  EXPECT_TRUE(q->ReadyToCollect);
  ASSERT_TRUE(opened("uiQuestProgress"));
  auto box = findObject("Canvas GUI/uiQuestProgress")->getComponent<uiQuestProgress>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->ParentId, 2);
  EXPECT_FALSE(opened("uiBandMembers"));
  ASSERT_TRUE(press("uiQuestProgress/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiBandMembers"));
  EXPECT_TRUE(sees(member(want[0]) + "/txtHired"));
}

// An upgrade that meets a quest: the equipment screen opens the quest's box over the hidden screen, the band
// members screen marks the quest and opens only its success box.
TEST_F(QuestMarkers, AnUpgradeQuestOpensItsBoxOnlyOnTheEquipmentScreen) {
  struct Case {
    const char* name;
    int questType, equipType, memberType;
    const char* menuButton;
    std::string card, screen;
    bool questBox;
  };
  const Case cases[] = {
      {"instrument", 10, 1, -1, "uiMainMenu/uiEquipmentBtn", rentCard("rentedPanel/btnUpgrade"), "uiEquipment", true},
      {"member", 8, -1, 1, "uiMainMenu/uiBandBtn", memberCard("hiredPanel/btnUpgrade"), "uiBandMembers", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = quest(c.questType, c.equipType, c.memberType);
    q->LevelToUpgrade = 2;
    ASSERT_TRUE(press(c.menuButton));
    ASSERT_TRUE(press(c.card));
    ASSERT_TRUE(press("uiMsgUpgrade/btnTryToUpgrade"));
    settle();
    EXPECT_TRUE(q->ReadyToCollect);
    EXPECT_EQ(opened("uiQuestProgress"), c.questBox);
    EXPECT_EQ(opened("uiMsgSuccess"), !c.questBox);
    EXPECT_EQ(opened(c.screen), !c.questBox);
    if (c.questBox) {
      auto box = findObject("Canvas GUI/uiQuestProgress")->getComponent<uiQuestProgress>();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->ParentId, 1);
      ASSERT_TRUE(press("uiQuestProgress/btnClose"));
    } else {
      ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
    }
    settle();
    ASSERT_TRUE(press(c.screen + "/btnClose"));
    settle();
  }
}

}  // namespace
