/*
 * Runs particle systems on the headless backend, where time moves only through Headless::step, so
 * counts and positions can be predicted. make() builds a system on an inactive object, applies the
 * settings and then wakes it; the tests step time and read the live particles. They cover emission
 * and lifetimes, curves over life, motion, the fixed particle block, and the private random source
 * that keeps effects from disturbing the game's draws. The last two load real effect templates and
 * sample the built-in shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/backend/headless/Headless.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {

class Particles : public rdtest::EngineTest {
 protected:
  // A system on a new object at `pos`, set up by `setUp` before it wakes.
  template <class F>
  static Ref<ParticleSystem> make(Vec3 pos, F setUp) {
    auto o = Object::create("fx");
    // Adding the component to an active object would wake it before setUp runs, too early for
    // settings that waking uses, such as maxParticles for the reserved block.
    o->setActive(false);
    o->transform.localPosition = pos;
    auto ps = o->addComponent<ParticleSystem>();
    setUp(*ps);
    o->setActive(true);
    return ps;
  }
};

TEST_F(Particles, BurstsAndTheRateEmitForTheCycleAndParticlesDieAtTheirLifetime) {
  struct Case {
    const char* what;
    bool loop;
    float duration, rate;
    int burst;
    std::vector<std::pair<float, int>> counts;  // after this many seconds, so many alive
  } cases[] = {
      {"a burst", false, 0.1f, 0, 12, {{0.05f, 12}, {0.45f, 12}, {0.55f, 0}}},
      {"a rate for a second", false, 1, 20, 0, {{0.25f, 5}, {0.5f, 10}, {1.0f, 10}, {1.5f, 0}}},
      {"a looping rate", true, 1, 20, 0, {{0.5f, 10}, {2.0f, 10}, {5.0f, 10}}},
      {"a burst each cycle", true, 0.5f, 0, 4, {{0.1f, 4}, {0.6f, 4}, {5.05f, 4}}},
  };
  // With a life of 0.5 s, a rate of 20 keeps about 10 alive; one second of emission ends at 1.0
  // and its last particles are gone by 1.5. In the final case a cycle lasts as long as a life, so
  // each burst of 4 replaces the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Headless::boot();
    auto ps = make({0, 0, 0}, [&](ParticleSystem& p) {
      p.loop = c.loop;
      p.duration = c.duration;
      p.rate = c.rate;
      p.burst = c.burst;
      p.lifetimeMin = p.lifetimeMax = 0.5f;
      p.maxParticles = 100;
    });
    float elapsed = 0;
    for (auto [at, alive] : c.counts) {
      // The small margin absorbs rounding in the summed steps, which could otherwise add one step
      // too many.
      while (elapsed + 1e-4f < at) {
        Headless::step(0.05f);
        elapsed += 0.05f;
      }
      // One particle either way is allowed, since a birth or death may fall right on a step's
      // edge.
      EXPECT_NEAR(ps->particleCount(), alive, 1) << at;
    }
    EXPECT_EQ(ps->isEmitting(), c.loop);
  }
}

TEST_F(Particles, SizeAndColourFollowTheirCurvesOverEachLife) {
  // The curves need no object or stepping, so a bare system is enough.
  ParticleSystem ps;
  // Keys are spread evenly over a life from 0 to 1. Three sizes sit at 0, 0.5 and 1, so 0.25 is
  // halfway between 0 and 2 and gives 1; with two colours, 0.25 is a quarter of the way from red
  // to clear blue. Past 1 the last key holds.
  ps.sizeOverLife = {0, 2, 1};
  ps.colorOverLife = {{1, 0, 0, 1}, {0, 0, 1, 0}};
  struct Case {
    float life, size;
    Color color;
  } cases[] = {{0, 0, {1, 0, 0, 1}},
               {0.25f, 1, {0.75f, 0, 0.25f, 0.75f}},
               {0.5f, 2, {0.5f, 0, 0.5f, 0.5f}},
               {1, 1, {0, 0, 1, 0}},
               {1.5f, 1, {0, 0, 1, 0}}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(ps.sizeAt(c.life), c.size) << c.life;
    EXPECT_EQ(ps.colorAt(c.life), c.color) << c.life;
  }
  ps.sizeOverLife.clear();
  EXPECT_FLOAT_EQ(ps.sizeAt(0.3f), 1);  // no curve: the start size throughout
}

TEST_F(Particles, ParticlesMoveInTheirConeFallAndSlowAndStayWhereTheyWereEmitted) {
  auto ps = make({5, 1, 2}, [](ParticleSystem& p) {
    p.loop = false;
    p.rate = 0;
    p.burst = 50;
    p.maxParticles = 50;
    p.direction = {0, 0, 1};
    p.spread = 20;
    p.speedMin = p.speedMax = 2;
    // A long life keeps every particle alive through the test, so index 0 can be compared from
    // step to step.
    p.lifetimeMin = p.lifetimeMax = 10;
  });
  Headless::step(0.01f);
  ASSERT_EQ(ps->particleCount(), 50);
  for (const Particle& p : ps->particles()) {
    float len = p.velocity.magnitude();
    EXPECT_NEAR(len, 2, 1e-3f);
    // The direction is +z, so z over length is the cosine of the particle's angle from the axis.
    // Spread is measured from the axis to the edge: 20 degrees allows nothing below about 0.94.
    EXPECT_GE(p.velocity.z / len, std::cos(20 * 3.14159265f / 180) - 1e-4f);  // within the cone
  }
  // World space: moving the object leaves what it emitted behind.
  Vec3 before = ps->particles()[0].position;
  ps->gameObject().transform.localPosition = {-20, 0, 0};
  Headless::step(0.5f);
  // Speed 2 for half a second covers 1 unit.
  EXPECT_NEAR((ps->particles()[0].position - before).magnitude(), 1, 0.05f);
  // It was emitted around x = 5 and drifts sideways by well under 1; following the object would
  // have put it near -20.
  EXPECT_GT(ps->particles()[0].position.x, 4);
  // Gravity pulls, drag slows.
  ps->gravity = {0, -10, 0};
  ps->drag = 0.5f;
  float vy = ps->particles()[0].velocity.y;
  Headless::step(0.1f);
  EXPECT_LT(ps->particles()[0].velocity.y, vy);
  // With gravity off again, any loss of speed comes from drag alone.
  ps->gravity = {0, 0, 0};
  float speed = ps->particles()[0].velocity.magnitude();
  Headless::step(0.1f);
  EXPECT_LT(ps->particles()[0].velocity.magnitude(), speed);
}

TEST_F(Particles, ASystemNeverHoldsMoreThanItsMostAndAllocatesNothingOnceAwake) {
  // The burst of 500 and the 50 that the rate adds per step are both well over 64, so the limit is
  // under pressure from the start.
  auto ps = make({0, 0, 0}, [](ParticleSystem& p) {
    p.rate = 1000;
    p.burst = 500;
    p.maxParticles = 64;
    p.lifetimeMin = p.lifetimeMax = 3;
  });
  const Particle* block = nullptr;
  for (int i = 0; i < 60; ++i) {
    Headless::step(0.05f);
    EXPECT_LE(ps->particleCount(), 64);
    if (!block) block = ps->particles().data();
    EXPECT_EQ(ps->particles().data(), block);  // the block reserved at waking, never moved
  }
  EXPECT_EQ(ps->particleCount(), 64);
}

TEST_F(Particles, EffectsHaveTheirOwnRandomAndRestartOnPlay) {
  Random::seed(11);
  // The script fixes what Random::value() returns next. An effect drawing from that shared source
  // would use up 0.25 before the check below.
  Random::script({0.25f, 0.5f});
  auto a = make({0, 0, 0}, [](ParticleSystem& p) {
    p.seed = 7;
    p.loop = false;
    p.burst = 5;
    p.rate = 0;
    p.radius = 1;
  });
  // Same settings and seed as a, so both must place their particles alike; the radius of 1 spreads
  // the birth points, which makes equal positions meaningful.
  auto b = make({0, 0, 0}, [](ParticleSystem& p) {
    p.seed = 7;
    p.loop = false;
    p.burst = 5;
    p.rate = 0;
    p.radius = 1;
  });
  Headless::step(0.01f);
  EXPECT_EQ(Random::value(), 0.25f);  // the game's draws are still its own
  ASSERT_EQ(a->particleCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(a->particles()[static_cast<size_t>(i)].position, b->particles()[static_cast<size_t>(i)].position);
  // Only the first scripted value was drawn, so the rest is dropped here.
  Random::clearScript();
  // Stop ends the emission and keeps what lives; Play starts afresh.
  a->Stop();
  EXPECT_FALSE(a->isEmitting());
  EXPECT_TRUE(a->isAlive());
  a->Play();
  // Play empties the system at once, and the new burst appears only with the next step.
  EXPECT_EQ(a->particleCount(), 0);
  Headless::step(0.01f);
  EXPECT_EQ(a->particleCount(), 5);
  // An inactive object's effect does not step.
  a->gameObject().setActive(false);
  Headless::step(5);
  EXPECT_EQ(a->particleCount(), 5);
}

TEST_F(Particles, TheEffectTemplatesAreRealParticleEffects) {
  for (const char* path :
       {"FX/HitNote1", "FX/HitNote4", "FX/HitTrail2", "FX/Firework_01", "FX/Fire_Embers_02", "FX/Sun_Shines_02",
        "FX/Sun_Shines_03", "FX/Stars1", "FX/Sun_Shines_SceneMenu", "FX/Sun_Shines_Presentation"}) {
    SCOPED_TRACE(path);
    auto t = Resources::load(path);
    ASSERT_TRUE(t);
    auto o = Resources::instantiate(*t);
    std::vector<ParticleSystem*> systems;
    // A std::function, because the lambda has to call itself for each child. The raw pointers it
    // collects stay valid while o holds the tree.
    std::function<void(Object&)> walk = [&](Object& x) {
      for (const auto& ps : x.getComponents<ParticleSystem>()) systems.push_back(ps.get());
      for (const auto& c : x.children()) walk(*c);
    };
    walk(*o);
    ASSERT_FALSE(systems.empty());
    for (auto* ps : systems) ps->Play();
    Headless::step(0.1f, 3);
    // The sum is checked and not each system, so an effect passes even if one of its parts has
    // emitted nothing yet.
    int alive = 0;
    for (auto* ps : systems) alive += ps->particleCount();
    EXPECT_GT(alive, 0);
    for (auto* ps : systems) EXPECT_TRUE(ParticleShapes::isBuiltin(ps->shape)) << ps->shape;
  }
}

TEST_F(Particles, BuiltInShapesCoverTheirMiddleAndFadeToTheirEdges) {
  for (const char* s : {"glow", "spark", "star", "ray", "smoke"}) {
    // (0, 0) is the middle of a shape and (1, 1) its corner, where coverage must reach exactly 0
    // so that no square outline shows.
    EXPECT_GT(ParticleShapes::coverage(s, 0, 0), 0.4f) << s;
    EXPECT_FLOAT_EQ(ParticleShapes::coverage(s, 1, 1), 0) << s;
  }
  // The ring is the exception: hollow in the middle and strong three quarters of the way out.
  EXPECT_GT(ParticleShapes::coverage("ring", 0.75f, 0), 0.5f);
  EXPECT_LT(ParticleShapes::coverage("ring", 0, 0), 0.05f);
  // A sprite path is not a shape name, which is how the two kinds of value are told apart.
  EXPECT_FALSE(ParticleShapes::isBuiltin("Sprites/FX/custom"));
}

}  // namespace
