/*
 * Owns the scenes and their object trees, and drives the frame over them. Engine::frame() advances
 * time, runs the registered steps, lets World run Start and Update on the active components, and
 * then purges. Destroyed objects passed to bury() wait in a graveyard until nothing else holds
 * them, which lets the frame work with raw component pointers. Frame steps and reset handlers are
 * kept apart from the World's state and survive a reset unless their service removes them.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/sys/Time.h"

namespace eng {
namespace {
struct State {
  // Held by unique_ptr so that a Scene* stays valid when the vector grows.
  std::vector<std::unique_ptr<Scene>> scenes;
  Scene* active = nullptr;
  std::vector<std::shared_ptr<Object>> graveyard;
  std::vector<Component*> frameList;  // reused every frame
};
State& st() {
  static State s;
  return s;
}

struct FrameStep {
  int phase, order;
  std::function<void()> fn;
  std::string name;
};
std::vector<FrameStep>& steps() {
  static std::vector<FrameStep> s;
  return s;
}
std::vector<std::pair<std::string, std::function<void()>>>& resetters() {
  // Built on first use, because other files register handlers from static initializers, which may
  // run before this file's own.
  static std::vector<std::pair<std::string, std::function<void()>>> r;
  return r;
}

// Parent before children; an inactive or destroyed object cuts off its whole subtree.
void collect(Object& o, std::vector<Component*>& out) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  for (const auto& c : o.components()) out.push_back(c.get());
  for (const auto& ch : o.children()) collect(*ch, out);
}

// Counts the holders of a buried subtree that are not the tree itself.
bool heldOutside(const std::shared_ptr<Object>& o, long expected) {
  // `expected` is the tree's own share: 1, from the graveyard or the parent. A count of 2
  // therefore means another holder, and one held child or component keeps the whole subtree.
  if (o.use_count() > expected) return true;
  for (const auto& c : o->components())
    if (c.use_count() > 1) return true;
  for (const auto& ch : o->children())
    if (heldOutside(ch, 1)) return true;
  return false;
}
}  // namespace

Ref<Object> Scene::findRoot(std::string_view rootName) const {
  for (const auto& r : roots)
    if (r->name == rootName) return Ref<Object>(r);
  return {};
}

Scene& World::activeScene() {
  State& s = st();
  if (!s.active) {
    if (s.scenes.empty()) s.scenes.push_back(std::make_unique<Scene>("Default"));
    s.active = s.scenes.front().get();
  }
  return *s.active;
}
void World::setActiveScene(Scene* sc) { st().active = sc; }

Scene* World::addScene(const std::string& name) {
  st().scenes.push_back(std::make_unique<Scene>(name));
  Scene* sc = st().scenes.back().get();
  if (!st().active) st().active = sc;
  return sc;
}

Scene* World::scene(std::string_view name) {
  for (auto& s : st().scenes)
    if (s->name == name) return s.get();
  return nullptr;
}

std::vector<Scene*> World::scenes() {
  std::vector<Scene*> out;
  for (auto& s : st().scenes) out.push_back(s.get());
  return out;
}

void World::removeScene(Scene* sc) {
  if (!sc) return;
  // A copy keeps the roots alive and the loop valid if destroy hooks change the scene's list.
  std::vector<std::shared_ptr<Object>> roots = sc->roots;
  for (auto& r : roots) destroy(r.get());
  auto& v = st().scenes;
  if (st().active == sc) st().active = nullptr;
  v.erase(std::remove_if(v.begin(), v.end(), [sc](const auto& p) { return p.get() == sc; }), v.end());
  if (!st().active && !v.empty()) st().active = v.front().get();
}

void World::setScene(Object& o, Scene* sc) {
  o.scene_ = sc;
  for (const auto& ch : o.children_) setScene(*ch, sc);
}

// Appends for a negative index or one at or past the end: with 3 roots, index 3 appends and 0 puts
// the object first. Detaching it from an earlier parent or root list is up to the caller.
void World::addRoot(Scene& sc, std::shared_ptr<Object> o, int index) {
  o->parent_ = nullptr;
  setScene(*o, &sc);
  if (index < 0 || index >= static_cast<int>(sc.roots.size())) {
    sc.roots.push_back(std::move(o));
  } else {
    sc.roots.insert(sc.roots.begin() + index, std::move(o));
  }
}

void World::removeRoot(Object& o) {
  if (!o.scene_) return;
  auto& r = o.scene_->roots;
  // This drops the scene's reference, so a caller that still needs the object must hold its own.
  r.erase(std::remove_if(r.begin(), r.end(), [&o](const auto& p) { return p.get() == &o; }), r.end());
}

void World::wake(Object& o) {
  if (!o.activeInHierarchy()) return;
  // The list may grow while Awake runs (a component adding another); index, don't iterate.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    std::shared_ptr<Component> c = o.components_[i];
    if (!c->awoken_ && !c->destroyed_) {
      // Set before the call, so a wake() started from inside Awake does not run it a second time.
      c->awoken_ = true;
      c->Awake();
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) {
    std::shared_ptr<Object> ch = o.children_[i];
    if (ch->activeSelf()) wake(*ch);
  }
}

// All Starts run before the first Update. State is checked again at each call because an earlier
// hook may have disabled a component; one enabled only during the Update pass gets its Start next
// frame. Hooks must not call this again, as the shared list would be cleared under the loop.
void World::runHooks() {
  auto& list = st().frameList;
  list.clear();
  for (auto& sc : st().scenes)
    for (size_t i = 0; i < sc->roots.size(); ++i) collect(*sc->roots[i], list);
  // Everything in the list stays in memory until purge() at the end of the frame, even if destroyed.
  for (Component* c : list) {
    if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  for (Component* c : list) {
    if (c->started_ && c->isActiveAndEnabled()) c->Update();
  }
  list.clear();
}

void World::bury(std::shared_ptr<Object> o) { st().graveyard.push_back(std::move(o)); }

void World::purge() {
  auto& g = st().graveyard;
  g.erase(std::remove_if(g.begin(), g.end(), [](const std::shared_ptr<Object>& o) { return !heldOutside(o, 1); }),
          g.end());
}

size_t World::graveyardSize() { return st().graveyard.size(); }

void World::reset() {
  State& s = st();
  while (!s.scenes.empty()) removeScene(s.scenes.back().get());
  s.active = nullptr;
  s.graveyard.clear();
}

void Engine::addFrameStep(Phase phase, int order, std::function<void()> step, std::string name) {
  // Names are unique: a second registration replaces the first. Steps of equal order then run in
  // the order they were added.
  removeFrameStep(name);
  auto& v = steps();
  v.push_back({phase, order, std::move(step), std::move(name)});
  std::stable_sort(v.begin(), v.end(),
                   [](const FrameStep& a, const FrameStep& b) { return std::tie(a.phase, a.order) < std::tie(b.phase, b.order); });
}

void Engine::removeFrameStep(const std::string& name) {
  auto& v = steps();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const FrameStep& s) { return s.name == name; }), v.end());
}

void Engine::frame(float unscaledDt) {
  Time::beginFrame(unscaledDt);
  // Copy: a step may add or remove steps.
  std::vector<FrameStep> now = steps();
  // A step removed during the frame still runs from the copy, and one added waits for the next
  // frame.
  for (auto& s : now)
    if (s.phase == BeforeHooks) s.fn();
  World::runHooks();
  for (auto& s : now)
    if (s.phase == AfterHooks) s.fn();
  World::purge();
}

void Engine::onReset(std::function<void()> fn, std::string name) {
  auto& r = resetters();
  r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.first == name; }), r.end());
  r.emplace_back(std::move(name), std::move(fn));
}

void Engine::reset() {
  // The World goes first, so destroy hooks still find the services' state in place.
  World::reset();
  auto r = resetters();
  for (auto& [n, fn] : r) fn();
  LookupLog::clear();
  Time::reset();
}

}  // namespace eng
