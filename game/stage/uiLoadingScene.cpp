/*
 * Runs the start scene's progress bar in two steps and then hands over. Step 1 is driven by time
 * alone and starts the asynchronous scene load when it ends. Step 2 shows the slower of the load
 * and its own clock, and when both are full it notifies the main controller and unloads the start
 * scene.
 */
#include "stage/uiLoadingScene.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"

namespace {
const char* const kHints[] = {
    "Hint: Play in Practice Mode to improve your skills.",
    "Hint: Rent better instruments to improve your score.",
    "Hint: Wear a Lucky Charm to improve your score.",
    "Hint: Look at your Stats to get instruments that better fit your abilities.",
};
}  // namespace

void uiLoadingScene::Start() {
  initWidget();
  // The start scene's camera covers the screen, so its aspect is the screen's.
  if (RT) RT->sizeDelta = {eng::Canvas::kReferenceWidth, eng::Canvas::size().y};
  Progress1 = 0.2f;
  Progress2 = 0.8f;
  Step = 1;
  cTime = 0;
  TimeStep1 = 1;
  TimeStep2 = 1;
  if (auto o = gameObject().find("bar")) Bar = o->getComponent<eng::Image>();
  if (auto o = gameObject().find("txtPct")) txtPct = o->getComponent<eng::Text>();
  if (txtPct) txtPct->text = "0%";
  if (auto o = gameObject().find("txtHint")) txtHint = o->getComponent<eng::RichText>();
  // The draw is cut to a whole number from 1 up, and the min below covers a draw of exactly 5: 3.7
  // gives hint 3 at index 2, 5.0 gives the last one.
  int drawn = static_cast<int>(eng::Random::range(1, 5));
  if (txtHint) txtHint->text = kHints[std::min(drawn, 4) - 1];
}

void uiLoadingScene::Update() {
  if (handedOver_) return;
  float dt = eng::Time::deltaTime();
  if (Step == 1) {
    cTime += dt;
    float f = cTime / TimeStep1;
    if (f < 1) {
      setProgressBar(f * Progress1);
      return;
    }
    setProgressBar(Progress1);
    Step = 2;
    cTime = 0;
    // Control falls through into step 2 in this same frame, so its clock already gains this dt.
    startLoadingScene();
  }
  // Without a load operation the bar stays at the end of step 1.
  if (Step == 2 && scene_op) {
    cTime += dt;
    // A load at 0.5 after 0.9 s shows 0.2 + 0.5 * 0.8 = 60 %; a finished load after 0.3 s shows 44
    // %.
    float p = std::min(scene_op->progress, cTime / TimeStep2);
    if (p < 1) {
      setProgressBar(Progress1 + p * Progress2);
    } else {
      setProgressBar(Progress1 + Progress2);
      cTime = 0;
      loadingCompleted();
    }
  }
}

void uiLoadingScene::startLoadingScene() { scene_op = eng::SceneManager::loadSceneAsync(StageScene); }

void uiLoadingScene::setProgressBar(float progress) {
  if (Bar) Bar->setFillAmount(progress);
  if (txtPct) txtPct->text = eng::num::formatInt(eng::num::roundToInt(progress * 100)) + "%";
}

void uiLoadingScene::loadingCompleted() {
  // Set first, so later Updates leave at the top while the unload is still under way.
  handedOver_ = true;
  if (ui::Main) ui::Main->loadingCompleted();
  eng::SceneManager::unloadSceneAsync("SceneLoad");
}

namespace {
eng::Class<uiLoadingScene> reg("uiLoadingScene", [](eng::Class<uiLoadingScene>& c) {
  c.base<uiWidget>();
  c.field("myCamera", &uiLoadingScene::myCamera);
});
}  // namespace
