#include "engine/render/Mesh.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace eng {
namespace {

// A strip across x from -0.5 to 0.5 in `cols` columns and along z in `rows` rows, coloured by `shade`.
Mesh grid(const char* name, int cols, int rows, const std::function<Color(float u, float v)>& shade) {
  Mesh m;
  m.name = name;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
      m.vertices.push_back({{u - 0.5f, 0, v - 0.5f}, shade(u, v), {u, v}});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      int a = r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
      m.indices.insert(m.indices.end(), {a, d, b, b, d, e});
    }
  return m;
}

Mesh gem() {
  Mesh m;
  m.name = "note";
  const int n = 16;
  m.vertices.push_back({{0, 0.02f, 0}, {1, 1, 1, 1}, {0.5f, 0.5f}});
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / n;
    float x = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
    m.vertices.push_back({{x, 0, z}, {0.75f, 0.75f, 0.75f, 1}, {x + 0.5f, z + 0.5f}});
  }
  for (int i = 0; i < n; ++i) m.indices.insert(m.indices.end(), {0, 1 + (i + 1) % n, 1 + i});
  return m;
}

using Maker = std::function<Mesh()>;
const std::map<std::string, Maker, std::less<>>& makers() {
  static const std::map<std::string, Maker, std::less<>> m{
      {"quad", [] { return grid("quad", 1, 1, [](float, float) { return Color{}; }); }},
      {"lane",
       [] {
         return grid("lane", 4, 4, [](float u, float v) {
           float edge = (u == 0 || u == 1) ? 0.55f : 1.0f;
           return Color{edge, edge, edge, 1.0f - v * 0.8f};
         });
       }},
      {"note", gem},
      {"holdTrail",
       [] {
         return grid("holdTrail", 2, 1, [](float u, float) {
           float mid = u == 0.5f ? 1.0f : 0.6f;
           return Color{mid, mid, mid, 0.85f};
         });
       }},
      {"lightBand", [] { return grid("lightBand", 1, 2, [](float, float v) {
                           return Color{1, 1, 1, 1.0f - v};
                         }); }},
  };
  return m;
}
}  // namespace

std::shared_ptr<const Mesh> Mesh::builtin(std::string_view name) {
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  auto mk = makers().find(name);
  if (mk == makers().end()) return nullptr;
  auto mesh = std::make_shared<const Mesh>(mk->second());
  made.emplace(std::string(name), mesh);
  return mesh;
}

std::vector<std::string> Mesh::builtinNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : makers()) out.push_back(k);
  return out;
}

}  // namespace eng
