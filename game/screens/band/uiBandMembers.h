#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/BandMemberData.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/band/uiContractScreen.h"
#include "ui/uiPanel.h"

class uiBandMemberCard;
class uiBandMemberListCard;

// The band members screen: singers, guitarists, bassists and drummers hired on contracts, the one of each
// role on stage, and upgrades paid with game cash. Four role tabs, the list of the role's members, the
// selected member's picture, name and card, the cash and the quest markers.
class uiBandMembers : public uiPanel<uiBandMembers, uiContractScreen> {
 public:
  uiBandMembers();
  std::vector<std::string> AllMembersIconSprites;
  eng::Ref<uiTab> tabVocals, tabGuitarrists, tabBassists, tabDrummers;
  int tabCurSelected = -1;
  eng::Ref<eng::Text> txtTitle;
  std::vector<std::shared_ptr<BandMemberData>> Vocals, Guitarrists, Bassists, Drummers;
  std::shared_ptr<BandMemberData> CurrentMember;
  eng::Ref<uiBandMemberCard> BandMemberCard;
  eng::Ref<eng::Image> CurrentBandMemberIcon;
  std::vector<eng::Ref<uiBandMemberListCard>> BandMemberListCards;
  std::shared_ptr<BandMemberData> CurMemberToUpgrade;
  std::shared_ptr<BandMemberData> MemberToCompleteQuest;
  int QuestType = 0;
  eng::Ref<eng::Object> tabSingersQImg, tabGuitarristsQImg, tabBassistsQImg, tabDrummersQImg, membersListQImg;

  void init(bool fromPlayUi, int typeToShow);

  void tabVocalsSelected() { roleTab(1); }
  void tabGuitarristsSelected() { roleTab(2); }
  void tabBassistsSelected() { roleTab(3); }
  void tabDrummersSelected() { roleTab(4); }

  void selectBandMember(std::shared_ptr<BandMemberData> member);
  void setMembersList(const std::vector<std::shared_ptr<BandMemberData>>& dataList);
  void verifyIfQuestCanBeAttained();
  void refresh() override;

  bool tryHireMember(BandMemberData& data, int hireTimeInd);
  void putOnStage(BandMemberData& data);
  void shoxMsgUpgrade(std::shared_ptr<BandMemberData> data);
  void tryToUpgrade() override;

  void shoxMsgNotEnoughMoney(const BandMemberData& data, bool upgrade);

  void btnClose();
  void rewardCollected() override;

 private:
  void roleTab(int role);
  const std::vector<std::shared_ptr<BandMemberData>>& membersOf(int role) const;
  eng::Ref<uiTab> tabOf(int role) const;
};
