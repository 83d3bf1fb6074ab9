#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlTextureHull.h"
#include "engine/render/ParticleSystem.h"

namespace {

struct Picture {
  std::string name;
  int w, h;
  std::vector<uint32_t> argb;
};

Picture shape(const char* name, int n = 64) {
  Picture p{name, n, n, std::vector<uint32_t>(static_cast<size_t>(n) * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / n * 2 - 1, v = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float a = eng::ParticleShapes::coverage(name, u, v);
      auto alpha = static_cast<uint32_t>(a <= 0 ? 0 : a >= 1 ? 255 : a * 255.0f + 0.5f);
      p.argb[static_cast<size_t>(y) * n + x] = (alpha << 24) | 0xFFFFFFu;
    }
  return p;
}

// A picture of clear texels with a few of some alpha, drawn as '#' in rows of text.
Picture drawn(std::string name, std::vector<std::string> rows) {
  Picture p{std::move(name), static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string& r : rows)
    for (char c : r) p.argb.push_back(c == '#' ? 0x10FFFFFFu : 0x00FFFFFFu);
  return p;
}

// How many of the hull's triangles hold a point (u, v) in texture coordinates.
int coverCount(const eng::TextureHull& hull, float u, float v) {
  int n = 0;
  for (size_t i = 0; i + 2 < hull.indices.size(); i += 3) {
    const eng::TextureHull::Point &a = hull.uv[static_cast<size_t>(hull.indices[i])],
                                  &b = hull.uv[static_cast<size_t>(hull.indices[i + 1])],
                                  &c = hull.uv[static_cast<size_t>(hull.indices[i + 2])];
    auto side = [&](const eng::TextureHull::Point& p, const eng::TextureHull::Point& q) {
      return (q.x - p.x) * (v - p.y) - (q.y - p.y) * (u - p.x);
    };
    if (u < std::min({a.x, b.x, c.x}) || u > std::max({a.x, b.x, c.x}) || v < std::min({a.y, b.y, c.y}) ||
        v > std::max({a.y, b.y, c.y}))
      continue;
    float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++n;
  }
  return n;
}

// Drawn in place of the whole quad, the hull must reach every point where filtering reads a texel of some
// alpha (within a texel of its centre, both ways), hold no point twice (an added light would double) and stay
// inside the texture (the quad's own pixels).
TEST(SdlTextureHull, HoldsEveryPointFilteringReadsLightAtOnceAndStaysInsideTheTexture) {
  std::vector<Picture> pictures;
  for (const char* s : {"ray", "glow", "star", "spark", "ring", "smoke", "square"}) pictures.push_back(shape(s));
  pictures.push_back(drawn("two blobs apart", {"........", ".##.....", "........", "........", "........", "........",
                                               ".....##.", "....###."}));
  pictures.push_back(drawn("one texel in a corner", {"#...", "....", "...."}));
  pictures.push_back(drawn("a full row", {"....", "####", "...."}));
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    eng::TextureHull hull = eng::hullOf(p.argb.data(), p.w, p.h);
    ASSERT_FALSE(hull.empty());
    for (const eng::TextureHull::Point& uv : hull.uv) {
      EXPECT_GE(uv.x, 0.0f);
      EXPECT_LE(uv.x, 1.0f);
      EXPECT_GE(uv.y, 0.0f);
      EXPECT_LE(uv.y, 1.0f);
    }
    // Sample points off the texel grid's halves, where the hull's corners lie.
    constexpr int kPerTexel = 3;
    int doubled = 0, missed = 0;
    for (int j = 0; j < p.h * kPerTexel; ++j)
      for (int i = 0; i < p.w * kPerTexel; ++i) {
        float s = (static_cast<float>(i) + 0.43f) / kPerTexel, t = (static_cast<float>(j) + 0.43f) / kPerTexel;
        int n = coverCount(hull, s / static_cast<float>(p.w), t / static_cast<float>(p.h));
        doubled += n > 1;
        bool reads = false;
        for (int y = std::max(0, static_cast<int>(t) - 1); !reads && y <= std::min(p.h - 1, static_cast<int>(t) + 1);
             ++y)
          for (int x = std::max(0, static_cast<int>(s) - 1); x <= std::min(p.w - 1, static_cast<int>(s) + 1); ++x)
            if ((p.argb[static_cast<size_t>(y) * p.w + x] >> 24) && std::fabs(s - (x + 0.5f)) < 1 &&
                std::fabs(t - (y + 0.5f)) < 1) {
              reads = true;
              break;
            }
        missed += reads && n == 0;
      }
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(missed, 0);
  }
}

TEST(SdlTextureHull, ARayIsCutToAFractionOfItsSquareAndAClearPictureToNothing) {
  Picture ray = shape("ray");
  eng::TextureHull hull = eng::hullOf(ray.argb.data(), ray.w, ray.h);
  double area = 0;
  for (size_t i = 0; i + 2 < hull.indices.size(); i += 3) {
    const eng::TextureHull::Point &a = hull.uv[static_cast<size_t>(hull.indices[i])],
                                  &b = hull.uv[static_cast<size_t>(hull.indices[i + 1])],
                                  &c = hull.uv[static_cast<size_t>(hull.indices[i + 2])];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  EXPECT_LT(area, 0.25);  // its bounding box alone is 0.28 of the square
  std::vector<uint32_t> clear(16, 0x00FFFFFFu);
  EXPECT_TRUE(eng::hullOf(clear.data(), 4, 4).empty());
}

}  // namespace
#endif
