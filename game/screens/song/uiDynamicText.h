#pragma once
#include "engine/scene/Component.h"

// A floating text of the in-song screen (a grade over a lane, a streak word): it shrinks from full size, or
// grows from nothing and holds, frame by frame, and then goes. A copy made by a pool goes back to it (its
// object is hidden, ready to be shown again); any other copy destroys its object.
class uiDynamicText : public eng::Component {
 public:
  float countToDisappear = 0;  // frames of the grow or the shrink
  float curCount = 0;          // frames left; below 0 the frames held after growing
  bool active = false;         // set by the first frame; nothing happens before
  bool increase = false;       // grows from 0 instead of shrinking from full size

  void Start() override;
  void Update() override;
  void doIncrease() { increase = true; }
  void setCountToDisappear(float _count) {
    countToDisappear = _count;
    curCount = _count;
  }

  // A pooled copy shown again: it starts over as a new copy would, in its next frame.
  void restart();
  // Set on a copy that belongs to a pool.
  bool Pooled = false;

 private:
  void finish();
  bool pendingStart_ = false;
};
