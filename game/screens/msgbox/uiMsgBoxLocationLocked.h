#pragma once
#include <memory>

#include "ui/uiPanel.h"

class GameLocationData;

// A location the player's fame has not reached, over the world map (Type 1) or the tournament screen.
class uiMsgBoxLocationLocked : public uiPanel<uiMsgBoxLocationLocked> {
 public:
  eng::Ref<eng::Text> txtLocationLocked, txtFameNeeded;
  int Type = 0;

  void init(std::shared_ptr<GameLocationData> _locData, int _type);
  void btnClose();
  void hide();
};
