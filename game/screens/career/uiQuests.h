#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Resources.h"
#include "screens/career/CareerParts.h"
#include "ui/uiPanel.h"

struct QuestData;
class uiQuests;
class uiCollectReward;
class uiDismissQuest;

// One row of the quest list: the quest's text, its progress for the counting kinds (done / goal), its cash
// reward, and Collect once it is ready or Dismiss until then.
class uiQuestListElement : public uiWidget {
 public:
  std::shared_ptr<QuestData> Data;
  eng::Ref<eng::Text> txtDescription, txtQty, txtReward;
  eng::Ref<eng::Object> btnCollect, btnDismiss;
  eng::Ref<uiQuests> UIQuests;

  void init(std::shared_ptr<QuestData> _data, eng::Ref<uiQuests> _uiQuests);
  void btn_Collect();
  void btn_Dismiss();
  void destroy();
};

// The open quests, one row each in the profile's order. A row's Collect or Dismiss opens its box and hides
// the list until the box closes; the list is never left empty on screen: with no quest left the main menu
// comes back.
class uiQuests : public uiPanel<uiQuests> {
 public:
  std::shared_ptr<const eng::Template> QuestListElementAsset;
  eng::Ref<eng::Object> GridWithInstruments;
  std::vector<eng::Ref<uiQuestListElement>> QuestListItems;
  eng::Ref<uiCollectReward> CollectReward;
  eng::Ref<uiDismissQuest> DismissQuestUi;
  career::ListPages Pages;

  void init();
  void setQuestsList();
  void collectReward(std::shared_ptr<QuestData> _qd);
  void dismissQuest(std::shared_ptr<QuestData> _qd);
  void doDismissQuest(std::shared_ptr<QuestData> _qd);
  void rewardCollected();
  void show();
  void hide();
  void btnClose();
  void btnPrevPage();
  void btnNextPage();

 private:
  void showPage(int page);
};
