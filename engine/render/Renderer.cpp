/*
 * Keeps the shared list of woken renderers and makes their materials and meshes on demand. Awake
 * and OnDestroy maintain the list, whose pointers are not owned, and an engine reset empties it.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace eng {
namespace {
std::vector<Renderer*>& renderers() {
  static std::vector<Renderer*> v;
  return v;
}

Class<Renderer> regBase("Renderer", [](Class<Renderer>& c) {
  c.field("sortingOrder", &Renderer::sortingOrder);
  c.field("material", &Renderer::sharedMaterial);
});
Class<MeshRenderer> regMesh("MeshRenderer", [](Class<MeshRenderer>& c) {
  c.base<Renderer>();
  c.field("mesh", &MeshRenderer::meshName);
  c.field("ribbonWidth", &MeshRenderer::ribbonWidth);
});
Class<SpriteRenderer> regSprite("SpriteRenderer", [](Class<SpriteRenderer>& c) {
  c.base<Renderer>();
  c.field("sprite", &SpriteRenderer::sprite);
  c.field("color", &SpriteRenderer::color);
  c.field("size", &SpriteRenderer::size);
  c.field("flipX", &SpriteRenderer::flipX);
  c.field("flipY", &SpriteRenderer::flipY);
});

struct ResetHook {
  ResetHook() {
    Engine::onReset([] { renderers().clear(); }, "render.renderers");
  }
} resetHook;
}  // namespace

// The copy is made once, so later edits to sharedMaterial being swapped or changed do not replace
// it; without a shared material it starts from a default one.
std::shared_ptr<Material> Renderer::material() {
  if (!ownMaterial_) ownMaterial_ = sharedMaterial ? sharedMaterial->clone() : std::make_shared<Material>();
  return ownMaterial_;
}

void Renderer::Awake() {
  auto& v = renderers();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Renderer::OnDestroy() {
  auto& v = renderers();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

const std::vector<Renderer*>& Renderer::all() { return renderers(); }

// The looked-up mesh is kept, so changing meshName afterwards has no effect until mesh is cleared.
// An unknown name gives null.
const Mesh* MeshRenderer::drawnMesh() {
  if (!mesh && !meshName.empty()) mesh = Mesh::builtin(meshName);
  return mesh.get();
}

}  // namespace eng
