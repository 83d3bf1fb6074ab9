#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogues/EquipmentData.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/band/uiContractScreen.h"
#include "ui/uiPanel.h"

class uiInstrumentCard;
class uiEquipmentListCard;

// The equipment screen: guitars, basses and drum sets rented on contracts, the one of each type that is
// equipped, and upgrades paid with game cash. Three type tabs, the owned and to-rent lists, rank tabs, the
// list of entries, the selected instrument's picture, name and card, the cash and the quest markers.
class uiEquipment : public uiPanel<uiEquipment, uiContractScreen> {
 public:
  uiEquipment();
  std::vector<std::string> AllGuitarsIconSprites, AllBassesIconSprites, AllDrumsIconSprites;
  std::vector<eng::Ref<uiTab>> LevelInstrumentsTabs;
  int tabRankSel = 0;
  eng::Ref<uiTab> tabGuitars, tabBasses, tabDrums;
  int tabEquipmentTypeSelected = -1;
  eng::Ref<eng::Text> txtTitle;
  std::vector<std::shared_ptr<EquipmentData>> Guitars, Basses, Drums;
  std::vector<std::shared_ptr<EquipmentData>> CurrentEquipmentList;
  std::shared_ptr<EquipmentData> CurrentEquipment;
  eng::Ref<uiInstrumentCard> EquipmentCard;
  eng::Ref<eng::Image> CurrentGuitarIcon, CurrentBassIcon, CurrentDrumIcon;
  std::vector<eng::Ref<uiEquipmentListCard>> EquipmentListCards;
  std::shared_ptr<EquipmentData> CurEquipToUpgrade;
  std::shared_ptr<EquipmentData> EquipToCompleteQuest;
  int QuestType = 0;
  eng::Ref<eng::Object> tabGuitarsQImg, tabBassesQImg, tabDrumsQImg, equimentListQImg;
  eng::Ref<uiTab> MyEquipTab, ToRentEquipTab;
  eng::Ref<eng::RichText> txtTabMyEquipUnselected, txtTabMyEquipSelected, txtTabToRentEquipUnselected,
      txtTabToRentEquipSelected;

  void init(bool fromPlayUi, int typeToShow);

  void tabGuitarsSelected();
  void tabBassesSelected();
  void tabDrumsSelected();
  void tabMyEquipSelected();
  void tabToRentEquipSelected();
  void tabRankSelected(int rankId);
  void tabRankSelected1() { tabRankSelected(1); }
  void tabRankSelected2() { tabRankSelected(2); }
  void tabRankSelected3() { tabRankSelected(3); }
  void tabRankSelected4() { tabRankSelected(4); }

  void selectEquipment(std::shared_ptr<EquipmentData> equip);
  void setEquipmentList(const std::vector<std::shared_ptr<EquipmentData>>& dataList);
  void verifyIfQuestCanBeAttained();
  void refresh() override;

  bool tryRentEquipment(EquipmentData& data, int hireTimeInd);
  void equip(EquipmentData& data);
  void shoxMsgUpgrade(std::shared_ptr<EquipmentData> data);
  void tryToUpgrade() override;

  void shoxMsgNotEnoughMoney(const EquipmentData& data, bool upgrade);

  void btnClose();
  void rewardCollected() override;

 private:
  // The type tab's common steps: captions, large picture, tab looks, then the owned list.
  void typeTab(int type);
  eng::Ref<eng::Image> largeIcon(int type) const;
  const std::vector<std::string>& largeSprites(int type) const;
};
