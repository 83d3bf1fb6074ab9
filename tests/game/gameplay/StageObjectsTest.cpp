/*
 * Instantiates single nodes of the stage scene, calls their show, hide and result methods, and
 * checks what is left behind: active flags, positions, parents and running particle systems.
 * Set-up resets the Game statics and makes the effects layer before the first node, and the tests
 * then reach the objects through those statics. Effects are followed through handles kept from
 * before a call, which shows whether an object was reused or destroyed. The light band and camera
 * size tests also step headless frames, since those results appear as frames run.
 */
#include <gtest/gtest.h>

#include "core/Game.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Space.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Application.h"
#include "gameplay/GameCam.h"
#include "gameplay/GameStageBeatBand.h"
#include "gameplay/SceneObjects.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {

// The stage scene's own objects, made from its template: the cameras and the stage with its effects.
class StageObjects : public rdtest::EngineTest {
 protected:
  // The handles from fromScene are dropped, so the assertion on the Game statics is what proves
  // the nodes registered themselves. If it fails, the test body is skipped but TearDown still
  // resets.
  void SetUp() override {
    EngineTest::SetUp();
    Game::reset();
    Game::LayerFx = Object::create("layerFx");
    for (const char* name : {"GameCam", "BackgroundCam", "GuiFxCam", "SceneObjects"}) fromScene(name);
    ASSERT_TRUE(Game::sceneObjects && Game::Cam && Game::BackgroundCam);
  }
  void TearDown() override {
    Game::reset();
    EngineTest::TearDown();
  }
  // Scans just the top level of the scene's object list and instantiates the first node with that
  // name. A missing name is recorded as a non-fatal failure and gives an empty Ref, so the set-up
  // loop goes on to the next name.
  static Ref<Object> fromScene(const std::string& name) {
    auto scene = Resources::load("Scenes/SceneStage");
    for (const auto& node : scene->root["objects"])
      if (node.value("name", "") == name) return Resources::instantiate(node, scene->path);
    ADD_FAILURE() << "no " << name << " in the stage scene";
    return {};
  }
  static SceneObjects& so() { return *Game::sceneObjects; }
  // Direct parent only; an empty handle or a deeper descendant gives false.
  static bool under(const Ref<Object>& o, const Ref<Object>& parent) { return o && o->parent() == parent.get(); }
  // Counts emitting systems on the object and, by recursion, on its whole subtree, so an effect
  // whose root has no system of its own still counts.
  static int liveSystems(Object& o) {
    int n = 0;
    for (const auto& ps : o.getComponents<ParticleSystem>()) n += ps->isEmitting() ? 1 : 0;
    for (const auto& c : o.children()) n += liveSystems(*c);
    return n;
  }
};

TEST_F(StageObjects, TheStageOfTheDifficultyShowsAndTheGameCameraTiltsOntoIt) {
  EXPECT_FALSE(so().Stage->activeSelf());  // hidden from creation
  EXPECT_FALSE(so().StageEasy->activeSelf());
  so().showMainMenuFx();
  // Difficulty 1 has its own easy stage and 2 to 4 share the other one. Starting at 1 means the
  // second pass also proves that the easy stage is switched off again.
  for (int d : {1, 2, 3, 4}) {
    so().showStage(d);
    EXPECT_EQ(so().StageEasy->activeSelf(), d == 1) << d;
    EXPECT_EQ(so().Stage->activeSelf(), d != 1) << d;
    EXPECT_FALSE(so().StarFX1->activeSelf());
    EXPECT_FALSE(so().SunShinesScMenuFX->activeSelf());
    EXPECT_EQ(Game::Cam->gameObject().transform.localEulerAngles, (Vec3{40.84f, 0, 0}));
  }
  // Each of these calls must hide the stage by itself, so showStage(2) turns it back on before
  // every one.
  for (auto hide : {&SceneObjects::victory, &SceneObjects::defeat, &SceneObjects::tie, &SceneObjects::quitGame,
                    &SceneObjects::donePractice}) {
    so().showStage(2);
    (so().*hide)();
    EXPECT_FALSE(so().Stage->activeSelf());
  }
}

TEST_F(StageObjects, TheMenuEffectsAreMadeOnceAndOnlySwitchedAfterwards) {
  so().hideMainMenuFx();  // before any show: nothing
  EXPECT_FALSE(so().StarFX1);
  so().showMainMenuFx();
  ASSERT_TRUE(so().StarFX1 && so().StarFX4 && so().SunShinesScMenuFX);
  EXPECT_TRUE(under(so().StarFX1, Game::LayerFx));
  EXPECT_EQ(worldPosition(*so().StarFX2), (Vec3{8.1f, 0.35f, 1}));
  EXPECT_EQ(worldPosition(*so().SunShinesScMenuFX), (Vec3{0, 6.1f, 0}));
  EXPECT_EQ(Game::Cam->gameObject().transform.localEulerAngles, (Vec3{0, 0, 0}));
  EXPECT_GT(liveSystems(*so().StarFX1), 0);
  // The handle and the child count together catch a second copy: a remade effect would differ from
  // the handle, and a leftover duplicate would raise the count.
  Ref<Object> first = so().StarFX1;
  size_t children = Game::LayerFx->childCount();
  so().hideMainMenuFx();
  EXPECT_FALSE(first->activeSelf());
  so().showMainMenuFx();
  EXPECT_TRUE(so().StarFX1 == first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(Game::LayerFx->childCount(), children);
}

// CurFX holds the one result effect on show. Starting another destroys the previous object, and a
// Ref to a destroyed object tests false, so the local handles reveal the destruction without being
// reassigned.
TEST_F(StageObjects, ResultEffectsChainThroughTheCurrentEffect) {
  so().victory();
  Ref<Object> fireworks = so().FireworksFX_obj;
  ASSERT_TRUE(fireworks && so().CurFX == fireworks);
  EXPECT_TRUE(under(fireworks, Game::LayerFx));
  EXPECT_GT(liveSystems(*fireworks), 0);
  // The fame box takes the fireworks' place; a later doneVictory finds nothing left to do.
  so().fame();
  EXPECT_FALSE(fireworks);
  Ref<Object> shine = so().CurFX;
  ASSERT_TRUE(shine);
  EXPECT_EQ(worldPosition(*shine), (Vec3{0, -300, 400}));
  // CurFX is now the fame shine, not the fireworks, so this call must leave it alone; effectDone
  // is what removes it.
  so().doneVictory();
  EXPECT_TRUE(shine);
  so().effectDone();
  EXPECT_FALSE(shine);
  so().effectDone();  // twice: nothing
  // After a loss the embers stay until a tournament position screen replaces them.
  so().defeat();
  Ref<Object> embers = so().FireEmbersFX_obj;
  ASSERT_TRUE(embers);
  EXPECT_EQ(worldPosition(*embers), (Vec3{0, -1, 0.5f}));
  so().tourPos();
  EXPECT_FALSE(embers);
  EXPECT_EQ(worldPosition(*so().CurFX), (Vec3{0, -340, 400}));
  // Clears CurFX, so the reward effect below starts with nothing to replace.
  so().doneUI();
  EXPECT_FALSE(so().CurFX);
  so().reward();
  EXPECT_EQ(worldPosition(*so().CurFX), (Vec3{0, 0, 400}));
  // The presentation sun-shine is made once and switched.
  so().showPresentationFx();
  Ref<Object> p = so().PresentationFX;
  ASSERT_TRUE(p);
  EXPECT_EQ(worldPosition(*p), (Vec3{0, 0, 450}));
  so().hidePresentationFx();
  EXPECT_FALSE(p->activeSelf());
  so().showPresentationFx();
  EXPECT_TRUE(so().PresentationFX == p && p->activeSelf());
}

TEST_F(StageObjects, ALightBandLightsForTenFramesOrForAsLongAsAHold) {
  auto t = Resources::load("Prefabs/StageBeatBand2");
  ASSERT_TRUE(t);
  auto band = Resources::instantiate(*t)->getComponent<GameStageBeatBand>();
  ASSERT_TRUE(band && band->successBand);
  // One frame has to run before the band is checked as dark.
  Headless::step();
  EXPECT_FALSE(band->successBand->activeSelf());
  // The count starts here: still lit after nine frames, dark after the tenth.
  band->showSuccess();
  Headless::step(1.0f / 60, 9);
  EXPECT_TRUE(band->successBand->activeSelf());
  Headless::step();
  EXPECT_FALSE(band->successBand->activeSelf());
  // A hit, then a hold: lit until hide.
  band->showSuccess();
  // The hold must cancel the hit's pending switch-off; 30 frames is well past the ten after which
  // the hit alone would go dark.
  band->showHold();
  Headless::step(1.0f / 60, 30);
  EXPECT_TRUE(band->successBand->activeSelf());
  band->hide();
  EXPECT_FALSE(band->successBand->activeSelf());
  // A hold, then a hit: off ten frames later.
  band->showHold();
  // The later call wins, so the hit puts the ten-frame limit back on a band that was held.
  band->showSuccess();
  Headless::step(1.0f / 60, 10);
  EXPECT_FALSE(band->successBand->activeSelf());
}

// Orthographic size is half the visible height, so a fixed width W needs W / aspect / 2. At
// 800x600 the aspect is 4/3, which gives the game camera a height of 13.425 and a size of 6.7125.
// Height holds the full value, not the half.
TEST_F(StageObjects, TheCamerasShowAFixedWidthWhateverTheScreensShape) {
  for (auto [w, h] : {std::pair{1136, 639}, std::pair{1200, 600}, std::pair{800, 600}}) {
    Screen::setSize(w, h);
    // The cameras pick up the new screen size during a frame, so the step must come before the
    // checks.
    Headless::step();
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    EXPECT_FLOAT_EQ(Game::Cam->Cam->orthographicSize, 17.9f / aspect / 2) << w;
    EXPECT_FLOAT_EQ(Game::BackgroundCam->Cam->orthographicSize, 17.48f / aspect / 2) << w;
    EXPECT_FLOAT_EQ(Game::Cam->Height, 17.9f / aspect);
  }
  Screen::setSize(1200, 600);
  Headless::step();
  // A literal check of the formula: 17.9 / 2 / 2 at aspect 2.
  EXPECT_FLOAT_EQ(Game::Cam->Cam->orthographicSize, 4.475f);
  // The game camera is the one touches are cast from, and a world point's screen point is the camera's.
  EXPECT_TRUE(Camera::main() == Game::Cam->Cam);
  Vec3 s = Game::Cam->getScreenPosition({0, 0, 0});
  EXPECT_EQ(s, Game::Cam->Cam->worldToScreenPoint({0, 0, 0}));
}

}  // namespace
