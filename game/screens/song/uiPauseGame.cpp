/*
 * Runs the pause box as two exclusive states, the Continue/Quit choice and the Yes/No question,
 * which askToQuit swaps. init comes first, since it finds the objects that swap shows and hides.
 * The song itself is resumed or quit by the in-song screen, which the box calls before it destroys
 * itself.
 */
#include "screens/song/uiPauseGame.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/song/uiInGame.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
using gui::setActive;
}  // namespace

void uiPauseGame::init(eng::Ref<uiInGame> _uiInGame) {
  UIInGame = std::move(_uiInGame);
  panelQuestionQuit = getObj("panelQuestionQuit");
  btnContinue = getObj("btnContinue");
  btnQuit = getObj("btnQuit");
  askToQuit(false);
  popIn();
}

void uiPauseGame::askToQuit(bool ask) {
  setActive(panelQuestionQuit, ask);
  setActive(btnContinue, !ask);
  setActive(btnQuit, !ask);
}

void uiPauseGame::btn_Continue() {
  gui::click();
  // If the in-song screen is already gone, the box is still removed.
  if (UIInGame) UIInGame->continueGame();
  eng::destroy(&gameObject());
}

void uiPauseGame::btn_Quit() {
  gui::click();
  askToQuit(true);
}

void uiPauseGame::btn_No() {
  gui::click();
  askToQuit(false);
}

void uiPauseGame::btn_Yes() {
  gui::click();
  if (UIInGame) UIInGame->quitGame();
  eng::destroy(&gameObject());
}

namespace {
// These names tie the layout's buttons to their methods.
eng::Class<uiPauseGame> reg("uiPauseGame", [](eng::Class<uiPauseGame>& c) {
  c.base<uiWidget>();
  c.handler("btn_Continue", &uiPauseGame::btn_Continue);
  c.handler("btn_Quit", &uiPauseGame::btn_Quit);
  c.handler("btn_No", &uiPauseGame::btn_No);
  c.handler("btn_Yes", &uiPauseGame::btn_Yes);
});
}  // namespace
