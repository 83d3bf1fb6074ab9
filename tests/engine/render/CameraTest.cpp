/*
 * Checks the geometry that links world and screen: rotations from Euler angles, the orthographic
 * camera's projection, its rays back into the world, and rays against planes. Expected values are
 * either worked out in tables or found by a round trip, from screen point to ray to floor and
 * back. The screen size is shared state that sets the camera's aspect, so tests that project set
 * it first. The last test covers how the main camera is chosen as cameras are marked, switched off
 * and destroyed.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/sys/Application.h"
#include "tests/support/Fixtures.h"

namespace {
using eng::Vec2;
using eng::Vec3;

// The tolerance is absolute and per component, so for screen points it covers pixels in x and y
// and world units in z.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public rdtest::EngineTest {
 protected:
  // The size is half the height of the view: with 5, the screen shows 10 world units from bottom
  // to top.
  eng::Ref<eng::Camera> makeCamera(Vec3 pos, Vec3 euler, float size, eng::Object* parent = nullptr) {
    auto o = eng::Object::create("cam", parent);
    o->transform.localPosition = pos;
    o->transform.localEulerAngles = euler;
    auto c = o->addComponent<eng::Camera>();
    c->orthographicSize = size;
    return c;
  }
};

TEST(Rotation, EulerTurnsAboutZThenXThenY) {
  struct Case {
    Vec3 euler;
    Vec3 right, up, forward;
  };
  // The last case pins the order. Tilting first sends forward to (0,-1,0), which the turn about Y
  // leaves alone; turning about Y first would leave forward at (1,0,0).
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // tilting down looks at the floor
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{90, 90, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    auto r = eng::Rotation::fromEuler(c.euler);
    expectNear(r.right, c.right);
    expectNear(r.up, c.up);
    expectNear(r.forward, c.forward);
  }
  // Any angles: the same as the three single turns in that order.
  Vec3 e{30, 45, 60};
  auto whole = eng::Rotation::fromEuler(e);
  // then() applies the left-hand turn first, so the chain reads in the order the turns happen.
  auto steps = eng::Rotation::fromEuler({0, 0, e.z})
                   .then(eng::Rotation::fromEuler({e.x, 0, 0}))
                   .then(eng::Rotation::fromEuler({0, e.y, 0}));
  expectNear(whole.forward, steps.forward, 1e-5f);
  expectNear(whole.right, steps.right, 1e-5f);
}

TEST_F(CameraTest, WorldToScreenMapsTheViewBoxOntoTheScreen) {
  eng::Screen::setSize(1136, 639);
  auto cam = makeCamera({0, 0, -10}, {0, 0, 0}, 5);
  // Half the view's width is half its height times the aspect, here about 8.89.
  float halfW = 5.0f * 1136.0f / 639.0f;
  struct Case {
    Vec3 world, screen;
  };
  // Screen points start at the bottom left, and z is the distance in front of the camera: world z
  // 2 seen from -10 gives 12. Half of halfW lies 284 pixels right of the centre, at 852.
  const Case cases[] = {
      {{0, 0, 0}, {568, 319.5f, 10}},
      {{-halfW, -5, 2}, {0, 0, 12}},
      {{halfW, 5, 0}, {1136, 639, 10}},
      {{halfW / 2, 0, -10}, {852, 319.5f, 0}},
  };
  for (const auto& c : cases) expectNear(cam->worldToScreenPoint(c.world), c.screen, 2e-3f);
}

TEST_F(CameraTest, ScreenRayOfATiltedCameraHitsTheFloorWhereTheScreenPointShowsIt) {
  eng::Screen::setSize(1280, 720);
  auto cam = makeCamera({0, 6, -7}, {40.84f, 0, 0}, 4.475f);
  eng::Plane floor({0, 1, 0}, {0, 0, 0});
  const Vec2 points[] = {{640, 360}, {0, 0}, {1280, 720}, {100, 650}, {1000, 20}};
  for (Vec2 s : points) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    eng::Ray ray = cam->screenPointToRay(s);
    // Orthographic rays are parallel: the screen point moves the origin and never the direction.
    expectNear(ray.direction, eng::Rotation::fromEuler({40.84f, 0, 0}).forward, 1e-5f);
    float enter = 0;
    ASSERT_TRUE(floor.raycast(ray, enter));
    Vec3 hit = ray.point(enter);
    EXPECT_NEAR(hit.y, 0, 1e-4f);
    // Projecting the hit again must give the starting pixel, which ties the two conversions
    // together without a hand-worked floor position.
    Vec3 back = cam->worldToScreenPoint(hit);
    EXPECT_NEAR(back.x, s.x, 0.05f);
    EXPECT_NEAR(back.y, s.y, 0.05f);
  }
  // The centre ray runs along the camera's forward axis from its own x, so it lands straight ahead.
  float enter = 0;
  eng::Ray centre = cam->screenPointToRay(Vec2{640, 360});
  ASSERT_TRUE(floor.raycast(centre, enter));
  EXPECT_NEAR(centre.point(enter).x, 0, 1e-4f);
  EXPECT_GT(centre.point(enter).z, -7);
}

TEST(Plane, RaycastMissesWhenParallelOrBehind) {
  eng::Plane floor({0, 2, 0}, {0, 1, 0});  // the normal need not be unit length
  float enter = 0;
  // From y = 3 going down, the plane through y = 1 is 2 away, and the normal's length of 2 must
  // not scale that distance.
  EXPECT_TRUE(floor.raycast({{0, 3, 0}, {0, -1, 0}}, enter));
  EXPECT_NEAR(enter, 2, 1e-6f);
  EXPECT_FALSE(floor.raycast({{0, 3, 0}, {1, 0, 0}}, enter));  // parallel
  EXPECT_FALSE(floor.raycast({{0, 3, 0}, {0, 1, 0}}, enter));  // plane behind the ray
}

TEST_F(CameraTest, CameraFollowsItsParentsAndTheScreenShape) {
  eng::Screen::setSize(1000, 500);
  auto rig = eng::Object::create("rig");
  rig->transform.localPosition = {10, 0, 0};
  rig->transform.localEulerAngles = {0, 90, 0};
  // The rig's quarter turn takes the local offset (0,0,-5) to (-5,0,0), and adding its position of
  // 10 gives x = 5.
  auto cam = makeCamera({0, 0, -5}, {0, 0, 0}, 2, rig.get());
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  // The rig turns the camera to look along +x from (5, 0, 0).
  expectNear(cam->pose().position, {5, 0, 0});
  expectNear(cam->worldToScreenPoint({8, 0, 0}), {500, 250, 3});
  // With size 2 and aspect 2 the view reaches 4 to each side. The turned camera's right is world
  // -z, so z = -4 is the right edge and y = 2 the top.
  expectNear(cam->worldToScreenPoint({8, 2, -4}), {1000, 500, 3});

  auto child = eng::Object::create("child", rig.get());
  // Setting a world position has to undo the rig's offset and turn; the local position here comes
  // to (-4, 3, 2).
  eng::setWorldPosition(*child, {12, 3, 4});
  expectNear(eng::worldPosition(*child), {12, 3, 4});
}

TEST_F(CameraTest, MainIsTheMarkedCameraElseTheLowestDepthAndForgetsDestroyedOnes) {
  EXPECT_FALSE(eng::Camera::main());
  auto a = makeCamera({}, {}, 5);
  auto b = makeCamera({}, {}, 5);
  a->depth = 3;
  b->depth = -1;
  EXPECT_EQ(eng::Camera::main().get(), b.get());
  ASSERT_EQ(eng::Camera::allCameras().size(), 2u);
  // The list is ordered by depth, lowest first, not by creation.
  EXPECT_EQ(eng::Camera::allCameras().front(), b.get());
  a->isMain = true;
  EXPECT_EQ(eng::Camera::main().get(), a.get());
  // A marked camera counts only while its object is active, so the choice falls back to depth.
  a->gameObject().setActive(false);
  EXPECT_EQ(eng::Camera::main().get(), b.get());
  // The camera a still exists but is inactive, so neither main() nor the list offers it.
  eng::destroy(b->owner());
  EXPECT_FALSE(eng::Camera::main());
  EXPECT_TRUE(eng::Camera::allCameras().empty());
}

}  // namespace
