/*
 * Keeps a list of woken cameras and converts between world space and screen pixels for an
 * orthographic view. Both conversions start from the owner's pose and the current screen size, so
 * they follow a moved object or a resized window without cached state. Awake and OnDestroy
 * maintain the list; allCameras filters and sorts it, and main picks from that result.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Application.h"

namespace eng {
namespace {
// Cameras that have woken and not been destroyed, in waking order.
std::vector<Camera*>& cameras() {
  static std::vector<Camera*> v;
  return v;
}

Class<Camera> reg("Camera", [](Class<Camera>& c) {
  c.field("orthographicSize", &Camera::orthographicSize);
  c.field("nearClipPlane", &Camera::nearClipPlane);
  c.field("farClipPlane", &Camera::farClipPlane);
  c.field("depth", &Camera::depth);
  c.field("cullingMask", &Camera::cullingMask);
  c.field("clearColor", &Camera::clearColor);
  c.field("backgroundColor", &Camera::backgroundColor);
  c.field("isMain", &Camera::isMain);
});

// The list holds plain pointers and owns no camera, so a reset has to empty it.
struct ResetHook {
  ResetHook() {
    Engine::onReset([] { cameras().clear(); }, "render.cameras");
  }
} resetHook;
}  // namespace

// Normalises n, with straight up standing in for a zero vector. A normal of (0, 2, 0) through (0,
// 3, 0) gives (0, 1, 0) and distance -3.
Plane::Plane(Vec3 n, Vec3 point) {
  float m = n.magnitude();
  normal = m > 0 ? n * (1.0f / m) : Vec3{0, 1, 0};
  distance = -dot(normal, point);
}

// With the plane y = 3, a ray from (0, 5, 0) pointing down has along = -1 and from = -2, so enter
// = 2. A plane behind the origin still leaves its negative distance in enter.
bool Plane::raycast(const Ray& r, float& enter) const {
  float along = dot(r.direction, normal);
  float from = -dot(r.origin, normal) - distance;
  if (std::fabs(along) < 1e-7f) {
    enter = 0;
    return false;
  }
  enter = from / along;
  return enter > 0;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Pose Camera::pose() const {
  Pose p = owner() ? worldPose(*owner()) : Pose{};
  p.scale = Vec3::one();
  return p;
}

// Projects onto the camera's axes, scales to -1..1, then to pixels. At size 5 on 1920 x 1080, a
// point 2.5 above the centre lands at y = (0.5 + 1) * 0.5 * 1080 = 810.
Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Pose p = pose();
  Vec3 d = world - p.position;
  float halfH = orthographicSize, halfW = orthographicSize * aspect();
  float x = dot(d, p.rotation.right), y = dot(d, p.rotation.up), z = dot(d, p.rotation.forward);
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {(x / halfW + 1.0f) * 0.5f * w, (y / halfH + 1.0f) * 0.5f * h, z};
}

// The inverse of worldToScreenPoint; a change to one needs the same change in the other.
Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Pose p = pose();
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float x = (screen.x / w * 2.0f - 1.0f) * orthographicSize * aspect();
  float y = (screen.y / h * 2.0f - 1.0f) * orthographicSize;
  return p.position + p.rotation.right * x + p.rotation.up * y + p.rotation.forward * screen.z;
}

// Rays run parallel and start on the near plane, so distances along them count from there and not
// from the camera's position.
Ray Camera::screenPointToRay(Vec2 screen) const {
  Pose p = pose();
  return {screenToWorldPoint({screen.x, screen.y, nearClipPlane}), p.rotation.forward};
}

void Camera::Awake() {
  auto& v = cameras();
  // A second Awake must not list the camera twice, or allCameras would return it twice.
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Camera::OnDestroy() {
  auto& v = cameras();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : cameras())
    if (!c->isDestroyed() && c->isActiveAndEnabled()) out.push_back(c);
  // The stable sort keeps cameras of equal depth in waking order.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Ref<Camera> Camera::main() {
  std::vector<Camera*> all = allCameras();
  if (all.empty()) return {};
  // The list is sorted, so the front is the lowest depth; if several are marked main, the first in
  // drawing order wins.
  Camera* pick = all.front();
  for (Camera* c : all)
    if (c->isMain) {
      pick = c;
      break;
    }
  return pick->self<Camera>();
}

}  // namespace eng
