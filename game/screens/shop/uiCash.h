#pragma once
#include <string>

#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class uiCashPanel;
class uiMsgSuccess;
class uiMsgSuccessPurchase;
class uiMsgPurchaseFailed;

// The cash store: the player's cash and the cash packs. Only the not-enough-money box opens it, with the
// return code (ParentId) of the screen that ran short of cash, which it hides first; Close refreshes and
// shows that screen again:
//   1 the location panel that opened the box (after the world map's labels), 2 and 7 the equipment,
//   3 the shop, 4 the lucky-charm choice, 5 and 6 the band members, 8 the song-list location panel and
//   9 the duel/tournament location screen (each after the world map's labels).
class uiCash : public uiPanel<uiCash>, public uiMsgCaller, public uiCashStore {
 public:
  eng::Ref<uiCashPanel> CashPanel;
  eng::Ref<eng::Text> txtTotalCash;
  eng::Ref<eng::Text> txtTitleTab;  // not used
  // The charm success box; only shoxMsgSuccess makes one, and Close takes it away.
  eng::Ref<uiMsgSuccess> SuccessMsgBox;
  eng::Ref<uiMsgSuccessPurchase> PurchaseSuccessMsgBox;
  eng::Ref<uiMsgPurchaseFailed> PurchaseFailedMsgBox;
  int ParentId = 0;
  // The screen to bring back for codes 1 (the location panel that ran short), 8 and 9.
  eng::Ref<uiWidget> LocPanel, LocAllSongs, LocDuelTour;

  void init(int _parentId, eng::Ref<uiWidget> _locAllSongs) override;
  void init2(int _parentId, eng::Ref<uiWidget> _locDuelTour) override;
  void refreshCash();
  void successfullPurchase(const std::string& _purchasedProd);
  void purchaseFailed(const std::string& _errorMsg);
  void deactivateMsg() override;
  // The charm success box, handing back to the shop (ParentId 3); the store sells no charm itself.
  void shoxMsgSuccess();
  void btnClose();
  void show() override;
  void hide() override;

 private:
  void open(int _parentId);
  // Refreshes and shows the screen of the return code.
  void handBack();
};
