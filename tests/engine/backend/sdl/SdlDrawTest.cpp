#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlPicture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/Fixtures.h"

namespace {
using eng::Color;
using eng::Vec2;
using eng::Vec3;

bool near(Color a, Color b, float tol = 0.08f) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

class SdlDrawTest : public rdtest::EngineTest {
 protected:
  static constexpr int W = 568, H = 320;  // half the reference width: one canvas unit is half a pixel

  eng::Ref<eng::Camera> stageCamera() {
    auto o = eng::Object::create("GameCam");
    o->transform.localPosition = {0, 6, -6};
    o->transform.localEulerAngles = {40.84f, 0, 0};
    auto cam = o->addComponent<eng::Camera>();
    cam->orthographicSize = 17.9f / (static_cast<float>(W) / H) / 2;
    return cam;
  }
  eng::Ref<eng::MeshRenderer> meshAt(const char* mesh, Vec3 pos, Vec3 scale, Color c, int layer = 0) {
    auto o = eng::Object::create(mesh);
    o->transform.localPosition = pos;
    o->transform.localScale = scale;
    o->layer = layer;
    auto r = o->addComponent<eng::MeshRenderer>();
    r->meshName = mesh;
    r->sharedMaterial = std::make_shared<eng::Material>();
    r->sharedMaterial->setColor(c);
    return r;
  }
  eng::Ref<eng::Object> canvasChild(eng::Object* canvas, Vec2 pos, Vec2 size) {
    auto o = eng::Object::create("w", canvas);
    o->transform.isRect = true;
    o->transform.anchoredPosition = pos;
    o->transform.sizeDelta = size;
    return o;
  }
  static Vec2 px(const eng::Camera& cam, Vec3 world) {  // target pixel, origin top left
    Vec3 s = cam.worldToScreenPoint(world);
    return {s.x, static_cast<float>(H) - s.y};
  }
};

TEST_F(SdlDrawTest, FadingMeshesAndAdditiveLightBlendAsTheirMaterialsSay) {
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto cam = stageCamera();
  // A fade from its near edge to its far edge, and an additive glow over a dim quad.
  meshAt("fade", {-3, 0, 5}, {1.6f, 1, 10}, {1, 0, 0, 1});
  meshAt("quad", {3, 0, 5}, {1.6f, 1, 10}, {0, 0, 0.5f, 1});
  auto glow = meshAt("quad", {3, 0, 5}, {1.6f, 1, 10}, {0.5f, 0, 0, 1});
  glow->sortingOrder = 1;
  glow->sharedMaterial->setFloat("_Additive", 1);
  screen.draw();
  Vec2 nearEnd = px(*cam, {-3, 0, 1}), farEnd = px(*cam, {-3, 0, 7.5f});
  Color n = screen.pixel(int(nearEnd.x), int(nearEnd.y)), f = screen.pixel(int(farEnd.x), int(farEnd.y));
  EXPECT_GT(n.r, 0.7f);
  EXPECT_LT(f.r, 0.3f);
  EXPECT_GT(f.r, 0.0f);
  Vec2 both = px(*cam, {3, 0, 5});
  EXPECT_TRUE(near(screen.pixel(int(both.x), int(both.y)), {0.5f, 0, 0.5f, 1}));
}

TEST_F(SdlDrawTest, StageMeshesLandWhereTheCameraSeesThemInSortingOrder) {
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto cam = stageCamera();
  cam->cullingMask = ~(1u << 7);
  meshAt("quad", {-3, 0, 5}, {1.6f, 1, 10}, {1, 0, 0, 1});
  auto top = meshAt("quad", {3, 0, 5}, {1.6f, 1, 10}, {0, 0, 1, 1});
  auto under = meshAt("quad", {3, 0, 5}, {1.6f, 1, 10}, {0, 1, 0, 1});
  top->sortingOrder = 1;  // drawn after the green one although both lie at the same depth
  meshAt("quad", {0, 0, 5}, {1.6f, 1, 10}, {1, 1, 0, 1}, 7);  // on a layer the camera does not draw
  auto hidden = meshAt("quad", {-1, 0, 5}, {1.6f, 1, 10}, {1, 1, 1, 1});
  hidden->gameObject().setActive(false);
  screen.draw();

  Vec2 red = px(*cam, {-3, 0, 5}), blue = px(*cam, {3, 0, 5});
  EXPECT_TRUE(near(screen.pixel(int(red.x), int(red.y)), {1, 0, 0, 1}));
  EXPECT_TRUE(near(screen.pixel(int(blue.x), int(blue.y)), {0, 0, 1, 1}));
  Vec2 culled = px(*cam, {0, 0, 5}), off = px(*cam, {-1, 0, 5});
  EXPECT_TRUE(near(screen.pixel(int(culled.x), int(culled.y)), {0, 0, 0, 1}));
  EXPECT_TRUE(near(screen.pixel(int(off.x), int(off.y)), {0, 0, 0, 1}));
  // A trail scaled to nothing across still shows as a ribbon of its own width.
  auto flat = meshAt("holdTrail", {-1, 0, 7}, {0, 1, 2}, {0, 1, 1, 1});
  auto ribbon = meshAt("holdTrail", {1, 0, 7}, {0, 1, 2}, {0, 1, 1, 1});
  ribbon->ribbonWidth = 1;
  screen.draw();
  Vec2 flatAt = px(*cam, {-1, 0, 7}), ribbonAt = px(*cam, {1, 0, 7});
  EXPECT_TRUE(near(screen.pixel(int(flatAt.x), int(flatAt.y)), {0, 0, 0, 1}));
  EXPECT_GT(screen.pixel(int(ribbonAt.x), int(ribbonAt.y)).g, 0.5f);
  // Left of the red lane's edge (x -3.8) is floor nobody drew.
  Vec2 beside = px(*cam, {-4.2f, 0, 5});
  EXPECT_TRUE(near(screen.pixel(int(beside.x), int(beside.y)), {0, 0, 0, 1}));
}

TEST_F(SdlDrawTest, CanvasesDrawAboveTheStageInTheirOrderWithColoursAndFill) {
  eng::SdlOffscreen screen(W, H);
  auto cam = stageCamera();
  meshAt("quad", {0, 0, 5}, {30, 1, 30}, {1, 0, 0, 1});  // the whole floor red

  auto back = eng::Object::create("Canvas Back");
  back->transform.isRect = true;
  back->addComponent<eng::Canvas>()->sortingOrder = 0;
  auto front = eng::Object::create("Canvas Front");
  front->transform.isRect = true;
  front->addComponent<eng::Canvas>()->sortingOrder = 5;
  // Made first but on the higher canvas: it covers the back canvas's image.
  auto cover = canvasChild(front.get(), {-200, 0}, {200, 200});
  cover->addComponent<eng::Image>()->color = {0, 0, 1, 1};
  auto below = canvasChild(back.get(), {-200, 0}, {400, 200});
  below->addComponent<eng::Image>()->color = {0, 1, 0, 1};
  auto bar = canvasChild(back.get(), {300, 0}, {400, 100});
  auto fill = bar->addComponent<eng::Image>();
  fill->color = {1, 1, 1, 1};
  fill->type = eng::Image::Filled;
  fill->setFillAmount(0.25f);
  screen.draw();

  // Canvas units are half pixels here; the centre of the target is canvas (0, 0).
  auto at = [&](float ux, float uy) { return screen.pixel(int(W / 2 + ux / 2), int(H / 2 - uy / 2)); };
  EXPECT_TRUE(near(at(-250, 0), {0, 0, 1, 1}));  // front over back
  EXPECT_TRUE(near(at(-50, 0), {0, 1, 0, 1}));   // the back image where nothing covers it
  EXPECT_TRUE(near(at(120, 0), {1, 1, 1, 1}));   // the filled quarter of the bar (100..200)
  EXPECT_TRUE(near(at(350, 0), {1, 0, 0, 1}));   // the empty rest shows the stage
}

TEST_F(SdlDrawTest, TextIsDrawnInItsRectangleAndAlignment) {
  eng::SdlOffscreen screen(W, H);
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto label = canvasChild(canvas.get(), {0, 0}, {1000, 200});
  auto t = label->addComponent<eng::Text>();
  t->text = "WWWW";
  t->fontSize = 60;
  t->alignment = 3;  // middle left
  screen.draw();

  // Bright pixels appear only in the left part of the label's middle row band.
  int lit = 0, litRight = 0;
  for (int y = H / 2 - 15; y <= H / 2 + 15; ++y)
    for (int x = 0; x < W; ++x) {
      if (screen.pixel(x, y).r > 0.5f) (x < W / 2 ? lit : litRight)++;
    }
  EXPECT_GT(lit, 50);
  EXPECT_EQ(litRight, 0);
  if (const char* dir = std::getenv("RD_SCREENSHOT_DIR")) screen.savePng(std::string(dir) + "/text.png");
}

// A backdrop sprite as large as the window, through SDL's software renderer (the fallback where there is no
// GPU): it shows whole, each part of the window the matching part of its picture.
TEST_F(SdlDrawTest, AWindowWideTexturedBackdropDrawsWholeOnTheSoftwareRenderer) {
  constexpr int kW = 1136, kH = 639;
  std::string dir = rdtest::tempDir("backdrop");
  std::filesystem::create_directories(dir + "/Sprites");
  // Four upright bands, each fading from one colour at the top to another at the bottom.
  const Color tops[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  eng::SdlPicture picture(1136, 640);
  for (int i = 0; i < 4; ++i) picture.rounded(284.0f * i, 0, 284.0f * (i + 1), 640, 0, tops[i], {0.1f, 0.1f, 0.1f, 1});
  ASSERT_TRUE(picture.save(dir + "/Sprites/backdrop.png"));
  int tw = 0, th = 0;
  std::vector<uint32_t> texels;
  ASSERT_TRUE(eng::SdlPicture::read(dir + "/Sprites/backdrop.png", tw, th, texels));
  std::string assets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);

  eng::SdlOffscreen screen(kW, kH);
  ASSERT_TRUE(screen.ok());
  auto camObj = eng::Object::create("Camera");
  camObj->transform.localPosition = {0, 0, -10};
  camObj->addComponent<eng::Camera>()->orthographicSize = 3.2f;
  auto bg = eng::Object::create("Bg");
  auto sprite = bg->addComponent<eng::SpriteRenderer>();
  sprite->sprite = "Sprites/backdrop";
  sprite->size = {11.36f, 6.4f};
  screen.draw();
  eng::Paths::setAssetsDir(assets);

  for (float fx : {0.125f, 0.375f, 0.625f, 0.875f})
    for (float fy : {0.1f, 0.5f, 0.9f}) {
      int x = static_cast<int>(fx * kW), y = static_cast<int>(fy * kH);
      uint32_t t = texels[static_cast<size_t>(static_cast<int>(fy * th) * tw + static_cast<int>(fx * tw))];
      Color want{((t >> 16) & 255) / 255.0f, ((t >> 8) & 255) / 255.0f, (t & 255) / 255.0f, 1};
      Color got = screen.pixel(x, y);
      EXPECT_TRUE(near(got, want)) << "at " << x << "," << y << ": " << got.r << " " << got.g << " " << got.b
                                   << ", the picture there " << want.r << " " << want.g << " " << want.b;
    }
}

}  // namespace
#endif
