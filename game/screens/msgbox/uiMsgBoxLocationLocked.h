#pragma once
#include <memory>

#include "ui/uiWidget.h"

class GameLocationData;

// A location the player's fame has not reached, over the world map (Type 1) or the tournament screen.
class uiMsgBoxLocationLocked : public uiWidget {
 public:
  static inline eng::Ref<uiMsgBoxLocationLocked> Instance;
  eng::Ref<eng::Text> txtLocationLocked, txtFameNeeded;
  int Type = 0;

  static eng::Ref<uiMsgBoxLocationLocked> activate();
  void init(std::shared_ptr<GameLocationData> _locData, int _type);
  void btnClose();
  void hide();
};
