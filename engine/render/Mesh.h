#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/Vec.h"

namespace eng {

struct Vertex {
  Vec3 position;
  Color color;  // multiplied with the material's colour
  Vec2 uv;
};

// Triangles in the object's local space, as a backend draws them. Most shapes give each triangle one colour
// (a software rasteriser fills flat triangles fastest); "fade" and "beam" let it run between corners.
struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<int> indices;  // three per triangle

  // The stage's shapes, made once and shared. All lie on the floor (the x-z plane, y up) and span one unit
  // in x and z around the origin, so a transform's scale sets their size:
  //   "quad"      a plain square
  //   "lane"      a lane strip, darker at its edges, fading out at the far end
  //   "note"      a rounded gem
  //   "holdTrail" a strip, brighter along its middle
  //   "lightBand" a glow, brightest at the hit line end, fading away from it
  //   "ring"      a thin circle, a lane's target on the hit line
  //   "fade"      a square whose light fades smoothly from its near edge (z -0.5) to its far edge
  //   "beam"      a strip of light, brightest along its middle at the near edge, fading out to the far edge
  // Unknown names give nullptr.
  static std::shared_ptr<const Mesh> builtin(std::string_view name);
  static std::vector<std::string> builtinNames();
};

}  // namespace eng
