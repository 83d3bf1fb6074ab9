#pragma once
#include <string>

#include "ui/uiPanel.h"

// The screen of a failed login: retry the login or play offline.
class uiOffline : public uiPanel<uiOffline> {
 public:
  eng::Ref<eng::Object> LoginTxt, LoginFailedTxt, LoginBtn, OfflineBtn;

  void init();
  void btnRetryLogin();
  void loginResult(std::string _rcode);
  void btnPlayOffline();
};
