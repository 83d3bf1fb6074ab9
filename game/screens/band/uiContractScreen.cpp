/*
 * Takes payment for contracts and upgrades, then reports the outcome in a box. Both kinds of
 * purchase meet in pay, which charges the player, runs the caller's take and refreshes the screen.
 * MessageActive is the state shared by these steps: while it is set, buy and takeSlot do nothing.
 * It is raised only once a box has been obtained, so a box that fails to load does not leave the
 * screen blocked.
 */
#include "screens/band/uiContractScreen.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/World.h"
#include "screens/msgbox/uiMsgBoxNotEnoughMoney.h"
#include "screens/msgbox/uiMsgSuccess.h"
#include "screens/msgbox/uiMsgUpgrade.h"
#include "services/GameAPI.h"
#include "stage/uiSceneBg.h"
#include "ui/Widgets.h"

bool uiContractScreen::buy(const std::array<int, 5>& prices, int kind, const std::string& name, const Take& take) {
  if (MessageActive || kind < 0 || kind > 4) return false;
  // The range test above must come before this read: prices has five entries, so kind 4 is the
  // last valid index.
  int price = prices[kind];
  if (!band::offered(price)) return false;
  return pay(price, name, false, take);
}

// The cash test comes first: a refusal leaves cash, contracts and levels as they were.
bool uiContractScreen::pay(int cost, const std::string& name, bool upgrade, const Take& take) {
  PlayerData* p = GameAPI::player();
  if (!p) return false;
  if (p->Cash < cost) {
    tooLittleCash(name, upgrade);
    return false;
  }
  // Cash equal to the cost is enough: 300 against a cost of 300 leaves 0, while 299 is refused.
  // The charge comes before take, so take and its quest check see the reduced cash.
  p->addCash(-cost);
  if (auto quest = take(*p))
    showQuestProgress(quest);
  else
    shoxMsgSuccess();
  refresh();
  return true;
}

// The result tells offerUpgrade whether to remember the row; without a box the earlier choice
// stays.
bool uiContractScreen::openUpgrade(int nextLevel, const std::string& bonus, int cost) {
  auto box = band::reuse(UpgradeMsgBox);
  if (!box) return false;
  box->init(codes_.upgradeOffer, nextLevel, bonus, cost);
  MessageActive = true;
  return true;
}

void uiContractScreen::showQuestProgress(std::shared_ptr<QuestData> qd) {
  if (!band::openQuestProgress(QuestProgressMsgBox, std::move(qd), codes_.questProgress)) {
    shoxMsgSuccess();
    return;
  }
  MessageActive = true;
  // Only the screen's own object is switched off here, since hide would also put away the other
  // boxes.
  gameObject().setActive(false);
}

void uiContractScreen::shoxMsgSuccess() {
  auto box = band::reuse(SuccessMsgBox);
  if (!box) return;
  box->init(codes_.success);
  MessageActive = true;
}

void uiContractScreen::tooLittleCash(const std::string& name, bool upgrade) {
  auto box = band::reuse(NotEnoughCashMsgBox);
  if (!box) return;
  box->init(upgrade ? codes_.shortToUpgrade : codes_.shortToBuy, name);
  MessageActive = true;
}

void uiContractScreen::takeSlot(const std::function<void(PlayerData&)>& put) {
  if (MessageActive) return;
  if (PlayerData* p = GameAPI::player()) put(*p);
  refresh();
}

void uiContractScreen::deactivateMsg() { MessageActive = false; }

void uiContractScreen::backFromReward() {
  MessageActive = false;
  sceneBg::setBackdrop(codes_.backdrop);
  band::presentation(true);
  band::showCash(txtTotalCash);
}

void uiContractScreen::close() {
  gui::click();
  band::drop(NotEnoughCashMsgBox);
  band::drop(SuccessMsgBox);
  band::drop(UpgradeMsgBox);
  band::presentation(false);
  if (ui::Main) {
    if (FromPlayUi)
      ui::Main->showBandEquipToPlay();
    else
      ui::Main->refreshMainMenu();
  }
  // The object goes last, because the steps above still read the screen's members.
  eng::destroy(&gameObject());
}

void uiContractScreen::show() { gameObject().setActive(true); }

void uiContractScreen::hide() {
  band::hideBox(NotEnoughCashMsgBox);
  band::hideBox(SuccessMsgBox);
  gameObject().setActive(false);
}
