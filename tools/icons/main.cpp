// Paints the game's pictures at build time, as PNG files under "<generated>/Sprites/". Nothing is downloaded:
// the colour pictures come from Debian's Noto Color Emoji, the symbols from the Material Design icon font,
// titles from Bebas Neue.
//
//   icons <generated dir>
//
//   Sprites/Instruments/<type>_<id>   256x256  instrument <id> of type <type> (1 guitar, 2 bass, 3 drums)
//   Sprites/Members/<id>              256x256  band member <id> (0..15), as they stand on stage
//   Sprites/Charms/<id>               256x256  lucky charm <id>
//   Sprites/InstrumentArt/<type>_<id> 256x256  instrument <id>, the picture alone (no name), for the screens
//   Sprites/MemberArt/<id>            256x256  band member <id>, the picture alone
//   Sprites/CharmArt/<id>             256x256  lucky charm <id>, the picture alone
//   Sprites/Cash/<id>                 256x256  cash pack <id>
//   Sprites/SpecialPack/<id>          256x256  special offer pack <id>
//   Sprites/Locations/<index>         1136x640 backdrop of location <index>, its landmark on the stage
//   Sprites/Map/world                 1064x448 the world tour's map (coastlines of Debian's GSHHG)
//   Sprites/Map/pin[Locked|Next]_<i>  112x112  location <index>'s pin: open, locked, next to open
//   Sprites/Backdrops/bg<id>          1136x640 backdrop <id> of the screens that are not a location's
//   Sprites/Backdrops/hands1          1136x320 the crowd's hands in front of the menu's stage
//   Sprites/UI/<name>                 the look of the screens: cards, buttons, plates, the logo (see kUi)
//   Sprites/Icons/<name>              128x128  icons beside numbers and on buttons, marks, the lock, boxes' signs
//
// The sprite paths are read by the drawing backend as "<generated>/<path>.png".
#include <iostream>
#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "tools/icons/Instruments.h"
#include "tools/icons/Picture.h"
#include "tools/icons/WorldMap.h"

using eng::Color;
using Pic = canvas::Picture;

namespace {

// The palette of every screen.
constexpr Color kBackground{0.071f, 0.078f, 0.125f, 1};  // #121420
constexpr Color kCard{0.110f, 0.122f, 0.180f, 1};        // #1C1F2E
constexpr Color kAccent{0.878f, 0.204f, 0.169f, 1};      // #E0342B
constexpr Color kGold{0.961f, 0.773f, 0.259f, 1};        // #F5C542
constexpr Color kText{0.949f, 0.949f, 0.949f, 1};        // #F2F2F2
constexpr Color kMuted{0.604f, 0.627f, 0.706f, 1};       // #9AA0B4
constexpr Color kSuccess{0.235f, 0.796f, 0.498f, 1};     // #3CCB7F

Color alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }

// Colour pictures (Noto Color Emoji) and symbols (Material Icons) by name.
constexpr char32_t kGuitar = 0x1F3B8, kDrum = 0x1F941, kMic = 0x1F3A4, kTrophy = 0x1F3C6, kCoin = 0x1FA99,
                   kStar = 0x2B50, kClover = 0x1F340, kGift = 0x1F381, kMoneyBag = 0x1F4B0, kSpeaker = 0x1F50A,
                   kFire = 0x1F525, kHorns = 0x1F918, kRaised = 0x1F64C, kNote = 0x1F3B5, kStopwatch = 0x23F1;
constexpr char32_t kSymLock = 0xE897, kSymClose = 0xE5CD, kSymCheck = 0xE5CA, kSymAdd = 0xE145, kSymHelp = 0xE887,
                   kSymPlay = 0xE037, kSymSync = 0xE863, kSymLeft = 0xE5CB, kSymRight = 0xE5CC, kSymPerson = 0xE7FD,
                   kSymStar = 0xE838, kSymPause = 0xE034, kSymWarning = 0xE002, kSymBang = 0xE645;

bool good = true;
int made = 0;
std::string root;

void save(const Pic& p, const std::string& path) {
  std::string why;
  if (p.save(root + path + ".png", &why)) {
    ++made;
  } else {
    std::cerr << "icons: " << path << ": " << why << "\n";
    good = false;
  }
}

// A glyph that must be there: a missing one is a build error, never a blank picture.
void need(bool drawn, const std::string& what) {
  if (drawn) return;
  std::cerr << "icons: cannot draw " << what << "\n";
  good = false;
}

// ---- the look of the screens ----

// A dark card with a thin accent edge; nine-sliced at 48 pixels.
void card() {
  Pic p(256, 256);
  p.rounded(2, 2, 254, 254, 40, alpha(mix(kCard, kText, 0.05f), 0.92f), alpha(kCard, 0.92f));
  p.outline(2, 2, 254, 254, 40, 3, alpha(kAccent, 0.85f));
  save(p, "UI/card");
}

// A plate behind a number and its icon; nine-sliced at 44 pixels.
void plate() {
  Pic p(256, 96);
  p.rounded(2, 2, 254, 94, 46, alpha(kBackground, 0.82f));
  p.outline(2, 2, 254, 94, 46, 2, alpha(kMuted, 0.45f));
  save(p, "UI/plate");
}

// Filled (primary) and outlined (secondary) buttons, each with its pressed look; nine-sliced at 40 pixels.
void buttons() {
  for (bool pressed : {false, true}) {
    Pic a(320, 112);
    Color top = pressed ? mix(kAccent, Color{0, 0, 0, 1}, 0.25f) : mix(kAccent, kText, 0.22f);
    Color bottom = pressed ? mix(kAccent, Color{0, 0, 0, 1}, 0.35f) : mix(kAccent, Color{0, 0, 0, 1}, 0.12f);
    a.rounded(4, pressed ? 10 : 4, 316, 108, 30, alpha(Color{0, 0, 0, 1}, 0.35f));  // its shadow
    a.rounded(4, pressed ? 8 : 2, 316, pressed ? 108 : 102, 30, top, bottom);
    a.outline(4, pressed ? 8 : 2, 316, pressed ? 108 : 102, 30, 2, alpha(kText, pressed ? 0.1f : 0.25f));
    save(a, pressed ? "UI/btnPrimaryPressed" : "UI/btnPrimary");

    Pic b(320, 112);
    b.rounded(4, 4, 316, 108, 30, alpha(pressed ? mix(kCard, kAccent, 0.35f) : kCard, 0.85f));
    b.outline(4, 4, 316, 108, 30, 5, pressed ? mix(kAccent, kText, 0.2f) : kAccent);
    save(b, pressed ? "UI/btnSecondaryPressed" : "UI/btnSecondary");

    Pic c(128, 128);
    c.rounded(6, 6, 122, 122, 58, pressed ? kAccent : mix(kCard, kText, 0.08f));
    c.outline(6, 6, 122, 122, 58, 5, pressed ? kText : kAccent);
    need(c.glyph(Pic::Symbols, kSymClose, 64, 64, 70, kText), "the close symbol");
    save(c, pressed ? "UI/btnClosePressed" : "UI/btnClose");

    // The pause button over a song.
    Pic z(128, 128);
    z.rounded(6, 6, 122, 122, 58, alpha(pressed ? kAccent : kCard, 0.9f));
    z.outline(6, 6, 122, 122, 58, 5, pressed ? kText : kAccent);
    need(z.glyph(Pic::Symbols, kSymPause, 64, 64, 80, kText), "the pause symbol");
    save(z, pressed ? "UI/btnPausePressed" : "UI/btnPause");

    // The round arrows that page through the welcome.
    for (int dir : {0, 1}) {
      Pic r(128, 128);
      r.rounded(6, 6, 122, 122, 58, alpha(pressed ? kAccent : kCard, 0.9f));
      r.outline(6, 6, 122, 122, 58, 4, alpha(kText, 0.6f));
      need(r.glyph(Pic::Symbols, dir ? kSymRight : kSymLeft, 64, 64, 84, kText), "an arrow symbol");
      save(r, std::string(dir ? "UI/btnNext" : "UI/btnPrev") + (pressed ? "Pressed" : ""));
    }
  }
}

// The loading bar's track and fill; nine-sliced at 18 pixels.
void bar() {
  Pic back(256, 40);
  back.rounded(1, 1, 255, 39, 19, alpha(kBackground, 0.9f));
  back.outline(1, 1, 255, 39, 19, 2, alpha(kMuted, 0.5f));
  save(back, "UI/barBack");
  Pic fill(256, 40);
  fill.rounded(3, 3, 253, 37, 17, mix(kGold, kText, 0.2f), kAccent);
  save(fill, "UI/barFill");
}

// The game's name over a guitar and a spark of light.
void logo() {
  Pic p(1040, 320);
  p.glow(520, 170, 500, alpha(kAccent, 0.35f), 150);
  need(p.glyph(Pic::Emoji, kGuitar, 150, 160, 220), "the guitar picture");
  need(p.text(Pic::Display, "RIFFDUEL", 590, 150, 230, kText, 760, true), "the title face");
  p.rounded(250, 262, 930, 272, 5, kAccent);
  need(p.text(Pic::Bold, "BAND BATTLES", 590, 296, 30, kGold, 700), "the body face");
  save(p, "UI/logo");
}

// ---- icons beside numbers, on buttons and as marks ----

struct Icon {
  const char* name;
  Pic::Face face;
  char32_t code;
  Color disc;  // a round background for symbols; transparent for colour pictures
  Color tint;
  float size = 0;  // the glyph's size when it is not the face's usual one
};
const Icon kIcons[] = {
    {"cash", Pic::Emoji, kCoin, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"fame", Pic::Emoji, kStar, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"points", Pic::Emoji, kTrophy, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"plays", Pic::Emoji, kGuitar, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"time", Pic::Emoji, kStopwatch, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"gift", Pic::Emoji, kGift, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"offer", Pic::Emoji, kFire, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"quests", Pic::Emoji, 0x1F4DC, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"career", Pic::Emoji, 0x1F5FA, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"tournament", Pic::Emoji, kTrophy, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"practice", Pic::Emoji, 0x1F3A7, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"shop", Pic::Emoji, 0x1F6D2, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"gear", Pic::Emoji, kGuitar, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"band", Pic::Emoji, kMic, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"hall", Pic::Emoji, 0x1F3C5, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"music", Pic::Emoji, kNote, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"welcome", Pic::Emoji, kHorns, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"update", Pic::Emoji, 0x1F680, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"video", Pic::Emoji, 0x1F3AC, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"email", Pic::Emoji, 0x1F4E7, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"key", Pic::Emoji, 0x1F511, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"charm", Pic::Emoji, kClover, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"tap", Pic::Emoji, 0x1F446, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"hold", Pic::Emoji, 0x270B, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"combo", Pic::Emoji, 0x26A1, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"video", Pic::Emoji, 0x1F3AC, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"hint", Pic::Emoji, 0x1F4A1, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"drum", Pic::Emoji, kDrum, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"mic", Pic::Emoji, kMic, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"drums", Pic::Emoji, kDrum, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {"play", Pic::Symbols, kSymPlay, kAccent, kText},
    {"stop", Pic::Symbols, 0xE047, kAccent, kText},
    {"profile", Pic::Symbols, kSymPerson, {0.3f, 0.34f, 0.5f, 1}, kText},
    {"lock", Pic::Symbols, kSymLock, {0.12f, 0.13f, 0.2f, 0.95f}, kGold},
    // The signs of a box: something succeeded, the player is refused until they do something, something failed.
    {"check", Pic::Symbols, kSymCheck, kSuccess, kText},
    {"warning", Pic::Symbols, kSymWarning, {0, 0, 0, 0}, kGold, 128},  // as wide as the discs
    {"error", Pic::Symbols, kSymBang, kAccent, kText},
    {"plus", Pic::Symbols, kSymAdd, kAccent, kText},
    {"question", Pic::Symbols, kSymHelp, kGold, kBackground},
    {"stop", Pic::Symbols, 0xE047, kAccent, kText},
    {"spinner", Pic::Symbols, kSymSync, {0, 0, 0, 0}, kGold},
    {"star", Pic::Symbols, kSymStar, kGold, kBackground},
    {"pause", Pic::Symbols, kSymPause, kAccent, kText},
};

void icons() {
  for (const auto& i : kIcons) {
    Pic p(128, 128);
    bool symbol = i.face == Pic::Symbols;
    if (i.disc.a > 0) {
      p.rounded(4, 4, 124, 124, 60, i.disc);
      p.outline(4, 4, 124, 124, 60, 3, alpha(kText, 0.35f));
    }
    float size = i.size > 0 ? i.size : symbol ? (i.disc.a > 0 ? 80 : 110) : 112;
    need(p.glyph(i.face, i.code, 64, 64, size, i.tint), i.name);
    save(p, std::string("Icons/") + i.name);
  }
}

// ---- catalogue pictures ----

const Color kTypeColors[4] = {{0.4f, 0.4f, 0.4f, 1}, kAccent, {0.16f, 0.36f, 0.80f, 1}, {0.16f, 0.62f, 0.26f, 1}};
const Color kRoleColors[5] = {{0.4f, 0.4f, 0.4f, 1},
                              {0.72f, 0.18f, 0.58f, 1},
                              {0.84f, 0.42f, 0.10f, 1},
                              {0.10f, 0.56f, 0.64f, 1},
                              {0.46f, 0.52f, 0.12f, 1}};
const char32_t kRolePictures[5] = {kNote, kMic, kGuitar, kGuitar, kDrum};

// What a member plays, held before them: the microphone and the drum are colour pictures, the guitar and the
// bass are painted, so the bassist's differs from the guitarist's.
bool rolePicture(Pic& p, int role, float cx, float cy, float size) {
  if (role != 2 && role != 3) return p.glyph(Pic::Emoji, kRolePictures[role], cx, cy, size);
  // Light on the guitarists' orange, dark on the bassists' teal.
  gear::Look look = role == 2 ? gear::Look{{0.93f, 0.89f, 0.80f, 1}, kAccent, 0, gear::Finish::Plain}
                              : gear::Look{{0.10f, 0.10f, 0.13f, 1}, kGold, 0, gear::Finish::Plain};
  return gear::paintInstrument(p, role - 1, role == 2 ? 1 : 3, look, cx, cy, size * 1.25f);
}
// Faces of the sixteen members, one each.
const char32_t kFaces[16] = {0x1F469, 0x1F468, 0x1F9D4, 0x1F9D1, 0x1F471, 0x1F9D2, 0x1F474, 0x1F475,
                             0x1F472, 0x1F473, 0x1F478, 0x1F934, 0x1F9D5, 0x1F9DB, 0x1F9DD, 0x1F9D9};

// What each lucky charm is, by id: headphones, smelly socks, skull boxer shorts, devil's tie, flying
// sneakers, leather gloves, spikey wristlet, army boots, leather vest, hot corset, spikey jacket, fur jacket,
// spikey goggles, skull top hat, viking helmet, cap, bandana, pirate hat, snake bracelet, heart ring, skull
// necklace, flames necklace, skull ring, music flame ring, dragon amulet, witch hat, oxygen mask, lion fur,
// red glasses, ski goggles.
const char32_t kCharmPictures[30] = {0x1F3A7, 0x1F9E6, 0x1FA73, 0x1F454, 0x1F45F, 0x1F9E4, 0x26D3,  0x1F97E,
                                     0x1F9BA, 0x1F457, 0x1F9E5, 0x1F98A, 0x1F97D, 0x1F3A9, 0x1FA96, 0x1F9E2,
                                     0x1F9E3, 0x2620,  0x1F40D, 0x1F48D, 0x1F4FF, 0x1F525, 0x1F480, 0x1F3B6,
                                     0x1F409, 0x1F9D9, 0x1F637, 0x1F981, 0x1F576, 0x26F7};

// What each cash pack is, by id: a purse, a banknote, a bag of money, a briefcase.
const char32_t kCashPictures[4] = {0x1F45B, 0x1F4B5, kMoneyBag, 0x1F4BC};

// What plays a contract, beside its line: a guitar and a bass painted, each in its type's colour (the mic
// and the drums are in the table above).
void playerIcons() {
  for (int type : {1, 2}) {
    Pic p(128, 128);
    gear::Look look{mix(kTypeColors[type], kText, 0.1f), kText, 0, gear::Finish::Plain};
    need(gear::paintInstrument(p, type, type == 1 ? 1 : 3, look, 64, 64, 120), "a player icon");
    save(p, type == 1 ? "Icons/guitar" : "Icons/bass");
  }
}

// A square card in a colour, a picture, a name and a line beneath.
void tile(const std::string& path, Color c, char32_t picture, const std::string& name, const std::string& bottom,
          int stars) {
  Pic p(256, 256);
  p.rounded(4, 4, 252, 252, 34, mix(c, kText, 0.15f), mix(c, Color{0, 0, 0, 1}, 0.45f));
  p.outline(4, 4, 252, 252, 34, 4, alpha(kText, 0.35f));
  p.glow(128, 96, 110, alpha(kText, 0.25f));
  need(p.glyph(Pic::Emoji, picture, 128, 96, 118), path);
  p.text(Pic::Bold, name, 128, 186, 26, kText, 224, true);
  if (!bottom.empty()) p.text(Pic::Bold, bottom, 128, 222, 20, kGold, 224, true);
  for (int s = 0; s < stars; ++s) p.glyph(Pic::Emoji, kStar, 128 + (s - (stars - 1) / 2.0f) * 26, 222, 22);
  save(p, path);
}

// The picture of a tile alone, for screens that write the name beside it: a square in a colour, the
// picture and the rank's stars.
void art(const std::string& path, Color c, char32_t picture, int stars) {
  Pic p(256, 256);
  p.rounded(6, 6, 250, 250, 40, mix(c, kText, 0.15f), mix(c, Color{0, 0, 0, 1}, 0.45f));
  p.outline(6, 6, 250, 250, 40, 4, alpha(kText, 0.3f));
  p.glow(128, 112, 116, alpha(kText, 0.25f));
  need(p.glyph(Pic::Emoji, picture, 128, stars > 0 ? 108 : 128, stars > 0 ? 150 : 164), path);
  for (int s = 0; s < stars; ++s) p.glyph(Pic::Emoji, kStar, 128 + (s - (stars - 1) / 2.0f) * 36, 212, 32);
  save(p, path);
}

// The stage light behind an instrument: its type's colour, the instrument's own in the middle.
void instrumentBack(Pic& p, int type, const gear::Look& look, float inset, float radius) {
  Color c = mix(kTypeColors[type], kBackground, 0.35f);
  p.rounded(inset, inset, 256 - inset, 256 - inset, radius, mix(c, kText, 0.08f), mix(c, Color{0, 0, 0, 1}, 0.55f));
  p.outline(inset, inset, 256 - inset, 256 - inset, radius, 4, alpha(kText, 0.3f));
  p.glow(128, 104, 118, alpha(mix(look.body, kText, 0.4f), 0.45f));
}

// An instrument as its card shows it beside the name: the instrument and the rank's stars.
void instrumentArt(const std::string& path, int type, int rank, const gear::Look& look) {
  Pic p(256, 256);
  instrumentBack(p, type, look, 6, 40);
  need(gear::paintInstrument(p, type, rank, look, 128, 104, 184), path);
  for (int s = 0; s < rank; ++s) p.glyph(Pic::Emoji, kStar, 128 + (s - (rank - 1) / 2.0f) * 36, 218, 30);
  save(p, path);
}

// The same with its name beneath, for the bonus cards over a song.
void instrumentTile(const std::string& path, int type, int rank, const gear::Look& look, const std::string& name) {
  Pic p(256, 256);
  instrumentBack(p, type, look, 4, 34);
  need(gear::paintInstrument(p, type, rank, look, 128, 90, 150), path);
  p.text(Pic::Bold, name, 128, 186, 26, kText, 224, true);
  for (int s = 0; s < rank; ++s) p.glyph(Pic::Emoji, kStar, 128 + (s - (rank - 1) / 2.0f) * 26, 222, 22);
  save(p, path);
}

// A band member's face over their instrument in a light of their role's colour, without the name plate.
void memberArt(const std::string& path, int id, int role) {
  Pic p(256, 256);
  Color c = kRoleColors[role];
  p.rounded(6, 6, 250, 250, 40, mix(c, kText, 0.1f), mix(c, Color{0, 0, 0, 1}, 0.5f));
  p.outline(6, 6, 250, 250, 40, 4, alpha(kText, 0.3f));
  p.glow(128, 140, 120, alpha(mix(c, kText, 0.5f), 0.45f), 110);
  need(p.glyph(Pic::Emoji, kFaces[id % 16], 128, 92, 128), path);
  need(rolePicture(p, role, 128, 184, 100), path);
  save(p, path);
}

// A band member as they stand on the menu's stage: a light on them, their face over their instrument.
void member(const std::string& path, int id, int role, const std::string& name) {
  Pic p(256, 256);
  Color c = kRoleColors[role];
  p.glow(128, 150, 128, alpha(mix(c, kText, 0.3f), 0.55f), 110);
  need(p.glyph(Pic::Emoji, kFaces[id % 16], 128, 84, 120), path);
  need(rolePicture(p, role, 128, 168, 96), path);
  p.rounded(24, 214, 232, 250, 18, alpha(kBackground, 0.8f));
  p.text(Pic::Bold, name, 128, 232, 22, kText, 196);
  save(p, path);
}

// ---- backdrops ----

constexpr int kW = 1136, kH = 640;

// A stage at night: a gradient sky, beams of light from the rig, a glow on the floor and the boards.
Pic stage(Color tint, Color light) {
  Pic p(kW, kH, kBackground);
  p.rounded(0, 0, kW, kH, 0, mix(kBackground, tint, 0.55f), mix(kBackground, Color{0, 0, 0, 1}, 0.3f));
  for (int i = 0; i < 5; ++i) {
    float x = 140 + i * 214.0f;
    p.beam(x, 0, 520, 10, 130, alpha(i % 2 ? light : mix(light, kText, 0.5f), 0.16f));
    p.glow(x, 8, 26, alpha(kText, 0.8f));
  }
  p.glow(kW / 2.0f, 560, 600, alpha(light, 0.35f), 120);
  p.rounded(0, 520, kW, kH, 0, alpha(mix(tint, Color{0, 0, 0, 1}, 0.6f), 0.9f), alpha(Color{0, 0, 0, 1}, 0.95f));
  for (int x = 0; x < kW; x += 71) p.rounded(x, 520, x + 2, kH, 0, alpha(kText, 0.05f));
  p.rounded(0, 516, kW, 522, 0, alpha(light, 0.6f));
  return p;
}

// The sky's tint of each location, by index.
const Color kSkies[10] = {
    {0.20f, 0.25f, 0.60f, 1},  // New York
    {0.35f, 0.20f, 0.40f, 1},  // London
    {0.10f, 0.45f, 0.35f, 1},  // Rio de Janeiro
    {0.50f, 0.30f, 0.15f, 1},  // Rome
    {0.55f, 0.25f, 0.35f, 1},  // Los Angeles
    {0.50f, 0.15f, 0.25f, 1},  // Tokyo
    {0.15f, 0.35f, 0.55f, 1},  // Melbourne
    {0.15f, 0.40f, 0.30f, 1},  // Wellington
    {0.45f, 0.10f, 0.40f, 1},  // Hong Kong
    {0.10f, 0.45f, 0.55f, 1},  // Honolulu
};

void backdrops() {
  // The menu's own stage (0), the band screen's (1), the equipment screen's (2), every other screen's (3),
  // and the two ids between the locations' (8, 12).
  struct Screen {
    int id;
    Color tint, light;
    char32_t mark;
  } screens[] = {
      {0, {0.45f, 0.12f, 0.30f, 1}, kAccent, 0},        {1, {0.40f, 0.12f, 0.45f, 1}, {0.8f, 0.4f, 0.9f, 1}, kMic},
      {2, {0.10f, 0.35f, 0.25f, 1}, kSuccess, kGuitar}, {3, {0.15f, 0.20f, 0.45f, 1}, {0.4f, 0.6f, 1.0f, 1}, kSpeaker},
      {8, {0.40f, 0.30f, 0.12f, 1}, kGold, kNote},      {12, {0.12f, 0.28f, 0.40f, 1}, {0.4f, 0.8f, 1.0f, 1}, kNote}};
  for (const auto& s : screens) {
    Pic p = stage(s.tint, s.light);
    if (s.mark) {
      p.glyph(Pic::Emoji, s.mark, 150, 430, 150, {1, 1, 1, 0.35f});
      p.glyph(Pic::Emoji, s.mark, kW - 150, 430, 150, {1, 1, 1, 0.35f});
    }
    save(p, "Backdrops/bg" + std::to_string(s.id));
  }
  for (const auto& l : GameLocations::getAllLocations()) {
    int at = ((l->LocIndex % 10) + 10) % 10;
    Pic p = stage(kSkies[at], mix(kSkies[at], kText, 0.5f));
    // The landmark in a spotlight of its own, in the middle of the stage.
    p.glow(kW / 2.0f, 310, 260, alpha(mix(kSkies[at], kText, 0.6f), 0.5f), 220);
    need(p.glyph(Pic::Emoji, worldmap::kCities[at].landmark, kW / 2.0f, 300, 300, {1, 1, 1, 0.9f}), l->LocName);
    p.text(Pic::Display, l->LocName, kW / 2.0f, 590, 64, alpha(kText, 0.85f), 900, true);
    save(p, "Locations/" + std::to_string(l->LocIndex));
  }
  // The crowd in front of the stage: hands up, horns and claps, in a row along the bottom.
  Pic hands(kW, 320);
  const char32_t kHands[] = {kHorns, kRaised, 0x270C, kHorns, 0x1F44F, kRaised};
  for (int i = 0; i < 14; ++i) {
    float x = 40 + i * 82.0f, y = 240 + (i % 3) * 18.0f;
    need(hands.glyph(Pic::Emoji, kHands[i % 6], x, y, 110 + (i % 2) * 20.0f), "the crowd's hands");
  }
  save(hands, "Backdrops/hands1");
}

// ---- the world tour's map ----

// Debian's gmt-gshhg-low: the coastlines of the world at their crudest, plenty for a map of this size.
constexpr const char* kCoastFile = "/usr/share/gmt-gshhg/binned_GSHHS_c.nc";

void worldMap() {
  Pic p(worldmap::kWidth, worldmap::kHeight);
  std::string why;
  if (!worldmap::paint(p, kCoastFile, why)) {
    std::cerr << "icons: the world map: " << why << " (install the packages of tools/setup/install-deps.sh)\n";
    good = false;
    return;
  }
  save(p, "Map/world");
}

// Each city's pin in its three looks: open (its landmark in the accent's ring), locked (the landmark dimmed
// under a lock) and next to open (a gold ring with the lock); the pin's shadow on the map beneath them.
void pins() {
  Pic shadow(112, 112);
  shadow.glow(56, 60, 54, alpha(Color{0, 0, 0, 1}, 0.75f));
  save(shadow, "Map/pinShadow");
  const char* kStates[3] = {"Map/pin_", "Map/pinLocked_", "Map/pinNext_"};
  for (int i = 0; i < 10; ++i)
    for (int state = 0; state < 3; ++state) {
      Pic p(112, 112);
      Color ring = state == 0 ? kAccent : state == 1 ? kMuted : kGold;
      if (state == 2) p.glow(56, 56, 56, alpha(kGold, 0.7f));
      p.rounded(10, 10, 102, 102, 46, mix(ring, kText, 0.3f), mix(ring, Color{0, 0, 0, 1}, 0.25f));
      p.rounded(19, 19, 93, 93, 37, state == 1 ? kBackground : mix(kCard, kText, 0.08f));
      need(p.glyph(Pic::Emoji, worldmap::kCities[i].landmark, 56, 56, 50, {1, 1, 1, state == 1 ? 0.4f : 1}),
           worldmap::kCities[i].name);
      if (state > 0) {
        p.rounded(64, 64, 106, 106, 21, kBackground);
        p.outline(64, 64, 106, 106, 21, 3, ring);
        need(p.glyph(Pic::Symbols, kSymLock, 85, 85, 28, state == 2 ? kGold : kText), "the lock symbol");
      }
      save(p, kStates[state] + std::to_string(i));
    }
}

void catalogues() {
  for (int type = 1; type <= 3; ++type)
    for (const auto& e : GameEquipment::getAllEquipByType(type)) {
      std::string id = std::to_string(type) + "_" + std::to_string(e->Id);
      instrumentTile("Instruments/" + id, type, e->Rank, gear::lookOf(type, e->Id), e->Name);
      instrumentArt("InstrumentArt/" + id, type, e->Rank, gear::lookOf(type, e->Id));
    }
  for (const auto& m : GameBandMembers::getAllMembers()) {
    int role = m->Type >= 1 && m->Type <= 4 ? m->Type : 0;
    member("Members/" + std::to_string(m->Id), m->Id, role, m->Name);
    memberArt("MemberArt/" + std::to_string(m->Id), m->Id, role);
  }
  for (const auto& c : GameLuckyCharms::getAllLuckyCharms()) {
    char32_t picture = c->Id >= 0 && c->Id < 30 ? kCharmPictures[c->Id] : kClover;
    tile("Charms/" + std::to_string(c->Id), {0.25f, 0.22f, 0.45f, 1}, picture, c->Name, "", 0);
    art("CharmArt/" + std::to_string(c->Id), {0.25f, 0.22f, 0.45f, 1}, picture, 0);
  }
  for (const auto& c : GameCash::Cash)
    tile("Cash/" + std::to_string(c->Id), {0.62f, 0.48f, 0.10f, 1}, kMoneyBag, c->Name,
         "+" + std::to_string(c->TotalCash), 0);
  for (const auto& c : GameCash::Cash)
    art("CashArt/" + std::to_string(c->Id), {0.62f, 0.48f, 0.10f, 1},
        c->Id >= 0 && c->Id < 4 ? kCashPictures[c->Id] : kMoneyBag, 0);
  for (const auto& s : GameSpecialPacks::SpecialPacks)
    tile("SpecialPack/" + std::to_string(s->Id), {0.55f, 0.15f, 0.60f, 1}, kGift, s->Name,
         "+" + std::to_string(s->TotalCash), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: icons <generated dir>\n";
    return 2;
  }
  root = std::string(argv[1]) + "/Sprites/";
  for (auto f : {Pic::Emoji, Pic::Symbols, Pic::Display, Pic::Bold})
    if (!Pic::hasFace(f)) {
      std::cerr << "icons: a font is missing (install the packages of tools/setup/install-deps.sh)\n";
      return 1;
    }
  GameBonus::init();
  GameEquipment::init();
  GameBandMembers::init();
  GameLuckyCharms::init();
  GameCash::init();
  GameSpecialPacks::init();
  GameLocations::init();

  card();
  plate();
  buttons();
  bar();
  logo();
  icons();
  playerIcons();
  catalogues();
  backdrops();
  worldMap();
  pins();
  std::cout << "icons: " << made << " sprites in " << root << "\n";
  return good ? 0 : 1;
}
