/*
 * Builds the stage's basic shapes in code and hands them out by name. Each shape lies flat in the
 * XZ plane, centred on the origin and one unit across, so texture coordinates are simply x and z
 * plus 0.5. Small helpers append vertices and indices to a mesh, shape functions combine them, and
 * a table maps names to those functions. A shape is built on first request and shared from then
 * on.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace eng {
namespace {

// Every triangle has one colour: a software rasteriser fills flat triangles many times faster than
// shaded ones, and the stage's look needs no gradients.
void quad(Mesh& m, float x0, float x1, float z0, float z1, Color c) {
  // Indices count from the start of the mesh, so each quad offsets its own by the vertices already
  // there. This lets one mesh hold several quads.
  int b = static_cast<int>(m.vertices.size());
  m.vertices.push_back({{x0, 0, z0}, c, {x0 + 0.5f, z0 + 0.5f}});
  m.vertices.push_back({{x1, 0, z0}, c, {x1 + 0.5f, z0 + 0.5f}});
  m.vertices.push_back({{x1, 0, z1}, c, {x1 + 0.5f, z1 + 0.5f}});
  m.vertices.push_back({{x0, 0, z1}, c, {x0 + 0.5f, z1 + 0.5f}});
  // Two triangles over the b to b + 2 diagonal, wound so that (second - first) x (third - first)
  // points up along +Y. The other helpers keep the same winding.
  m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

// A fan of `sides` triangles around a centre vertex, adding sides + 1 vertices.
void disc(Mesh& m, float radius, float y, int sides, Color c) {
  int centre = static_cast<int>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, c, {0.5f, 0.5f}});
  for (int i = 0; i < sides; ++i) {
    float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
    float x = radius * std::cos(a), z = radius * std::sin(a);
    m.vertices.push_back({{x, y, z}, c, {x + 0.5f, z + 0.5f}});
  }
  // The modulo closes the rim: with 12 sides, i = 11 gives (11 + 1) % 12 = 0 and joins the last
  // corner to the first.
  for (int i = 0; i < sides; ++i)
    m.indices.insert(m.indices.end(), {centre, centre + 1 + (i + 1) % sides, centre + 1 + i});
}

Mesh lane() {
  Mesh m;
  m.name = "lane";
  // Darker rims, and a body that fades out in steps towards the far end.
  const int steps = 4;
  // Each step is a quarter of the length with its own alpha: 1, 0.8, 0.6, 0.4. For i = 2, z runs
  // from 0 to 0.25 at alpha 0.6.
  for (int i = 0; i < steps; ++i) {
    float z0 = -0.5f + static_cast<float>(i) / steps, z1 = z0 + 1.0f / steps;
    float a = 1.0f - 0.2f * static_cast<float>(i);
    quad(m, -0.5f, -0.42f, z0, z1, {0.55f, 0.55f, 0.55f, a});
    quad(m, -0.42f, 0.42f, z0, z1, {1, 1, 1, a});
    quad(m, 0.42f, 0.5f, z0, z1, {0.55f, 0.55f, 0.55f, a});
  }
  return m;
}

Mesh gem() {
  Mesh m;
  m.name = "note";
  disc(m, 0.5f, 0, 12, {0.7f, 0.7f, 0.7f, 1});
  // The brighter inner disc sits 0.02 higher, so the two do not share a plane where they overlap.
  disc(m, 0.3f, 0.02f, 12, {1, 1, 1, 1});
  return m;
}

Mesh holdTrail() {
  Mesh m;
  m.name = "holdTrail";
  quad(m, -0.5f, -0.2f, -0.5f, 0.5f, {0.6f, 0.6f, 0.6f, 0.85f});
  quad(m, -0.2f, 0.2f, -0.5f, 0.5f, {1, 1, 1, 0.85f});
  quad(m, 0.2f, 0.5f, -0.5f, 0.5f, {0.6f, 0.6f, 0.6f, 0.85f});
  return m;
}

Mesh lightBand() {
  Mesh m;
  m.name = "lightBand";
  const int steps = 3;
  // Alpha falls by a third per step, 1, 2/3, 1/3, so the far step is still faintly visible.
  for (int i = 0; i < steps; ++i) {
    float z0 = -0.5f + static_cast<float>(i) / steps;
    quad(m, -0.5f, 0.5f, z0, z0 + 1.0f / steps, {1, 1, 1, 1.0f - static_cast<float>(i) / steps});
  }
  return m;
}

Mesh ring() {
  Mesh m;
  m.name = "ring";
  const int sides = 28;
  const float outer = 0.5f, inner = 0.38f;
  // Every segment has four vertices of its own, so the ring comes to 112 vertices and 56
  // triangles.
  for (int i = 0; i < sides; ++i) {
    float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / sides;
    float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / sides;
    int b = static_cast<int>(m.vertices.size());
    // The corners go round the segment, out along the outer edge and back along the inner one,
    // because the index pattern below expects them in perimeter order.
    for (auto [r, a] : {std::pair{outer, a0}, {outer, a1}, {inner, a1}, {inner, a0}}) {
      float x = r * std::cos(a), z = r * std::sin(a);
      m.vertices.push_back({{x, 0, z}, {1, 1, 1, 1}, {x + 0.5f, z + 0.5f}});
    }
    m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
  return m;
}

// A few large shapes whose light fades across them: the colour runs between the corners.
void gradientQuad(Mesh& m, float x0, float x1, float z0, float z1, float a00, float a10, float a01, float a11) {
  // In the alpha names the first digit picks x0 or x1 and the second z0 or z1. Vertices go round
  // the quad, so a11 is used before a01 although the parameters list a01 first.
  int b = static_cast<int>(m.vertices.size());
  m.vertices.push_back({{x0, 0, z0}, {1, 1, 1, a00}, {x0 + 0.5f, z0 + 0.5f}});
  m.vertices.push_back({{x1, 0, z0}, {1, 1, 1, a10}, {x1 + 0.5f, z0 + 0.5f}});
  m.vertices.push_back({{x1, 0, z1}, {1, 1, 1, a11}, {x1 + 0.5f, z1 + 0.5f}});
  m.vertices.push_back({{x0, 0, z1}, {1, 1, 1, a01}, {x0 + 0.5f, z1 + 0.5f}});
  m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
}

Mesh fade() {
  Mesh m;
  m.name = "fade";
  // Opaque at z = -0.5 and fully transparent at z = 0.5.
  gradientQuad(m, -0.5f, 0.5f, -0.5f, 0.5f, 1, 1, 0, 0);
  return m;
}

Mesh beam() {
  Mesh m;
  m.name = "beam";
  // Across the near edge alpha runs 0, 0.8, 0.8, 0, and the whole far edge is 0. Neighbouring
  // strips use equal alphas at x = -0.15 and x = 0.15, so no step shows where they meet.
  gradientQuad(m, -0.5f, -0.15f, -0.5f, 0.5f, 0, 0.8f, 0, 0);
  gradientQuad(m, -0.15f, 0.15f, -0.5f, 0.5f, 0.8f, 0.8f, 0, 0);
  gradientQuad(m, 0.15f, 0.5f, -0.5f, 0.5f, 0.8f, 0, 0, 0);
  return m;
}

Mesh plain() {
  Mesh m;
  m.name = "quad";
  quad(m, -0.5f, 0.5f, -0.5f, 0.5f, {1, 1, 1, 1});
  return m;
}

using Maker = std::function<Mesh()>;
// The key here is what Mesh::builtin looks up, and it can differ from the function's name: "note"
// is made by gem. A new shape needs an entry here to be found.
const std::map<std::string, Maker, std::less<>>& makers() {
  static const std::map<std::string, Maker, std::less<>> m{
      {"quad", plain},          {"lane", lane}, {"note", gem},  {"holdTrail", holdTrail},
      {"lightBand", lightBand}, {"ring", ring}, {"fade", fade}, {"beam", beam}};
  return m;
}
}  // namespace

// Later calls for a name return the same object, which is const because all its users share it. An
// unknown name gives null and is not remembered.
std::shared_ptr<const Mesh> Mesh::builtin(std::string_view name) {
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  auto mk = makers().find(name);
  if (mk == makers().end()) return nullptr;
  auto mesh = std::make_shared<const Mesh>(mk->second());
  made.emplace(std::string(name), mesh);
  return mesh;
}

// Names come out in the map's sorted order, "beam" first and "ring" last, without building any
// mesh.
std::vector<std::string> Mesh::builtinNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : makers()) out.push_back(k);
  return out;
}

}  // namespace eng
