#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlPng.h"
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

constexpr Color kDark{0.1f, 0.1f, 0.1f, 1};

// A picture of `bands` upright bands, each fading from its colour at the top to `bottom`, as ARGB words.
std::vector<uint32_t> gradientPicture(int w, int h, int bands, const Color* tops, Color bottom) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color& top = tops[std::min(bands - 1, x * bands / w)];
      float f = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      uint32_t r = byte(top.r + (bottom.r - top.r) * f), g = byte(top.g + (bottom.g - top.g) * f),
               b = byte(top.b + (bottom.b - top.b) * f);
      px[static_cast<size_t>(y) * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  return px;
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
  ASSERT_TRUE(eng::writePng(dir + "/Sprites/backdrop.png", 1136, 640, gradientPicture(1136, 640, 4, tops, kDark)));
  int tw = 0, th = 0;
  std::vector<uint32_t> texels;
  ASSERT_TRUE(eng::readPng(dir + "/Sprites/backdrop.png", tw, th, texels));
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

// The window draws a frame again only where it differs from the one before. Whatever changes, the picture is
// the one a whole drawing of the frame gives, and a small change costs few pixels; an unchanged frame none.
TEST_F(SdlDrawTest, AFrameIsDrawnAgainOnlyWhereItChangedAndLooksAsIfDrawnWhole) {
  std::string dir = rdtest::tempDir("changes");
  std::filesystem::create_directories(dir + "/Sprites");
  const Color cardTop[1] = {{0.9f, 0.4f, 0.1f, 1}};
  ASSERT_TRUE(
      eng::writePng(dir + "/Sprites/card.png", 64, 48, gradientPicture(64, 48, 1, cardTop, {0.2f, 0.1f, 0.6f, 1})));
  std::string assets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);

  eng::SdlOffscreen changes(W, H), whole(W, H);
  ASSERT_TRUE(changes.ok() && whole.ok());
  stageCamera();
  auto lane = meshAt("quad", {-3, 0, 5}, {1.6f, 1, 10}, {0.3f, 0.3f, 0.4f, 1});
  auto note = meshAt("quad", {-3, 0.05f, 3}, {1.2f, 1, 0.6f}, {0.2f, 0.9f, 0.3f, 1});
  note->sortingOrder = 1;
  auto glow = meshAt("quad", {3, 0, 5}, {1.6f, 1, 10}, {0.5f, 0.1f, 0, 1});
  glow->sharedMaterial->setFloat("_Additive", 1);
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto panel = canvasChild(canvas.get(), {-300, 150}, {300, 200});
  auto panelImage = panel->addComponent<eng::Image>();
  panelImage->sprite = "Sprites/card";
  panelImage->slice = 12;
  panelImage->color = {1, 1, 1, 0.9f};
  auto label = canvasChild(panel.get(), {0, 0}, {280, 60})->addComponent<eng::Text>();
  label->text = "1250";
  label->fontSize = 40;
  label->shadow = true;
  auto badge = canvasChild(canvas.get(), {400, -200}, {120, 120});
  badge->addComponent<eng::Image>()->sprite = "Sprites/card";
  auto pulse = badge->addComponent<eng::CanvasGroup>();

  struct Change {
    const char* what;
    std::function<void()> make;
    bool small;  // touches a small part of the window
  };
  const std::vector<Change> steps = {
      {"nothing", [] {}, true},
      {"a note moves down its lane", [&] { note->gameObject().transform.localPosition.z = 2.2f; }, true},
      {"a label counts up", [&] { label->text = "1300"; }, true},
      {"a badge fades", [&] { pulse->alpha = 0.5f; }, true},
      {"a panel is hidden", [&] { panel->setActive(false); }, false},
      {"it shows again, moved",
       [&] {
         panel->setActive(true);
         panel->transform.anchoredPosition = {-250, 100};
       },
       false},
      {"the note goes under the lane", [&] { note->sortingOrder = -1; }, true},
      {"a new image over everything",
       [&] {
         canvasChild(canvas.get(), {0, 0}, {40, 40})->addComponent<eng::Image>()->color = {1, 1, 1, 0.5f};
       },
       true},
      {"a glow dims",
       [&] {
         glow->material()->setColor({0.2f, 0.05f, 0, 1});
       },
       false},
  };
  auto differing = [&] {
    int differ = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Color a = changes.pixel(x, y), b = whole.pixel(x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b) ++differ;
      }
    return differ;
  };
  changes.drawChanges();
  const long full = static_cast<long>(W) * H;
  for (const Change& step : steps) {
    step.make();
    eng::Headless::step();
    long drawn = changes.drawChanges();
    whole.draw();
    EXPECT_EQ(differing(), 0) << step.what;
    if (std::string(step.what) == "nothing") {
      EXPECT_EQ(drawn, 0) << step.what;
    } else {
      EXPECT_GT(drawn, 0) << step.what;
      if (step.small) {
        EXPECT_LT(drawn, full / 4) << step.what << ": the changed frame covered " << drawn << " pixels";
      }
    }
  }

  // A note that moves every frame over a stage that stays, beside the lane: the stage is drawn once and kept,
  // the note drawn over a copy of it, and still nothing differs from the whole frame.
  meshAt("quad", {0, -0.1f, 5}, {30, 1, 30}, {0.1f, 0.1f, 0.3f, 1})->sortingOrder = -5;
  auto picture = meshAt("quad", {0, -0.05f, 5}, {12, 1, 12}, {1, 1, 1, 0.8f});
  picture->sortingOrder = -4;
  picture->sharedMaterial->mainTexture = "Sprites/card";
  size_t fromBase = 0;
  for (int frame = 0; frame < 70; ++frame) {
    note->gameObject().transform.localPosition = {0, 0.05f, 2.2f + 0.05f * static_cast<float>(frame)};
    eng::Headless::step();
    changes.drawChanges();
    fromBase = std::max(fromBase, changes.drawnFromBase());
    if (frame % 17 == 16) {
      whole.draw();
      EXPECT_EQ(differing(), 0) << "frame " << frame << " of the moving note";
    }
  }
  EXPECT_GT(fromBase, 0u) << "the stage that stayed was not kept";
  eng::Paths::setAssetsDir(assets);
}

// A sprite out of sight for long gives its texture back and is read again when shown: a screen shown again
// soon still finds it kept. The file changing on disk tells which one is drawn.
TEST_F(SdlDrawTest, ASpriteLongOutOfSightIsReadAgainWhenShown) {
  std::string dir = rdtest::tempDir("sprite-idle");
  std::filesystem::create_directories(dir + "/Sprites");
  auto paint = [&](Color c) {
    const Color top[1] = {c};
    return eng::writePng(dir + "/Sprites/swatch.png", 32, 32, gradientPicture(32, 32, 1, top, c));
  };
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  ASSERT_TRUE(paint(red));
  std::string assets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto swatch = canvasChild(canvas.get(), {0, 0}, {200, 200});
  swatch->addComponent<eng::Image>()->sprite = "Sprites/swatch";
  screen.draw();
  EXPECT_TRUE(near(screen.pixel(W / 2, H / 2), red));
  ASSERT_TRUE(paint(blue));
  struct Case {
    int framesHidden;
    Color want;
  } cases[] = {{10, red}, {600, blue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.framesHidden);
    swatch->setActive(false);
    for (int i = 0; i < c.framesHidden; ++i) screen.draw();
    swatch->setActive(true);
    screen.draw();
    EXPECT_TRUE(near(screen.pixel(W / 2, H / 2), c.want));
  }
  eng::Paths::setAssetsDir(assets);
}

// A plate lower than two of its borders (the frame-rate plate, 24 high on a border of 36) keeps round ends:
// its corners shrink alike both ways, so each end is as deep along the top edge as down the side.
TEST_F(SdlDrawTest, ANineSliceTooLowForItsBorderKeepsRoundEnds) {
  std::string dir = rdtest::tempDir("plates");
  std::filesystem::create_directories(dir + "/Sprites");
  const int pw = 96, ph = 64, r = 32;  // a white stadium: round ends of radius 32
  std::vector<uint32_t> stadium(static_cast<size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      float cx = std::clamp(static_cast<float>(x) + 0.5f, static_cast<float>(r), static_cast<float>(pw - r));
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - r;
      stadium[static_cast<size_t>(y) * pw + x] = dx * dx + dy * dy <= r * r ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
  ASSERT_TRUE(eng::writePng(dir + "/Sprites/stadium.png", pw, ph, stadium));
  std::string assets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto canvas = eng::Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto plate = canvasChild(canvas.get(), {0, 0}, {264, 48})->addComponent<eng::Image>();  // 132 x 24 pixels
  plate->sprite = "Sprites/stadium";
  plate->slice = 32;  // 16 pixels: more than half its height
  screen.draw();
  const int left = W / 2 - 66, top = H / 2 - 12;
  auto lit = [&](int x, int y) { return screen.pixel(x, y).r > 0.5f; };
  ASSERT_TRUE(lit(W / 2, H / 2));
  int alongTop = 0, downSide = 0;
  while (alongTop < 66 && !lit(left + alongTop, top)) ++alongTop;
  while (downSide < 12 && !lit(left, top + downSide)) ++downSide;
  EXPECT_NEAR(alongTop, downSide, 1) << "the end is squashed";
  EXPECT_GT(alongTop, 4);  // and rounded at all
  eng::Paths::setAssetsDir(assets);
}

}  // namespace
#endif
