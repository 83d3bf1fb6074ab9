#pragma once
#include "ui/uiWidget.h"

namespace rdtest {

// Stands in for the in-song screen of the last song: counts the fame boxes it is asked to open. Registered
// with the handler "activateFameMsgBox", as the stage controllers reach that screen.
class FameBoxProbe : public uiWidget {
 public:
  int FameBoxes = 0;
  void activateFameMsgBox() { ++FameBoxes; }
};

}  // namespace rdtest
