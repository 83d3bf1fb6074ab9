#pragma once
#include "engine/scene/Component.h"

// The keys that play each lane on the desktop, under the rings of the hit line: "key1" to "key4", each
// showing its letter. The Easy stage plays three lanes, and its fourth key is hidden. They follow the lanes
// where the camera shows them, and hide while no song runs.
class uiLaneKeys : public eng::Component {
 public:
  // How far below a ring its key stands, in canvas units.
  float Below = 52;

  void Update() override;
};
