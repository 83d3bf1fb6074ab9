#pragma once
#include <string>

#include "ui/uiPanel.h"

// A tournament size that asks for more unlocked songs of the location than the player has.
class uiMsgBoxTourLocked : public uiPanel<uiMsgBoxTourLocked> {
 public:
  eng::Ref<eng::Text> txtToUnlock;
  // The duel location screen that opened the box; empty when the tournament location screen did.
  eng::Ref<uiWidget> LocDuelTour;

  void init(int _nbPlayers, const std::string& _locName, eng::Ref<uiWidget> _locDuelTour);
  void btnClose();
  void hide();
};
