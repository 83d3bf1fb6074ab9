#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace eng {

// Something the cameras draw: its object's layer decides which cameras see it, `sortingOrder` breaks ties
// before distance (higher draws later, on top).
class Renderer : public Component {
 public:
  int sortingOrder = 0;
  std::shared_ptr<Material> sharedMaterial;
  // The renderer's own material: a copy of the shared one made on first use, so changes stay on this
  // renderer.
  std::shared_ptr<Material> material();
  bool hasOwnMaterial() const { return ownMaterial_ != nullptr; }
  // The material drawn: the own one once it exists, else the shared one (may be empty).
  const Material* drawnMaterial() const { return ownMaterial_ ? ownMaterial_.get() : sharedMaterial.get(); }

  void Awake() override;
  void OnDestroy() override;
  // Every woken, not destroyed renderer, in waking order (active or not; the backend filters).
  static const std::vector<Renderer*>& all();

 private:
  std::shared_ptr<Material> ownMaterial_;
};

// Draws a mesh: a built-in stage shape by name or a mesh set from code.
class MeshRenderer : public Renderer {
 public:
  std::string meshName;
  std::shared_ptr<const Mesh> mesh;  // wins over meshName when set
  // Above 0: the mesh is drawn this many world units across its x axis whatever the x scale, as a ribbon is
  // (a hold trail keeps its width while its object's x scale is 0 and only its length is scaled).
  float ribbonWidth = 0;
  const Mesh* drawnMesh();
};

// Draws a sprite on a quad facing the camera's way in the object's x-y plane, `size` world units across.
class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // sprite path, "" for a plain rectangle
  Color color{1, 1, 1, 1};
  Vec2 size{1, 1};
  bool flipX = false, flipY = false;
};

}  // namespace eng
