#pragma once
#include "screens/account/uiEmailSteps.h"
#include "ui/uiPanel.h"

// The e-mail dialog: links an address to the account, or replaces the linked one, so that the account can
// be loaded on another device. Opened from the profile screen, to which it returns.
class uiChangeEmail : public uiPanel<uiChangeEmail, uiEmailSteps> {
 public:
  void initVariables();
  void init(eng::Ref<uiConfig> _configUi);

 protected:
  const Texts& texts() const override;
  bool unchanged(const std::string& _email) const override;
  void askCode(const std::string& _email) override;
  void checkCode(const std::string& _code, const std::string& _email) override;
  void loaded(const std::string& _email) override;
  void leave() override;
  void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) override;
};
