#pragma once
#include <string>

#include "ui/uiWidget.h"

// The screen of a failed login: retry the login or play offline.
class uiOffline : public uiWidget {
 public:
  static inline eng::Ref<uiOffline> Instance;
  eng::Ref<eng::Object> LoginTxt, LoginFailedTxt, LoginBtn, OfflineBtn;

  static eng::Ref<uiOffline> activate();
  void init();
  void btnRetryLogin();
  void loginResult(std::string _rcode);
  void btnPlayOffline();
};
