#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogues/QuestData.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/game/screens/band/BandFixture.h"
#include "tests/support/PanelFixture.h"
#include "ui/uiMsgCaller.h"

using namespace eng;

namespace {

// The quest progress box as the screens open it, until it is part of the game: its close hands the screen
// back as the box does (parent 1 the equipment, 2 the band members).
class uiTestQuestBox : public uiWidget, public uiQuestProgressBox {
 public:
  std::shared_ptr<QuestData> Quest;
  int ParentId = 0;
  void init(std::shared_ptr<QuestData> _quest, int _parentId) override {
    Quest = std::move(_quest);
    ParentId = _parentId;
    popIn();
  }
  void btnClose() {
    Ref<uiWidget> screen = ui::Main ? (ParentId == 1 ? ui::Main->Equipment : ui::Main->BandMembers) : nullptr;
    if (uiMsgCaller* c = msgbox::caller(screen)) {
      c->deactivateMsg();
      c->show();
    }
    popOut();
  }
};
Class<uiTestQuestBox> reg("uiTestQuestBox", [](Class<uiTestQuestBox>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiTestQuestBox::btnClose);
});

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
  void withQuestBox() const {
    assets.put("GUI/uiQuestProgress", R"({"name":"uiQuestProgress","rect":{"size":[600,300]},
      "components":[{"type":"uiTestQuestBox"},{"type":"Image","fields":{"color":"#202030"}}],
      "children":[{"template":"UI/ButtonPrimary","name":"btnClose","rect":{"anchored":[0,-80]},
        "components":[{"type":"Button","fields":{"onClick":{"handler":"btnClose"}}},
                      {"type":"Text","fields":{"text":"CLOSE"}}]}]})");
  }
  rdtest::ExtraAssets assets;
};

// A quest to rent a bass marks the basses tab while guitars show, then the list; renting the bass meets it
// and the quest box opens over the hidden screen, which comes back when the box closes.
TEST_F(QuestMarkers, ARentQuestLeadsToItsTypeAndItsBoxOpensAfterTheRent) {
  withQuestBox();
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
  auto box = findObject("Canvas GUI/uiQuestProgress")->getComponent<uiTestQuestBox>();
  EXPECT_EQ(box->Quest, q);
  EXPECT_EQ(box->ParentId, 1);
  ASSERT_TRUE(press("uiQuestProgress/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabGuitars"));  // the screen takes taps again
}

// Until the quest boxes are part of the game, a rent that meets a quest ends in the success box.
TEST_F(QuestMarkers, WithoutTheQuestBoxTheSuccessBoxTellsOfTheRent) {
  auto q = quest(9, 1, -1);
  ASSERT_TRUE(press("uiMainMenu/uiEquipmentBtn"));
  EXPECT_TRUE(sees("uiEquipment/imgQListEquipment"));
  ASSERT_TRUE(press("uiEquipment/tabToRent"));
  ASSERT_TRUE(press(rentCard("toRentPanel/btn5x")));
  EXPECT_TRUE(q->ReadyToCollect);
  EXPECT_EQ(logged("no screen uiQuestProgress"), 1);
  ASSERT_TRUE(opened("uiMsgSuccess"));
  ASSERT_TRUE(press("uiMsgSuccess/btnClose"));
  ASSERT_TRUE(press("uiEquipment/btnClose"));
}

// A quest to hire a bassist marks the bassists tab, then the entry of the bassist the player could hire, and
// that bassist's card once chosen; the hire meets it.
TEST_F(QuestMarkers, AHireQuestLeadsToTheMemberToHire) {
  withQuestBox();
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
  EXPECT_EQ(findObject("Canvas GUI/uiQuestProgress")->getComponent<uiTestQuestBox>()->ParentId, 2);
  EXPECT_FALSE(opened("uiBandMembers"));
  ASSERT_TRUE(press("uiQuestProgress/btnClose"));
  settle();
  ASSERT_TRUE(opened("uiBandMembers"));
  EXPECT_TRUE(sees(member(want[0]) + "/txtHired"));
}

}  // namespace
