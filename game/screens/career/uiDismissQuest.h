#pragma once
#include <memory>

#include "ui/uiPanel.h"

struct QuestData;
class uiQuests;

// Yes or no to dropping an open quest; either way the box goes and the list comes back.
class uiDismissQuest : public uiPanel<uiDismissQuest> {
 public:
  eng::Ref<uiQuests> UIQuests;
  std::shared_ptr<QuestData> quest;
  eng::Ref<eng::Text> txtQuestDesc;

  void init(std::shared_ptr<QuestData> _qd, eng::Ref<uiQuests> _uiQuests);
  void btn_Yes();
  void btn_No();
};
