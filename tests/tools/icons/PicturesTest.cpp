#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "catalogues/GameBonus.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "engine/backend/sdl/SdlPng.h"
#include "engine/sys/Paths.h"
#include "tools/icons/WorldMap.h"

namespace fs = std::filesystem;

namespace {

struct Png {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  int channel(int x, int y, int shift) const { return (argb[static_cast<size_t>(y) * width + x] >> shift) & 0xFF; }
};

Png load(const std::string& sprite) {
  Png p;
  std::string file = (fs::path(eng::Paths::generatedDir()) / (sprite + ".png")).string();
  EXPECT_TRUE(eng::readPng(file, p.width, p.height, p.argb)) << file;
  return p;
}

struct Box {
  int x0, y0, x1, y1;
};

// The share of the pixels in the box (every other one across and down) where two pictures of one size
// clearly differ.
double differing(const Png& a, const Png& b, Box r) {
  if (a.width != b.width || a.height != b.height || a.argb.empty()) return 0;
  int n = 0, apart = 0;
  for (int y = r.y0; y < std::min(r.y1, a.height); y += 2)
    for (int x = r.x0; x < std::min(r.x1, a.width); x += 2, ++n)
      for (int shift : {0, 8, 16, 24})
        if (std::abs(a.channel(x, y, shift) - b.channel(x, y, shift)) > 24) {
          ++apart;
          break;
        }
  return n ? static_cast<double>(apart) / n : 0;
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBonus::init();
    GameEquipment::init();
    GameLocations::init();
  }
};

// The instrument is drawn above the rank's stars: there, no two instruments may look alike, not even two of
// one rank and type, whose shape is the same. A picture in another tint only differs behind the instrument,
// and not at all from the one of the next rank in the same tint.
TEST_F(Pictures, EachInstrumentLooksUnlikeEveryOther) {
  struct Art {
    std::string name;
    Png png;
  };
  std::vector<Art> arts;
  for (int type = 1; type <= 3; ++type)
    for (const auto& e : GameEquipment::getAllEquipByType(type))
      arts.push_back({std::to_string(type) + "_" + std::to_string(e->Id) + " " + e->Name,
                      load("Sprites/InstrumentArt/" + std::to_string(type) + "_" + std::to_string(e->Id))});
  ASSERT_EQ(arts.size(), 48u);
  for (size_t i = 0; i < arts.size(); ++i)
    for (size_t j = i + 1; j < arts.size(); ++j)
      EXPECT_GT(differing(arts[i].png, arts[j].png, {0, 0, 256, 190}), 0.04) << arts[i].name << " and " << arts[j].name;
}

// Every location has its landmark: on its pin of the map, unlike any other city's, and in its backdrop.
TEST_F(Pictures, EachCityHasALandmarkOfItsOwn) {
  std::set<char32_t> landmarks;
  for (const auto& c : worldmap::kCities) landmarks.insert(c.landmark);
  EXPECT_EQ(landmarks.size(), 10u);
  std::vector<Png> pins, backdrops;
  for (int i = 0; i < 10; ++i) {
    pins.push_back(load("Sprites/Map/pin_" + std::to_string(i)));
    backdrops.push_back(load("Sprites/Locations/" + std::to_string(i)));
    for (const char* state : {"Sprites/Map/pinLocked_", "Sprites/Map/pinNext_"}) {
      Png other = load(state + std::to_string(i));
      EXPECT_GT(differing(pins[i], other, {0, 0, other.width, other.height}), 0.05) << "the states of pin " << i;
    }
  }
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      // The landmark in the ring of the pin, and on the stage of the backdrop.
      EXPECT_GT(differing(pins[i], pins[j], {31, 31, 81, 81}), 0.2) << "pins " << i << " and " << j;
      EXPECT_GT(differing(backdrops[i], backdrops[j], {418, 150, 718, 450}), 0.2) << "backdrops " << i << " and " << j;
    }
}

nlohmann::json child(const nlohmann::json& node, const std::string& name) {
  for (const auto& c : node.value("children", nlohmann::json::array()))
    if (c.value("name", "") == name) return c;
  return {};
}

// Both maps stand on the world picture, and each pin lies on it where its city lies on the globe, in the
// order of the location catalogue.
TEST_F(Pictures, EveryPinLiesOnTheMapAtItsCity) {
  Png world = load("Sprites/Map/world");
  ASSERT_EQ(world.width, worldmap::kWidth);
  ASSERT_EQ(world.height, worldmap::kHeight);
  for (const char* panel : {"uiWorldMap", "uiTournament"}) {
    SCOPED_TRACE(panel);
    std::ifstream in(fs::path(RD_SOURCE_DIR) / "assets/GUI" / (std::string(panel) + ".json"));
    auto root = nlohmann::json::parse(in);
    auto map = child(root, "map"), pins = child(root, "pins");
    ASSERT_FALSE(map.is_null());
    EXPECT_EQ(map["components"][0]["fields"]["sprite"], "Sprites/Map/world");
    EXPECT_EQ(map["rect"]["size"], nlohmann::json::array({worldmap::kWidth, worldmap::kHeight}));
    EXPECT_EQ(pins["rect"], map["rect"]) << "the pins are laid out over the picture";
    for (int i = 0; i < 10; ++i) {
      const auto& city = worldmap::kCities[i];
      SCOPED_TRACE(city.name);
      ASSERT_TRUE(GameLocations::getLocation(i));
      EXPECT_EQ(GameLocations::getLocation(i)->LocName, city.name);
      EXPECT_EQ(root["components"][0]["fields"]["MapPins"][i], "@pins/pin" + std::to_string(i));
      auto pin = child(pins, "pin" + std::to_string(i));
      ASSERT_FALSE(pin.is_null());
      worldmap::Point at = worldmap::place(city.lat, city.lon);
      double x = pin["rect"]["anchored"][0].get<double>() + worldmap::kWidth / 2.0;
      double y = worldmap::kHeight / 2.0 - pin["rect"]["anchored"][1].get<double>();
      EXPECT_NEAR(x, at.x, 0.5);
      EXPECT_NEAR(y, at.y, 0.5);
      double half = pin["rect"]["size"][0].get<double>() / 2;
      EXPECT_TRUE(x - half >= 0 && x + half <= worldmap::kWidth && y - half >= 0 && y + half <= worldmap::kHeight)
          << "the pin reaches off the map";
      EXPECT_EQ(child(pin, "unlockedImg")["components"][0]["fields"]["sprite"], "Sprites/Map/pin_" + std::to_string(i));
      // The coast drawn where the city is: land within a few pixels of its point.
      bool land = false;
      for (int dy = -6; dy <= 6 && !land; ++dy)
        for (int dx = -6; dx <= 6 && !land; ++dx) {
          int px = static_cast<int>(at.x) + dx, py = static_cast<int>(at.y) + dy;
          land = px >= 0 && py >= 0 && px < world.width && py < world.height && world.channel(px, py, 8) > 55;
        }
      EXPECT_TRUE(land) << "no land drawn at " << at.x << ", " << at.y;
    }
  }
}

// The signs of the boxes tell themselves apart by colour and by shape: the tick on the success green, the
// warning in gold, the error on the accent red; a bass is not drawn as the guitar.
TEST_F(Pictures, EachSignHasItsOwnColourAndEachInstrumentKindItsOwnIcon) {
  // The mean colour of the picture's opaque pixels.
  auto tint = [](const Png& p) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.channel(x, y, 24) > 200) {
          r += p.channel(x, y, 16), g += p.channel(x, y, 8), b += p.channel(x, y, 0);
          ++n;
        }
    return std::array<double, 3>{r / std::max(n, 1), g / std::max(n, 1), b / std::max(n, 1)};
  };
  auto check = tint(load("Sprites/Icons/check")), warning = tint(load("Sprites/Icons/warning")),
       error = tint(load("Sprites/Icons/error"));
  EXPECT_TRUE(check[1] > check[0] + 40 && check[1] > check[2]) << "the tick is green";
  EXPECT_TRUE(warning[0] > warning[2] + 80 && warning[1] > warning[2] + 60) << "the warning is gold";
  EXPECT_TRUE(error[0] > error[1] + 80 && error[0] > error[2] + 80) << "the error is red";
  Png guitar = load("Sprites/Icons/guitar"), bass = load("Sprites/Icons/bass");
  EXPECT_GT(differing(guitar, bass, {0, 0, guitar.width, guitar.height}), 0.1);
}

}  // namespace
