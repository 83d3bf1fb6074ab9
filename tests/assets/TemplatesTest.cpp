#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Paths.h"
#include "screens/song/uiBonusCard2.h"
#include "screens/song/uiDynamicText.h"
#include "tests/support/Fixtures.h"
#include "ui/uiWidget.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Every template under assets/ and the generated assets builds without a miss: every component class, field, reference
// and button handler it names exists. Panel templates carry a panel component at their root, as the loader relies on;
// the pieces that panels copy (floating texts, bonus cards) carry their own.
class TemplatesTest : public rdtest::EngineTest {};

TEST_F(TemplatesTest, EveryTemplateBuildsCompletely) {
  int checked = 0;
  for (const fs::path& root : {fs::path(Paths::assetsDir()), fs::path(Paths::generatedDir())}) {
    if (!fs::is_directory(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::string rel = fs::relative(e.path(), root).replace_extension("").generic_string();
      auto t = Resources::load(rel);
      ASSERT_TRUE(t) << rel << " does not parse";
      LookupLog::clear();
      if (rel.rfind("Scenes/", 0) == 0) {
        ASSERT_TRUE(t->root.contains("objects")) << rel;
        for (const auto& node : t->root["objects"]) EXPECT_TRUE(Resources::buildDetached(node, rel)) << rel;
      } else if (t->root.contains("name") || t->root.contains("components") || t->root.contains("template")) {
        auto o = Resources::buildDetached(t->root, rel);
        ASSERT_TRUE(o) << rel;
        if (rel.rfind("GUI/", 0) == 0) {
          bool piece = o->getComponent<uiDynamicText>() || o->getComponent<uiBonusCard2>();
          EXPECT_TRUE(piece || o->getComponent<uiWidget>()) << rel << " has no panel component at its root";
          EXPECT_EQ(o->name, rel.substr(4)) << rel;
        }
      } else {
        continue;  // a data file, not an object template
      }
      for (const auto& m : LookupLog::misses()) ADD_FAILURE() << m;
      LookupLog::clear();
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
