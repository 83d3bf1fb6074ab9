#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace eng {

class Component;
class Scene;

// A scene object: a name, an active flag, a place in a tree, a render layer, a transform and components.
class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A new empty object under `parent`, or a root of the active scene when parent is null.
  static Ref<Object> create(const std::string& name, Object* parent = nullptr);

  std::string name;
  int layer = 0;
  Transform transform;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Activating an object wakes the components of its subtree that have never been woken.
  void setActive(bool on);
  bool isDestroyed() const { return destroyed_; }

  Object* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Moves the object under a new parent as its last child (null: a root of the parent's scene).
  void setParent(Object* newParent);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  Scene* scene() const { return scene_; }

  // Child lookup by name or path ("a/b/c"). find() records a miss so a test can fail on it;
  // tryFind() is for lookups whose miss is a normal outcome.
  Ref<Object> find(std::string_view path);
  Ref<Object> tryFind(std::string_view path);

  template <class T>
  Ref<T> getComponent() const;
  template <class T>
  std::vector<Ref<T>> getComponents() const;
  template <class T>
  Ref<T> getComponentInChildren(bool includeInactive = false) const;
  template <class T, class... A>
  Ref<T> addComponent(A&&... args);
  void addComponentShared(const std::shared_ptr<Component>& c);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  Ref<Object> ref() { return Ref<Object>(shared_from_this()); }
  std::string path() const;  // names from the root, for messages

 private:
  friend class World;
  friend void destroy(Object* o);
  bool active_ = true;
  bool destroyed_ = false;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<Object>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

// Destroying detaches and flags the object and its subtree, runs the destroy hooks and leaves the memory
// to the engine, which frees it once nothing holds it any more.
void destroy(Object* o);
inline void destroy(const Ref<Object>& o) { destroy(o.get()); }
void destroy(Component* c);

// An active object of the loaded scenes by name, or by path from a root ("Canvas GUI/uiMainMenu").
Ref<Object> findObject(std::string_view nameOrPath);

// Misses of find() and of template bindings since the last clear.
class LookupLog {
 public:
  static void record(std::string what);
  static const std::vector<std::string>& misses();
  static void clear();
};

}  // namespace eng

#include "engine/scene/Component.h"

namespace eng {

template <class T>
Ref<T> Object::getComponent() const {
  for (const auto& c : components_)
    if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
  return {};
}

template <class T>
std::vector<Ref<T>> Object::getComponents() const {
  std::vector<Ref<T>> out;
  for (const auto& c : components_)
    if (auto t = std::dynamic_pointer_cast<T>(c)) out.emplace_back(t);
  return out;
}

template <class T>
Ref<T> Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return {};
  if (auto r = getComponent<T>()) return r;
  for (const auto& ch : children_)
    if (auto r = ch->getComponentInChildren<T>(includeInactive)) return r;
  return {};
}

template <class T, class... A>
Ref<T> Object::addComponent(A&&... args) {
  auto c = std::make_shared<T>(std::forward<A>(args)...);
  addComponentShared(c);
  return Ref<T>(c);
}

}  // namespace eng
