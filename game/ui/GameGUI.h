#pragma once
#include <string>

#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

class uiWidget;

// The root of the user interface: the three canvases, the screen size in the form that maps screen pixels
// to GUI units (1136 across, origin at the screen centre, y up), and the loader that makes every panel from
// its template "GUI/<name>".
struct GameGUI {
  static inline float ScaleFactor = 1;
  static inline float ScreenMX = 0;
  static inline float ScreenMY = 0;
  static inline eng::Ref<eng::Object> CanvasRoot;
  static inline eng::Ref<eng::Object> LoadCanvas;
  static inline eng::Ref<eng::Object> WarnCanvas;

  static void boot();
  // A new panel from "GUI/<name>" under its canvas, initialised; nothing when there is no such template.
  static eng::Ref<uiWidget> load(const std::string& name, float posx = 0, float posy = 0, int index = -1);
  static eng::Vec2 screenToGUI(eng::Vec2 pos);
  static eng::Vec2 screenToGUI(float px, float py);
  static void disableAll();
  static void reset();

  // The panel class's loader: activate() of every screen calls it with its own class name.
  template <class T>
  static eng::Ref<T> loadAs(const std::string& name) {
    return load(name).template as<T>();
  }
};
