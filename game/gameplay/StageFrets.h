#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// The stage's fret lines: one across the lanes at every beat of the song being played, sliding down the
// lanes with the notes, so the player sees the beat coming. They stand still while no song runs.
class StageFrets : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> Lines;
  float FarZ = 16;  // lines beyond this depth are hidden

  void Update() override;
};
