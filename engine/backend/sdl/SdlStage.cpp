#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/SdlDraw.h"
#include "engine/render/Camera.h"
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
  SDL_Texture* tex;
  size_t firstVert, firstIndex, indexCount;
  bool opaque;
};
struct Buffers {
  std::vector<Item> items;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  std::vector<Batch> batches;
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
}  // namespace

void collectStage(SdlGraphics& g, const Camera& cam, int w, int h) {
  Buffers& b = buf();
  b.verts.clear();
  b.indices.clear();
  b.batches.clear();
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
    SDL_Texture* tex = texPath.empty() ? nullptr : g.sprite(std::string(texPath));
    Color mc = mat ? mat->color() : Color{};
    Vec2 off = mat ? mat->mainTextureOffset() : Vec2{};
    tint = {tint.r * mc.r, tint.g * mc.g, tint.b * mc.b, tint.a * mc.a};
    bool opaque = tex == nullptr && tint.a >= 1.0f;
    for (size_t i = 0; opaque && i < mesh->vertices.size(); ++i) opaque = mesh->vertices[i].color.a >= 1.0f;
    if (b.batches.empty() || b.batches.back().tex != tex || b.batches.back().opaque != opaque) {
      closeBatch(b);
      b.batches.push_back({tex, b.verts.size(), b.indices.size(), 0, opaque});
    }
    int base = static_cast<int>(b.verts.size());
    for (const Vertex& v : mesh->vertices) {
      Vec3 local{v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z};
      SDL_FPoint p = view.toPixels(pose.apply(local));
      SDL_Color c = toSdl({v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a});
      float u = flipX ? 1.0f - v.uv.x : v.uv.x, vv = flipY ? 1.0f - v.uv.y : v.uv.y;
      b.verts.push_back({p, c, {u + off.x, vv + off.y}});
    }
    for (int i : mesh->indices) b.indices.push_back(base + i);
  }
  closeBatch(b);
}

size_t collectedVertices() { return buf().verts.size(); }

void drawStage(SdlGraphics& g, int w, int h) {
  SDL_Renderer* sr = g.renderer();
  Buffers& b = buf();
  for (Camera* cam : Camera::allCameras()) {
    if (cam->clearColor) {
      SDL_Color c = toSdl(cam->backgroundColor);
      SDL_SetRenderDrawColor(sr, c.r, c.g, c.b, 255);
      SDL_RenderClear(sr);
    }
    collectStage(g, *cam, w, h);
    for (const Batch& batch : b.batches) {
      if (batch.indexCount == 0) continue;
      // Opaque colour needs no blending, and a rasteriser fills it faster without.
      SDL_SetRenderDrawBlendMode(sr, batch.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(sr, batch.tex, b.verts.data(), static_cast<int>(b.verts.size()),
                         b.indices.data() + batch.firstIndex, static_cast<int>(batch.indexCount));
    }
    SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_BLEND);
  }
}

}  // namespace eng
