/*
 * Opens a real SDL window on a small hand-built scene and proves that a click from outside the
 * process reaches a button in it. The run callback resets the engine, builds the scene and adds a
 * frame step that drives the rest by counting frames. At frame 20 the step has xdotool click the
 * button, whose handler swaps the two panels; once the second panel is found, it asks for a
 * picture and soon stops the loop. The log, the frame of the change and both picture files are
 * judged after the run has returned.
 */
#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/sdl/SdlApp.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "tests/support/Fixtures.h"

namespace {
using eng::Object;
using eng::Ref;

Ref<Object> rectChild(Object* parent, const char* name, eng::Vec2 pos, eng::Vec2 size) {
  auto o = Object::create(name, parent);
  o->transform.isRect = true;
  o->transform.anchoredPosition = pos;
  o->transform.sizeDelta = size;
  return o;
}

// The rectangle gets no size of its own: anchors at opposite corners with a zero sizeDelta stretch
// it over its parent.
void label(Object* parent, const char* text, int size) {
  auto o = rectChild(parent, "Text", {0, 0}, {0, 0});
  o->transform.anchorMin = {0, 0};
  o->transform.anchorMax = {1, 1};
  auto t = o->addComponent<eng::Text>();
  t->text = text;
  t->fontSize = size;
}

// A tilted stage with four lanes and a few notes, and a canvas with two panels: the first has a button
// that shows the second.
void buildScene() {
  auto cam = Object::create("GameCam");
  cam->transform.localPosition = {0, 7, -6};
  cam->transform.localEulerAngles = {40.84f, 0, 0};
  auto c = cam->addComponent<eng::Camera>();
  // Turns a wanted view width of 17.9 into half a height: at an aspect of 16:9 this gives about
  // 5.03.
  c->orthographicSize = 17.9f / eng::Camera().aspect() / 2;
  const eng::Color lanes[] = {
      {0.2f, 0.8f, 0.2f, 1}, {0.9f, 0.2f, 0.2f, 1}, {0.95f, 0.85f, 0.2f, 1}, {0.2f, 0.4f, 0.95f, 1}};
  for (int i = 0; i < 4; ++i) {
    float x = -3.0f + 2.0f * static_cast<float>(i);
    auto lane = Object::create("lane");
    lane->transform.localPosition = {x, 0, 6};
    lane->transform.localScale = {1.6f, 1, 14};
    auto r = lane->addComponent<eng::MeshRenderer>();
    r->meshName = "lane";
    r->sharedMaterial = std::make_shared<eng::Material>();
    r->sharedMaterial->setColor({0.35f, 0.35f, 0.4f, 1});
    for (int n = 0; n < 3; ++n) {
      auto note = Object::create("note");
      // Each lane starts one unit further away than the one before, so the notes form slanted
      // rows: z is 1.5, 5 and 8.5 in the first lane, 4.5, 8 and 11.5 in the last. The small y
      // lifts them off the lanes at height 0.
      note->transform.localPosition = {x, 0.05f, 1.5f + 3.5f * static_cast<float>(n) + static_cast<float>(i)};
      note->transform.localScale = {1.3f, 1, 1.3f};
      auto nr = note->addComponent<eng::MeshRenderer>();
      nr->meshName = "note";
      nr->sortingOrder = 1;
      // One material per note, since setColor on a shared one would recolour the others too.
      nr->sharedMaterial = std::make_shared<eng::Material>();
      nr->sharedMaterial->setColor(lanes[i]);
    }
  }
  auto canvas = Object::create("Canvas");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto first = rectChild(canvas.get(), "uiFirst", {0, 180}, {700, 160});
  first->addComponent<eng::Image>()->color = {0, 0, 0, 0.6f};
  label(first.get(), "RiffDuel <window test>", 40);
  auto second = rectChild(canvas.get(), "uiSecond", {0, 180}, {700, 160});
  second->addComponent<eng::Image>()->color = {0.1f, 0.5f, 0.1f, 0.8f};
  label(second.get(), "Second screen", 40);
  // Must start hidden: the test takes the moment this panel can be found as proof of the click.
  second->setActive(false);
  auto btn = rectChild(first.get(), "btnNext", {0, -140}, {260, 80});
  btn->addComponent<eng::Image>()->color = {0.95f, 0.6f, 0.1f, 1};
  label(btn.get(), "Next", 32);
  // Plain pointers keep the handler from holding a Ref to the panel its own button sits in. They
  // are good only while the scene exists.
  Object* f = first.get();
  Object* s = second.get();
  btn->addComponent<eng::Button>()->onClick = [f, s] {
    f->setActive(false);
    s->setActive(true);
  };
}

std::string shotDir() {
  const char* d = std::getenv("RD_SCREENSHOT_DIR");
  std::string dir = d && *d ? d : rdtest::tempDir("desktop");
  std::filesystem::create_directories(dir);
  return dir;
}

// Looks at bytes 1 to 3 of the eight-byte signature and at nothing of the image. A missing file or
// one under eight bytes leaves the stream failed and gives false.
bool isPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in && std::string(sig + 1, 3) == "PNG";
}

TEST(DesktopWindow, ShowsTheSceneAndAClickInTheRealWindowChangesTheScreen) {
  // Real windows and a moving pointer: only when run through ctest's virtual display.
  if (!std::getenv("RD_DESKTOP_TEST")) GTEST_SKIP() << "runs as desktop.window_under_xvfb";
  ASSERT_TRUE(eng::SdlApp::displayAvailable());
  std::string dir = shotDir();
  eng::Log::startCapture();
  eng::SdlOptions opt;
  opt.title = "RiffDuel window test";
  opt.logScreen = true;
  opt.maxFrames = 900;  // a bound, should xdotool never reach the window
  opt.screenshotPath = dir + "/desktop-first.png";
  opt.screenshotFrames = 10;
  long frame = 0, changedAt = -1;
  int rc = eng::SdlApp::run(opt, [&] {
    eng::Engine::reset();
    buildScene();
    eng::Engine::addFrameStep(
        eng::Engine::AfterHooks, 100,
        [&] {
          ++frame;
          if (frame == 20) {
            auto centre = eng::RectLayout::screenCenter(*eng::findObject("Canvas/uiFirst/btnNext"));
            // A failed ASSERT here leaves only this call of the step, not the test; the loop runs
            // on to maxFrames.
            ASSERT_TRUE(centre.has_value());
            int x = static_cast<int>(std::lround(centre->x));
            // Layout counts y from the bottom, the window from the top: in a window 720 high, 400
            // becomes 320.
            int y = static_cast<int>(std::lround(static_cast<float>(eng::Screen::height()) - centre->y));
            // --sync waits for a window of this title, and %1 is the first one found. The closing
            // & lets the frame loop go on meanwhile, so the result of system only tells that the
            // shell started, not that the click arrived.
            std::string cmd = "xdotool search --sync --name '" + opt.title + "' mousemove --window %1 " +
                              std::to_string(x) + " " + std::to_string(y) + " click 1 &";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
          }
          if (changedAt < 0 && eng::findObject("Canvas/uiSecond")) {
            changedAt = frame;
            eng::SdlApp::requestScreenshot(dir + "/desktop-after-click.png");
          }
          // Leaves frames for the requested picture to be written: a change at frame 50 stops the
          // loop at 53.
          if (changedAt >= 0 && frame > changedAt + 2) eng::SdlApp::stop();
        },
        "test.desktop");
  });
  // The step refers to locals of this test, so it must not outlive them.
  eng::Engine::removeFrameStep("test.desktop");
  eng::Log::stopCapture();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(eng::Log::contains("screen: Canvas/uiFirst"));
  EXPECT_TRUE(eng::Log::contains("screen: Canvas/uiSecond"));
  // Fails both when the panel never showed (-1) and when it showed before the click was sent.
  EXPECT_GT(changedAt, 20) << "the click never changed the screen";
  EXPECT_TRUE(isPng(dir + "/desktop-first.png"));
  EXPECT_TRUE(isPng(dir + "/desktop-after-click.png"));
  eng::Engine::reset();
}

}  // namespace
#endif
