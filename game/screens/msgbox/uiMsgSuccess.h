#pragma once

#include "ui/uiPanel.h"

// A purchase, hire or upgrade paid with game cash went through. ParentId names the screen to hand back to:
// 1 the world map's location panel, 2 the equipment, 3 the shop, 4 the lucky-charm choice, 5 the band members.
// Its text is the template's own.
class uiMsgSuccess : public uiPanel<uiMsgSuccess> {
 public:
  int ParentId = 0;

  void init(int _parentId);
  void btnClose();
  void hide();
};
