/*
 * Explains in one of three texts why online play stopped, with a shared closing sentence, and
 * destroys itself on closing without calling any screen back.
 */
#include "screens/msgbox/uiMsgOnlineFailed.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// By reason.
const char* const kWhy[] = {
    "The matchmaking service could not find you a match.",
    "The battle could not be joined: the battle service did not let you in.",
    "The battle's results could not be had from the battle service.",
};
// The leading space separates this sentence from the reason it is appended to.
constexpr const char* kNothingLost = " Nothing of your band was lost.";
}  // namespace

eng::Ref<uiMsgOnlineFailed> uiMsgOnlineFailed::activate() {
  // The old box is destroyed before the base activate supplies the next one.
  if (Instance) eng::destroy(&Instance->gameObject());
  return uiPanel::activate();
}

void uiMsgOnlineFailed::init(int _why) {
  txtWhy = getText("txtWhy");
  // A reason outside 0 to 2 falls back to NoMatch, which keeps the index inside kWhy; 5 gives the
  // matchmaking text.
  int i = _why >= NoMatch && _why <= NoResults ? _why : NoMatch;
  if (txtWhy) txtWhy->text = std::string(kWhy[i]) + kNothingLost;
  popIn();
}

void uiMsgOnlineFailed::btnClose() {
  gui::click();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiMsgOnlineFailed> reg("uiMsgOnlineFailed", [](eng::Class<uiMsgOnlineFailed>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgOnlineFailed::btnClose);
});
}  // namespace
