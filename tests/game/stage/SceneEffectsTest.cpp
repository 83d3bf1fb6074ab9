/*
 * Steps the engine by fixed frame times and checks what the small stage effects do to their
 * object, image or material. The expected values follow from the sum of the frame times,
 * multiplied by the time scale where a test sets one. Components that read their settings or
 * siblings on waking are added to an inactive object, which is activated once it is complete. The
 * orb tests keep hold of the material they pass in, so they can see both the changes made to it
 * and their undoing.
 */
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"
#include "engine/ui/Image.h"
#include "stage/OrbEffects.h"
#include "stage/SceneEffects.h"
#include "stage/fxSprite.h"
#include "tests/support/Fixtures.h"

using eng::Headless;

namespace {

class SceneEffectsTest : public rdtest::EngineTest {};

// An object with a mesh renderer drawing `mat`, created inactive so components are all there before waking.
eng::Ref<eng::Object> orb(const std::shared_ptr<eng::Material>& mat) {
  auto o = eng::Object::create("orb");
  o->setActive(false);
  // Assigned as the shared material, so the tests can read an effect's writes through their own
  // pointer.
  o->addComponent<eng::MeshRenderer>()->sharedMaterial = mat;
  return o;
}

TEST_F(SceneEffectsTest, DestroyObjectGoesInTheFirstFrameWithHalfASecondOfScaledTime) {
  struct Case {
    float dt, scale;
    int framesAlive;  // frames after which the object is still there
  };
  // The object goes once the scaled time reaches 0.5. At 0.25 s and scale 0.5 a frame adds 0.125,
  // so three frames give 0.375 and the fourth removes it; at 0.3 s the second frame overshoots to
  // 0.6. Zero frames alive means the very first frame is enough.
  for (Case c : {Case{0.125f, 1, 3}, Case{0.25f, 1, 1}, Case{0.25f, 0.5f, 3}, Case{0.5f, 1, 0}, Case{0.3f, 1, 1}}) {
    Headless::boot();
    eng::Time::setTimeScale(c.scale);
    auto o = eng::Object::create("fx");
    o->addComponent<DestroyObject>();
    Headless::step(c.dt, c.framesAlive);
    EXPECT_TRUE(o) << c.dt << " x" << c.scale;
    Headless::step(c.dt);
    EXPECT_FALSE(o) << c.dt << " x" << c.scale;
  }
}

TEST_F(SceneEffectsTest, RotateYTurnsOneDegreePerScaledSecond) {
  auto o = eng::Object::create("sun");
  o->transform.localEulerAngles = {10, 20, 30};
  o->addComponent<RotateY>();
  // Four frames of 0.5 s make 2 s, so y goes from 20 to 22 while x and z keep their values.
  Headless::step(0.5f, 4);
  EXPECT_FLOAT_EQ(o->transform.localEulerAngles.y, 22);
  EXPECT_FLOAT_EQ(o->transform.localEulerAngles.x, 10);
  EXPECT_FLOAT_EQ(o->transform.localEulerAngles.z, 30);
  eng::Time::setTimeScale(0);
  Headless::step(1, 3);
  EXPECT_FLOAT_EQ(o->transform.localEulerAngles.y, 22);
}

TEST_F(SceneEffectsTest, ScrollTextMovesOnlyItsOwnMaterial) {
  auto shared = std::make_shared<eng::Material>("belt");
  auto o = eng::Object::create("belt");
  o->addComponent<eng::MeshRenderer>()->sharedMaterial = shared;
  auto s = o->addComponent<ScrollText>();
  Headless::step(1, 2);
  EXPECT_FLOAT_EQ(s->offset, 0.1f);
  // material() gives the renderer its own copy. Scrolling the shared material instead would move
  // the texture of every object drawn with it.
  auto r = o->getComponent<eng::MeshRenderer>();
  EXPECT_EQ(r->material()->mainTextureOffset(), (eng::Vec2{0.1f, 0}));
  EXPECT_EQ(shared->mainTextureOffset(), eng::Vec2::zero());
}

TEST_F(SceneEffectsTest, RemoveAwakeHidesItsObjectAtCreation) {
  auto o = eng::Object::create("hint");
  // The object is already active, so the component wakes inside addComponent and no frame is
  // needed.
  o->addComponent<RemoveAwake>();
  EXPECT_FALSE(o->activeSelf());
}

// Three sprites at two frames per second, stepped by a quarter second: frame indexes 0.5, 1, 1.5, 2, 2.5, 3
// round to 0, 1, 2, 2, 2 (half to even), 3.
struct SpriteStep {
  // Image sprite expected after the step; it stays readable after destruction because the test
  // holds the component.
  const char* shown;
  bool alive;
};

eng::Ref<eng::Object> sprite(bool loop, bool autoDestroy) {
  auto o = eng::Object::create("spark");
  // Inactive until the fields are set, so the component does not wake with an empty sprite list.
  o->setActive(false);
  o->addComponent<eng::Image>();
  auto fx = o->addComponent<fxSprite>();
  fx->Speed = 2;
  fx->Loop = loop;
  fx->AutoDestroy = autoDestroy;
  fx->Sprites = {"a", "b", "c"};
  o->setActive(true);
  return o;
}

TEST_F(SceneEffectsTest, FxSpritePlaysItsSequence) {
  struct Case {
    bool loop, autoDestroy;
    std::vector<SpriteStep> steps;
  };
  // At index 3, past the last sprite, the first case destroys the object, the second holds "c" and
  // the third wraps. Looping takes the rounded index modulo 3: 3 gives "a", then 3.5 rounds to 4
  // and gives "b", and 4 gives "b" again.
  const Case cases[] = {
      {false, true, {{"a", 1}, {"b", 1}, {"c", 1}, {"c", 1}, {"c", 1}, {"c", 0}}},
      {false, false, {{"a", 1}, {"b", 1}, {"c", 1}, {"c", 1}, {"c", 1}, {"c", 1}, {"c", 1}, {"c", 1}}},
      {true, true, {{"a", 1}, {"b", 1}, {"c", 1}, {"c", 1}, {"c", 1}, {"a", 1}, {"b", 1}, {"b", 1}}},
  };
  for (const Case& c : cases) {
    Headless::boot();
    Headless::step(0.25f, 3);  // the sequence starts at its own creation, not at the game's start
    auto o = sprite(c.loop, c.autoDestroy);
    // Held here so they can be read after their object is destroyed.
    auto img = std::dynamic_pointer_cast<eng::Image>(o->components()[0]);
    // The indexes follow the order in which sprite() adds the components: the image first, then
    // the effect.
    auto fx = std::dynamic_pointer_cast<fxSprite>(o->components()[1]);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Headless::step(0.25f);
      EXPECT_EQ(img->sprite, c.steps[i].shown) << "loop " << c.loop << " step " << i;
      EXPECT_EQ(static_cast<bool>(o), c.steps[i].alive) << "loop " << c.loop << " step " << i;
    }
    // The component is flagged as gone exactly when its object went.
    EXPECT_EQ(fx->Destroyed, !o);
  }
}

TEST_F(SceneEffectsTest, FxSpriteWithoutSpritesOnlyLogs) {
  auto o = eng::Object::create("spark");
  o->addComponent<eng::Image>()->sprite = "keep";
  // Added to an active object, so it wakes at once with no sprites; both Awake and Update must
  // cope with the empty list.
  o->addComponent<fxSprite>();
  Headless::step(0.25f, 2);
  EXPECT_TRUE(eng::Log::contains("fxSprite Awake"));
  EXPECT_TRUE(eng::Log::contains("fxSprite Update"));
  EXPECT_EQ(o->getComponent<eng::Image>()->sprite, "keep");
}

TEST_F(SceneEffectsTest, OrbFillEasesAndRestoresTheSharedLevel) {
  auto mat = std::make_shared<eng::Material>("orb");
  mat->setFloat("_Fill", 0.2f);
  auto o = orb(mat);
  auto fill = o->addComponent<OrbFill>();
  o->setActive(true);
  EXPECT_FLOAT_EQ(fill->startFill, 0.2f);
  Headless::step(0.1f);  // half way: 0.1 s x speed 5
  // Halfway from the starting 0.2 to the default target of 1: 0.2 + 0.8 x 0.5 = 0.6.
  EXPECT_FLOAT_EQ(mat->getFloat("_Fill"), 0.6f);
  Headless::step(1);  // the blend factor is held at 1
  EXPECT_FLOAT_EQ(mat->getFloat("_Fill"), 1);
  // The level is restored during destroy itself, as no frame runs before the check.
  eng::destroy(o);
  EXPECT_FLOAT_EQ(mat->getFloat("_Fill"), 0.2f);

  // A later user of the material starts from the level it had before.
  auto again = orb(mat);
  auto next = again->addComponent<OrbFill>();
  again->setActive(true);
  // Without the restore, this component would take the finished level of 1 as its start.
  EXPECT_FLOAT_EQ(next->startFill, 0.2f);
}

TEST_F(SceneEffectsTest, OrbColorBlendsAndRestores) {
  auto mat = std::make_shared<eng::Material>("orb");
  mat->setColor("_SurfaceColor", {0, 0, 0, 1});
  mat->setColor("_Color", {0, 0, 0, 1});
  mat->setColor("_BaseColor", {0, 0, 0, 1});
  auto o = orb(mat);
  auto oc = o->addComponent<OrbColor>();
  oc->SurfaceColor = {1, 0, 0, 1};
  // AccentColor is the one written to the material's "_Color"; the other two go to properties of
  // their own name.
  oc->AccentColor = {0, 1, 0, 1};
  // Alpha 0 against the material's 1 shows that alpha is blended too, reaching 0.5 halfway.
  oc->BaseColor = {0, 0, 1, 0};
  o->setActive(true);
  Headless::step(0.25f);  // factor 0.5
  EXPECT_EQ(mat->getColor("_SurfaceColor"), (eng::Color{0.5f, 0, 0, 1}));
  EXPECT_EQ(mat->getColor("_Color"), (eng::Color{0, 0.5f, 0, 1}));
  EXPECT_EQ(mat->getColor("_BaseColor"), (eng::Color{0, 0, 0.5f, 0.5f}));
  eng::destroy(o);
  EXPECT_EQ(mat->getColor("_BaseColor"), (eng::Color{0, 0, 0, 1}));
}

TEST_F(SceneEffectsTest, OrbColorEditToolsOnlyWarn) {
  auto mat = std::make_shared<eng::Material>("orb");
  auto o = orb(mat);
  auto oc = o->addComponent<OrbColor>();
  oc->SurfaceColor = {1, 0, 0, 1};
  o->setActive(true);
  // No frame is stepped before these calls, because the normal blend writes colors to the material
  // and would hide whether the tools did.
  oc->GetFromMaterial();
  oc->ApplyToMaterial();
  EXPECT_TRUE(eng::Log::contains("GetFromMaterial() should be used only in edit mode. Nothing will happen."));
  EXPECT_TRUE(eng::Log::contains("ApplyToMaterial() should be used only in edit mode. Nothing will happen."));
  EXPECT_FALSE(mat->hasColor("_SurfaceColor"));
  EXPECT_EQ(oc->SurfaceColor, (eng::Color{1, 0, 0, 1}));
}

// Enabled flags in the order the components were added, which is the order currentIndex counts in.
std::vector<bool> enabledSets(const eng::Object& o) {
  std::vector<bool> out;
  for (const auto& c : o.getComponents<OrbColor>()) out.push_back(c->enabled());
  return out;
}

TEST_F(SceneEffectsTest, SampleOrbAnimatorTakesTurnsFromItsFirstFrame) {
  Headless::step(6);  // created later than one Delay after the game started
  auto o = orb(std::make_shared<eng::Material>("orb"));
  for (int i = 0; i < 3; ++i) o->addComponent<OrbColor>();
  auto s = o->addComponent<SampleOrbAnimator>();
  o->setActive(true);
  // Waking selects the last set, so that the first switch wraps round to set 0.
  EXPECT_EQ(s->currentIndex, 2);
  EXPECT_EQ(s->orbColors.size(), 3u);
  // The last switch counts as time 0, so at 6.25 s the delay of 5 s is already over and the first
  // frame switches.
  Headless::step(0.25f);
  EXPECT_EQ(s->currentIndex, 0);
  EXPECT_EQ(enabledSets(*o), (std::vector<bool>{true, false, false}));
  Headless::step(1, 5);  // 5 s since the switch: not past the delay yet
  EXPECT_EQ(s->currentIndex, 0);
  // A frame moves on by one set at most: 10.5 s have passed at the first of these steps, yet the
  // index only goes from 0 to 1. Each later step of 5.5 s is again just over the delay.
  for (int want : {1, 2, 0, 1}) {
    Headless::step(5.5f);
    EXPECT_EQ(s->currentIndex, want);
    std::vector<bool> on(3, false);
    on[static_cast<size_t>(want)] = true;
    EXPECT_EQ(enabledSets(*o), on);
  }
}

TEST_F(SceneEffectsTest, SampleOrbAnimatorWaitsOneDelayAtTheGameStart) {
  auto o = orb(std::make_shared<eng::Material>("orb"));
  o->addComponent<OrbColor>();
  o->addComponent<OrbColor>();
  auto s = o->addComponent<SampleOrbAnimator>();
  o->setActive(true);
  // Exactly 5 s after the start is not enough, as the delay must be exceeded; the extra half
  // second below triggers the switch.
  Headless::step(1, 5);
  EXPECT_EQ(s->currentIndex, 1);
  Headless::step(0.5f);
  EXPECT_EQ(s->currentIndex, 0);
}

TEST_F(SceneEffectsTest, OrbAnimatorScrollsTheSharedMaterial) {
  // Five scripted draws make the random starting offsets predictable. The second, 0.5, fills both
  // axes of smoke2Offset, and the fifth, 1, becomes surfaceOffset.
  eng::Random::script({0.25f, 0.5f, 0.75f, 0, 1});
  auto mat = std::make_shared<eng::Material>("orb");
  auto o = orb(mat);
  auto a = o->addComponent<OrbAnimator>();
  o->setActive(true);
  EXPECT_EQ(a->smoke2Offset, (eng::Vec2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(a->surfaceOffset, 1);
  Headless::step(2);
  EXPECT_FLOAT_EQ(mat->getFloat("_Smoke1OffsetX"), 0.35f);
  EXPECT_FLOAT_EQ(mat->getFloat("_Smoke1OffsetY"), 0.45f);
  // Offsets run on past 1 without wrapping. The surface, for example, goes from 1 to 1.2 in 2 s,
  // which is 0.1 per second.
  EXPECT_FLOAT_EQ(mat->getFloat("_Particles1OffsetX"), 1.15f);
  EXPECT_FLOAT_EQ(mat->getFloat("_Particles2OffsetY"), 0.1f);
  EXPECT_FLOAT_EQ(mat->getFloat("_SurfaceOffsetX"), 1.2f);
}

TEST_F(SceneEffectsTest, TemplatesCarryTheEffects) {
  // Builds the effects from scene data, with some fields given and others left out to show that
  // their defaults survive.
  eng::Json node = {{"name", "fx"},
                    {"components",
                     {{{"type", "Image"}},
                      {{"type", "fxSprite"}, {"fields", {{"Speed", 4}, {"Loop", true}, {"Sprites", {"x", "y"}}}}},
                      {{"type", "DestroyObject"}, {"fields", {{"timer", 2}}}},
                      {{"type", "ScrollText"}},
                      {{"type", "OrbFill"}, {"fields", {{"Fill", 0.5}}}}}}};
  auto o = eng::Resources::instantiate(node, "test");
  ASSERT_TRUE(o);
  auto fx = o->getComponent<fxSprite>();
  ASSERT_TRUE(fx);
  EXPECT_FLOAT_EQ(fx->Speed, 4);
  EXPECT_TRUE(fx->Loop);
  EXPECT_EQ(fx->Sprites, (std::vector<std::string>{"x", "y"}));
  // The node sets no Img field, so the effect has to obtain its image by itself.
  EXPECT_TRUE(fx->Img);
  EXPECT_FLOAT_EQ(o->getComponent<DestroyObject>()->timer, 2);
  // The template gives ScrollText no fields, so this is the default speed; AnimationSpeed below is
  // likewise OrbFill's default beside a Fill that was set.
  EXPECT_FLOAT_EQ(o->getComponent<ScrollText>()->scrollSpeed, 0.5f);
  EXPECT_FLOAT_EQ(o->getComponent<OrbFill>()->Fill, 0.5f);
  EXPECT_FLOAT_EQ(o->getComponent<OrbFill>()->AnimationSpeed, 5);
}

}  // namespace
