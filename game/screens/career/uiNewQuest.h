#pragma once
#include <memory>

#include "ui/uiWidget.h"

struct QuestData;

// The box that offers the quest the main menu's plus mark stands for: its text, or for a precision quest the
// precision, song and level it asks for, and the cash it pays; Accept adds it to the open quests.
class uiNewQuest : public uiWidget {
 public:
  static inline eng::Ref<uiNewQuest> Instance;
  eng::Ref<eng::Text> txtRewardCash, txtDescription;
  eng::Ref<eng::Object> Precision;
  eng::Ref<eng::Text> txtPrecision, txtSong, txtDifficulty;
  std::shared_ptr<QuestData> Quest;

  static eng::Ref<uiNewQuest> activate();
  void init(std::shared_ptr<QuestData> _qd);
  void btnAccept();
  void btnRefuse();
};
