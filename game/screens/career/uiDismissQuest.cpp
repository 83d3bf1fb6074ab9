/*
 * Asks for confirmation before a quest is dropped and passes the answer to the quest list that
 * opened it. The box changes no quest itself: Yes hands the quest to the list's doDismissQuest, No
 * only shows the list again, and both then destroy the box.
 */
#include "screens/career/uiDismissQuest.h"

#include "catalogues/QuestData.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/career/uiQuests.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

void uiDismissQuest::init(std::shared_ptr<QuestData> _qd, eng::Ref<uiQuests> _uiQuests) {
  quest = std::move(_qd);
  UIQuests = _uiQuests;
  txtQuestDesc = getText("panelQuestion/txtQuestDesc");
  // A null quest gives an empty description.
  gui::setText(txtQuestDesc, quest ? quest->Description : std::string());
  gameObject().setActive(true);
  popIn();
}

void uiDismissQuest::btn_Yes() {
  gui::click();
  if (UIQuests) UIQuests->doDismissQuest(quest);
  eng::destroy(&gameObject());
}

void uiDismissQuest::btn_No() {
  gui::click();
  if (UIQuests) UIQuests->show();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiDismissQuest> reg("uiDismissQuest", [](eng::Class<uiDismissQuest>& c) {
  c.base<uiWidget>();
  c.handler("btn_Yes", &uiDismissQuest::btn_Yes);
  c.handler("btn_No", &uiDismissQuest::btn_No);
});
}  // namespace
