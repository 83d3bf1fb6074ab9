#pragma once
#include "ui/uiWidget.h"

class uiLoadAccountByEmail;

// The first-start question: a new player, or one who recovers an account by e-mail.
class uiWelcomeNewPlayer : public uiWidget {
 public:
  static inline eng::Ref<uiWelcomeNewPlayer> Instance;
  // The account-recovery dialog this question opened.
  eng::Ref<uiLoadAccountByEmail> LoadAccountByEmail;

  static eng::Ref<uiWelcomeNewPlayer> activate();
  void init();
  void btnNewPlayer();
  void btnTryLoadAccount();
  void show();
  void close();
  void hide();
};
