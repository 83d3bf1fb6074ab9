#pragma once
#include <string>

#include "engine/sys/Prefs.h"
#include "ui/uiPanel.h"

// The file where this device keeps the game cannot be used as it should: the box says what is wrong with it
// and what the game does about it. It stands over every screen, the loading overlay too, on the warning
// canvas.
class uiWarning : public uiPanel<uiWarning> {
 public:
  // When the trouble was met: as the game started and opened the file, or at a save during the run.
  enum When { AtStart, AtSave };
  struct Message {
    std::string title, text;
  };
  eng::Ref<eng::Text> txtTitle, txtWhy;

  // What the box says of the store's report; `_bandKept`: the device still knows the band's account.
  static Message say(const eng::PrefsReport& _report, When _when, bool _bandKept);
  // One box at a time: a second replaces the first.
  static eng::Ref<uiWarning> activate();
  void init(const Message& _message);
  void btnClose();
};
