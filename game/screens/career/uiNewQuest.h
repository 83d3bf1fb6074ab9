#pragma once
#include <memory>

#include "ui/uiPanel.h"

struct QuestData;

// The box that offers the quest the main menu's plus mark stands for: its text, or for a precision quest the
// precision, song and level it asks for, and the cash it pays; Accept adds it to the open quests.
class uiNewQuest : public uiPanel<uiNewQuest> {
 public:
  eng::Ref<eng::Text> txtRewardCash, txtDescription;
  eng::Ref<eng::Object> Precision;
  eng::Ref<eng::Text> txtPrecision, txtSong, txtDifficulty;
  std::shared_ptr<QuestData> Quest;

  void init(std::shared_ptr<QuestData> _qd);
  void btnAccept();
  void btnRefuse();
};
