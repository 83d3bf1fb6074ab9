#pragma once
#include "screens/account/uiBandNameDialog.h"
#include "ui/uiPanel.h"

class uiConfig;

// The rename dialog of the profile screen: checks the new band title, has the account service store it and
// returns to the profile.
class uiChangeBandName : public uiPanel<uiChangeBandName, uiBandNameDialog> {
 public:
  eng::Ref<uiConfig> ConfigUI;

  void init(eng::Ref<uiConfig> _configUi);
  void btn_ok();
  void btn_back();
  void successBandName() override;
  void errorBandName(const std::string& _errorCode) override;

 protected:
  void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) override;

 private:
  void backToProfile();
};
