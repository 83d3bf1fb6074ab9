#pragma once
#include <string>

#include "ui/uiPanel.h"

// The update notice: optional (continue or update) or mandatory (update only).
class uiNewVersion : public uiPanel<uiNewVersion> {
 public:
  eng::Ref<eng::Object> txtOption, txtMandatory, btnContinue, btnUpdateOption, btnUpdateMandatory;
  std::string urlToUpdateGame;

  void init(bool _mandatory, std::string _urlToUpdateGame);
  void btn_Continue();
  void btn_Update();
};
