#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

namespace eng {
class Image;
}

// Plays a sprite sequence on its object's image at `Speed` frames per second of game time.
class fxSprite : public eng::Component {
 public:
  float Speed = 0;
  bool Loop = false;
  bool AutoDestroy = false;
  std::vector<std::string> Sprites;
  eng::Ref<eng::Image> Img;
  float StartTime = 0;
  int LoopStart = 0, LoopEnd = 0;  // kept for templates, not used
  eng::Ref<eng::Object> Target;    // kept for templates, not used
  eng::Vec3 TargetD;               // kept for templates, not used
  bool Destroyed = false;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};
