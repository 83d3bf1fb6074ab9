#if defined(RD_HAVE_SDL) && defined(RD_GAME_BIN)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlPng.h"

namespace {
namespace fs = std::filesystem;

// The screens the gallery's tours take a picture of.
std::vector<std::string> shotsOfTheTours() {
  std::vector<std::string> out;
  for (const auto& f : fs::directory_iterator(fs::path(RD_SOURCE_DIR) / "tools/desktop/gallery")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    const nlohmann::json tour = nlohmann::json::parse(in);
    for (const auto& step : tour.at("steps"))
      if (step.contains("shot")) out.push_back(step["shot"].get<std::string>());
  }
  return out;
}

// The gallery walks the real game in a window (a virtual display when there is none) and leaves one picture
// per screen: each a whole window's size, and each a picture, not one flat colour. Every label on them is tidy
// and legible: untidy.txt, where the tours list those that are not, is there and empty.
TEST(Gallery, EveryScreenOfTheToursIsAFullPictureOfTheWindowWithTidyLabels) {
  const fs::path out = fs::path(RD_BINARY_DIR) / "gallery";
  fs::remove_all(out);
  std::string cmd = "bash '" RD_SOURCE_DIR "/tools/desktop/gallery.sh' '" + out.string() + "' '" RD_GAME_BIN "' '" +
                    RD_SERVER_BIN "' '" RD_ONLINEBAND_BIN "' > '" + (fs::path(RD_BINARY_DIR) / "gallery.log").string() +
                    "' 2>&1";
  int rc = std::system(cmd.c_str());
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77) GTEST_SKIP() << "no display and no Xvfb here";
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
    std::ifstream log(fs::path(RD_BINARY_DIR) / "gallery.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    FAIL() << "gallery.sh failed:\n" << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
  }
  auto shots = shotsOfTheTours();
  ASSERT_FALSE(shots.empty());
  for (const auto& name : shots) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(eng::readPng((out / (name + ".png")).string(), w, h, px)) << name;
    EXPECT_GE(w, 640) << name;
    EXPECT_GE(h, 360) << name;
    // A real screen has many colours; a flat or nearly flat one (a black window, a blank backdrop) has few.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < px.size() && colours.size() < 200; i += 7) colours.insert(px[i] & 0xF0F0F0);
    EXPECT_GE(colours.size(), 40u) << name << " is (nearly) one flat colour";
  }
  std::ifstream untidy(out / "untidy.txt");
  ASSERT_TRUE(untidy) << "gallery.sh wrote no untidy.txt";
  std::string line, lines;
  int count = 0;
  while (std::getline(untidy, line))
    if (!line.empty() && ++count <= 40) lines += line + "\n";
  EXPECT_EQ(count, 0) << "untidy or hard-to-read labels (screen | label | why):\n" << lines;
}

}  // namespace
#endif
