#pragma once
#include "ui/uiPanel.h"

class uiInGame;

// The pause box over a paused song: Continue, or Quit with a Yes/No question first. Continue and Yes remove
// the box; the next pause loads a new one.
class uiPauseGame : public uiPanel<uiPauseGame> {
 public:
  eng::Ref<uiInGame> UIInGame;
  eng::Ref<eng::Object> panelQuestionQuit, btnContinue, btnQuit;

  void init(eng::Ref<uiInGame> _uiInGame);
  void btn_Continue();
  void btn_Quit();
  void btn_No();
  void btn_Yes();

 private:
  void askToQuit(bool ask);
};
