#pragma once
#include <array>
#include <optional>
#include <string>

class PlayerData;

// What one special pack holds, by catalogue id: a band member of each role, an instrument of each type and a
// lucky charm. The purchase controller keeps it on the device from the moment the purchase starts, so the
// store's answer grants it whenever it comes, with or without the screen that drew it.
struct SpecialPackContents {
  // Contract kind of the members and instruments (ten plays) and the charms added.
  static constexpr int kContract = 2;
  static constexpr int kCharms = 10;

  std::array<int, 4> Members{-1, -1, -1, -1};  // singer, guitarist, bassist, drummer
  std::array<int, 3> Instruments{-1, -1, -1};  // guitar, bass, drum set
  int LuckyCharm = -1;

  // The eight ids joined by ",".
  std::string text() const;
  // The contents of a text when all eight ids name their rows (a member of the slot's role, an instrument of
  // the slot's type, a charm); nothing otherwise.
  static std::optional<SpecialPackContents> parse(const std::string& line);
  // A ten-play contract for each member and instrument, in place of the one they have unless that one leaves
  // more (grant::), and ten of the charm; each part saved.
  void grant(PlayerData& p) const;
};
