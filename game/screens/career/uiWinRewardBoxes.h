#pragma once
#include "engine/store/RewardedVideo.h"
#include "ui/uiPanel.h"

// The fame a win earned: the reward, the band members' bonus when there is one, and the total.
class uiWinFameMsgBox : public uiPanel<uiWinFameMsgBox> {
 public:
  eng::Ref<eng::Text> txtTotalFame, txtBonusFame, txtBonus, txtVictoryTitle, txtVictoryPts;

  void init(int _fameReward, int _bonusFameReward);
  void btnClose();
};

// The cash a win earned, with the same rows, and a rewarded video that pays it once more (at most 700 in a
// tournament). Closing it leads to the victory offer of the same amount.
class uiWinCashMsgBox : public uiPanel<uiWinCashMsgBox> {
 public:
  eng::Ref<eng::Text> txtBonus, txtBonusCash, txtTotalCash, txtVictoryTitle, txtVictoryCash;
  int CashReward = 0;
  int CashBonus = 0;
  eng::Ref<eng::Object> btnOk;
  eng::Ref<eng::Text> txtDoubleBtn2x, txtBonusBtn2x;

  void init(int _cashReward, int _bonusCashReward);
  void btnClose();
  void btn2XCashWatchVideo();
  void HandleShowResult(eng::store::ShowResult result);
  void done();

  // Whether a video may be offered now: five whole minutes since the last watched one.
  static bool videoAllowed();

 private:
  eng::Ref<eng::Object> btnX2_;
  bool videoRunning_ = false;
};
