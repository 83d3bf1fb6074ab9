/*
 * Draws a random gift when the box opens and grants it when the box is closed. init calls setAGift
 * first and shows the part for cash or for a charm; btnClose then adds that same gift to the
 * profile and marks the day's gift as received.
 */
#include "screens/career/uiDailyGift.h"

#include <cmath>

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "gameplay/SceneObjects.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiIcons.h"
#include "ui/uiMsgCaller.h"

namespace {
constexpr int kCashGift = 1, kCharmGift = 2;
// Below this much cash the gift is always cash, and more of it.
constexpr int kLittleCash = 200;
}  // namespace

void uiDailyGift::setAGift() {
  const PlayerData* p = GameAPI::player();
  int cash = p ? p->Cash : 0;
  float r = eng::Random::range(0.0f, 1.0f);
  DailyGift = std::make_shared<DailyGiftData>(0, 0, nullptr, 0);
  // Without a profile cash counts as 0, so the gift is cash. From 200 upwards cash and charm are
  // about equally likely.
  if (cash < kLittleCash || r <= 0.5f) {
    float r2 = eng::Random::range(0.0f, 1.0f);
    DailyGift->GiftType = kCashGift;
    // For r2 = 0.5 a player with 150 cash gets 100 + 100 = 200, and one with 500 gets 50 + 75 =
    // 125.
    DailyGift->CashAmount =
        cash < kLittleCash ? 100 + static_cast<int>(200.0f * r2) : 50 + static_cast<int>(150.0f * r2);
  } else {
    DailyGift->GiftType = kCharmGift;
    DailyGift->LuckyCharm = GameLuckyCharms::getRandomLuckyCharm();
    DailyGift->LuckyCharmQty = 1;
  }
}

void uiDailyGift::init() {
  granted_ = false;
  setAGift();
  cashObjs = getObj("cash");
  luckyCharmObjs = getObj("luckyCharm");
  // Both parts start hidden, and one is shown below; a charm gift without a charm shows neither.
  gui::setActive(cashObjs, false);
  gui::setActive(luckyCharmObjs, false);
  txtTotalCash = getText("cash/txtTotalCash");
  txtLuckyCharmName = getText("luckyCharm/txtName");
  txtQuantity = getText("luckyCharm/txtQuantity");
  txtDescription = getText("luckyCharm/txtDescription");
  if (DailyGift->GiftType == kCashGift) {
    gui::setText(txtTotalCash, "+" + eng::num::formatInt(DailyGift->CashAmount));
    gui::setActive(cashObjs, true);
  } else if (const auto& charm = DailyGift->LuckyCharm) {
    gui::setText(txtLuckyCharmName, charm->Name);
    gui::setText(txtDescription, charm->Bonus ? charm->Bonus->Description : std::string());
    gui::setText(txtQuantity, "x " + eng::num::formatInt(DailyGift->LuckyCharmQty));
    if (LuchyCharmsIcons) LuchyCharmsIcons->init(charm->Id);
    gui::setActive(luckyCharmObjs, true);
  }
  if (Game::sceneObjects) Game::sceneObjects->reward();
  gameObject().setActive(true);
  popIn();
}

void uiDailyGift::btnClose() {
  // The gift is granted once per init, however often the button is pressed.
  if (granted_) return;
  granted_ = true;
  gui::click();
  if (PlayerData* p = GameAPI::player(); p && DailyGift) {
    if (DailyGift->GiftType == kCashGift)
      p->addCash(DailyGift->CashAmount);
    else if (DailyGift->LuckyCharm)
      p->addLuckyCharm(DailyGift->LuckyCharm->Id, DailyGift->LuckyCharmQty);
    p->receivedDailyGift();
  }
  // Comes after the profile has changed, so the menu is refreshed with the gift included.
  if (ui::Main) ui::Main->refreshMainMenu();
  if (Game::sceneObjects) Game::sceneObjects->effectDone();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiDailyGift> reg("uiDailyGift", [](eng::Class<uiDailyGift>& c) {
  c.base<uiWidget>();
  c.field("LuchyCharmsIcons", &uiDailyGift::LuchyCharmsIcons);
  c.handler("btnClose", &uiDailyGift::btnClose);
});
}  // namespace
