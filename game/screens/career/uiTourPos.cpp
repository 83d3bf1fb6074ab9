/*
 * Shows the player's final position and leads on to the reward. init writes the position and
 * starts the scene effect. btnOk closes the panel and schedules done, which ends the effect and
 * asks the stage controller for the reward.
 */
#include "screens/career/uiTourPos.h"

#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/Tournament.h"
#include "screens/career/TourParts.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
constexpr float kRewardDelay = 1.0f;
}  // namespace

void uiTourPos::init(std::shared_ptr<Tournament> _tour) {
  setFullScreen();
  Tour = std::move(_tour);
  txtMyPosition = getText("card/txtMyPosition");
  gui::setText(txtMyPosition, Tour ? Tour->getPlayerPositionString() : "");
  gameObject().setActive(true);
  popIn();
  if (Game::sceneObjects) Game::sceneObjects->tourPos();
}

void uiTourPos::btnOk() {
  gui::click();
  // done runs a second after the tap, when the screen may be gone, so the callback tests the ref
  // first.
  eng::Ref<uiTourPos> me = self<uiTourPos>();
  Clock::evt(
      [me] {
        if (me) me->done();
      },
      kRewardDelay, false, true, "");
  popOut();
}

void uiTourPos::done() {
  // Ends the effect that init started through tourPos, before the reward comes up.
  if (Game::sceneObjects) Game::sceneObjects->effectDone();
  if (ui::Main) ui::Main->showTournamentReward();
}

void uiTourPos::show() { gameObject().setActive(true); }
void uiTourPos::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiTourPos> reg("uiTourPos", [](eng::Class<uiTourPos>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiTourPos::btnOk);
});
}  // namespace
