// Makes the game's icon sprites and location backdrops at build time, as PNG files under
// "<generated>/Sprites/". Nothing is downloaded. One picture per catalogue row:
//
//   icons <generated dir>
//
//   Sprites/Instruments/<type>_<id>   256x256  instrument <id> of type <type> (1 guitar, 2 bass, 3 drums)
//   Sprites/Members/<id>              256x256  band member <id> (0..15)
//   Sprites/Charms/<id>               256x256  lucky charm <id>
//   Sprites/Cash/<id>                 256x256  cash pack <id>
//   Sprites/SpecialPack/<id>          256x256  special offer pack <id>
//   Sprites/Locations/<index>         1136x640 backdrop of location <index>
//   Sprites/Backdrops/bg<id>          1136x640 backdrop <id> of the screens that are not a location's
//
// The sprite paths are read by the drawing backend as "<generated>/<path>.png". Colours follow the type or
// role, darker for higher ranks, so neighbouring icons are told apart at a glance.
#include <iostream>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/backend/sdl/SdlIconPainter.h"

using eng::Color;
using eng::IconPicture;

namespace {

constexpr int kIcon = 256;
constexpr int kBackdropW = 1136, kBackdropH = 640;

const char* kTypeNames[4] = {"", "GUITAR", "BASS", "DRUMS"};
const Color kTypeColors[4] = {
    {0.4f, 0.4f, 0.4f, 1}, {0.80f, 0.20f, 0.16f, 1}, {0.16f, 0.36f, 0.80f, 1}, {0.16f, 0.62f, 0.26f, 1}};
const char* kRoleNames[5] = {"", "SINGER", "GUITARIST", "BASSIST", "DRUMMER"};
const Color kRoleColors[5] = {{0.4f, 0.4f, 0.4f, 1},
                              {0.72f, 0.18f, 0.58f, 1},
                              {0.84f, 0.42f, 0.10f, 1},
                              {0.10f, 0.56f, 0.64f, 1},
                              {0.46f, 0.52f, 0.12f, 1}};
// One colour per charm kind, in the catalogue's order of kinds within each group of five.
const Color kCharmColors[5] = {{0.20f, 0.60f, 0.30f, 1},
                               {0.30f, 0.45f, 0.75f, 1},
                               {0.55f, 0.35f, 0.70f, 1},
                               {0.85f, 0.65f, 0.10f, 1},
                               {0.80f, 0.30f, 0.25f, 1}};
// Backdrops cycle through these, one per location.
const Color kStageColors[5] = {{0.14f, 0.16f, 0.34f, 1},
                               {0.34f, 0.12f, 0.18f, 1},
                               {0.10f, 0.30f, 0.26f, 1},
                               {0.32f, 0.22f, 0.08f, 1},
                               {0.22f, 0.10f, 0.32f, 1}};

// The backdrops that no location owns: the main menu's (0), the band screen's (1), the equipment screen's (2),
// every other screen's (3), and the two ids between the locations' (8, 12).
struct ScreenBackdrop {
  int id;
  Color fill;
};
const ScreenBackdrop kScreenBackdrops[] = {{0, {0.08f, 0.08f, 0.16f, 1}}, {1, {0.20f, 0.08f, 0.20f, 1}},
                                           {2, {0.08f, 0.18f, 0.12f, 1}}, {3, {0.12f, 0.12f, 0.14f, 1}},
                                           {8, {0.18f, 0.14f, 0.08f, 1}}, {12, {0.08f, 0.14f, 0.20f, 1}}};

IconPicture backdrop(Color fill) {
  IconPicture p;
  p.width = kBackdropW;
  p.height = kBackdropH;
  p.radiusPx = 0;
  p.borderPx = 16;
  p.fill = fill;
  p.background = fill;
  p.border = Color::lerp(fill, Color{1, 1, 1, 1}, 0.35f);
  return p;
}

// Higher ranks get a deeper shade of their colour.
Color shade(Color c, int rank) {
  return Color::lerp(c, Color{0, 0, 0, 1}, 0.14f * static_cast<float>(std::max(0, rank - 1)));
}

// A long name goes on two lines, split at the blank nearest its middle.
std::vector<std::string> nameLines(const std::string& raw) {
  std::string name = raw;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() <= 11) return {name};
  size_t best = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] == ' ' &&
        (best == std::string::npos || std::abs(static_cast<int>(i) - static_cast<int>(name.size() / 2)) <
                                          std::abs(static_cast<int>(best) - static_cast<int>(name.size() / 2))))
      best = i;
  if (best == std::string::npos) return {name};
  return {name.substr(0, best), name.substr(best + 1)};
}

IconPicture icon(Color fill, const std::string& top, const std::string& name, const std::string& bottom) {
  IconPicture p;
  p.width = p.height = kIcon;
  p.fill = fill;
  p.border = Color::lerp(fill, Color{1, 1, 1, 1}, 0.6f);
  if (!top.empty()) p.lines.push_back({top, 24});
  for (const auto& l : nameLines(name)) p.lines.push_back({l, 34});
  if (!bottom.empty()) p.lines.push_back({bottom, 24});
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: icons <generated dir>\n";
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/Sprites/";
  eng::SdlIconPainter painter;
  if (!painter.ok()) {
    std::cerr << "icons: " << painter.error() << "\n";
    return 1;
  }
  GameBonus::init();
  GameEquipment::init();
  GameBandMembers::init();
  GameLuckyCharms::init();
  GameCash::init();
  GameSpecialPacks::init();
  GameLocations::init();

  int made = 0;
  bool good = true;
  auto put = [&](const IconPicture& p, const std::string& path) {
    if (painter.paint(p, root + path + ".png")) {
      ++made;
    } else {
      std::cerr << "icons: " << painter.error() << "\n";
      good = false;
    }
  };

  for (int type = 1; type <= 3; ++type)
    for (const auto& e : GameEquipment::getAllEquipByType(type))
      put(icon(shade(kTypeColors[type], e->Rank), kTypeNames[type], e->Name, "RANK " + std::to_string(e->Rank)),
          "Instruments/" + std::to_string(type) + "_" + std::to_string(e->Id));
  for (const auto& m : GameBandMembers::getAllMembers()) {
    int role = m->Type >= 1 && m->Type <= 4 ? m->Type : 0;
    put(icon(shade(kRoleColors[role], m->Rank), kRoleNames[role], m->Name, "RANK " + std::to_string(m->Rank)),
        "Members/" + std::to_string(m->Id));
  }
  for (const auto& c : GameLuckyCharms::getAllLuckyCharms())
    put(icon(kCharmColors[((c->Id % 5) + 5) % 5], "CHARM", c->Name, ""), "Charms/" + std::to_string(c->Id));
  for (const auto& c : GameCash::Cash)
    put(icon({0.70f, 0.55f, 0.10f, 1}, "CASH", c->Name, "+" + std::to_string(c->TotalCash)),
        "Cash/" + std::to_string(c->Id));
  for (const auto& s : GameSpecialPacks::SpecialPacks)
    put(icon({0.55f, 0.15f, 0.60f, 1}, "SPECIAL", s->Name, "+" + std::to_string(s->TotalCash)),
        "SpecialPack/" + std::to_string(s->Id));
  for (const auto& l : GameLocations::getAllLocations()) {
    IconPicture p = backdrop(kStageColors[l->LocIndex % 5]);
    p.lines.push_back({l->LocName, 120});
    put(p, "Locations/" + std::to_string(l->LocIndex));
  }
  for (const auto& b : kScreenBackdrops) put(backdrop(b.fill), "Backdrops/bg" + std::to_string(b.id));
  std::cout << "icons: " << made << " sprites in " << root << "\n";
  return good ? 0 : 1;
}
