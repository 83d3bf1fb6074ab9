#pragma once
#include <cstdint>
#include <vector>

namespace eng {

// The part of a texture that can show, as triangles in texture coordinates (0 to 1): a strip of bands down
// the texture, each band a trapezoid wide enough for every texel of some alpha in it, with a texel to spare on
// each side so that filtering outside it meets only transparent texels. Bands share their edges' corners, so
// the triangles tile the strip without a pixel drawn twice. Drawn in place of the whole quad, a mostly clear
// sprite (a ray, a glow) covers only the pixels its texels can reach.
struct TextureHull {
  struct Point {
    float x, y;
  };
  std::vector<Point> uv;
  std::vector<int> indices;  // three a triangle
  bool empty() const { return indices.empty(); }
};

// The hull of a picture of w x h ARGB words (alpha in the top byte), in at most `bands` bands; empty when
// every texel is clear.
TextureHull hullOf(const uint32_t* argb, int w, int h, int bands = 16);

}  // namespace eng
