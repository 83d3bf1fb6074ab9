#pragma once
#include "engine/scene/Component.h"

// Spins its object about the vertical axis, one degree per second of scaled time.
class RotateY : public eng::Component {
 public:
  void Start() override {}
  void Update() override;
};

// Scrolls the main texture of its renderer's own material sideways.
class ScrollText : public eng::Component {
 public:
  float scrollSpeed = 0.5f;
  float offset = 0;
  void Update() override;
};

// Destroys its object once `timer` seconds of scaled time have passed.
class DestroyObject : public eng::Component {
 public:
  float timer = 0.5f;
  void Update() override;
};

// Hides its object as soon as it is created.
class RemoveAwake : public eng::Component {
 public:
  void Awake() override;
};
