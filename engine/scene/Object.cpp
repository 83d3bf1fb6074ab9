/*
 * Keeps the scene tree: moves objects between child lists and scene roots, wakes components and
 * tears subtrees down. The child and root lists hold shared pointers while parent_ is a raw back
 * pointer, so a move must change both together. Being active takes a scene as well as set flags
 * all the way up, which lets a detached tree be assembled without waking anything. Destruction has
 * a fixed order: collect the hooks, detach, flag, run the hooks, hand over to World::bury.
 */
#include "engine/scene/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/World.h"

namespace eng {

namespace detail {
bool alive(const Object& o) { return !o.isDestroyed(); }
bool alive(const Component& c) { return !c.isDestroyed(); }
void nullRef(const char* what) {
  std::fprintf(stderr, "empty reference used: %s\n", what);
  std::abort();
}
}  // namespace detail

// A component without an owner counts as destroyed, so a Ref to it reads empty until
// addComponentShared has run.
bool Component::isDestroyed() const { return destroyed_ || !owner_ || owner_->isDestroyed(); }
bool Component::isActiveAndEnabled() const { return enabled_ && !isDestroyed() && owner_->activeInHierarchy(); }

Object::Object(std::string n) : name(std::move(n)) {}
Object::~Object() = default;

Ref<Object> Object::create(const std::string& n, Object* parent) {
  auto o = std::make_shared<Object>(n);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    World::setScene(*o, parent->scene_);
  } else {
    World::addRoot(World::activeScene(), o);
  }
  return Ref<Object>(o);
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return scene_ != nullptr;
}

void Object::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  if (on && activeInHierarchy()) World::wake(*this);
}

void Object::setParent(Object* newParent) {
  if (newParent == parent_ && newParent) {
    // With three children, index 2 is clamped against the two left after the erase and so still
    // means the end.
    setSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
    return;
  }
  // Holds the object while it is in neither list, since the erase below may drop its last other
  // owner.
  std::shared_ptr<Object> self = shared_from_this();
  Scene* targetScene = newParent ? newParent->scene_ : (scene_ ? scene_ : &World::activeScene());
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
  } else if (scene_) {
    World::removeRoot(*this);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(self);
    World::setScene(*this, targetScene);
  } else {
    World::addRoot(*targetScene, self);
  }
  if (activeInHierarchy()) World::wake(*this);
}

int Object::siblingIndex() const {
  // A detached root has neither list, so the search runs over its own children, misses and returns
  // 0.
  const auto& sib = parent_ ? parent_->children_ : (scene_ ? scene_->roots : children_);
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Object::setSiblingIndex(int index) {
  auto& sib = parent_ ? parent_->children_ : scene_->roots;
  auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
  if (it == sib.end()) return;
  std::shared_ptr<Object> self = *it;
  sib.erase(it);
  // The clamp follows the erase, so index is the final position: moving a in [a, b, c] to 2 leaves
  // [b, c], then gives [b, c, a].
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, self);
}

// An empty path gives the object itself, and inactive children count. The first live child of a
// matching name is final: if it has no "b", then "a/b" fails even when a second "a" has one.
Ref<Object> Object::tryFind(std::string_view p) {
  Object* cur = this;
  while (!p.empty()) {
    size_t slash = p.find('/');
    std::string_view part = p.substr(0, slash);
    Object* next = nullptr;
    for (const auto& c : cur->children_)
      if (!c->destroyed_ && c->name == part) {
        next = c.get();
        break;
      }
    if (!next) return {};
    cur = next;
    p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
  }
  return cur->ref();
}

Ref<Object> Object::find(std::string_view p) {
  Ref<Object> r = tryFind(p);
  if (!r) LookupLog::record(path() + " has no child \"" + std::string(p) + "\"");
  return r;
}

void Object::addComponentShared(const std::shared_ptr<Component>& c) {
  c->owner_ = this;
  components_.push_back(c);
  if (activeInHierarchy() && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
}

std::string Object::path() const {
  std::string p = name;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  return p;
}

void destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // Flagged before the hook runs, so a nested destroy of the same component returns at once. The
  // component stays in its owner's list.
  c->destroyed_ = true;
  if (c->awoken_) c->OnDestroy();
}

namespace {
// Only collects, a parent's components ahead of its children's; destroy sets the flags afterwards.
// The order matters, because components of a flagged object read as destroyed and would be left
// out.
void flagSubtree(Object& o, std::vector<Component*>& hooks) {
  for (const auto& c : o.components())
    if (!c->isDestroyed()) hooks.push_back(c.get());
  for (const auto& ch : o.children())
    if (!ch->isDestroyed()) flagSubtree(*ch, hooks);
}
}  // namespace

void destroy(Object* o) {
  if (!o || o->destroyed_) return;
  std::vector<Component*> hooks;
  flagSubtree(*o, hooks);
  std::shared_ptr<Object> self = o->shared_from_this();
  // Detach first, so nothing finds the object while its hooks run.
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
  } else if (o->scene_) {
    World::removeRoot(*o);
  }
  std::vector<Object*> stack{o};
  while (!stack.empty()) {
    Object* cur = stack.back();
    stack.pop_back();
    cur->destroyed_ = true;
    for (const auto& ch : cur->children_) stack.push_back(ch.get());
  }
  for (Component* c : hooks) {
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
  }
  World::bury(self);
}

Ref<Object> findObject(std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  std::string_view rootName = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
  for (Scene* s : World::scenes()) {
    for (const auto& r : s->roots) {
      if (slash != std::string_view::npos) {
        // For "A/B/C" the root is "A" and the rest "B/C". A miss or an inactive result moves on to
        // the next root of that name.
        if (r->name == rootName && r->activeInHierarchy()) {
          Ref<Object> f = r->tryFind(rest);
          if (f && f->activeInHierarchy()) return f;
        }
        continue;
      }
      // By name: the first active object so named, depth first.
      std::vector<Object*> stack{r.get()};
      while (!stack.empty()) {
        Object* cur = stack.back();
        stack.pop_back();
        if (!cur->activeInHierarchy()) continue;
        if (cur->name == nameOrPath) return cur->ref();
        // Pushed in reverse so that the first child is popped first. The inactive check above
        // drops a whole subtree, as its children are never pushed.
        for (auto it = cur->children().rbegin(); it != cur->children().rend(); ++it) stack.push_back(it->get());
      }
    }
  }
  return {};
}

namespace {
std::vector<std::string>& missList() {
  static std::vector<std::string> m;
  return m;
}
}  // namespace
void LookupLog::record(std::string what) { missList().push_back(std::move(what)); }
const std::vector<std::string>& LookupLog::misses() { return missList(); }
void LookupLog::clear() { missList().clear(); }

}  // namespace eng
