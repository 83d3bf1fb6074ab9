#pragma once
#include "screens/account/uiEmailSteps.h"
#include "ui/uiPanel.h"

class uiWelcomeNewPlayer;

// The account-recovery dialog: loads an account by the e-mail address linked to it. The service mails a code
// to the address; once the code checks, its answer has replaced the profile. Opened from the first-run
// question or from the profile screen, to which it returns.
class uiLoadAccountByEmail : public uiPanel<uiLoadAccountByEmail, uiEmailSteps> {
 public:
  eng::Ref<uiWelcomeNewPlayer> WelcomeUI;

  void init(eng::Ref<uiWelcomeNewPlayer> _welcomeUi);
  void init2(eng::Ref<uiConfig> _configUi);
  void initVariables();

 protected:
  const Texts& texts() const override;
  void askCode(const std::string& _email) override;
  void checkCode(const std::string& _code, const std::string& _email) override;
  void loaded(const std::string& _email) override;
  void leave() override;
  void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) override;
};
