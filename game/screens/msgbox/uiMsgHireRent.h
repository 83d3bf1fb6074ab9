#pragma once
#include <string>

#include "ui/uiWidget.h"

// The line-up check's note of the instrument to rent or the member to hire before a duel.
class uiMsgHireRent : public uiWidget {
 public:
  static inline eng::Ref<uiMsgHireRent> Instance;
  eng::Ref<uiWidget> BandEquipPlayUi;
  eng::Ref<eng::Text> txtDescription;

  static eng::Ref<uiMsgHireRent> activate();
  void init(const std::string& _desc, eng::Ref<uiWidget> _bandEquipPlayUi);
  void btnOk();
};
