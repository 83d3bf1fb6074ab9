#pragma once
#include <string>

#include "ui/uiWidget.h"

// The offer to upgrade an instrument (ParentId 2, the equipment) or a band member (1, the band members) to its
// next level, with the bonus it brings and its cost.
class uiMsgUpgrade : public uiWidget {
 public:
  static inline eng::Ref<uiMsgUpgrade> Instance;
  int ParentId = 0;
  eng::Ref<eng::Text> txtNextLevel, txtBonus, txtCost;

  static eng::Ref<uiMsgUpgrade> activate();
  void init(int _parentId, int _nextLevel, const std::string& _bonusDescription, int _cost);
  void btnClose();
  void btnTryToUpgrade();
  void hide();
};
