#pragma once
#include <array>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The combo multiplier of the in-song screen, x1 to x5: one label and one fill bar per step, the bar of
// the current step filling with the successes in a row that the next step needs. A miss brings it back
// to x1. The thresholds are those of the song the engine plays.
class uiComboBar : public eng::Component {
 public:
  eng::Ref<eng::Text> txtComboTimes, txtSuperTimes, txtMegaTimes, txtFrenzyTimes;
  eng::Ref<eng::Image> ProgressBar1, ProgressBar2, ProgressBar3, ProgressBar4;
  eng::Ref<eng::Image> ProgressBarActive;
  int multiplier = 1;
  float progress = 0;
  float totNbOfNotes = 0;
  float curNbSuccessNotes = 0;

  void init();
  // A successful tap, before it is scored.
  void successfullNote();
  void missedNote();

 private:
  // The labels and bars of steps x1 to x4.
  std::array<eng::Ref<eng::Text>*, 4> labels() {
    return {&txtComboTimes, &txtSuperTimes, &txtMegaTimes, &txtFrenzyTimes};
  }
  std::array<eng::Ref<eng::Image>*, 4> bars() { return {&ProgressBar1, &ProgressBar2, &ProgressBar3, &ProgressBar4}; }
  void findChildren();
  // The successes in a row that the step of `multiplier` (1 to 4) needs.
  static float stepLength(int multiplier);
};
