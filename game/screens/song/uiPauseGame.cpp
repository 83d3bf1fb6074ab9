#include "screens/song/uiPauseGame.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "screens/song/uiInGame.h"
#include "ui/GameGUI.h"

namespace {
const bool kHooked = (eng::Engine::onReset([] { uiPauseGame::Instance = {}; }, "game.uiPauseGame"), true);

void clickSound() {
  if (ui::Main) ui::Main->clickSound();
}
void setActive(const eng::Ref<eng::Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

eng::Ref<uiPauseGame> uiPauseGame::activate() {
  Instance = GameGUI::loadAs<uiPauseGame>("uiPauseGame");
  return Instance;
}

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
  clickSound();
  if (UIInGame) UIInGame->continueGame();
  eng::destroy(&gameObject());
}

void uiPauseGame::btn_Quit() {
  clickSound();
  askToQuit(true);
}

void uiPauseGame::btn_No() {
  clickSound();
  askToQuit(false);
}

void uiPauseGame::btn_Yes() {
  clickSound();
  if (UIInGame) UIInGame->quitGame();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiPauseGame> reg("uiPauseGame", [](eng::Class<uiPauseGame>& c) {
  c.base<uiWidget>();
  c.handler("btn_Continue", &uiPauseGame::btn_Continue);
  c.handler("btn_Quit", &uiPauseGame::btn_Quit);
  c.handler("btn_No", &uiPauseGame::btn_No);
  c.handler("btn_Yes", &uiPauseGame::btn_Yes);
});
}  // namespace
