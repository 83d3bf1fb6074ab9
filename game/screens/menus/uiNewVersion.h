#pragma once
#include <string>

#include "ui/uiWidget.h"

// The update notice: optional (continue or update) or mandatory (update only).
class uiNewVersion : public uiWidget {
 public:
  static inline eng::Ref<uiNewVersion> Instance;
  eng::Ref<eng::Object> txtOption, txtMandatory, btnContinue, btnUpdateOption, btnUpdateMandatory;
  std::string urlToUpdateGame;

  static eng::Ref<uiNewVersion> activate();
  void init(bool _mandatory, std::string _urlToUpdateGame);
  void btn_Continue();
  void btn_Update();
};
