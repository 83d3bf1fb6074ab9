#pragma once
#include <memory>
#include <string>

#include "screens/band/uiLuckyCharmPanel.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class uiCashPanel;
class uiMsgBoxNotEnoughMoney;
class uiMsgSuccess;
class uiMsgSuccessPurchase;
class uiMsgPurchaseFailed;

// The shop: a cash tab with the cash packs (bought in the store, or the free one for a video) and a lucky
// charms tab where charms are bought with game cash. A charm the player cannot pay opens the not-enough-money
// box, which leads to the cash store with return code 3.
class uiShop : public uiPanel<uiShop>, public uiMsgCaller, public uiLuckyCharmBuyer {
 public:
  eng::Ref<uiTab> tabLuckyCharms, tabCash;
  int tabCurSelected = 0;  // 1 lucky charms, 2 cash
  eng::Ref<uiLuckyCharmPanel> LuckyCharmsPanel;
  eng::Ref<uiCashPanel> CashPanel;
  eng::Ref<eng::Text> txtTotalCash, txtTitleTab;
  eng::Ref<uiMsgBoxNotEnoughMoney> NotEnoughCashMsgBox;
  eng::Ref<uiMsgSuccess> SuccessMsgBox;
  eng::Ref<uiMsgSuccessPurchase> PurchaseSuccessMsgBox;
  eng::Ref<uiMsgPurchaseFailed> PurchaseFailedMsgBox;

  void init();
  void tabCashSelected();
  void tabLuckyCharmsSelected();
  void tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) override;
  void successfullPurchase(const std::string& _purchasedProd);
  void purchaseFailed(const std::string& _errorMsg);
  void refresh() override;
  void refreshCash();
  void show() override;
  void hide() override;
  void deactivateMsg() override;
  void btnClose();
};
