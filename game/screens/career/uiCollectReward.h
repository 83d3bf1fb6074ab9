#pragma once
#include <memory>

#include "ui/uiPanel.h"

struct QuestData;
class uiQuests;

// Pays a completed quest's cash and removes it from the open quests, then hands back to the screen it was
// opened from: the quest list (ParentId -1), the equipment screen (1) or the band members screen (2). It pays
// only for a quest that is still open and done, and only once.
class uiCollectReward : public uiPanel<uiCollectReward> {
 public:
  eng::Ref<eng::Text> txtTotalCash;
  std::shared_ptr<QuestData> Data;
  eng::Ref<uiQuests> UIQuests;
  int ParentId = -1;

  void init(std::shared_ptr<QuestData> _qd, eng::Ref<uiQuests> _uiQuests);
  void init2(std::shared_ptr<QuestData> _qd, int _parentId);
  void btnClose();

 private:
  void fill(std::shared_ptr<QuestData> qd);
  bool closed_ = false;
};
