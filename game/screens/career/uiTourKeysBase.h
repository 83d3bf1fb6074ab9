#pragma once
#include <string>

#include "ui/uiWidget.h"

class TournamentBracket;

// What the two bracket screens (against roster bands, and online) share: the header's labels and the four
// drawings, the countdown before a round, and the leave for the round when it ends or the player taps on.
class uiTourKeysBase : public uiWidget {
 public:
  eng::Ref<eng::Text> txtTitle, txtBattlePos, txtNbPlayers, txtTimer;
  float TimeLeft = 0;
  eng::Ref<eng::Object> ui32Players, ui16Players, ui8Players, ui4Players;

  // The wait between the screen's leave and the round.
  static constexpr float kStartDelay = 0.5f;

  // The screen closes, and the round starts kStartDelay later (goPlay).
  virtual void btnOk();
  virtual void goPlay() = 0;
  void show();
  void hide();

 protected:
  // Finds the labels and the drawings, sets the countdown to `countdown` seconds and writes the header of
  // `bracket` (see tour::fillBracketHeader). Returns the name of the drawing in use; "" without a bracket.
  std::string openBracket(const TournamentBracket* bracket, float countdown);
  // One frame of the countdown: at its end the screen leaves for the round, else the label shows it whole.
  void countDown();
};
