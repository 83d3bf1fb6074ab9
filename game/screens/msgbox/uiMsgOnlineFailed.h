#pragma once

#include "ui/uiWidget.h"

// Online play could not go on: no match was found, the battle could not be joined, or its results could not
// be had. Shown over the main menu; nothing of the band was changed.
class uiMsgOnlineFailed : public uiWidget {
 public:
  enum Why { NoMatch = 0, NoBattle = 1, NoResults = 2 };
  static inline eng::Ref<uiMsgOnlineFailed> Instance;
  eng::Ref<eng::Text> txtWhy;

  static eng::Ref<uiMsgOnlineFailed> activate();
  void init(int _why);
  void btnClose();
};
