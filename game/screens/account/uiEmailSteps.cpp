/*
 * Runs the address step and the code step as a small state machine over three flags: which step is
 * on, whether a code is being requested and whether one is being checked. Button handlers set a
 * flag, redraw through showSteps and then call the derived dialog's hook; the service's replies
 * clear the flag and move on or open a message box. initVariables must run before the dialog is
 * used, as it finds the widgets and resets the flags.
 */
#include "screens/account/uiEmailSteps.h"

#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "screens/account/AccountScreens.h"
#include "screens/msgbox/uiMsgBoxBandNameInvalid.h"
#include "ui/Widgets.h"

void uiEmailSteps::initVariables() {
  ResendEmail = false;
  inCodeStep_ = sending_ = checking_ = false;
  enterEmail = getObj("enterEmail");
  enterCode = getObj("enterCode");
  txtEmail = getInputField("enterEmail/inputFieldEmail");
  // initVariables can run again on the same dialog, so filtered_ keeps the filter from being added
  // twice.
  if (txtEmail && !filtered_) {
    account::addFilter(*txtEmail, account::validateInput);
    filtered_ = true;
  }
  txtValidatingEmailObj = getObj("enterEmail/txtValidating");
  btnOkSendEmail = getObj("enterEmail/btnOk");
  txtCode = getInputField("enterCode/inputFieldCode");
  txtValidatingCodeObj = getObj("enterCode/txtValidating");
  btnOkVerifyCode = getObj("enterCode/btnOk");
  btnResendEmailForCode = getObj("enterCode/btnResend");
  showSteps();
}

char uiEmailSteps::validateInput(const std::string& _input, int _ind, char _added) {
  return account::validateInput(_input, _ind, _added);
}

void uiEmailSteps::showSteps() {
  IsValidating = sending_ || checking_;
  gui::setActive(enterEmail, !inCodeStep_);
  gui::setActive(enterCode, inCodeStep_);
  // In the address step a running request hides the OK button and shows the waiting text.
  bool sendingHere = sending_ && !inCodeStep_;
  gui::setActive(txtValidatingEmailObj, sendingHere);
  gui::setActive(btnOkSendEmail, !sendingHere);
  // In the code step a new code may be asked for while one is checked, but neither twice at once.
  bool waitingHere = inCodeStep_ && (sending_ || checking_);
  gui::setActive(txtValidatingCodeObj, waitingHere);
  // In the code step, a check alone hides OK but leaves the resend button; a resend alone hides
  // both.
  gui::setActive(btnOkVerifyCode, !(checking_ || (inCodeStep_ && sending_)));
  gui::setActive(btnResendEmailForCode, !(inCodeStep_ && sending_));
}

void uiEmailSteps::btn_send_email() {
  if (MessageActive || sending_) return;
  gui::click();
  std::string email = txtEmail ? txtEmail->text : "";
  // Tested before the form of the address, so an unchanged one closes the dialog even if it would
  // fail the '@' test.
  if (unchanged(email)) {
    leave();
    eng::destroy(&gameObject());
    return;
  }
  if (email.find('@') == std::string::npos) {
    shoxMsgEmailInvalid("this email is invalid", "choose a valid one");
    return;
  }
  // The address itself stays out of the log.
  eng::Log::write("txtEmail.text");
  // The flag and the display are set before the request, so that a reply arriving during the call
  // is not overwritten.
  sending_ = true;
  showSteps();
  askCode(email);
}

void uiEmailSteps::btn_resend_email() {
  if (MessageActive || sending_) return;
  gui::click();
  ResendEmail = true;
  sending_ = true;
  showSteps();
  askCode(txtEmail ? txtEmail->text : "");
}

void uiEmailSteps::btn_verify_code() {
  if (MessageActive || checking_) return;
  gui::click();
  std::string code = txtCode ? txtCode->text : "";
  if (account::characters(code) != 6) {
    box(texts().badCode);
    return;
  }
  // The address is kept from the moment of the check, and successEmailCode hands this copy to
  // loaded, not whatever the field holds by then.
  checkedEmail_ = txtEmail ? txtEmail->text : "";
  checking_ = true;
  showSteps();
  checkCode(code, checkedEmail_);
}

void uiEmailSteps::btn_back() {
  if (MessageActive || IsValidating) return;
  gui::click();
  leave();
  eng::destroy(&gameObject());
}

void uiEmailSteps::successEmail() {
  sending_ = false;
  // Also reached after a resend, where the code step is simply kept.
  inCodeStep_ = true;
  showSteps();
}

bool uiEmailSteps::noConnection(const std::string& code) const {
  return code == "N03" || (texts().noConnectionAlsoN003 && code == "N003");
}

void uiEmailSteps::errorEmail(const std::string& _errorCode) {
  sending_ = false;
  const Texts& t = texts();
  // A lost connection is tested first, then "e03", which here is about the address; in
  // errorEmailCode the same code is about the typed code.
  box(noConnection(_errorCode) ? t.noConnection : _errorCode == "e03" ? t.taken : t.otherSend);
  showSteps();
}

void uiEmailSteps::successEmailCode() {
  checking_ = false;
  IsValidating = sending_;
  // The dialog hands back before it is destroyed, as loaded still uses its members.
  loaded(checkedEmail_);
  eng::destroy(&gameObject());
}

void uiEmailSteps::errorEmailCode(const std::string& _errorCode) {
  checking_ = false;
  const Texts& t = texts();
  box(noConnection(_errorCode) ? t.noConnection : _errorCode == "e03" ? t.wrongCode : t.otherCheck);
  showSteps();
}

void uiEmailSteps::box(const Lines& l) { shoxMsgEmailInvalid(l.error, l.exp); }

void uiEmailSteps::shoxMsgEmailInvalid(const std::string& _error, const std::string& _exp) {
  if (!UINameInvalid) UINameInvalid = uiMsgBoxBandNameInvalid::activate();
  // Without a box MessageActive stays false; otherwise the buttons would wait for a box that
  // nobody can close.
  if (!UINameInvalid) return;
  openBox(*UINameInvalid, _error, _exp);
  MessageActive = true;
}

void uiEmailSteps::deactivateMsg() {
  MessageActive = false;
  // Brings the buttons back in line with requests that may have ended while the box was open.
  showSteps();
}

void uiEmailSteps::close() { eng::destroy(&gameObject()); }
void uiEmailSteps::hide() { gameObject().setActive(false); }
