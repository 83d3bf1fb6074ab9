#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/SdlDraw.h"
#include "engine/backend/sdl/SdlSoftwareGeometry.h"
#include "engine/backend/sdl/SdlTextureHull.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"

namespace eng {
namespace {
struct Item {
  Renderer* r;
  Pose pose;
  float depth;
};

// Reused from frame to frame so drawing allocates nothing once warm.
struct Batch {
  DrawTexture tex;
  size_t firstVert, firstIndex, indexCount;
  SDL_BlendMode mode;
};
// What one renderer (or one particle) added: drawn as an operation of its own, so that a frame that moves one
// note is drawn again around that note only.
struct Piece {
  size_t batch, firstVert, vertCount, firstIndex, indexCount;
};
struct Buffers {
  std::vector<Piece> pieces;
  std::vector<Item> items;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  std::vector<Batch> batches;
  std::vector<SDL_Vertex> fittedVerts;  // a textured batch made fit for the software renderer
  std::vector<int> fittedIndices;
};
Buffers& buf() {
  static Buffers b;
  return b;
}

const Mesh& spriteQuad() {
  static const Mesh m = [] {
    Mesh q;
    q.name = "sprite";
    q.vertices = {{{-0.5f, -0.5f, 0}, {}, {0, 1}},
                  {{0.5f, -0.5f, 0}, {}, {1, 1}},
                  {{0.5f, 0.5f, 0}, {}, {1, 0}},
                  {{-0.5f, 0.5f, 0}, {}, {0, 0}}};
    q.indices = {0, 1, 2, 0, 2, 3};
    return q;
  }();
  return m;
}

// The camera's view as a mapping from world points to target pixels (origin top left).
struct View {
  Vec3 pos, right, up, forward;
  float sx, sy, cx, cy;
  View(const Camera& cam, int w, int h) {
    Pose p = cam.pose();
    pos = p.position;
    right = p.rotation.right;
    up = p.rotation.up;
    forward = p.rotation.forward;
    float halfH = cam.orthographicSize;
    float halfW = halfH * static_cast<float>(w) / static_cast<float>(h);
    sx = 0.5f * static_cast<float>(w) / halfW;
    sy = 0.5f * static_cast<float>(h) / halfH;
    cx = 0.5f * static_cast<float>(w);
    cy = 0.5f * static_cast<float>(h);
  }
  SDL_FPoint toPixels(Vec3 world) const {
    Vec3 d = world - pos;
    return {cx + dot(d, right) * sx, cy - dot(d, up) * sy};
  }
  float depthOf(Vec3 world) const { return dot(world - pos, forward); }
};

// Closes the open batch: consecutive renderers with one texture go to the renderer as one call.
void closeBatch(Buffers& b) {
  if (b.batches.empty()) return;
  Batch& last = b.batches.back();
  last.indexCount = b.indices.size() - last.firstIndex;
}

void addPiece(Buffers& b, size_t firstVert, size_t firstIndex) {
  if (b.indices.size() == firstIndex) return;
  b.pieces.push_back(
      {b.batches.size() - 1, firstVert, b.verts.size() - firstVert, firstIndex, b.indices.size() - firstIndex});
}

void useBatch(Buffers& b, const DrawTexture& tex, SDL_BlendMode mode) {
  if (!b.batches.empty() && b.batches.back().tex.id == tex.id && b.batches.back().mode == mode) return;
  closeBatch(b);
  b.batches.push_back({tex, b.verts.size(), b.indices.size(), 0, mode});
}

// Each particle as a quad facing the camera: turned by its rotation, or with its height along its motion on
// the screen and stretched by its speed.
// `hulls`: a particle may be drawn as its texture's hull. Not on SDL's software renderer, whose triangles take
// their texels at whole texels from their corners, so that other corners would move the texels drawn.
void collectParticles(Buffers& b, const View& view, const ParticleSystem& ps, const DrawTexture& tex, const Pose& pose,
                      bool hulls) {
  useBatch(b, tex, ps.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  const float k = 3.14159265f / 180.0f;
  for (const Particle& p : ps.particles()) {
    float life = p.age / p.lifetime;
    float size = p.size * ps.sizeAt(life);
    Color c = ps.colorAt(life);
    if (size <= 0 || c.a <= 0) continue;
    Vec3 centre = ps.drawnInWorld() ? p.position : pose.apply(p.position);
    float w = size * ps.aspect.x, h = size * ps.aspect.y;
    Vec3 ax, ay;  // half extents across and along
    if (ps.alignToVelocity) {
      Vec3 vel = ps.drawnInWorld() ? p.velocity : pose.rotation.apply(p.velocity);
      float sx = dot(vel, view.right), sy = dot(vel, view.up);
      float m = std::sqrt(sx * sx + sy * sy);
      float ux = m > 1e-6f ? sx / m : 0, uy = m > 1e-6f ? sy / m : 1;
      h += ps.stretch * m;
      ay = view.right * (ux * h * 0.5f) + view.up * (uy * h * 0.5f);
      ax = view.right * (uy * w * 0.5f) - view.up * (ux * w * 0.5f);
    } else {
      float cr = std::cos(p.rotation * k), sr = std::sin(p.rotation * k);
      ax = view.right * (cr * w * 0.5f) + view.up * (sr * w * 0.5f);
      ay = view.up * (cr * h * 0.5f) - view.right * (sr * h * 0.5f);
    }
    SDL_Color col = toSdl(c);
    int base = static_cast<int>(b.verts.size());
    size_t firstIndex = b.indices.size();
    // The quad cut to the part of its texture that shows: a ray is a thin band across a large square.
    auto at = [&](float u, float v) { return view.toPixels(centre + ax * (2 * u - 1) + ay * (1 - 2 * v)); };
    // Cut finer to its hull where the shape is known: a ray's few texels of light cover far fewer pixels.
    if (tex.hull && hulls) {
      for (const TextureHull::Point& uv : tex.hull->uv) b.verts.push_back({at(uv.x, uv.y), col, {uv.x, uv.y}});
      for (int i : tex.hull->indices) b.indices.push_back(base + i);
      addPiece(b, static_cast<size_t>(base), firstIndex);
      continue;
    }
    b.verts.push_back({at(tex.u0, tex.v1), col, {tex.u0, tex.v1}});
    b.verts.push_back({at(tex.u1, tex.v1), col, {tex.u1, tex.v1}});
    b.verts.push_back({at(tex.u1, tex.v0), col, {tex.u1, tex.v0}});
    b.verts.push_back({at(tex.u0, tex.v0), col, {tex.u0, tex.v0}});
    for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
    addPiece(b, static_cast<size_t>(base), firstIndex);
  }
}
// A textured piece for SDL's software renderer: a quad that lies straight on the screen as a copy of its texels
// (the renderer's quick way), other triangles fitted to what its rasteriser can take.
void recordForSoftware(SdlGraphics& g, DrawList& list, Buffers& b, const Batch& batch, const Piece& piece) {
  const int* idx = b.indices.data() + piece.firstIndex;
  RectQuad q;
  if (piece.indexCount == 6 && asRectQuad(b.verts.data(), idx, 0, q)) {
    auto texel = [](float f, int size, int& out) {
      float t = f * static_cast<float>(size);
      out = static_cast<int>(std::lround(t));
      return std::fabs(t - static_cast<float>(out)) < 1e-3f;
    };
    int x0, y0, x1, y1;
    if (texel(std::min(q.u0, q.u1), batch.tex.w, x0) && texel(std::max(q.u0, q.u1), batch.tex.w, x1) &&
        texel(std::min(q.v0, q.v1), batch.tex.h, y0) && texel(std::max(q.v0, q.v1), batch.tex.h, y1) && x1 > x0 &&
        y1 > y0) {
      int flip = (q.u0 > q.u1 ? SDL_FLIP_HORIZONTAL : 0) | (q.v0 > q.v1 ? SDL_FLIP_VERTICAL : 0);
      g.copy(list, batch.tex, {x0, y0, x1 - x0, y1 - y0}, q.dst, q.color, batch.mode,
             static_cast<SDL_RendererFlip>(flip));
      return;
    }
  }
  fitTrianglesForSoftware(b.verts.data(), idx, static_cast<int>(piece.indexCount), batch.tex.w, batch.tex.h,
                          list.width(), list.height(), b.fittedVerts, b.fittedIndices);
  list.geometry(batch.tex, batch.mode, b.fittedVerts.data(), static_cast<int>(b.fittedVerts.size()),
                b.fittedIndices.data(), static_cast<int>(b.fittedIndices.size()));
}
}  // namespace

void collectStage(SdlGraphics& g, const Camera& cam, int w, int h) {
  Buffers& b = buf();
  b.verts.clear();
  b.indices.clear();
  b.batches.clear();
  b.pieces.clear();
  View view(cam, w, h);
  b.items.clear();
  for (Renderer* r : Renderer::all()) {
    if (!r->isActiveAndEnabled()) continue;
    const Object& o = r->gameObject();
    if (o.layer < 0 || o.layer > 31 || !(cam.cullingMask & (1u << o.layer))) continue;
    Pose pose = worldPose(o);
    float depth = view.depthOf(pose.position);
    if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
    b.items.push_back({r, pose, depth});
  }
  // Back to front: sorting order first, then the farthest first.
  std::stable_sort(b.items.begin(), b.items.end(), [](const Item& x, const Item& y) {
    if (x.r->sortingOrder != y.r->sortingOrder) return x.r->sortingOrder < y.r->sortingOrder;
    return x.depth > y.depth;
  });
  for (const Item& it : b.items) {
    const Mesh* mesh = nullptr;
    Color tint{1, 1, 1, 1};
    Vec3 scale{1, 1, 1};
    bool flipX = false, flipY = false;
    std::string_view texPath;
    const Material* mat = it.r->drawnMaterial();
    if (mat) texPath = mat->mainTexture;
    Pose pose = it.pose;
    if (auto* ps = dynamic_cast<ParticleSystem*>(it.r)) {
      if (ps->particleCount() > 0) collectParticles(b, view, *ps, g.particleShape(ps->shape), pose, !g.software());
      continue;
    }
    if (auto* mr = dynamic_cast<MeshRenderer*>(it.r)) {
      mesh = mr->drawnMesh();
      if (mr->ribbonWidth > 0) {
        pose.scale.x = 1;
        scale.x = mr->ribbonWidth;
      }
    } else if (auto* sp = dynamic_cast<SpriteRenderer*>(it.r)) {
      mesh = &spriteQuad();
      tint = sp->color;
      scale = {sp->size.x, sp->size.y, 1};
      flipX = sp->flipX;
      flipY = sp->flipY;
      if (!sp->sprite.empty()) texPath = sp->sprite;
    }
    if (!mesh) continue;
    DrawTexture tex = texPath.empty() ? DrawTexture{} : g.sprite(std::string(texPath));
    Color mc = mat ? mat->color() : Color{};
    Vec2 off = mat ? mat->mainTextureOffset() : Vec2{};
    tint = {tint.r * mc.r, tint.g * mc.g, tint.b * mc.b, tint.a * mc.a};
    bool opaque = !tex && tint.a >= 1.0f;
    for (size_t i = 0; opaque && i < mesh->vertices.size(); ++i) opaque = mesh->vertices[i].color.a >= 1.0f;
    // A material can add its light to what lies behind (glows, light bands).
    bool additive = mat && mat->getFloat("_Additive") > 0;
    useBatch(b, tex, additive ? SDL_BLENDMODE_ADD : opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int base = static_cast<int>(b.verts.size());
    for (const Vertex& v : mesh->vertices) {
      Vec3 local{v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z};
      SDL_FPoint p = view.toPixels(pose.apply(local));
      SDL_Color c = toSdl({v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a});
      float u = flipX ? 1.0f - v.uv.x : v.uv.x, vv = flipY ? 1.0f - v.uv.y : v.uv.y;
      b.verts.push_back({p, c, {u + off.x, vv + off.y}});
    }
    size_t firstIndex = b.indices.size();
    for (int i : mesh->indices) b.indices.push_back(base + i);
    addPiece(b, static_cast<size_t>(base), firstIndex);
  }
  closeBatch(b);
}

size_t collectedVertices() { return buf().verts.size(); }

void recordFrame(SdlGraphics& g, DrawList& list, int w, int h, bool letters) {
  list.begin(w, h);
  list.clear({0, 0, 0, 255});
  recordStage(g, list);
  recordGui(g, list, letters);
  if (letters) recordCaret(g, list);
}

void drawFrameWhole(SdlGraphics& g, int w, int h, bool letters) {
  static DrawList list;
  recordFrame(g, list, w, h, letters);
  drawList(g.renderer(), list);
}

void recordStage(SdlGraphics& g, DrawList& list) {
  Buffers& b = buf();
  const int w = list.width(), h = list.height();
  for (Camera* cam : Camera::allCameras()) {
    if (cam->clearColor) {
      SDL_Color c = toSdl(cam->backgroundColor);
      list.clear({c.r, c.g, c.b, 255});
    }
    collectStage(g, *cam, w, h);
    for (const Piece& piece : b.pieces) {
      const Batch& batch = b.batches[piece.batch];
      if (batch.tex && g.software()) {
        recordForSoftware(g, list, b, batch, piece);
        continue;
      }
      // Consecutive pieces of one batch share a texture and a blend: the renderer draws them in one call.
      list.geometry(batch.tex, batch.mode, b.verts.data() + piece.firstVert, static_cast<int>(piece.vertCount),
                    b.indices.data() + piece.firstIndex, static_cast<int>(piece.indexCount),
                    static_cast<int>(piece.firstVert));
    }
  }
}

}  // namespace eng
