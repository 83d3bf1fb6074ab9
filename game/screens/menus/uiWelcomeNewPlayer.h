#pragma once
#include "ui/uiPanel.h"

class uiLoadAccountByEmail;

// The first-start question: a new player, or one who recovers an account by e-mail.
class uiWelcomeNewPlayer : public uiPanel<uiWelcomeNewPlayer> {
 public:
  // The account-recovery dialog this question opened.
  eng::Ref<uiLoadAccountByEmail> LoadAccountByEmail;

  void init();
  void btnNewPlayer();
  void btnTryLoadAccount();
  void show();
  void close();
  void hide();
};
