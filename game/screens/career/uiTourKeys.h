#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screens/career/uiTourKeysBase.h"
#include "ui/uiPanel.h"

class Tournament;
class TournamentBracket;

namespace tour {
// What both bracket screens write alike: the title, the round, the bands still in, the countdown's first
// text, and which of the four drawings shows. Returns the name of the drawing in use ("" for another size).
std::string fillBracketHeader(uiWidget& screen, const TournamentBracket& bracket, float timeLeft);

// One band of a slot: its title as shown and its fame.
struct Slot {
  std::string title, fame;
};
// The band of slot `slot` (2 the player's opponent, 3 and up the other pairs) of round `step`; empty for none.
using SlotBand = std::function<std::optional<Slot>(int step, int slot)>;
// Draws the rounds so far on the drawing named `drawing`: the player in slot 1 of each, the other slots as
// `band` says.
void drawBracket(uiWidget& screen, const std::string& drawing, const TournamentBracket& bracket, const SlotBand& band);
}  // namespace tour

// The bracket of a tournament against roster bands before a round: the draw so far and a ten-second
// countdown, then the round's versus screen.
class uiTourKeys : public uiPanel<uiTourKeys, uiTourKeysBase> {
 public:
  std::shared_ptr<Tournament> Tour;

  void init(std::shared_ptr<Tournament> _tour);
  void setTexts(const std::string& _tourPlayersGo);
  void Update() override;
  void goPlay() override;
};
