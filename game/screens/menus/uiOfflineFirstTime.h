#pragma once
#include <string>

#include "ui/uiWidget.h"

// The screen of a failed first connection: retry until the account service answers.
class uiOfflineFirstTime : public uiWidget {
 public:
  static inline eng::Ref<uiOfflineFirstTime> Instance;
  eng::Ref<eng::Object> txtTryingToConnect, txtFailed, btnContinue;

  static eng::Ref<uiOfflineFirstTime> activate();
  void init();
  void btn_Continue();
  void connectResult(std::string _rcode);
};
