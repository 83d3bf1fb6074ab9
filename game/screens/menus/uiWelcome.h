#pragma once
#include <array>
#include <vector>

#include "ui/uiPanel.h"

// The welcome panels of a new player: account creation, a short tour, then the starter band and a first duel.
class uiWelcome : public uiPanel<uiWelcome> {
 public:
  // The account is created once per first run, however often the player goes back to the first panel.
  static inline bool AccountRequested = false;
  int CurrentPanelInd = 0;
  eng::Ref<eng::Object> Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7;
  std::vector<eng::Ref<eng::Object>> AllPanels;

  void init();
  void showCurPanel();
  void show();
  void hide();

  void btnLetsRock();
  void btnMapLocation();
  void btnChooseSong();
  void btnOkRewards();
  void btnWearLuckyCharm();
  void btnNextHowToPlay();
  void btnNext();
  void btnPrev();
  void btnLetsPlay();
  void btnClose();

 private:
  void goTo(int index);
  void requestAccount();
  void finish(bool _toFirstDuel);
};
