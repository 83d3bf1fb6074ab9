#pragma once
#include <memory>
#include <string>

namespace eng {

class Scene;

// Progress of an asynchronous scene load or unload. A load reaches 1 only once the scene is activated
// (its objects are in the world and their creation hooks have run).
class AsyncOperation {
 public:
  float progress = 0;
  bool isDone = false;

  // Engine side.
  std::string scene;
  bool unload = false;
  float elapsed = 0;
  int frames = 0;
};

// Named scenes from the templates "Scenes/<name>" ({ "objects": [ node, ... ] }), loaded additively.
class SceneManager {
 public:
  static std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
  static Scene* loadScene(const std::string& name);  // at once
  static std::shared_ptr<AsyncOperation> unloadSceneAsync(const std::string& name);
  static Scene* getScene(const std::string& name);
  // Headless: how long a load takes in frame time (0: it activates in the first frame after the call).
  static void setSimulatedLoadSeconds(float s);
};

}  // namespace eng
