#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace eng {

class Scene {
 public:
  explicit Scene(std::string n) : name(std::move(n)) {}
  std::string name;
  std::vector<std::shared_ptr<Object>> roots;
  Ref<Object> findRoot(std::string_view rootName) const;
};

// Everything alive in the scenes, and the hooks that run over it each frame.
class World {
 public:
  static Scene& activeScene();
  static void setActiveScene(Scene* s);
  static Scene* addScene(const std::string& name);
  static Scene* scene(std::string_view name);
  static std::vector<Scene*> scenes();
  // Destroys every root of the scene (destroy hooks run) and forgets the scene.
  static void removeScene(Scene* s);

  // Wakes the never-woken components of an active subtree, parents before children.
  static void wake(Object& o);
  // Start for components that have not started, then Update for every started one, over a snapshot of the
  // objects active at the start of the frame.
  static void runHooks();
  // Frees destroyed objects that nothing outside the engine holds any more.
  static void purge();
  static size_t graveyardSize();
  // Destroys all scenes and clears every list (a fresh world for the next test or run).
  static void reset();

  static void bury(std::shared_ptr<Object> o);
  static void addRoot(Scene& s, std::shared_ptr<Object> o, int index = -1);
  static void removeRoot(Object& o);
  static void setScene(Object& o, Scene* s);
};

// The frame: time, then the engine services in their order (scene loads, web completions, audio), then the
// components' hooks, then the clean-up.
class Engine {
 public:
  enum Phase { BeforeHooks = 0, AfterHooks = 1 };
  // Services register a step that runs every frame in its phase, in the order of `order`.
  static void addFrameStep(Phase phase, int order, std::function<void()> step, std::string name);
  static void removeFrameStep(const std::string& name);
  static void frame(float unscaledDt);
  // Back to a clean state: world, time, lookups, resources, scenes.
  static void reset();
  // Called by reset(); services hook in here to drop their own state.
  static void onReset(std::function<void()> fn, std::string name);
};

}  // namespace eng
