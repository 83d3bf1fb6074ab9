#pragma once
#include <string>

#include "ui/uiPanel.h"

// The line-up check's note of the instrument to rent or the member to hire before a duel.
class uiMsgHireRent : public uiPanel<uiMsgHireRent> {
 public:
  eng::Ref<uiWidget> BandEquipPlayUi;
  eng::Ref<eng::Text> txtDescription;

  void init(const std::string& _desc, eng::Ref<uiWidget> _bandEquipPlayUi);
  void btnOk();
};
