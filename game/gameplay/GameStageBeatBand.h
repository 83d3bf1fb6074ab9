#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// One lane's light band at the hit line: lit for ten frames by a hit, or for as long as a note is held.
class GameStageBeatBand : public eng::Component {
 public:
  eng::Ref<eng::Object> successBand;  // the light, set on the band's template
  int hideSuccessFrames = 0;          // frames left before the light goes off; 0 means no countdown

  void Start() override;
  void Update() override;
  void showSuccess();
  void showHold();
  void hide();
};
