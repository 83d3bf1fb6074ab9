#pragma once
#include <memory>

#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

struct QuestData;
class uiCollectReward;

// Right after a rent, an upgrade or a hire that met a quest: the quest is complete and its reward can be
// collected at once, or, for a quest to unlock a song, what the song still needs (fame, an instrument, a
// member), each need with a check mark once met. Opened by the equipment (ParentId 1) and band members (2)
// screens, which wait until it hands them back.
class uiQuestProgress : public uiPanel<uiQuestProgress>, public uiQuestProgressBox {
 public:
  std::shared_ptr<QuestData> Quest;
  eng::Ref<eng::Text> txtQuestDescription, txtQuestState, txtActionTitle, txtAction, txtBandMemberName, txtFameNeeded;
  eng::Ref<eng::Image> bandMemberNeededImg;
  eng::Ref<eng::Object> lockObjs, fameNeededObjs, actionNeededObjs, checkFame, checkAction, collectBtn;
  int ParentId = 0;
  eng::Ref<uiCollectReward> CollectReward;

  void init(std::shared_ptr<QuestData> _quest, int _parentId) override;
  void setFields(int _songId);
  void btnClose();
  void btnCollect();

 private:
  void findChildren();
};
