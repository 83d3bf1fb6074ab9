/*
 * Builds scenes from templates and puts them into the World, at once or from a queue worked off
 * once a frame. Both ways end in activate(); the asynchronous calls only queue an operation, which
 * pump() finishes before that frame's component hooks. The queue and the simulated load time sit
 * in one State, which Engine::reset() clears through the handler that hook() registers.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"

namespace eng {
namespace {
struct State {
  std::vector<std::shared_ptr<AsyncOperation>> ops;
  float loadSeconds = 0;
  bool hooked = false;
};
State& st() {
  static State s;
  return s;
}

// Returns null with the World unchanged when a template is missing, since both lookups come before
// addScene().
Scene* activate(const std::string& name) {
  auto t = Resources::load("Scenes/" + name);
  if (!t) {
    Log::write("Scene " + name + " not found");
    return nullptr;
  }
  // A scene made "like" another holds that scene's objects, each one it names itself put in its place.
  std::shared_ptr<const Template> base;
  if (t->root.contains("like")) {
    base = Resources::load("Scenes/" + t->root["like"].get<std::string>());
    if (!base) {
      Log::write("Scene " + name + ": no scene " + t->root["like"].get<std::string>());
      return nullptr;
    }
  }
  // The first entry here with the base node's name, or null to keep the base's node. Only base
  // nodes are walked, so an entry whose name the base lacks is not built.
  auto own = [&t](const Json& node) -> const Json* {
    if (t->root.contains("objects"))
      for (const auto& mine : t->root["objects"])
        if (mine.value("name", "") == node.value("name", "")) return &mine;
    return nullptr;
  };
  Scene* sc = World::addScene(name);
  // Every object of the scene exists before the first creation hook runs.
  std::vector<std::shared_ptr<Object>> roots;
  if (base && base->root.contains("objects"))
    for (const auto& node : base->root["objects"]) {
      const Json* mine = own(node);
      if (auto o = Resources::buildDetached(mine ? *mine : node, mine ? t->path : base->path)) roots.push_back(o);
    }
  if (!base && t->root.contains("objects"))
    for (const auto& node : t->root["objects"])
      if (auto o = Resources::buildDetached(node, t->path)) roots.push_back(o);
  for (auto& o : roots) World::addRoot(*sc, o);
  for (auto& o : roots) World::wake(*o);
  return sc;
}

void pump() {
  // Empty the queue first: creation hooks run by activate() may queue more operations, and those
  // then wait for the next frame.
  auto ops = st().ops;
  st().ops.clear();
  for (auto& op : ops) {
    op->elapsed += Time::unscaledDeltaTime();
    ++op->frames;
    if (op->unload) {
      World::removeScene(World::scene(op->scene));
      op->progress = 1;
      op->isDone = true;
      continue;
    }
    float need = st().loadSeconds;
    if (op->frames < 1 || (need > 0 && op->elapsed < need)) {
      // With 2 seconds needed and 0.5 elapsed this gives 0.9 * 0.5 / 2 = 0.225.
      op->progress = need > 0 ? std::min(0.9f, 0.9f * op->elapsed / need) : 0.0f;
      st().ops.push_back(op);
      continue;
    }
    op->progress = 0.9f;
    activate(op->scene);
    op->progress = 1;
    op->isDone = true;
  }
}

void hook() {
  if (st().hooked) return;
  st().hooked = true;
  // The step survives a reset, but adding it again under the same name replaces it, so pump()
  // still runs once a frame.
  Engine::addFrameStep(Engine::BeforeHooks, 10, pump, "scenes.async");
  Engine::onReset(
      [] {
        st().ops.clear();
        st().loadSeconds = 0;
        st().hooked = false;
      },
      "scenes");
}
}  // namespace

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name) {
  hook();
  auto op = std::make_shared<AsyncOperation>();
  op->scene = name;
  st().ops.push_back(op);
  return op;
}

Scene* SceneManager::loadScene(const std::string& name) { return activate(name); }

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(const std::string& name) {
  hook();
  auto op = std::make_shared<AsyncOperation>();
  op->scene = name;
  op->unload = true;
  st().ops.push_back(op);
  return op;
}

Scene* SceneManager::getScene(const std::string& name) { return World::scene(name); }

void SceneManager::setSimulatedLoadSeconds(float s) {
  hook();
  st().loadSeconds = s;
}

}  // namespace eng
