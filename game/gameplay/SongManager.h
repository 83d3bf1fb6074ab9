#pragma once
#include <memory>

// The song engine. So far only what the start-up needs: it registers itself, and its per-frame step does
// nothing while no song runs.
class SongManager {
 public:
  bool SongRunning = false;

  // Makes the song engine and registers it as Game::songManager.
  static std::shared_ptr<SongManager> create();
  void pulse();
};
