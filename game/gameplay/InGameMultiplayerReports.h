#pragma once
#include "gameplay/InGameReports.h"

// What the online song engine tells the online in-song screen beyond the offline reports: a miss with the
// song time at which it happened (the battle client records it), and the end of the count-in, when a battle
// begins. A tool or a test may listen to the same reports.
class InGameMultiplayerReports : public InGameReports {
 public:
  using InGameReports::missedNote;
  virtual void missedNote(float /*_time*/, int /*_lane*/) {}
  virtual void beginBattle() {}
};
