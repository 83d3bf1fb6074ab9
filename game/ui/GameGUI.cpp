/*
 * Boot measures the screen and finds the canvases, and the loader and the coordinate mapping then
 * work from those shared values. Loading picks a canvas by panel name, places the new object under
 * it and initialises its widget. Boot has to come first: before it the canvas references are empty
 * and screenToGUI returns pixels unchanged. A reset returns to that state.
 */
#include "ui/GameGUI.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "ui/uiWidget.h"

namespace {
bool onLoadingCanvas(const std::string& n) {
  return n == "uiLoad" || n == "uiMaintenance" || n == "uiTrailerTransition" || n == "uiTraceLog";
}

const bool kHooked = (eng::Engine::onReset([] { GameGUI::reset(); }, "game.gui"), true);
}  // namespace

void GameGUI::boot() {
  float w = static_cast<float>(eng::Screen::width());
  float h = static_cast<float>(eng::Screen::height());
  // Width alone sets the factor for both axes: at 568 pixels it is 2 and ScreenMX is 284, so pixel
  // x 568 maps to (568 - 284) * 2 = 568.
  ScaleFactor = 1136.0f / w;
  ScreenMX = w * 0.5f;
  ScreenMY = h * 0.5f;
  CanvasRoot = eng::findObject("Canvas GUI");
  LoadCanvas = eng::findObject("Canvas Loading");
  WarnCanvas = eng::findObject("Canvas Warning");
}

eng::Ref<uiWidget> GameGUI::load(const std::string& name, float posx, float posy, int index) {
  auto t = eng::Resources::load("GUI/" + name);
  if (!t) return {};
  eng::Ref<eng::Object> canvas = onLoadingCanvas(name) ? LoadCanvas : name == "uiWarning" ? WarnCanvas : CanvasRoot;
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*t, canvas.get());
  if (!o) return {};
  o->transform.anchoredPosition = {posx, posy};
  o->transform.localScale = eng::Vec3::one();
  // A negative index leaves the panel at the place among its siblings that instantiation gave it.
  if (index >= 0) o->setSiblingIndex(index);
  eng::Ref<uiWidget> w = o->getComponent<uiWidget>();
  // Without a uiWidget on its root the object still stays on the canvas, but the caller gets an
  // empty Ref.
  if (w) w->initWidget();
  return w;
}

eng::Vec2 GameGUI::screenToGUI(eng::Vec2 pos) { return screenToGUI(pos.x, pos.y); }

eng::Vec2 GameGUI::screenToGUI(float px, float py) {
  return {(px - ScreenMX) * ScaleFactor, (py - ScreenMY) * ScaleFactor};
}

void GameGUI::disableAll() {
  eng::Log::write("GameGUI.disableAll");
  if (!CanvasRoot) return;
  // This list holds its own references, so the children stay alive through the loop. Panels on the
  // loading and warning canvases are not touched.
  std::vector<std::shared_ptr<eng::Object>> kids = CanvasRoot->children();
  for (auto& k : kids) {
    eng::Ref<uiWidget> w = k->getComponent<uiWidget>();
    if (!w) continue;
    // Dereferencing gives the panel's actual class, so the log names that class and not the base,
    // if it is registered.
    const eng::ClassInfo* info = eng::Registry::byType(typeid(*w.get()));
    eng::Log::write("Force disable GUI >> " + k->name + " (" + (info ? info->name : std::string("uiWidget")) + ")");
    w->disable();
  }
}

void GameGUI::reset() {
  ScaleFactor = 1;
  ScreenMX = ScreenMY = 0;
  CanvasRoot = {};
  LoadCanvas = {};
  WarnCanvas = {};
}
