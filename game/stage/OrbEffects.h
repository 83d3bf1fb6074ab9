#pragma once
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/sys/Vec.h"

// Property names of the orb shader.
struct OrbVariable {
  static constexpr const char* SURFACE_COLOR = "_SurfaceColor";
  static constexpr const char* ACCENT_COLOR = "_Color";
  static constexpr const char* BASE_COLOR = "_BaseColor";
  static constexpr const char* FILL = "_Fill";
};

// Scrolls the smoke, particle and surface layers of the orb shader. The material is shared, so every orb
// using it moves together.
class OrbAnimator : public eng::Component {
 public:
  float Multiplier = 1;
  eng::Vec2 Smoke1Speed{0.05f, 0.1f};
  eng::Vec2 Smoke2Speed{0.1f, 0.1f};
  eng::Vec2 Particles1Speed{0.2f, 0.1f};
  eng::Vec2 Particles2Speed{0.15f, 0.05f};
  float SurfaceSpeed = 0.1f;
  std::shared_ptr<eng::Material> material;
  eng::Vec2 smoke1Offset, smoke2Offset, particles1Offset, particles2Offset;
  float surfaceOffset = 0;

  void Awake() override;
  void Update() override;
};

// Eases the orb's fill level towards `Fill`; puts the shared material's level back when it goes.
class OrbFill : public eng::Component {
 public:
  float AnimationSpeed = 5;
  float Fill = 1;
  float startFill = 0;
  std::shared_ptr<eng::Material> material;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

// Eases the orb's three colours towards its own set; puts the material's colours back when it goes.
class OrbColor : public eng::Component {
 public:
  float AnimationSpeed = 2;
  eng::Color SurfaceColor, AccentColor, BaseColor;
  eng::Color startSurfaceColor, startAccentColor, startBaseColor;
  std::shared_ptr<eng::Material> material;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // Editing tools: there is no editor while the game runs, so they only warn.
  void GetFromMaterial();
  void ApplyToMaterial();
};

// Lets the colour sets of its object take turns, one every `Delay` seconds of game time.
class SampleOrbAnimator : public eng::Component {
 public:
  float Delay = 5;
  std::vector<eng::Ref<OrbColor>> orbColors;
  float startTime = 0;
  int currentIndex = -1;

  void Awake() override;
  void Update() override;
};
