#pragma once
#include <string>

#include "ui/uiPanel.h"

// The offer to upgrade an instrument (ParentId 2, the equipment) or a band member (1, the band members) to its
// next level, with the bonus it brings and its cost.
class uiMsgUpgrade : public uiPanel<uiMsgUpgrade> {
 public:
  int ParentId = 0;
  eng::Ref<eng::Text> txtNextLevel, txtBonus, txtCost;

  void init(int _parentId, int _nextLevel, const std::string& _bonusDescription, int _cost);
  void btnClose();
  void btnTryToUpgrade();
  void hide();
};
