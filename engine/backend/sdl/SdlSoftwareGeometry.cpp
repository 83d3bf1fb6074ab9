/*
 * Rewrites a triangle list so that each triangle's area times its texel coordinate stays within an
 * integer budget. fitTrianglesForSoftware empties the outputs and hands the triangles to emit,
 * which drops one, appends it, or splits it in four and calls itself on the parts. Corners are not
 * shared in the output.
 */
#include "engine/backend/sdl/SdlSoftwareGeometry.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// The rasteriser works on pixel coordinates doubled (one bit of fraction), so its doubled area is four times
// the pixels' one. Half of int's range stays as margin for the rounding of the corners.
constexpr double kIntBudget = 1073741824.0;  // 2^30
constexpr float kMaxExtent = 8192;           // pixels: products of two spans stay far inside int
constexpr int kMaxDepth = 20;

struct Fit {
  int texW, texH, w, h;
  std::vector<SDL_Vertex>* verts;
  std::vector<int>* indices;
};

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  return {{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
          {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
          {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

// The extra texel keeps the reach at 1 or more, even for a corner at the texture's origin.
double texelReach(const Fit& f, const SDL_Vertex& v) {
  return std::max(std::fabs(v.tex_coord.x) * f.texW, std::fabs(v.tex_coord.y) * f.texH) + 1.0;
}

void emit(const Fit& f, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
  const SDL_Vertex* t[3] = {&a, &b, &c};
  float minX = a.position.x, maxX = a.position.x, minY = a.position.y, maxY = a.position.y;
  for (const SDL_Vertex* v : t) {
    if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y)) return;
    minX = std::min(minX, v->position.x);
    maxX = std::max(maxX, v->position.x);
    minY = std::min(minY, v->position.y);
    maxY = std::max(maxY, v->position.y);
  }
  // Parts of a split triangle are tested again, so the off-target areas of a huge one fall away
  // early.
  if (maxX < 0 || maxY < 0 || minX > static_cast<float>(f.w) || minY > static_cast<float>(f.h)) return;
  double doubledArea = std::fabs((static_cast<double>(b.position.x) - a.position.x) * (c.position.y - a.position.y) -
                                 (static_cast<double>(b.position.y) - a.position.y) * (c.position.x - a.position.x));
  // Legs of 1000 and 500 give 2,000,000 here. A reach of 513 makes 1,026,000,000, which fits; a
  // reach of 601 does not, and each quarter then has 500,000.
  double fixedArea = doubledArea * 4;
  // The corner whose texel coordinates are smallest goes last.
  int last = 0;
  for (int i = 1; i < 3; ++i)
    if (texelReach(f, *t[i]) < texelReach(f, *t[last])) last = i;
  bool fits = fixedArea <= kIntBudget && fixedArea * texelReach(f, *t[last]) <= kIntBudget &&
              maxX - minX <= kMaxExtent && maxY - minY <= kMaxExtent;
  if (fits) {
    int base = static_cast<int>(f.verts->size());
    // Rotates the corners rather than swapping two, which keeps the winding: last = 0 gives b, c,
    // a.
    for (int i = 1; i <= 3; ++i) f.verts->push_back(*t[(last + i) % 3]);
    for (int i = 0; i < 3; ++i) f.indices->push_back(base + i);
    return;
  }
  // Still too large at the limit: it is left out, since passing it on would break the budget.
  if (depth >= kMaxDepth) return;
  // Triangles that both split a shared edge get the same midpoint, so no gap opens between them.
  SDL_Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
  emit(f, a, ab, ca, depth + 1);
  emit(f, ab, b, bc, depth + 1);
  emit(f, ca, bc, c, depth + 1);
  emit(f, ab, bc, ca, depth + 1);
}
}  // namespace

void fitTrianglesForSoftware(const SDL_Vertex* verts, const int* indices, int indexCount, int texW, int texH, int w,
                             int h, std::vector<SDL_Vertex>& outVerts, std::vector<int>& outIndices) {
  outVerts.clear();
  outIndices.clear();
  Fit f{std::max(texW, 1), std::max(texH, 1), w, h, &outVerts, &outIndices};
  for (int i = 0; i + 2 < indexCount; i += 3)
    emit(f, verts[indices[i]], verts[indices[i + 1]], verts[indices[i + 2]], 0);
}

}  // namespace eng
