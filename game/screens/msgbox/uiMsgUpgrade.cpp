/*
 * Fills the upgrade box with values its opener hands in and passes the player's answer back to the
 * screen behind it. init keeps the parent code, and both buttons look that screen up by it at the
 * moment of the press: Close calls deactivateMsg on it, the upgrade button tryToUpgrade. The box
 * itself neither checks the player's cash nor takes any.
 */
#include "screens/msgbox/uiMsgUpgrade.h"

#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// Null for a code other than 1 or 2; the buttons then only click and pop the box out.
uiMsgCaller* parentScreen(int _parentId) {
  if (_parentId == 2) return msgbox::mainScreen(FlowScreen::Equipment);
  if (_parentId == 1) return msgbox::mainScreen(FlowScreen::BandMembers);
  return nullptr;
}
}  // namespace

void uiMsgUpgrade::init(int _parentId, int _nextLevel, const std::string& _bonusDescription, int _cost) {
  ParentId = _parentId;
  txtNextLevel = getText("txtNextLevel");
  txtBonus = getText("txtBonus");
  txtCost = getText("txtCost");
  if (txtNextLevel) txtNextLevel->text = eng::num::formatInt(_nextLevel);
  if (txtBonus) txtBonus->text = _bonusDescription;
  if (txtCost) txtCost->text = eng::num::formatInt(_cost);
  popIn();
}

void uiMsgUpgrade::btnClose() {
  gui::click();
  if (uiMsgCaller* screen = parentScreen(ParentId)) screen->deactivateMsg();
  popOut();
}

// The screen pays or opens the not-enough-money box, then the success box, while this one pops out.
void uiMsgUpgrade::btnTryToUpgrade() {
  gui::click();
  if (uiMsgCaller* screen = parentScreen(ParentId)) screen->tryToUpgrade();
  popOut();
}

void uiMsgUpgrade::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgUpgrade> reg("uiMsgUpgrade", [](eng::Class<uiMsgUpgrade>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgUpgrade::btnClose);
  c.handler("btnTryToUpgrade", &uiMsgUpgrade::btnTryToUpgrade);
});
}  // namespace
