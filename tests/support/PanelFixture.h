#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Clock.h"
#include "core/Easing.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Paths.h"
#include "engine/ui/Canvas.h"
#include "tests/support/FrameDriver.h"
#include "ui/GameGUI.h"

namespace rdtest {

// Extra templates for a test, in a generated-assets folder of its own (the real assets stay visible).
class ExtraAssets {
 public:
  ExtraAssets() : saved_(eng::Paths::generatedDir()), dir_(tempDir("extra-assets")) {
    // The real generated assets stay visible through links to their files (never to their folders, so a
    // test's own file never lands in the real ones).
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(saved_))
      for (const auto& e : fs::recursive_directory_iterator(saved_, ec)) {
        fs::path to = fs::path(dir_) / fs::relative(e.path(), saved_);
        if (e.is_directory())
          fs::create_directories(to, ec);
        else
          fs::create_symlink(e.path(), to, ec);
      }
    eng::Paths::setGeneratedDir(dir_);
    eng::Resources::clearCache();
  }
  ~ExtraAssets() {
    eng::Paths::setGeneratedDir(saved_);
    eng::Resources::clearCache();
  }
  void put(const std::string& path, const std::string& json) const {
    auto p = std::filesystem::path(dir_) / (path + ".json");
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::remove(p);  // a link to a real file is replaced, not written through
    std::ofstream(p) << json;
    eng::Resources::clearCache();
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string saved_, dir_;
};

// Booted timers and tweens, and the three canvases of the stage scene, booted into GameGUI.
class PanelTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    int order = 0;
    for (const char* n : {"Canvas GUI", "Canvas Loading", "Canvas Warning"})
      eng::Object::create(n)->addComponent<eng::Canvas>()->sortingOrder = order++ * 10;
    GameGUI::boot();
  }
  static void stepSeconds(float s, float dt = 1.0f / 60.0f) {
    for (float t = 0; t < s - 1e-4f; t += dt) eng::Headless::step(dt);
  }
};

}  // namespace rdtest
