/*
 * Builds the stage scene node by node from its JSON, so that uiMain on the node "Main" can be
 * renamed to uiMainMultiplayer before that node is instantiated.
 */
#include "tests/support/ScreensFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/scene/Resources.h"

namespace rdtest {

eng::Ref<uiMainMultiplayer> ScreensTest::bootOnline() {
  std::ifstream in(std::string(RD_SOURCE_DIR) + "/assets/Scenes/SceneStage.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  nlohmann::json controller;
  for (const auto& node : scene["objects"]) {
    if (node.value("name", "") != "Main") {
      eng::Resources::instantiate(node, "Scenes/SceneStage");
      continue;
    }
    controller = node;
    for (auto& c : controller["components"])
      if (c.value("type", "") == "uiMain") c["type"] = "uiMainMultiplayer";
  }
  // Last, so that the canvases and the backdrop are there when it boots.
  auto o = eng::Resources::instantiate(controller, "Scenes/SceneStage");
  // One frame runs before the component is looked up; the result is an empty Ref if no object was
  // made.
  eng::Headless::step(1.0f / 60);
  return o ? o->getComponent<uiMainMultiplayer>() : eng::Ref<uiMainMultiplayer>{};
}

}  // namespace rdtest
