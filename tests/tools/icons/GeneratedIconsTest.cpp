/*
 * Checks the PNG files in the generated folder against the game's catalogues and the JSON under
 * the assets folder. The fixture loads the catalogues before each test, and one helper turns their
 * rows into expected sprite paths and pixel sizes. Two tests work from that list, one for pictures
 * that are absent or malformed and one for leftovers. The others take their paths from a fixed
 * table, the stage scene or a walk over the assets. PNG checks read only the leading header and
 * the last bytes of a file, and report a reason as text, empty meaning success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"

#include "engine/scene/Resources.h"
#include "engine/sys/Paths.h"

namespace fs = std::filesystem;

namespace {

struct Expected {
  std::string path;  // sprite path, as the game names it
  int width, height;
};

// The sprites the build painted (tools/icons), one per catalogue row.
class GeneratedIcons : public ::testing::Test {
 protected:
  // Runs before each test, so the rows are loaded by the time everyRow() walks the catalogues.
  void SetUp() override {
    GameBonus::init();
    GameEquipment::init();
    GameBandMembers::init();
    GameLuckyCharms::init();
    GameCash::init();
    GameSpecialPacks::init();
    GameLocations::init();
  }

  // Builds the list from the loaded catalogues, so a new row is expected to have its picture
  // without a change here. Equipment names join type and Id: type 2 with Id 7 gives
  // "Sprites/Instruments/2_7".
  static std::vector<Expected> everyRow() {
    std::vector<Expected> out;
    for (int type = 1; type <= 3; ++type)
      for (const auto& e : GameEquipment::getAllEquipByType(type))
        out.push_back({"Sprites/Instruments/" + std::to_string(type) + "_" + std::to_string(e->Id), 256, 256});
    for (const auto& m : GameBandMembers::getAllMembers())
      out.push_back({"Sprites/Members/" + std::to_string(m->Id), 256, 256});
    // Each charm needs two pictures under the same Id, one in Charms and one in CharmArt.
    for (const auto& c : GameLuckyCharms::getAllLuckyCharms()) {
      out.push_back({"Sprites/Charms/" + std::to_string(c->Id), 256, 256});
      out.push_back({"Sprites/CharmArt/" + std::to_string(c->Id), 256, 256});
    }
    for (int type = 1; type <= 3; ++type)
      for (const auto& e : GameEquipment::getAllEquipByType(type))
        out.push_back({"Sprites/InstrumentArt/" + std::to_string(type) + "_" + std::to_string(e->Id), 256, 256});
    for (const auto& m : GameBandMembers::getAllMembers())
      out.push_back({"Sprites/MemberArt/" + std::to_string(m->Id), 256, 256});
    for (const auto& c : GameCash::Cash) out.push_back({"Sprites/Cash/" + std::to_string(c->Id), 256, 256});
    for (const auto& s : GameSpecialPacks::SpecialPacks)
      out.push_back({"Sprites/SpecialPack/" + std::to_string(s->Id), 256, 256});
    // Locations are named by LocIndex, not by an Id, and are the only rows that are not 256 by
    // 256.
    for (const auto& l : GameLocations::getAllLocations())
      out.push_back({"Sprites/Locations/" + std::to_string(l->LocIndex), 1136, 640});
    return out;
  }

  static fs::path fileOf(const std::string& spritePath) {
    return fs::path(eng::Paths::generatedDir()) / (spritePath + ".png");
  }
};

uint32_t bigEndian(const unsigned char* p) {
  // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would not
  // fit a signed int. The bytes 00 00 04 70 give 4 * 256 + 112 = 1136.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Checks the signature, the header chunk's size and that the file ends with the closing chunk (a cut-off
// write has none). Returns an empty text when the file is a whole PNG of that size.
std::string checkPng(const fs::path& file, int width, int height) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "missing";
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The smallest size is 45 bytes: the signature (8), the header chunk (25) and the closing chunk
  // (12). This test must stay ahead of the fixed offsets read below, which a shorter file would
  // not reach.
  if (bytes.size() < 8 + 25 + 12 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return "not a PNG";
  // A chunk starts with its data length and then its type, so the length is at byte 8, the type at
  // 12, and the width and height follow at 16 and 20.
  if (bigEndian(&bytes[8]) != 13 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
    return "no header chunk";
  auto w = bigEndian(&bytes[16]), h = bigEndian(&bytes[20]);
  if (w != static_cast<uint32_t>(width) || h != static_cast<uint32_t>(height))
    return "size " + std::to_string(w) + "x" + std::to_string(h);
  // The closing chunk carries no data, so the file's last eight bytes are its type and then its
  // checksum.
  if (std::string(bytes.end() - 8, bytes.end() - 4) != "IEND") return "cut off";
  return "";
}

TEST_F(GeneratedIcons, EveryCatalogueRowHasItsPictureFoundAsTheGameLooksForIt) {
  auto rows = everyRow();
  // Without rows the loop would check nothing and the test would pass.
  ASSERT_FALSE(rows.empty());
  for (const auto& e : rows) {
    EXPECT_EQ(checkPng(fileOf(e.path), e.width, e.height), "") << e.path;
    // The first check opens the file directly; this one goes through the game's own lookup, which
    // must find the same sprite path.
    EXPECT_FALSE(eng::Resources::fileFor(e.path, ".png").empty()) << e.path;
  }
}

TEST_F(GeneratedIcons, EachFolderHoldsOnlyTheRowsPictures) {
  std::set<std::string> wanted, found;
  for (const auto& e : everyRow()) wanted.insert(fileOf(e.path).string());
  // A folder added to everyRow() must be listed here too, or its pictures count as wanted but
  // never found.
  for (const char* folder : {"Instruments", "Members", "Charms", "Cash", "SpecialPack", "Locations", "InstrumentArt",
                             "MemberArt", "CharmArt"})
    for (const auto& f : fs::directory_iterator(fs::path(eng::Paths::generatedDir()) / "Sprites" / folder))
      if (f.path().extension() == ".png") found.insert(f.path().string());
  // Paths are compared as text, so both sets must build them from the same generated folder. A
  // difference either way fails: a row without a picture or a picture without a row.
  EXPECT_EQ(found, wanted);
}

// The names templates refer to; renaming them would blank the game's icons.
TEST_F(GeneratedIcons, NamesStayAsTemplatesKnowThem) {
  // Written out by hand rather than taken from everyRow(), so renumbering a catalogue and its
  // pictures together still fails here.
  const Expected kFixed[] = {
      {"Sprites/Instruments/1_0", 256, 256},  {"Sprites/Instruments/2_7", 256, 256},
      {"Sprites/Instruments/3_15", 256, 256}, {"Sprites/Members/0", 256, 256},
      {"Sprites/Members/15", 256, 256},       {"Sprites/Charms/0", 256, 256},
      {"Sprites/Charms/29", 256, 256},        {"Sprites/Cash/0", 256, 256},
      {"Sprites/Cash/3", 256, 256},           {"Sprites/SpecialPack/0", 256, 256},
      {"Sprites/Locations/0", 1136, 640},     {"Sprites/Locations/9", 1136, 640},
  };
  for (const auto& e : kFixed) EXPECT_EQ(checkPng(fileOf(e.path), e.width, e.height), "") << e.path;
}

// Every picture the stage backdrop can show is painted, so no backdrop id or line-up blanks the scene.
TEST_F(GeneratedIcons, EveryPictureOfTheStageBackdropIsPainted) {
  std::ifstream in(fs::path(RD_SOURCE_DIR) / "assets/Scenes/SceneStage.json");
  auto scene = nlohmann::json::parse(in);
  std::vector<std::string> paths;
  // A lambda cannot name itself, so it is handed in as self; the recursive call also needs the
  // return type spelled out.
  auto visit = [&](auto&& self, const nlohmann::json& node) -> void {
    for (const auto& c : node.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "uiSceneBg")
        for (const char* list : {"BgsSpriteList", "BandMemberSprites"})
          for (const auto& p : c["fields"][list]) paths.push_back(p.get<std::string>());
    for (const auto& child : node.value("children", nlohmann::json::array())) self(self, child);
  };
  for (const auto& object : scene["objects"]) visit(visit, object);
  // Both lists together hold 32 entries, repeats included. The exact count also catches a walk
  // that no longer finds the component, which would leave nothing to check below.
  ASSERT_EQ(paths.size(), 32u);
  for (const auto& p : paths) EXPECT_FALSE(eng::Resources::fileFor(p, ".png").empty()) << p;
}

// Every icon a panel template names is painted, so a box's sign or a line's picture is never blank.
TEST_F(GeneratedIcons, EveryIconATemplateNamesIsPainted) {
  std::set<std::string> icons;
  // Looks at string values at any depth, whatever their key, and keeps those that start with the
  // icon folder. The set drops repeats across templates.
  auto visit = [&](auto&& self, const nlohmann::json& node) -> void {
    if (node.is_string() && node.get<std::string>().rfind("Sprites/Icons/", 0) == 0)
      icons.insert(node.get<std::string>());
    if (node.is_structured())
      for (const auto& v : node) self(self, v);
  };
  for (const auto& f : fs::recursive_directory_iterator(fs::path(RD_SOURCE_DIR) / "assets"))
    if (f.path().extension() == ".json") {
      std::ifstream in(f.path());
      // Parsing throws on malformed JSON, so one broken file under assets fails this test.
      visit(visit, nlohmann::json::parse(in));
    }
  // One icon known to be in use shows that the walk reached the templates.
  ASSERT_TRUE(icons.count("Sprites/Icons/check"));
  for (const auto& i : icons) EXPECT_EQ(checkPng(fileOf(i), 128, 128), "") << i;
}

}  // namespace
