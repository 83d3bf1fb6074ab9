#pragma once
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/sys/Vec.h"

// A stage camera that shows a fixed width of the world whatever the screen's shape: its orthographic size
// follows the screen's aspect ratio. The game camera looks straight ahead over the menu and tilts down onto
// the stage while a song plays.
class GameCamBase : public eng::Component {
 public:
  eng::Ref<eng::Camera> Cam;
  float Width = 0;   // visible width in world units
  float Height = 0;  // Width / the camera's aspect ratio

  // The screen point (pixels, origin bottom left; z the depth) of a world point.
  eng::Vec3 getScreenPosition(eng::Vec3 _worldpos) const;
  void setMenuAngle();
  void setGameAngle();
  void shake(float /*duration*/) {}
  void Update() override;

 protected:
  void setUp(float width);
};

class GameCam : public GameCamBase {
 public:
  static constexpr float kWidth = 17.9f;
  void Awake() override;
};

class BackgroundCam : public GameCamBase {
 public:
  static constexpr float kWidth = 17.48f;
  void Awake() override;
};

// The camera of the effects behind the result boxes: one world unit is one GUI unit (1136 across), so an
// effect placed at a GUI position stands behind the box there.
class GuiFxCam : public GameCamBase {
 public:
  static constexpr float kWidth = 1136;
  void Awake() override { setUp(kWidth); }
};
