/*
 * Generates the computer-run bands from a compact tier table. init first builds the instrument and
 * charm lists, then walks the tiers in order and passes each row to opponent with a title, fame,
 * tap precision and the lists of its tier. The running row number picks the title, so adding or
 * removing a row renames the bands after it. Fame never falls from one row to the next, and other
 * code relies on row positions.
 */
#include <array>
#include <vector>

#include "catalogues/Opponents.h"

// The roster, tier by tier: the rows of a tier share one instrument list per type and one charm list.
// Instrument list k is {0} for k = 0 and {k - 1, k} after; charm list 0 is empty, list g holds 5(g-1)..5g-1.
namespace {
// instruments and charms are list numbers, not item ids. fame and tap are parallel and must have
// the same length, because init counts by fame and reads tap with the same index.
struct Tier {
  int instruments;
  int charms;
  std::vector<int> fame;
  std::vector<int> tap;  // percent
};

std::vector<int> repeat(std::vector<int> v, int times) {
  std::vector<int> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}
// Includes the upper end when a step lands on it: steps(180, 245, 5) gives 14 values, matching
// that tier's 14 tap values. by must be positive, or the loop would not end as intended.
std::vector<int> steps(int from, int to, int by) {
  std::vector<int> out;
  for (int v = from; v <= to; v += by) out.push_back(v);
  return out;
}
std::vector<int> cat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Built on the first call and kept afterwards. The tiers add up to 235 rows, exactly as many as
// there are titles.
const std::vector<Tier>& tiers() {
  static const std::vector<Tier> t = {
      {0, 0, std::vector<int>(20, 0), repeat({65, 82, 70, 75, 60}, 4)},
      {0, 1, cat({repeat({10, 10, 10, 15, 15}, 3), repeat({20, 20, 20, 25, 25}, 3), {30, 30, 30}}),
       cat({repeat({80, 92, 63, 74, 65}, 3), repeat({86, 90, 68, 80, 72}, 3), {81, 92, 73}})},
      {1,
       2,
       {35, 35, 40, 40, 40, 45, 45, 50, 50, 50, 55, 55, 60, 60, 60, 65,
        65, 70, 70, 70, 75, 75, 80, 80, 80, 85, 85, 90, 90, 90, 95},
       {84, 75, 86, 76, 87, 88, 90, 85, 79, 80, 81, 82, 80, 75, 84, 78,
        75, 81, 82, 83, 86, 81, 76, 77, 79, 78, 79, 81, 80, 81, 82}},
      {2,
       2,
       {100, 100, 105, 110, 115, 117, 120, 125, 127, 130, 132, 135, 137,
        140, 142, 145, 150, 155, 157, 160, 162, 165, 167, 170, 172, 175},
       {83, 80, 81, 82, 83, 84, 85, 86, 86, 83, 87, 88, 85, 89, 90, 91, 92, 93, 94, 95, 96, 95, 94, 92, 91, 93}},
      {3, 3, steps(180, 245, 5), {94, 95, 96, 92, 85, 82, 92, 95, 94, 92, 85, 94, 93, 95}},
      {4,
       3,
       {250, 255, 260, 265, 270, 275, 280, 285, 290, 295, 300, 300, 305, 307, 310, 312, 315, 317, 320, 322},
       {88, 89, 92, 85, 87, 95, 96, 93, 92, 94, 93, 88, 87, 90, 94, 95, 96, 93, 97, 86}},
      {5,
       3,
       {325, 327, 330, 335, 340, 345, 350, 355, 360, 365, 370, 375, 380, 385, 390, 400, 405, 410, 415, 420},
       {94, 92, 89, 91, 94, 95, 96, 97, 98, 94, 93, 92, 91, 90, 94, 95, 93, 89, 87, 96}},
      {6, 3, {425, 430, 435, 440, 445, 450}, {84, 94, 92, 97, 98, 86}},
      {6,
       4,
       {452, 455, 458, 460, 462, 465, 468, 470, 472, 475, 478, 480, 482, 485, 490, 500, 510, 520},
       {90, 92, 95, 96, 94, 90, 89, 92, 93, 94, 95, 92, 97, 95, 94, 92, 93, 95}},
      {7, 4, steps(530, 640, 10), {97, 98, 93, 98, 97, 96, 95, 94, 92, 91, 88, 85}},
      {8, 4, steps(650, 740, 10), {95, 97, 98, 95, 89, 93, 95, 92, 90, 88}},
      {9, 4, steps(750, 790, 10), {97, 96, 94, 93, 94}},
      {9, 5, steps(800, 890, 10), {96, 94, 97, 95, 94, 98, 96, 95, 94, 92}},
      {9, 6, {900, 910, 920}, {95, 96, 94}},
      {10, 6, steps(930, 970, 10), {98, 97, 96, 94, 93}},
      {11, 6, {980, 1000}, {98, 96}},
  };
  return t;
}

// Band titles: every adjective with every noun, none equal to another ignoring case.
const std::array<const char*, 47> kAdjectives = {
    "Electric", "Velvet",  "Rusty",  "Neon",    "Silent",   "Wild",    "Golden",  "Broken", "Midnight", "Crimson",
    "Hollow",   "Savage",  "Lunar",  "Iron",    "Frozen",   "Burning", "Cosmic",  "Rebel",  "Thunder",  "Shadow",
    "Atomic",   "Howling", "Mystic", "Scarlet", "Static",   "Jagged",  "Sonic",   "Primal", "Feral",    "Gilded",
    "Hidden",   "Rapid",   "Solar",  "Stone",   "Vivid",    "Wicked",  "Crystal", "Dusty",  "Fierce",   "Grim",
    "Lucky",    "Mighty",  "Nomad",  "Purple",  "Restless", "Twisted", "Urban"};
// 47 adjectives times 5 nouns give 235 titles. One more row would need another noun, as its noun
// index would be 5, past the end.
const std::array<const char*, 5> kNouns = {"Wolves", "Engines", "Pilots", "Ravens", "Echoes"};
}  // namespace

// Starts from an empty roster, so a second call rebuilds it instead of doubling it.
void Opponents::init() {
  AllOpponents.clear();
  // Outer index is the instrument type (guitar, bass, drums), inner index the list number. Twelve
  // lists cover the numbers 0 to 11 used by the tiers; list 11 holds items 10 and 11.
  std::array<std::array<std::shared_ptr<std::vector<int>>, 12>, 3> instruments;
  for (auto& perType : instruments)
    for (int k = 0; k < 12; ++k)
      perType[static_cast<size_t>(k)] =
          std::make_shared<std::vector<int>>(k == 0 ? std::vector<int>{0} : std::vector<int>{k - 1, k});
  // Group 0 stays an empty list rather than an empty pointer, because dressing a band dereferences
  // it. Group 2 holds charm ids 5 to 9, and group 6 ends at 29, the last charm.
  std::array<std::shared_ptr<std::vector<int>>, 7> charms;
  for (int g = 0; g < 7; ++g) {
    charms[static_cast<size_t>(g)] = std::make_shared<std::vector<int>>();
    if (g > 0)
      for (int id = 5 * (g - 1); id < 5 * g; ++id) charms[static_cast<size_t>(g)]->push_back(id);
  }
  // Counts across all tiers, unlike i, which restarts in each.
  size_t row = 0;
  for (const Tier& t : tiers()) {
    for (size_t i = 0; i < t.fame.size(); ++i, ++row) {
      // The adjective changes with every row and the noun after 47 rows: row 0 is "The Electric
      // Wolves", row 47 "The Electric Engines" and row 234 "The Urban Echoes".
      std::string title =
          std::string("The ") + kAdjectives[row % kAdjectives.size()] + " " + kNouns[row / kAdjectives.size()];
      auto k = static_cast<size_t>(t.instruments);
      opponent(title, t.fame[i], static_cast<float>(t.tap[i]), instruments[0][k], instruments[1][k], instruments[2][k],
               charms[static_cast<size_t>(t.charms)]);
    }
  }
}
