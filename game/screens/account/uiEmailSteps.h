#pragma once
#include <string>

#include "engine/ui/InputField.h"
#include "services/AccountDialogs.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiWidget.h"

class uiConfig;
class uiMsgBoxBandNameInvalid;

// The two steps that the e-mail dialog and the account-recovery dialog share on one panel: "enterEmail",
// where the player types an address and the account service mails a code to it, then "enterCode", where the
// player types the code and the service checks it. A code may be asked for again while one is checked; each
// step keeps its buttons hidden while its own request runs, so no step ever has two requests out.
class uiEmailSteps : public uiWidget, public uiMsgCaller, public EmailReplies {
 public:
  // An error line and its explanation.
  struct Lines {
    const char* error;
    const char* exp;
  };
  // What tells the two dialogs apart.
  struct Texts {
    Lines noConnection, taken, otherSend;  // answers to the request of a code ("e03": taken / not found)
    Lines wrongCode, otherCheck;           // answers to the check of a code
    Lines badCode;                         // a code that is not 6 characters long
    bool noConnectionAlsoN003;             // "N003" reads as "N03"
  };

  eng::Ref<eng::Object> enterEmail, enterCode;
  eng::Ref<eng::InputField> txtEmail, txtCode;
  eng::Ref<eng::Object> btnOkSendEmail, txtValidatingEmailObj;
  eng::Ref<eng::Object> btnOkVerifyCode, txtValidatingCodeObj, btnResendEmailForCode;
  eng::Ref<uiMsgBoxBandNameInvalid> UINameInvalid;
  // A request runs (Back is ignored): a code asked for, or a code being checked.
  bool IsValidating = false;
  eng::Ref<uiConfig> ConfigUI;
  // The code has been asked for again from the step "enterCode".
  bool ResendEmail = false;

  // Both steps found and set up: "enterEmail" shown, nothing running.
  void initVariables();
  char validateInput(const std::string& _input, int _ind, char _added);

  void btn_send_email();
  void btn_resend_email();
  void btn_verify_code();
  void btn_back();

  void successEmail() override;
  void errorEmail(const std::string& _errorCode) override;
  void successEmailCode() override;
  void errorEmailCode(const std::string& _errorCode) override;

  void shoxMsgEmailInvalid(const std::string& _error, const std::string& _exp);
  void deactivateMsg() override;
  void close();
  void hide() override;

 protected:
  virtual const Texts& texts() const = 0;
  // The address as typed is the one linked already: the dialog leaves without a request.
  virtual bool unchanged(const std::string&) const { return false; }
  virtual void askCode(const std::string& _email) = 0;
  virtual void checkCode(const std::string& _code, const std::string& _email) = 0;
  // The check succeeded: the dialog hands back to its opener (and is destroyed after).
  virtual void loaded(const std::string& _email) = 0;
  virtual void leave() = 0;
  virtual void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) = 0;

 private:
  bool inCodeStep_ = false, sending_ = false, checking_ = false;
  bool filtered_ = false;
  std::string checkedEmail_;
  // Shows each step and its buttons as the requests in flight say.
  void showSteps();
  void box(const Lines& l);
  bool noConnection(const std::string& code) const;
};
