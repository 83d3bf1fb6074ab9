/*
 * Steps particle effects once a frame and computes the soft shapes they are drawn with. Waking
 * adds a system to a shared list, and a frame step walks that list and simulates the systems that
 * are active and enabled. A step first ages and moves the living particles, then advances the
 * cycle clock and emits new ones, so a newborn keeps age 0 and its start position until the next
 * step. Play has to set the clock before anything is emitted. Randomness comes from a small
 * generator inside the system, seeded on waking.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Space.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/sys/Time.h"

namespace eng {
namespace {
// The pointers are not owned: Awake adds them and OnDestroy takes them out, so the list must not
// outlive a system that skips OnDestroy.
std::vector<ParticleSystem*>& systems() {
  static std::vector<ParticleSystem*> v;
  return v;
}
uint32_t& nextSeed() {
  static uint32_t s = 0x9E3779B9u;
  return s;
}

// After the components' hooks: effects placed this frame start moving in the same frame.
const bool kHooked = [] {
  Engine::addFrameStep(
      Engine::AfterHooks, 40,
      [] {
        float dt = Time::deltaTime();
        auto& v = systems();
        for (size_t i = 0; i < v.size(); ++i)
          if (v[i]->isActiveAndEnabled()) v[i]->simulate(dt);
      },
      "render.particles");
  Engine::onReset(
      [] {
        systems().clear();
        // Restoring the start value lets systems that wake in the same order after a reset draw
        // the same sequences again.
        nextSeed() = 0x9E3779B9u;
      },
      "render.particles");
  return true;
}();

Class<ParticleSystem> reg("ParticleSystem", [](Class<ParticleSystem>& c) {
  c.base<Renderer>();
  c.field("playOnAwake", &ParticleSystem::playOnAwake);
  c.field("loop", &ParticleSystem::loop);
  c.field("duration", &ParticleSystem::duration);
  c.field("startDelay", &ParticleSystem::startDelay);
  c.field("rate", &ParticleSystem::rate);
  c.field("burst", &ParticleSystem::burst);
  c.field("maxParticles", &ParticleSystem::maxParticles);
  c.field("box", &ParticleSystem::box);
  c.field("radius", &ParticleSystem::radius);
  c.field("direction", &ParticleSystem::direction);
  c.field("spread", &ParticleSystem::spread);
  c.field("speedMin", &ParticleSystem::speedMin);
  c.field("speedMax", &ParticleSystem::speedMax);
  c.field("gravity", &ParticleSystem::gravity);
  c.field("drag", &ParticleSystem::drag);
  c.field("lifetimeMin", &ParticleSystem::lifetimeMin);
  c.field("lifetimeMax", &ParticleSystem::lifetimeMax);
  c.field("sizeMin", &ParticleSystem::sizeMin);
  c.field("sizeMax", &ParticleSystem::sizeMax);
  c.field("sizeOverLife", &ParticleSystem::sizeOverLife);
  c.field("colorOverLife", &ParticleSystem::colorOverLife);
  c.field("rotationMin", &ParticleSystem::rotationMin);
  c.field("rotationMax", &ParticleSystem::rotationMax);
  c.field("spinMin", &ParticleSystem::spinMin);
  c.field("spinMax", &ParticleSystem::spinMax);
  c.field("shape", &ParticleSystem::shape);
  c.field("additive", &ParticleSystem::additive);
  c.field("alignToVelocity", &ParticleSystem::alignToVelocity);
  c.field("stretch", &ParticleSystem::stretch);
  c.field("aspect", &ParticleSystem::aspect);
  c.field("worldSpace", &ParticleSystem::worldSpace);
  c.field("seed", &ParticleSystem::seed);
});

// A vector too short to have a direction becomes straight up, which avoids dividing by zero; a
// zero `direction` thus emits upwards.
Vec3 normalised(Vec3 v) {
  float m = v.magnitude();
  return m > 1e-6f ? v * (1.0f / m) : Vec3{0, 1, 0};
}

// Both overloads must stand before curveAt: a float brings no namespace to search when the
// template is instantiated.
float mix(float a, float b, float f) { return a + (b - a) * f; }
Color mix(Color a, Color b, float f) { return Color::lerp(a, b, f); }

// Spreads the keys evenly over 0 to 1 and blends the two neighbours. With 3 keys, life 0.75 gives
// x 1.5, so i is 1 and f 0.5: halfway between the second and third key. Life 1 returns the last
// key before keys[i + 1] could run past the end.
template <class T>
T curveAt(const std::vector<T>& keys, float life, T fallback) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1) return keys.front();
  float x = std::clamp(life, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
  auto i = static_cast<size_t>(x);
  if (i >= keys.size() - 1) return keys.back();
  float f = x - static_cast<float>(i);
  return mix(keys[i], keys[i + 1], f);
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::all() { return systems(); }

void ParticleSystem::Awake() {
  Renderer::Awake();
  auto& v = systems();
  // A second entry would step the system twice a frame.
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
  // The clamp comes before the reserve, because a negative count would turn into a huge size_t.
  maxParticles = std::clamp(maxParticles, 0, 10000);
  particles_.reserve(static_cast<size_t>(maxParticles));
  rng_ = seed != 0 ? static_cast<uint32_t>(seed) : (nextSeed() = nextSeed() * 1664525u + 1013904223u);
  // Zero is a fixed point of xorshift: from it every draw would be 0.
  if (rng_ == 0) rng_ = 1;
  if (playOnAwake) Play();
}

void ParticleSystem::OnDestroy() {
  auto& v = systems();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  Renderer::OnDestroy();
}

void ParticleSystem::Play() {
  particles_.clear();
  // The start delay is the clock running up from a negative time; simulate emits nothing until it
  // reaches 0. A negative delay counts as none.
  time_ = -std::max(0.0f, startDelay);
  debt_ = 0;
  burstDone_ = false;
  emitting_ = true;
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::draw01() {
  // xorshift32: the effects' own sequence, so they never take draws from the game's random source.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

Color ParticleSystem::colorAt(float life) const { return curveAt(colorOverLife, life, Color{1, 1, 1, 1}); }

float ParticleSystem::sizeAt(float life) const { return curveAt(sizeOverLife, life, 1.0f); }

void ParticleSystem::emit(int count) {
  if (count <= 0 || !owner()) return;
  Pose pose = worldPose(gameObject());
  Vec3 axis = normalised(direction);
  // Two axes across the cone's axis.
  Vec3 side = std::fabs(axis.y) < 0.9f ? normalised(cross(axis, {0, 1, 0})) : normalised(cross(axis, {1, 0, 0}));
  Vec3 other = cross(axis, side);
  const float k = std::numbers::pi_v<float> / 180.0f;
  // Picking the cosine evenly, not the angle, spreads directions evenly over the cone's cap. A
  // spread of 180 gives -1 (the whole sphere), 90 gives 0 (a half sphere) and 0 gives 1 (the axis
  // alone).
  float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * k);
  // Particles over the limit are dropped, not postponed: simulate has already taken them off the
  // debt.
  for (int n = 0; n < count && static_cast<int>(particles_.size()) < maxParticles; ++n) {
    Particle p;
    Vec3 local{(draw01() - 0.5f) * box.x, (draw01() - 0.5f) * box.y, (draw01() - 0.5f) * box.z};
    // The sphere's offset is added to the box's, so with both set the start region is the box
    // widened by the radius.
    if (radius > 0) {
      // Uniform in the sphere: a direction, and a radius by the cube root.
      float z = drawRange(-1, 1), a = drawRange(0, 2 * std::numbers::pi_v<float>);
      float rr = std::sqrt(std::max(0.0f, 1 - z * z));
      float d = radius * std::cbrt(draw01());
      local = local + Vec3{rr * std::cos(a), rr * std::sin(a), z} * d;
    }
    // A direction uniform over the cap of the cone.
    float cz = drawRange(cosMax, 1), a = drawRange(0, 2 * std::numbers::pi_v<float>);
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    Vec3 dir = axis * cz + side * (sz * std::cos(a)) + other * (sz * std::sin(a));
    float speed = drawRange(speedMin, speedMax);
    // World particles take the object's pose once, at birth, and do not follow it afterwards. Its
    // scale affects where they start but not their speed.
    if (worldSpace) {
      p.position = pose.apply(local);
      p.velocity = pose.rotation.apply(dir) * speed;
    } else {
      p.position = local;
      p.velocity = dir * speed;
    }
    // The floor keeps the lifetime above zero, whatever range was set.
    p.lifetime = std::max(0.01f, drawRange(lifetimeMin, lifetimeMax));
    p.size = drawRange(sizeMin, sizeMax);
    p.rotation = drawRange(rotationMin, rotationMax);
    p.spin = drawRange(spinMin, spinMax);
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move; the dead leave by swapping with the last, so nothing shifts.
  float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // No ++i here: the particle moved into this slot still has to be aged in this step.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Velocity changes before position, so gravity already counts in this step's move. With drag 2
    // and dt 0.1, 0.8 of the speed is kept. For a local-space system gravity acts along the
    // object's axes.
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (!emitting_) return;
  float before = time_;
  time_ += dt;
  if (time_ < 0) return;
  // A duration of 0 or less leaves no room for the rate: the burst fires once and emission ends
  // below.
  float span = duration > 0 ? duration : 0;
  if (!burstDone_) {
    burstDone_ = true;
    emit(burst);
  }
  // The rate's share of the part of this step that lies inside the cycle.
  float from = std::max(before, 0.0f);
  float to = std::min(time_, span);
  if (to > from) {
    // Fractions carry over between steps. At rate 10 and dt 0.016 a step owes 0.16, so the seventh
    // reaches 1.12, emits one particle and keeps 0.12.
    debt_ += rate * (to - from);
    int n = static_cast<int>(debt_);
    debt_ -= static_cast<float>(n);
    emit(n);
  }
  if (time_ >= span) {
    if (loop && span > 0) {
      // Time past the end belongs to the new cycle: with span 1, a clock at 1.02 wraps to 0.02.
      // The burst fires at once, and the rate's share of that 0.02 is added to the debt here
      // because the next step counts from 0.02 on.
      time_ = std::fmod(time_, span);
      burstDone_ = false;
      if (burst > 0) {
        burstDone_ = true;
        emit(burst);
      }
      debt_ += rate * time_;
    } else {
      emitting_ = false;
    }
  }
}

bool ParticleShapes::isBuiltin(std::string_view s) {
  return s == "glow" || s == "spark" || s == "star" || s == "ray" || s == "ring" || s == "smoke" || s == "square";
}

// A name that matches no branch falls through to the glow, so a new shape needs both a branch here
// and an entry in isBuiltin.
float ParticleShapes::coverage(std::string_view s, float u, float v) {
  float r = std::sqrt(u * u + v * v);
  // Smoothstep with clamped ends: 0.25 gives about 0.16 and 0.5 gives 0.5.
  auto soft = [](float x) { return x <= 0 ? 0.0f : x >= 1 ? 1.0f : x * x * (3 - 2 * x); };
  if (s == "square") return std::fabs(u) <= 0.9f && std::fabs(v) <= 0.9f ? 1.0f : 0.0f;
  if (s == "spark") return soft(1 - std::fabs(v)) * std::exp(-u * u * 18.0f);
  if (s == "ray") {
    // Half the beam's width at this v: 0.03 at the centre, 0.17 at v 0.5 and 0.31 at the ends.
    float w = 0.03f + 0.28f * std::fabs(v);
    return soft(1 - std::fabs(u) / w) * soft(1 - std::fabs(v)) * 0.9f;
  }
  // Peaks at radius 0.75; the second factor stays 1 up to radius 0.875 and then falls to 0 at the
  // edge.
  if (s == "ring") return std::exp(-(r - 0.75f) * (r - 0.75f) * 60.0f) * soft((1 - r) * 8);
  if (s == "smoke") return 0.55f * soft(1 - r) * soft(1 - r);
  float glow = soft(1 - r) * soft(1 - r);
  if (s == "star") {
    float arms = std::max(std::exp(-u * u * 400.0f) * soft(1 - std::fabs(v)),
                          std::exp(-v * v * 400.0f) * soft(1 - std::fabs(u)));
    // The squared glow reaches 1.5 at the centre, hence the cap at 1.
    return std::min(1.0f, std::max(glow * glow * 1.5f, arms));
  }
  return glow;
}

}  // namespace eng
