#pragma once
#include <string>

#include "ui/uiPanel.h"

// The update notice: optional (continue or update) or mandatory (update only), the mandatory one under the
// warning sign, since it stops the player.
class uiNewVersion : public uiPanel<uiNewVersion> {
 public:
  eng::Ref<eng::Object> txtOption, txtMandatory, btnContinue, btnUpdateOption, btnUpdateMandatory;
  eng::Ref<eng::Object> iconOption, iconMandatory;
  std::string urlToUpdateGame;

  void init(bool _mandatory, std::string _urlToUpdateGame);
  void btn_Continue();
  void btn_Update();
};
