#pragma once

#include "ui/uiPanel.h"

// A song could not start because its music could not be loaded: its music pack has not arrived yet, or it
// is damaged. Nothing the start cost was kept. Shown over the main menu.
class uiMsgSongNotLoaded : public uiPanel<uiMsgSongNotLoaded> {
 public:
  eng::Ref<eng::Text> txtWhy;

  // One box at a time: a second failure replaces the first box.
  static eng::Ref<uiMsgSongNotLoaded> activate();
  void init(bool _packMissing);
  void btnClose();
};
