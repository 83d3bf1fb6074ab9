#pragma once

namespace eng {
class Object;
}

struct Utility {
  // Moves the object and all its descendants to the render layer, parents before their children.
  static void setLayer(eng::Object* go, int layer);
};
