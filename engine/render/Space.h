#pragma once
#include "engine/sys/Vec.h"

namespace eng {

class Object;

// A rotation as a 3x3 matrix (columns are the rotated x, y and z axes). Coordinates are left-handed:
// x right, y up, z forward into the screen.
struct Rotation {
  Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  // Euler angles in degrees, applied about z, then x, then y.
  static Rotation fromEuler(Vec3 degrees);
  Vec3 apply(Vec3 v) const { return right * v.x + up * v.y + forward * v.z; }
  Rotation then(const Rotation& outer) const;  // this rotation, then `outer`
};

// Where an object's local space sits in the world: rotation and scale, then translation.
struct Pose {
  Rotation rotation;
  Vec3 scale = Vec3::one();  // scale applied before the rotation (lossy under skewing parents, as usual)
  Vec3 position;
  Vec3 apply(Vec3 local) const {
    return position + rotation.apply({local.x * scale.x, local.y * scale.y, local.z * scale.z});
  }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The pose of an object in the world, composed from its parents' local transforms.
Pose worldPose(const Object& o);
Vec3 worldPosition(const Object& o);
// Moves an object so that its world position is `p`, whatever its parents.
void setWorldPosition(Object& o, Vec3 p);

}  // namespace eng
