#pragma once
#include <functional>
#include <string>

#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

// The game's common callback types. Each is a callable bound to a target and one of its operations;
// component targets bind with Component::bind so a late call meets a flagged object, never freed memory.
struct Handlers {
  using Simple = std::function<void()>;
  using Int = std::function<void(int val)>;
  using Float = std::function<void(float val)>;
  using Bool = std::function<void(bool val)>;
  using Vec2 = std::function<void(eng::Vec2 val)>;
  using Vec3 = std::function<void(eng::Vec3 val)>;
  using GO = std::function<void(eng::Ref<eng::Object> val)>;
  using Str = std::function<void(std::string val)>;
};
