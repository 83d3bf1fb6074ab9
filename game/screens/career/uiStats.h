#pragma once
#include <array>

#include "ui/uiPanel.h"

// The screen that opens the statistics box and takes the player back when it closes (the profile screen).
class uiStatsCaller {
 public:
  virtual ~uiStatsCaller() = default;
  virtual void doneStats() {}
};

// For each difficulty, the shares of FAIR, GOOD, GREAT and PERFECT notes over the last songs played at it,
// and how many songs they cover. Read once, when the box opens.
class uiStats : public uiPanel<uiStats> {
 public:
  // By difficulty 1 to 4 at index 0 to 3.
  std::array<eng::Ref<eng::Text>, 4> txtFairNotes, txtGoodNotes, txtGreatNotes, txtPerfectNotes, txtNbBattles;
  eng::Ref<uiWidget> ConfigUI;

  void init(eng::Ref<uiWidget> _configUi);
  void btn_Ok();
};
