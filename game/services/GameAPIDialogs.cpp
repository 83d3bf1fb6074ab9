// The account dialogs' calls: rename, e-mail link and account recovery, relayed to the account client and
// answered to the dialog that asked.
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "services/AccountDialogs.h"
#include "services/GameAPI.h"

namespace {
// A service message that repeats what was sent is not written down: addresses and codes stay out of the log.
std::string loggable(const std::string& msg, const std::vector<std::string>& sent) {
  // An empty string is found in every text, so without the first test one empty field would
  // withhold every message. Calls that list nothing as sent have their message logged as it came.
  for (const auto& s : sent)
    if (!s.empty() && msg.find(s) != std::string::npos) return "(withheld)";
  return msg;
}

// "ok" calls the dialog's success; any other code is logged with its message and hands the dialog the code.
template <class Replies>
void answer(const eng::Ref<eng::Component>& dlg, const char* logName, const std::string& rcode, const std::string& msg,
            void (Replies::*success)(), void (Replies::*error)(const std::string&)) {
  // The cast gives null when the dialog is gone or does not implement Replies. The error is still
  // logged then, but nobody is answered.
  auto* r = dynamic_cast<Replies*>(dlg.get());
  if (rcode == "ok") {
    if (r) (r->*success)();
    return;
  }
  eng::Log::write(std::string(logName) + " error rcode " + rcode);
  eng::Log::write(std::string(logName) + " error msg " + msg);
  if (r) (r->*error)(rcode);
}
}  // namespace

// Builds the callback for one request and records the dialog as the one now waiting in `field`.
// Callers make it before they send, so the dialog and the call number are in place however soon
// the reply comes.
RemoteAPI::apiCallback GameAPI::relay(Relay kind, eng::Ref<eng::Component> GameAPI::*field,
                                      eng::Ref<eng::Component> dlg,
                                      void (GameAPI::*handler)(const std::string&, const std::string&),
                                      std::vector<std::string> sent) {
  this->*field = dlg;
  // Each kind counts its own calls. If a dialog sends two renames, the first callback holds 1 and
  // the second 2 when the count starts at zero; the first reply then finds 2 and is dropped.
  unsigned call = ++relayCalls_[kind];
  // The callback does not keep the facade alive; a reply that arrives after it is gone does
  // nothing.
  std::weak_ptr<GameAPI> weak = Game::API;
  return [weak, kind, field, dlg, handler, call, sent](const std::string& rcode, const std::string& msg) {
    auto self = weak.lock();
    // The call number drops replies overtaken by a newer call of the same kind. The field test
    // drops those whose dialog was replaced by another one, even through a call of a different
    // kind that shares the field.
    if (!self || self->relayCalls_[kind] != call || !dlg || !(self.get()->*field == dlg)) return;
    (self.get()->*handler)(rcode, loggable(msg, sent));
  };
}

void GameAPI::changeBandName(const std::string& _bandName, eng::Ref<eng::Component> _uiChangeBandName) {
  auto cb = relay(kChangeBandName, &GameAPI::UIChangeBandName, _uiChangeBandName, &GameAPI::onChangeBandName);
  Remote->setBandName(_bandName, cb);
}

// Sends the same request as changeBandName, but under its own kind and field, so neither call
// cancels the other's reply.
void GameAPI::setBandName(const std::string& _bandName, eng::Ref<eng::Component> _uiBandName) {
  auto cb = relay(kSetBandName, &GameAPI::UIBandName, _uiBandName, &GameAPI::onSetBandName);
  Remote->setBandName(_bandName, cb);
}

void GameAPI::changeEmail(const std::string& _email, eng::Ref<eng::Component> _uiChangeEmail) {
  auto cb = relay(kChangeEmail, &GameAPI::UIChangeEmail, _uiChangeEmail, &GameAPI::onChangeEmail, {_email});
  Remote->setEmail(_email, cb);
}

void GameAPI::sendCodeByEmail(const std::string& _email, eng::Ref<eng::Component> _uiLoadAccountByEmail) {
  auto cb =
      relay(kSendCode, &GameAPI::UILoadAccountByEmail, _uiLoadAccountByEmail, &GameAPI::onSendCodeByEmail, {_email});
  Remote->sendCodeByEmail(_email, cb);
}

// Shares its dialog field with sendCodeByEmail but counts separately: when the same dialog goes on
// to verify, a late reply to the sending still reaches it.
void GameAPI::verifyCodeLoadAccount(const std::string& _emailcode, const std::string& _email,
                                    eng::Ref<eng::Component> _uiLoadAccountByEmail) {
  auto cb = relay(kVerifyLoad, &GameAPI::UILoadAccountByEmail, _uiLoadAccountByEmail, &GameAPI::onEmailCodeVerified,
                  {_email, _emailcode});
  Remote->verifyCodeForEmail(_emailcode, _email, cb);
}

void GameAPI::verifyCodeSaveEmail(const std::string& _emailcode, const std::string& _email,
                                  eng::Ref<eng::Component> _uiChangeEmail) {
  // Both the address and the code are listed as sent, so a message repeating either one is
  // withheld from the log.
  auto cb = relay(kVerifySave, &GameAPI::UIChangeEmail, _uiChangeEmail, &GameAPI::onChangeEmailCodeVerified,
                  {_email, _emailcode});
  Remote->verifyCodeChangeEmail(_emailcode, _email, cb);
}

void GameAPI::onChangeBandName(const std::string& rcode, const std::string& msg) {
  answer(UIChangeBandName, "onSetBandName", rcode, msg, &BandNameReplies::successBandName,
         &BandNameReplies::errorBandName);
}
void GameAPI::onSetBandName(const std::string& rcode, const std::string& msg) {
  answer(UIBandName, "onSetBandName", rcode, msg, &BandNameReplies::successBandName, &BandNameReplies::errorBandName);
}
void GameAPI::onChangeEmail(const std::string& rcode, const std::string& msg) {
  answer(UIChangeEmail, "onSetEmail", rcode, msg, &EmailReplies::successEmail, &EmailReplies::errorEmail);
}
void GameAPI::onSendCodeByEmail(const std::string& rcode, const std::string& msg) {
  answer(UILoadAccountByEmail, "onSendCodeByEmail", rcode, msg, &EmailReplies::successEmail, &EmailReplies::errorEmail);
}
// Answers through the code pair of EmailReplies, where onSendCodeByEmail uses the address pair;
// that is how one dialog tells the two steps apart.
void GameAPI::onEmailCodeVerified(const std::string& rcode, const std::string& msg) {
  answer(UILoadAccountByEmail, "onSetEmail", rcode, msg, &EmailReplies::successEmailCode,
         &EmailReplies::errorEmailCode);
}
void GameAPI::onChangeEmailCodeVerified(const std::string& rcode, const std::string& msg) {
  answer(UIChangeEmail, "onSetEmail", rcode, msg, &EmailReplies::successEmailCode, &EmailReplies::errorEmailCode);
}
