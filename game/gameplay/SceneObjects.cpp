#include "gameplay/SceneObjects.h"

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"

namespace {
// An effect made from its template at a world position, then moved under the effects layer.
eng::Ref<eng::Object> effectAt(const std::shared_ptr<const eng::Template>& t, eng::Vec3 at) {
  if (!t) return {};
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*t);
  if (o) o->transform.localPosition = at;
  return o;
}
}  // namespace

void SceneObjects::Awake() {
  Game::sceneObjects = self<SceneObjects>();
  Stage = gameObject().find("stage");
  StageEasy = gameObject().find("stageEasy");
  Stars = eng::Resources::load("FX/Stars1");
  SunShinesScMenu = eng::Resources::load("FX/Sun_Shines_SceneMenu");
  hideStage();
}

void SceneObjects::hideStage() {
  if (Stage) Stage->setActive(false);
  if (StageEasy) StageEasy->setActive(false);
}

void SceneObjects::showMainMenuFx() {
  eng::Log::write("showMainMenuFx");
  if (!StarFX1) {
    StarFX1 = effectAt(Stars, {6.8f, 0.64f, 1});
    StarFX2 = effectAt(Stars, {8.1f, 0.35f, 1});
    StarFX3 = effectAt(Stars, {-7.9f, 0.35f, 1});
    StarFX4 = effectAt(Stars, {-6.7f, 0.64f, 1});
    SunShinesScMenuFX = effectAt(SunShinesScMenu, {0, 6.1f, 0});
  }
  // The layer sits at the origin, so a move under it keeps the world position.
  for (auto* fx : {&StarFX1, &StarFX2, &StarFX3, &StarFX4, &SunShinesScMenuFX}) {
    if (!*fx) continue;
    (*fx)->setActive(true);
    if (Game::LayerFx && (*fx)->parent() != Game::LayerFx.get()) (*fx)->setParent(Game::LayerFx.get());
  }
}

void SceneObjects::hideMainMenuFx() {
  if (!StarFX1) return;
  for (auto* fx : {&StarFX1, &StarFX2, &StarFX3, &StarFX4, &SunShinesScMenuFX})
    if (*fx) (*fx)->setActive(false);
}

namespace {
eng::Class<SceneObjects> reg("SceneObjects");
}  // namespace
