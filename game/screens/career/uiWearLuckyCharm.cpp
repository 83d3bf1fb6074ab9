/*
 * Lets the player wear a lucky charm, buy more, or go on without one before playing. Wearing and
 * declining both run through goOn, which pops the screen out and calls nextStep after a short
 * delay; buying stays on the screen and refreshes it. MessageActive, raised by the two message
 * boxes and lowered by deactivateMsg, holds back all three choices.
 */
#include "screens/career/uiWearLuckyCharm.h"

#include "catalogues/GameLuckyCharms.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// The screen's return code for the boxes it opens and the cash store.
constexpr int kParentId = 4;
constexpr float kNextStepDelay = 0.5f;
}  // namespace

void uiWearLuckyCharm::init(std::shared_ptr<MusicData> _song) {
  setFullScreen();
  Song = std::move(_song);
  if (auto o = getObj("uiLuckyCharmPanel")) LuckyCharmsPanel = o->getComponent<uiLuckyCharmPanel>();
  if (LuckyCharmsPanel) LuckyCharmsPanel->init(2);
  txtTotalCash = getText("playerStatus/txtTotalCash");
  // Has to follow the two lookups above, because it writes to the cash label and the charm grid
  // they find.
  refresh();
  MessageActive = false;
  gameObject().setActive(true);
  popIn();
}

void uiWearLuckyCharm::wearLuckyCharm(std::shared_ptr<LuckyCharmData> _data) {
  if (MessageActive || !_data) return;
  // With no player nothing is worn, but the screen still goes on.
  if (PlayerData* p = GameAPI::player()) p->wearLuckyCharm(_data->Id);
  goOn();
}

void uiWearLuckyCharm::tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) {
  if (MessageActive || !_data) return;
  PlayerData* p = GameAPI::player();
  if (!p) return;
  // Cash equal to the cost is enough: 500 against a cost of 500 passes and leaves 0.
  if (p->Cash < _data->Cost) {
    shoxMsgNotEnoughMoney();
    return;
  }
  // The cost is taken and the stock added before refresh, so the label and the grid show the new
  // values. A purchase does not wear the charm; that remains a separate choice.
  p->addCash(-_data->Cost);
  p->addLuckyCharm(_data->Id, _data->Quantity);
  shoxMsgSuccess();
  refresh();
}

void uiWearLuckyCharm::btnNotNow() {
  if (MessageActive) return;
  if (NotEnoughCashMsgBox) NotEnoughCashMsgBox->popOut();
  if (SuccessMsgBox) SuccessMsgBox->popOut();
  gui::click();
  goOn();
}

// The screen stays for the next opening; what comes next waits half a second.
void uiWearLuckyCharm::goOn() {
  popOut();
  eng::Ref<uiWearLuckyCharm> me = self<uiWearLuckyCharm>();
  // The reference is tested when the delay is over, so nothing runs if the screen has gone by
  // then.
  Clock::evt(
      [me] {
        if (me) me->nextStep();
      },
      kNextStepDelay, false, true, "");
}

void uiWearLuckyCharm::nextStep() {
  Flow* m = ui::Main.get();
  if (!m) return;
  // Song matters only on the duel branch; a tournament starts without it.
  if (m->onTournament())
    m->startTournament();
  else
    m->showBattleUi(Song, nullptr, nullptr, 0);
}

void uiWearLuckyCharm::refresh() {
  if (const PlayerData* p = GameAPI::player(); p && txtTotalCash) txtTotalCash->text = eng::num::formatInt(p->Cash);
  if (LuckyCharmsPanel) LuckyCharmsPanel->refresh();
}

void uiWearLuckyCharm::shoxMsgSuccess() {
  auto box = SuccessMsgBox.as<uiMsgSuccess>();
  if (!box) SuccessMsgBox = box = uiMsgSuccess::activate();
  if (!box) return;
  box->init(kParentId);
  // Reached only with a box in hand; without one the screen stays usable.
  MessageActive = true;
}

void uiWearLuckyCharm::shoxMsgNotEnoughMoney() {
  auto box = NotEnoughCashMsgBox.as<uiMsgBoxNotEnoughMoney>();
  if (!box) NotEnoughCashMsgBox = box = uiMsgBoxNotEnoughMoney::activate();
  if (!box) return;
  box->init(kParentId, "");
  MessageActive = true;
}

void uiWearLuckyCharm::deactivateMsg() { MessageActive = false; }

void uiWearLuckyCharm::show() { gameObject().setActive(true); }

void uiWearLuckyCharm::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiWearLuckyCharm> reg("uiWearLuckyCharm", [](eng::Class<uiWearLuckyCharm>& c) {
  c.base<uiWidget>();
  c.handler("btnNotNow", &uiWearLuckyCharm::btnNotNow);
});
}  // namespace
