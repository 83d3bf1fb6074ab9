#pragma once
#include "ui/uiWidget.h"

// The greeting of a returning player, leading to the main menu.
class uiWelcomeBack : public uiWidget {
 public:
  static inline eng::Ref<uiWelcomeBack> Instance;
  eng::Ref<eng::Text> txtWelcomeBandTitle;

  static eng::Ref<uiWelcomeBack> activate();
  void init();
  void btnLetsRock();
};
