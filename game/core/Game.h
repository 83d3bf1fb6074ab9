#pragma once
#include <memory>

#include "engine/scene/Object.h"

namespace eng {
class AssetBundle;
}
class GameCam;
class BackgroundCam;
class SongManager;
class GameJukeBox;
class GameAPI;
class GameMaterials;
class SceneObjects;
class uiSceneBg;
class Purchaser;
class Flow;

// The process-wide registry of singletons. Each field is set once by its owner while the stage scene starts
// (the music packs when each has downloaded) and read from everywhere; nothing clears them but a reset.
struct Game {
  static inline eng::Ref<GameCam> Cam;
  static inline eng::Ref<::BackgroundCam> BackgroundCam;
  static inline std::shared_ptr<SongManager> songManager;
  static inline eng::Ref<GameJukeBox> Jukebox;
  static inline std::shared_ptr<GameAPI> API;
  static inline eng::Ref<GameMaterials> Materials;
  static inline eng::Ref<SceneObjects> sceneObjects;
  static inline eng::Ref<uiSceneBg> sceneBgs;
  static inline std::shared_ptr<Purchaser> GamePurchaser;
  static inline std::shared_ptr<eng::AssetBundle> MusicBundle1, MusicBundle2, MusicBundle3, MusicBundle4, MusicBundle5,
      MusicBundle6, MusicBundle7, MusicBundle8, MusicBundle9;
  static inline eng::Ref<eng::Object> LayerFx;
  static inline eng::Ref<eng::Object> LayerMusic;
  static inline bool OnUI = false;

  // The music pack by number (1 to 9), empty before it has downloaded or for any other number.
  static std::shared_ptr<eng::AssetBundle> getMusicBundle(int id);
  // Stores the music pack of that number (1 to 9; any other number is ignored).
  static void setMusicBundle(int id, std::shared_ptr<eng::AssetBundle> bundle);
  // Empties every field (between tests, and at the end of a run).
  static void reset();
};

// The holder of the stage controller, through which every screen reaches the navigation (core/Flow.h).
struct ui {
  static inline eng::Ref<eng::Object> LoadCanvas;
  static inline eng::Ref<Flow> Main;
};
