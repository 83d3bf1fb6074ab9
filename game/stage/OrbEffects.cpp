/*
 * Animates the orb shader by writing its properties into the shared material of the object's mesh
 * renderer. Scrolling, fill and colour each fetch that material in Awake and write to it in
 * Update, so they meet in its properties and not in each other's fields. Fill and colour also save
 * the values they found and write them back in OnDestroy, since a shared material outlives the
 * component. The sample animator touches no material: it enables one colour set at a time, and
 * that set's Update does the blending.
 */
#include "stage/OrbEffects.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"

namespace {

// Null when the object has no mesh renderer; the components below then skip their material work.
std::shared_ptr<eng::Material> sharedMeshMaterial(const eng::Component& c) {
  auto r = c.gameObject().getComponent<eng::MeshRenderer>();
  return r ? r->sharedMaterial : nullptr;
}

// Share of the remaining gap to close this frame. Speed 5 and a 0.02 s frame give 0.1; a 0.3 s
// frame would give 1.5, and the clamp makes it land on the target instead of overshooting.
float blendFactor(float speed) { return std::clamp(eng::Time::deltaTime() * speed, 0.0f, 1.0f); }

// One draw serves both axes, so a layer starts with equal x and y offsets.
eng::Vec2 randomPair() {
  float r = eng::Random::range(0, 1);
  return {r, r};
}

eng::Class<OrbAnimator> regAnimator("OrbAnimator", [](eng::Class<OrbAnimator>& c) {
  c.field("Multiplier", &OrbAnimator::Multiplier);
  c.field("Smoke1Speed", &OrbAnimator::Smoke1Speed);
  c.field("Smoke2Speed", &OrbAnimator::Smoke2Speed);
  c.field("Particles1Speed", &OrbAnimator::Particles1Speed);
  c.field("Particles2Speed", &OrbAnimator::Particles2Speed);
  c.field("SurfaceSpeed", &OrbAnimator::SurfaceSpeed);
});
eng::Class<OrbFill> regFill("OrbFill", [](eng::Class<OrbFill>& c) {
  c.field("AnimationSpeed", &OrbFill::AnimationSpeed);
  c.field("Fill", &OrbFill::Fill);
});
eng::Class<OrbColor> regColor("OrbColor", [](eng::Class<OrbColor>& c) {
  c.field("AnimationSpeed", &OrbColor::AnimationSpeed);
  c.field("SurfaceColor", &OrbColor::SurfaceColor);
  c.field("AccentColor", &OrbColor::AccentColor);
  c.field("BaseColor", &OrbColor::BaseColor);
});
eng::Class<SampleOrbAnimator> regSample("SampleOrbAnimator", [](eng::Class<SampleOrbAnimator>& c) {
  c.field("Delay", &SampleOrbAnimator::Delay);
});

}  // namespace

void OrbAnimator::Awake() {
  material = sharedMeshMaterial(*this);
  smoke1Offset = randomPair();
  smoke2Offset = randomPair();
  particles1Offset = randomPair();
  particles2Offset = randomPair();
  surfaceOffset = eng::Random::range(0, 1);
}

void OrbAnimator::Update() {
  float dt = eng::Time::deltaTime();
  // With the default speed and Multiplier 1, a 0.02 s frame adds 0.001 to x and 0.002 to y.
  // Multiplier scales all five layers together, and a negative one reverses them.
  smoke1Offset = smoke1Offset + Smoke1Speed * Multiplier * dt;
  smoke2Offset = smoke2Offset + Smoke2Speed * Multiplier * dt;
  particles1Offset = particles1Offset + Particles1Speed * Multiplier * dt;
  particles2Offset = particles2Offset + Particles2Speed * Multiplier * dt;
  surfaceOffset += Multiplier * dt * SurfaceSpeed;
  // The offsets advance even without a material; only the upload is skipped.
  if (!material) return;
  material->setFloat("_Smoke1OffsetX", smoke1Offset.x);
  material->setFloat("_Smoke1OffsetY", smoke1Offset.y);
  material->setFloat("_Smoke2OffsetX", smoke2Offset.x);
  material->setFloat("_Smoke2OffsetY", smoke2Offset.y);
  material->setFloat("_Particles1OffsetX", particles1Offset.x);
  material->setFloat("_Particles1OffsetY", particles1Offset.y);
  material->setFloat("_Particles2OffsetX", particles2Offset.x);
  material->setFloat("_Particles2OffsetY", particles2Offset.y);
  material->setFloat("_SurfaceOffsetX", surfaceOffset);
}

void OrbFill::Awake() {
  material = sharedMeshMaterial(*this);
  // Must be read before the first Update changes the level, or OnDestroy would put back a
  // half-eased value.
  if (material) startFill = material->getFloat(OrbVariable::FILL);
}

void OrbFill::Update() {
  if (!material) return;
  float cur = material->getFloat(OrbVariable::FILL);
  // Starts from the level now in the material, so a change of Fill takes effect from wherever the
  // easing stands: from 0.2 towards 1 with a factor of 0.1 gives 0.28.
  material->setFloat(OrbVariable::FILL, cur + (Fill - cur) * blendFactor(AnimationSpeed));
}

void OrbFill::OnDestroy() {
  if (material) material->setFloat(OrbVariable::FILL, startFill);
}

void OrbColor::Awake() {
  material = sharedMeshMaterial(*this);
  if (!material) return;
  startSurfaceColor = material->getColor(OrbVariable::SURFACE_COLOR);
  startAccentColor = material->getColor(OrbVariable::ACCENT_COLOR);
  startBaseColor = material->getColor(OrbVariable::BASE_COLOR);
}

void OrbColor::Update() {
  if (!material) return;
  float t = blendFactor(AnimationSpeed);
  // Blending from the material's present colour, not from the saved start colour, lets a newly
  // enabled set carry on smoothly from where the previous one stopped.
  eng::Color surface = eng::Color::lerp(material->getColor(OrbVariable::SURFACE_COLOR), SurfaceColor, t);
  eng::Color accent = eng::Color::lerp(material->getColor(OrbVariable::ACCENT_COLOR), AccentColor, t);
  eng::Color base = eng::Color::lerp(material->getColor(OrbVariable::BASE_COLOR), BaseColor, t);
  material->setColor(OrbVariable::SURFACE_COLOR, surface);
  material->setColor(OrbVariable::ACCENT_COLOR, accent);
  material->setColor(OrbVariable::BASE_COLOR, base);
}

void OrbColor::OnDestroy() {
  if (!material) return;
  material->setColor(OrbVariable::SURFACE_COLOR, startSurfaceColor);
  material->setColor(OrbVariable::ACCENT_COLOR, startAccentColor);
  material->setColor(OrbVariable::BASE_COLOR, startBaseColor);
}

void OrbColor::GetFromMaterial() {
  eng::Log::write("GetFromMaterial() should be used only in edit mode. Nothing will happen.");
}

void OrbColor::ApplyToMaterial() {
  eng::Log::write("ApplyToMaterial() should be used only in edit mode. Nothing will happen.");
}

void SampleOrbAnimator::Awake() {
  orbColors = gameObject().getComponents<OrbColor>();
  // Starting on the last index makes the first turn wrap to set 0: with three sets, (2 + 1) % 3 is
  // 0.
  currentIndex = static_cast<int>(orbColors.size()) - 1;
}

void SampleOrbAnimator::Update() {
  // Also keeps the modulo below from dividing by zero.
  if (orbColors.empty()) return;
  float now = eng::Time::time();
  // startTime begins at 0, so the first turn depends on the game clock and not on the age of this
  // object: created after Delay seconds of play, it switches on its first Update.
  if (now <= startTime + Delay) return;
  // Counts from the actual frame, so lateness is not made up: with Delay 5, a switch at 5.02 puts
  // the next one after 10.02.
  startTime = now;
  int count = static_cast<int>(orbColors.size());
  currentIndex = (currentIndex + 1) % count;
  // Every other set goes off, not only the one before: sets that start enabled would otherwise blend
  // against each other until their first turn.
  for (int i = 0; i < count; ++i)
    if (orbColors[static_cast<size_t>(i)]) orbColors[static_cast<size_t>(i)]->setEnabled(i == currentIndex);
}
