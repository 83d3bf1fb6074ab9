#pragma once
#include <string>

#include "ui/uiPanel.h"

// The screen of a failed first connection: retry until the account service answers.
class uiOfflineFirstTime : public uiPanel<uiOfflineFirstTime> {
 public:
  eng::Ref<eng::Object> txtTryingToConnect, txtFailed, btnContinue;

  void init();
  void btn_Continue();
  void connectResult(std::string _rcode);
};
