#include "gameplay/SceneObjects.h"

#include "core/Game.h"
#include "engine/scene/Registry.h"

void SceneObjects::Awake() {
  Game::sceneObjects = self<SceneObjects>();
  Stage = gameObject().find("stage");
  StageEasy = gameObject().find("stageEasy");
  hideStage();
}

void SceneObjects::hideStage() {
  if (Stage) Stage->setActive(false);
  if (StageEasy) StageEasy->setActive(false);
}

namespace {
eng::Class<SceneObjects> reg("SceneObjects");
}  // namespace
