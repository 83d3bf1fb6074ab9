#pragma once
#include <memory>
#include <string>

#include "engine/scene/SceneManager.h"
#include "ui/uiWidget.h"

// The panel of the start scene: a bar that runs to 20 % in one second on its own, then follows the load of
// the stage scene but takes at least one more second for the rest, then hands over to the stage controller.
class uiLoadingScene : public uiWidget {
 public:
  // The scene the bar loads: the stage, or the stage of online play when the game is started for it.
  static inline std::string StageScene = "SceneStage";
  eng::Ref<eng::Object> myCamera;
  int Step = 0;
  float cTime = 0;
  float TimeStep1 = 1, TimeStep2 = 1, TimeStep3 = 0;
  float Progress1 = 0.2f, Progress2 = 0.8f, Progress3 = 0;
  std::shared_ptr<eng::AsyncOperation> scene_op;
  eng::Ref<eng::Text> txtPct;
  eng::Ref<eng::Image> Bar;
  eng::Ref<eng::RichText> txtHint;

  void Start() override;
  void Update() override;
  void startLoadingScene();
  void setProgressBar(float progress);
  void loadingCompleted();

 private:
  bool handedOver_ = false;  // the hand-over runs once, even if the start scene outlives this frame
};
