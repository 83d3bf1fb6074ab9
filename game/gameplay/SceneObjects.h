#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// The 3D stage behind the screens: the four-lane stage "stage" and the three-lane stage "stageEasy". So far
// only what leaving a song needs: it registers itself and hides both stages.
class SceneObjects : public eng::Component {
 public:
  eng::Ref<eng::Object> Stage;
  eng::Ref<eng::Object> StageEasy;

  void Awake() override;
  void hideStage();
  // A song was left from the pause box.
  void quitGame() { hideStage(); }
};
