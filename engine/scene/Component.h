#pragma once
#include <functional>
#include <memory>

#include "engine/scene/Ref.h"

namespace eng {

class Object;

// A behaviour attached to an object. The engine runs its hooks: Awake when it is created in an active
// object (or when its object first becomes active), Start once before its first Update, Update every frame
// while its object is active and it is enabled, OnDestroy when it goes (only if it was ever woken).
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}

  Object& gameObject() const { return *owner_; }
  Object* owner() const { return owner_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isDestroyed() const;
  // Enabled and on an active object.
  bool isActiveAndEnabled() const;

  // A callback that calls a member of this component. It keeps the component's memory alive, so a late
  // call meets a flagged object, never freed memory.
  template <class T, class R, class... Args>
  std::function<R(Args...)> bind(R (T::*fn)(Args...)) {
    auto self = std::dynamic_pointer_cast<T>(shared_from_this());
    return [self, fn](Args... a) -> R { return ((*self).*fn)(std::forward<Args>(a)...); };
  }
  template <class T>
  Ref<T> self() {
    return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

 private:
  friend class Object;
  friend class World;
  friend void destroy(Component* c);
  friend void destroy(Object* o);
  Object* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
};

}  // namespace eng
