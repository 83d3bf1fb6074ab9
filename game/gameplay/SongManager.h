#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "ui/uiWidget.h"

class MusicData;
class OpponentAi;

// The song engine. So far it takes a song in: it keeps the song, the practice flag and the opponent, builds
// the song's chart and loads the song's assets behind the loading overlay. Nothing plays the song yet, so its
// per-frame step stays idle.
class SongManager : public std::enable_shared_from_this<SongManager> {
 public:
  bool Active = false;  // a song is running
  eng::Ref<eng::Object> AudioPrefab;
  eng::Ref<eng::AudioSource> Source;
  // The in-song screen of the current or last song; empty until the in-song screen exists.
  eng::Ref<uiWidget> InGameUi;
  eng::Ref<eng::AudioSource> DrumStick;
  std::shared_ptr<MusicData> Data;
  std::shared_ptr<OpponentAi> Opponent;
  bool IsPractice = false;

  // Makes the song engine and registers it as Game::songManager.
  static std::shared_ptr<SongManager> create();

  // Takes a song in: the overlay goes up, the chart of the song's difficulty is built and the count-in, the
  // stage light bands and the song's audio load in one batch; the overlay goes down when the batch is in.
  // Returns at once.
  void init(std::shared_ptr<MusicData> _song, bool _isPractice, std::shared_ptr<OpponentAi> _opponent);
  void OnAllAssetsLoaded(bool success);
  void pulse();

  // Whether the song's audio is built into the game rather than carried by a music pack.
  static bool isBuiltInSong(int _songId);

 private:
  void dropLastSongObjects();
  int batch_ = 0;  // the song start whose batch may still report; an older batch's report is ignored
};
