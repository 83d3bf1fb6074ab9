#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"

// The 3D stage behind the screens: the four-lane stage "stage" and the three-lane stage "stageEasy", and the
// main menu's stars and sun-shine. So far only what leaving a song and the main menu need.
class SceneObjects : public eng::Component {
 public:
  eng::Ref<eng::Object> Stage;
  eng::Ref<eng::Object> StageEasy;
  std::shared_ptr<const eng::Template> Stars, SunShinesScMenu;
  eng::Ref<eng::Object> StarFX1, StarFX2, StarFX3, StarFX4, SunShinesScMenuFX;

  void Awake() override;
  void hideStage();
  // A song was left from the pause box.
  void quitGame() { hideStage(); }
  // The menu's four stars and its sun-shine, made on the first call; on, then off.
  void showMainMenuFx();
  void hideMainMenuFx();
};
