#pragma once

#include "ui/uiPanel.h"

// Online play could not go on: no match was found, the battle could not be joined, or its results could not
// be had. Shown over the main menu; nothing of the band was changed.
class uiMsgOnlineFailed : public uiPanel<uiMsgOnlineFailed> {
 public:
  enum Why { NoMatch = 0, NoBattle = 1, NoResults = 2 };
  eng::Ref<eng::Text> txtWhy;

  // One box at a time: a second failure replaces the first box.
  static eng::Ref<uiMsgOnlineFailed> activate();
  void init(int _why);
  void btnClose();
};
