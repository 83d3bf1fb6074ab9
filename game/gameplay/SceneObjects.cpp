/*
 * Loads the effect templates in Awake, then shows and hides the two stages and the effects as the
 * game moves between menu, song and result boxes. Awake must run first, since place gives an empty
 * reference for a missing template. Result effects are new copies, destroyed when done, with CurFX
 * naming the latest. Menu and presentation effects are placed on first need and then only switched
 * on and off. Showing a stage also hides the menu effects.
 */
#include "gameplay/SceneObjects.h"

#include "core/Game.h"
#include "engine/render/Space.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "gameplay/GameCam.h"
#include "ui/Widgets.h"

namespace {
std::shared_ptr<const eng::Template> effect(const char* path) {
  auto t = eng::Resources::load(path);
  if (!t) eng::LookupLog::record(std::string("no effect template ") + path);
  return t;
}

using gui::setActive;

// Under the effects layer, keeping the world position.
void underFxLayer(eng::Object& o) {
  if (!Game::LayerFx) return;
  // Read before the parent changes, so that the object can be put back where it stood.
  eng::Vec3 p = eng::worldPosition(o);
  o.setParent(Game::LayerFx.get());
  eng::setWorldPosition(o, p);
}
}  // namespace

void SceneObjects::Awake() {
  Game::sceneObjects = self<SceneObjects>();
  Stage = gameObject().find("stage");
  StageEasy = gameObject().find("stageEasy");
  FireworksFX = effect("FX/Firework_01");
  FireEmbersFX = effect("FX/Fire_Embers_02");
  SunShineFX = effect("FX/Sun_Shines_02");
  SunShineFX3 = effect("FX/Sun_Shines_03");
  Stars = effect("FX/Stars1");
  SunShinesScMenu = effect("FX/Sun_Shines_SceneMenu");
  SunShinePresentation = effect("FX/Sun_Shines_Presentation");
  hideStage();
}

void SceneObjects::hideStage() {
  setActive(Stage, false);
  setActive(StageEasy, false);
}

void SceneObjects::showStage(int _diffLvl) {
  hideMainMenuFx();
  if (Game::Cam) Game::Cam->setGameAngle();
  setActive(StageEasy, _diffLvl == 1);
  setActive(Stage, _diffLvl != 1);
}

eng::Ref<eng::Object> SceneObjects::place(const std::shared_ptr<const eng::Template>& t, eng::Vec3 pos) {
  if (!t) return {};
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*t);
  if (!o) return {};
  eng::setWorldPosition(*o, pos);
  underFxLayer(*o);
  return o;
}

void SceneObjects::victory() {
  hideStage();
  FireworksFX_obj = place(FireworksFX, {0, 0, 0});
  // CurFX and FireworksFX_obj name the same object, so either effectDone or doneVictory ends it;
  // the other then finds it absent.
  CurFX = FireworksFX_obj;
}

void SceneObjects::defeat() {
  hideStage();
  FireEmbersFX_obj = place(FireEmbersFX, {0, -1, 0.5f});
  CurFX = FireEmbersFX_obj;
}

void SceneObjects::replaceCurFx(const std::shared_ptr<const eng::Template>& t, eng::Vec3 pos) {
  destroyFx(CurFX);
  CurFX = place(t, pos);
}

void SceneObjects::destroyFx(const eng::Ref<eng::Object>& fx) {
  if (fx) eng::destroy(fx);
}

void SceneObjects::showMainMenuFx() {
  eng::Log::write("showMainMenuFx");
  // StarFX1 stands for the whole set: while it exists, the five objects are reused and no second
  // set is placed.
  if (!StarFX1) {
    StarFX1 = place(Stars, {6.8f, 0.64f, 1});
    StarFX2 = place(Stars, {8.1f, 0.35f, 1});
    StarFX3 = place(Stars, {-7.9f, 0.35f, 1});
    StarFX4 = place(Stars, {-6.7f, 0.64f, 1});
    SunShinesScMenuFX = place(SunShinesScMenu, {0, 6.1f, 0});
  }
  for (const auto* o : {&StarFX1, &StarFX2, &StarFX3, &StarFX4, &SunShinesScMenuFX}) {
    if (!*o) continue;
    (*o)->setActive(true);
    // Repeated for reused objects, because the effects layer may not have existed when they were
    // placed.
    underFxLayer(**o);
  }
  if (Game::Cam) Game::Cam->setMenuAngle();
}

void SceneObjects::hideMainMenuFx() {
  if (!StarFX1) return;
  for (const auto* o : {&StarFX1, &StarFX2, &StarFX3, &StarFX4, &SunShinesScMenuFX}) setActive(*o, false);
}

void SceneObjects::showPresentationFx() {
  if (!PresentationFX) PresentationFX = place(SunShinePresentation, {0, 0, 450});
  setActive(PresentationFX, true);
}

void SceneObjects::hidePresentationFx() { setActive(PresentationFX, false); }

namespace {
eng::Class<SceneObjects> reg("SceneObjects");
}  // namespace
