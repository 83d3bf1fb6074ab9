/*
 * Shows a finished quest's cash and pays it when the box is closed. init and init2 differ in where
 * btnClose reports back, and both go through fill. The quest is checked again at closing, and the
 * opener is told whether or not anything was paid.
 */
#include "screens/career/uiCollectReward.h"

#include "catalogues/GameSongs.h"
#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/SceneObjects.h"
#include "screens/career/uiQuests.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// The screens that open the box by ParentId: 1 the equipment screen, 2 the band members screen.
constexpr msgbox::ScreenField kParents[] = {FlowScreen::Equipment, FlowScreen::BandMembers};

// Ready to collect, or for a quest to unlock a song, with the song unlocked (the quest progress box offers
// it then without the flag).
bool done(const QuestData& q) { return q.ReadyToCollect || (q.Type == 5 && GameSongs::isSongUnlocked(q.SongId)); }
}  // namespace

void uiCollectReward::fill(std::shared_ptr<QuestData> qd) {
  Data = std::move(qd);
  // Lets a box that is filled again pay for its new quest.
  closed_ = false;
  txtTotalCash = getText("txtTotalCash");
  gui::setText(txtTotalCash, "+" + eng::num::formatInt(Data ? Data->CashReward : 0));
  if (Game::sceneObjects) Game::sceneObjects->reward();
  gameObject().setActive(true);
  popIn();
}

void uiCollectReward::init(std::shared_ptr<QuestData> _qd, eng::Ref<uiQuests> _uiQuests) {
  UIQuests = _uiQuests;
  ParentId = -1;
  fill(std::move(_qd));
}

void uiCollectReward::init2(std::shared_ptr<QuestData> _qd, int _parentId) {
  UIQuests = {};
  ParentId = _parentId;
  fill(std::move(_qd));
}

void uiCollectReward::btnClose() {
  if (closed_) return;
  closed_ = true;
  gui::click();
  PlayerData* p = GameAPI::player();
  // The quest must be done and still be listed in the profile. One already removed pays nothing,
  // which keeps a second box for the same quest from paying twice.
  if (p && Data && done(*Data) && p->findQuest(*Data)) {
    p->addCash(Data->CashReward);
    p->removeQuest(*Data);
  } else {
    eng::Log::write("collectReward: the quest is no longer open and done");
  }
  if (ParentId == -1) {
    if (UIQuests) UIQuests->rewardCollected();
  } else if (uiMsgCaller* screen = msgbox::mainScreenByParent(ParentId, kParents)) {
    screen->rewardCollected();
  }
  // Ends what reward() began in fill, so it runs on the unpaid way too.
  if (Game::sceneObjects) Game::sceneObjects->effectDone();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiCollectReward> reg("uiCollectReward", [](eng::Class<uiCollectReward>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiCollectReward::btnClose);
});
}  // namespace
