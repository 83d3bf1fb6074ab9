#pragma once
#include <memory>

#include "screens/band/uiLuckyCharmPanel.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class MusicData;

// The lucky charm to wear before a duel or a tournament: the charm grid in its wear mode, with the player's
// cash. A charm in stock can be worn, one out of stock bought; not-now goes on without one. Half a second
// after the choice the tournament starts, or the duel's opponent is asked for.
class uiWearLuckyCharm : public uiPanel<uiWearLuckyCharm>, public uiMsgCaller, public uiLuckyCharmBuyer {
 public:
  eng::Ref<uiLuckyCharmPanel> LuckyCharmsPanel;
  std::shared_ptr<MusicData> Song;  // empty for a tournament
  eng::Ref<eng::Text> txtTotalCash;
  eng::Ref<uiWidget> NotEnoughCashMsgBox, SuccessMsgBox;

  void init(std::shared_ptr<MusicData> _song);
  void wearLuckyCharm(std::shared_ptr<LuckyCharmData> _data) override;
  void tryBuyLuckyCharm(std::shared_ptr<LuckyCharmData> _data) override;
  void btnNotNow();
  void nextStep();
  void refresh() override;
  void shoxMsgSuccess();
  void shoxMsgNotEnoughMoney();
  void deactivateMsg() override;
  void show() override;
  void hide() override;

 private:
  void goOn();
};
