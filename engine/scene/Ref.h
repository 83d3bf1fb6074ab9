#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

class Object;
class Component;

namespace detail {
bool alive(const Object& o);
bool alive(const Component& c);
[[noreturn]] void nullRef(const char* what);
}  // namespace detail

// A handle to a scene object or component. It reads empty once its object has been destroyed, while the
// memory stays alive for anything (a timer, a web reply) that still holds the thing itself.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.weak()) {}

  // The thing, or nullptr when it is gone or destroyed.
  T* get() const {
    if (auto s = p_.lock())
      if (detail::alive(*s)) return s.get();
    return nullptr;
  }
  T* operator->() const {
    T* p = get();
    if (!p) detail::nullRef(typeid(T).name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return !p_.owner_before(o.weak()) && !o.weak().owner_before(p_) && !p_.expired();
  }
  // The memory itself, destroyed or not: what a callback keeps to stay safe after a destroy.
  std::shared_ptr<T> pin() const { return p_.lock(); }
  const std::weak_ptr<T>& weak() const { return p_; }
  template <class U>
  Ref<U> as() const {
    return Ref<U>(std::dynamic_pointer_cast<U>(p_.lock()));
  }
  void reset() { p_.reset(); }

 private:
  std::weak_ptr<T> p_;
};

}  // namespace eng
