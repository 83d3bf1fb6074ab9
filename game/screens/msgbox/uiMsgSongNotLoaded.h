#pragma once

#include "ui/uiWidget.h"

// A song could not start because its music could not be loaded: its music pack has not arrived yet, or it
// is damaged. Nothing the start cost was kept. Shown over the main menu.
class uiMsgSongNotLoaded : public uiWidget {
 public:
  static inline eng::Ref<uiMsgSongNotLoaded> Instance;
  eng::Ref<eng::Text> txtWhy;

  static eng::Ref<uiMsgSongNotLoaded> activate();
  void init(bool _packMissing);
  void btnClose();
};
