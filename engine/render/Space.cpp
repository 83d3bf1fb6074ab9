/*
 * Turns objects' local transforms into world poses and back. A world pose is built by walking up
 * the parents to the root and composing on the way down; nothing is cached, so the cost grows with
 * depth.
 */
#include "engine/render/Space.h"

#include <cmath>
#include <numbers>

#include "engine/scene/Object.h"

namespace eng {
namespace {
Vec3 rotX(Vec3 v, float c, float s) { return {v.x, v.y * c - v.z * s, v.y * s + v.z * c}; }
// Positive yaw turns forward towards right: (0, 0, 1) at 90 degrees becomes (1, 0, 0).
Vec3 rotY(Vec3 v, float c, float s) { return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; }
Vec3 rotZ(Vec3 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c, v.z}; }
}  // namespace

Rotation Rotation::fromEuler(Vec3 d) {
  const float k = std::numbers::pi_v<float> / 180.0f;
  float cx = std::cos(d.x * k), sx = std::sin(d.x * k);
  float cy = std::cos(d.y * k), sy = std::sin(d.y * k);
  float cz = std::cos(d.z * k), sz = std::sin(d.z * k);
  auto r = [&](Vec3 v) { return rotY(rotX(rotZ(v, cz, sz), cx, sx), cy, sy); };
  Rotation out;
  out.right = r({1, 0, 0});
  out.up = r({0, 1, 0});
  out.forward = r({0, 0, 1});
  return out;
}

Rotation Rotation::then(const Rotation& outer) const {
  return {outer.apply(right), outer.apply(up), outer.apply(forward)};
}

Pose worldPose(const Object& o) {
  Pose local;
  local.rotation = Rotation::fromEuler(o.transform.localEulerAngles);
  local.scale = o.transform.localScale;
  local.position = o.transform.localPosition;
  if (!o.parent()) return local;
  Pose p = worldPose(*o.parent());
  Pose w;
  // The offset passes through the parent's scale, rotation and position: under an unrotated parent
  // at x 1 with scale 2, local x 3 lands at 7.
  w.position = p.apply(local.position);
  w.rotation = local.rotation.then(p.rotation);
  w.scale = {p.scale.x * local.scale.x, p.scale.y * local.scale.y, p.scale.z * local.scale.z};
  return w;
}

Vec3 worldPosition(const Object& o) {
  return o.parent() ? worldPose(*o.parent()).apply(o.transform.localPosition) : o.transform.localPosition;
}

void setWorldPosition(Object& o, Vec3 p) {
  if (!o.parent()) {
    o.transform.localPosition = p;
    return;
  }
  Pose parent = worldPose(*o.parent());
  Vec3 d = p - parent.position;
  const Rotation& r = parent.rotation;
  // The rotation is orthonormal: its inverse is its transpose.
  Vec3 local{dot(d, r.right), dot(d, r.up), dot(d, r.forward)};
  // Undoes the scale last, the reverse of Pose::apply. A zero scale puts all local values on one
  // point, so 0 is stored instead of an infinity.
  auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
  o.transform.localPosition = {local.x * inv(parent.scale.x), local.y * inv(parent.scale.y),
                               local.z * inv(parent.scale.z)};
}

}  // namespace eng
