#pragma once
#include "ui/uiPanel.h"

// The greeting of a returning player, leading to the main menu.
class uiWelcomeBack : public uiPanel<uiWelcomeBack> {
 public:
  eng::Ref<eng::Text> txtWelcomeBandTitle;

  void init();
  void btnLetsRock();
};
