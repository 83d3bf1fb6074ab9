#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/sys/Vec.h"

namespace eng {

// One live particle. Positions are world points (or local ones, for a system simulated in its own space).
struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;      // world units across at a size-over-life of 1
  float rotation = 0;  // degrees, about the view axis
  float spin = 0;      // degrees per second
};

// A small particle effect: particles emitted at a rate and in bursts from a point, box or sphere, moving
// with a speed in a cone, pulled by gravity and slowed by drag, each living its lifetime while its size and
// colour follow curves over that life. Drawn as camera-facing quads of a soft shape, blended additively or
// by alpha. Stepped every frame on scaled time; the particles live in a block reserved when the system wakes,
// so a running effect allocates nothing.
//
// Template fields: playOnAwake, loop, duration, startDelay, rate, burst, maxParticles, box, radius, direction,
// spread, speedMin, speedMax, gravity, drag, lifetimeMin, lifetimeMax, sizeMin, sizeMax, sizeOverLife,
// colorOverLife, rotationMin, rotationMax, spinMin, spinMax, shape, additive, alignToVelocity, stretch, aspect,
// worldSpace, seed (and the renderer's sortingOrder).
class ParticleSystem : public Renderer {
 public:
  // Emission
  bool playOnAwake = true;
  bool loop = true;
  float duration = 1;  // seconds of one emission cycle
  float startDelay = 0;
  float rate = 10;  // particles per second while a cycle runs
  int burst = 0;    // particles at the start of each cycle
  int maxParticles = 64;
  // Where particles start, around the object in its own axes
  Vec3 box{0, 0, 0};  // a box of this size
  float radius = 0;   // or within a sphere of this radius
  // How they move
  Vec3 direction{0, 1, 0};  // in the object's axes
  float spread = 180;       // half angle of the cone around `direction`, degrees; 180 is every way
  float speedMin = 1, speedMax = 1;
  Vec3 gravity{0, 0, 0};  // world units per second squared
  float drag = 0;         // share of the speed lost per second
  // Their life
  float lifetimeMin = 1, lifetimeMax = 1;
  float sizeMin = 1, sizeMax = 1;
  std::vector<float> sizeOverLife{1};                   // evenly spaced keys from birth to death, times the size
  std::vector<Color> colorOverLife{Color{1, 1, 1, 1}};  // evenly spaced keys from birth to death
  float rotationMin = 0, rotationMax = 0;
  float spinMin = 0, spinMax = 0;
  // Their look
  std::string shape = "glow";  // a built-in shape (ParticleShapes) or a sprite path
  bool additive = true;
  bool alignToVelocity = false;  // the quad's height runs along the particle's motion on screen
  float stretch = 0;             // extra height per unit of speed, for streaks
  Vec2 aspect{1, 1};             // quad width and height, times the size
  bool worldSpace = true;        // false: the particles move with the object
  int seed = 0;                  // 0: each system its own sequence

  void Awake() override;
  void OnDestroy() override;

  // Starts a new cycle from its beginning; particles still alive are cleared.
  void Play();
  // Emission ends; the particles alive live on.
  void Stop();
  void Clear();
  bool isEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // One step of `dt` seconds (the engine steps every live system once a frame).
  void simulate(float dt);
  // The curves at a share of a particle's life, 0 to 1.
  Color colorAt(float life) const;
  float sizeAt(float life) const;
  // The world pose the particles of a local-space system are drawn in.
  bool drawnInWorld() const { return worldSpace; }

  // Every woken system, in waking order.
  static const std::vector<ParticleSystem*>& all();

 private:
  void emit(int count);
  float draw01();
  float drawRange(float a, float b) { return a + (b - a) * draw01(); }

  std::vector<Particle> particles_;
  float time_ = 0;  // seconds into the cycle (negative during the start delay)
  float debt_ = 0;  // particles owed to the rate
  bool emitting_ = false;
  bool burstDone_ = false;
  uint32_t rng_ = 1;
};

// The soft built-in shapes of particles, as coverage over a square: u and v run from -1 to 1 across it, the
// result is 0 (clear) to 1 (solid). A backend rasterises each once into a texture.
//   "glow"  a soft round dot          "spark" a thin streak along v       "star" a dot with four points
//   "ray"   a beam through the centre, widening towards its fading ends   "ring" a thin soft circle
//   "smoke" a faint wide blob          "square" a solid square (confetti)
struct ParticleShapes {
  static bool isBuiltin(std::string_view shape);
  static float coverage(std::string_view shape, float u, float v);
};

}  // namespace eng
