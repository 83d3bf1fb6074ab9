#pragma once
#include <cstdint>

#include "engine/render/Space.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/sys/Vec.h"

namespace eng {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 point(float distance) const { return origin + direction * distance; }
};

// A plane through `point` facing `normal`.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;  // from the origin along the normal, negated (so dot(normal, p) + distance == 0 on it)
  Plane() = default;
  Plane(Vec3 n, Vec3 point);
  // The distance along the ray to the plane; false when the ray is parallel to it or the plane is behind.
  bool raycast(const Ray& r, float& enter) const;
};

// An orthographic camera. It looks along its object's forward axis (rotation from the object's Euler
// angles); the screen is `Screen` pixels, origin bottom left, y up. The visible height is twice the
// orthographic size, the width follows the screen's aspect ratio.
class Camera : public Component {
 public:
  float orthographicSize = 5;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int depth = 0;               // cameras draw in increasing depth
  uint32_t cullingMask = ~0u;  // render layers this camera draws (bit per layer)
  bool clearColor = false;     // fill the screen with backgroundColor before drawing
  Color backgroundColor{0, 0, 0, 1};
  bool isMain = false;  // the camera `main()` returns

  float aspect() const;                        // screen width / height
  Vec3 screenToWorldPoint(Vec3 screen) const;  // z: distance in front of the camera
  // x, y in pixels; z the distance in front of the camera along its forward axis.
  Vec3 worldToScreenPoint(Vec3 world) const;
  Ray screenPointToRay(Vec2 screen) const;
  Ray screenPointToRay(Vec3 screen) const { return screenPointToRay(Vec2{screen.x, screen.y}); }
  Pose pose() const;  // position and axes in the world (no scale)

  // The camera marked main among the active ones, else the active camera of lowest depth; empty if none.
  static Ref<Camera> main();
  // Every active, enabled camera, in drawing order.
  static std::vector<Camera*> allCameras();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace eng
