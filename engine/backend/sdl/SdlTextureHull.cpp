#include "engine/backend/sdl/SdlTextureHull.h"

#include <algorithm>
#include <climits>

namespace eng {

TextureHull hullOf(const uint32_t* argb, int w, int h, int bands) {
  TextureHull hull;
  if (!argb || w <= 0 || h <= 0) return hull;
  // Each texel row's texels of some alpha, first and one past the last.
  std::vector<int> first(static_cast<size_t>(h), INT_MAX), last(static_cast<size_t>(h), INT_MIN);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (argb[static_cast<size_t>(y) * w + x] >> 24) {
        first[static_cast<size_t>(y)] = std::min(first[static_cast<size_t>(y)], x);
        last[static_cast<size_t>(y)] = x + 1;
      }
  // What a strip of one texel's height at edge row r must hold: the texels of the rows that filtering reads
  // there (r - 1 to r + 1), each with the half texel around it where filtering still reads it. In doubled
  // texel units, so that half texels are whole numbers.
  std::vector<int> lo(static_cast<size_t>(h), INT_MAX), hi(static_cast<size_t>(h), INT_MIN);
  int top = h, bottom = 0;
  for (int r = 0; r < h; ++r)
    for (int y = std::max(0, r - 1); y <= std::min(h - 1, r + 1); ++y) {
      if (first[static_cast<size_t>(y)] == INT_MAX) continue;
      lo[static_cast<size_t>(r)] =
          std::min(lo[static_cast<size_t>(r)], std::max(0, 2 * first[static_cast<size_t>(y)] - 1));
      hi[static_cast<size_t>(r)] =
          std::max(hi[static_cast<size_t>(r)], std::min(2 * w, 2 * last[static_cast<size_t>(y)] + 1));
      top = std::min(top, r);
      bottom = std::max(bottom, r + 1);
    }
  if (top >= bottom) return hull;
  bands = std::max(1, std::min(bands, bottom - top));
  // Band b spans edge rows [edge[b], edge[b + 1]); its left and right over all of its rows.
  std::vector<int> edge(static_cast<size_t>(bands) + 1);
  for (int b = 0; b <= bands; ++b) edge[static_cast<size_t>(b)] = top + (bottom - top) * b / bands;
  std::vector<int> left(static_cast<size_t>(bands), INT_MAX), right(static_cast<size_t>(bands), INT_MIN);
  for (int b = 0; b < bands; ++b)
    for (int r = edge[static_cast<size_t>(b)]; r < edge[static_cast<size_t>(b) + 1]; ++r) {
      left[static_cast<size_t>(b)] = std::min(left[static_cast<size_t>(b)], lo[static_cast<size_t>(r)]);
      right[static_cast<size_t>(b)] = std::max(right[static_cast<size_t>(b)], hi[static_cast<size_t>(r)]);
    }
  // An edge between two bands is as wide as the wider of them needs: the straight sides of each trapezoid,
  // running between its two edges, then lie outside all of its texels.
  const float fw = 2.0f * static_cast<float>(w), fh = static_cast<float>(h);
  std::vector<int> at(static_cast<size_t>(bands) + 1, -1);  // the left corner's index of each edge, once made
  auto corner = [&](int e) {
    if (at[static_cast<size_t>(e)] >= 0) return at[static_cast<size_t>(e)];
    int l = INT_MAX, r = INT_MIN;
    for (int b : {e - 1, e})
      if (b >= 0 && b < bands && left[static_cast<size_t>(b)] <= right[static_cast<size_t>(b)]) {
        l = std::min(l, left[static_cast<size_t>(b)]);
        r = std::max(r, right[static_cast<size_t>(b)]);
      }
    float v = static_cast<float>(edge[static_cast<size_t>(e)]) / fh;
    at[static_cast<size_t>(e)] = static_cast<int>(hull.uv.size());
    hull.uv.push_back({static_cast<float>(l) / fw, v});
    hull.uv.push_back({static_cast<float>(r) / fw, v});
    return at[static_cast<size_t>(e)];
  };
  for (int b = 0; b < bands; ++b) {
    if (left[static_cast<size_t>(b)] > right[static_cast<size_t>(b)]) continue;  // no texel of alpha in it
    int t = corner(b), u = corner(b + 1);
    for (int i : {t, t + 1, u + 1, t, u + 1, u}) hull.indices.push_back(i);
  }
  return hull;
}

}  // namespace eng
