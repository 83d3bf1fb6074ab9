#pragma once
#include "screens/account/uiBandNameDialog.h"
#include "ui/uiPanel.h"

// The first band-name dialog of the welcome: the same checks, in its own order; nothing in the game opens it.
class uiEnterBandName : public uiPanel<uiEnterBandName, uiBandNameDialog> {
 public:
  void init();
  void btn_ok();
  void btn_back();
  void successBandName() override;
  void errorBandName(const std::string& _errorCode) override;

 protected:
  void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) override;
};
