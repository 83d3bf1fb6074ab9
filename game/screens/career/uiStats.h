#pragma once
#include <array>

#include "ui/uiWidget.h"

// The screen that opens the statistics box and takes the player back when it closes (the profile screen).
class uiStatsCaller {
 public:
  virtual ~uiStatsCaller() = default;
  virtual void doneStats() {}
};

// For each difficulty, the shares of FAIR, GOOD, GREAT and PERFECT notes over the last songs played at it,
// and how many songs they cover. Read once, when the box opens.
class uiStats : public uiWidget {
 public:
  static inline eng::Ref<uiStats> Instance;
  // By difficulty 1 to 4 at index 0 to 3.
  std::array<eng::Ref<eng::Text>, 4> txtFairNotes, txtGoodNotes, txtGreatNotes, txtPerfectNotes, txtNbBattles;
  eng::Ref<uiWidget> ConfigUI;

  static eng::Ref<uiStats> activate();
  void init(eng::Ref<uiWidget> _configUi);
  void btn_Ok();
};
