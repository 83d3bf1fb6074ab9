#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "ui/uiWidget.h"

class MusicData;

// One song row of a location's duel list: title and artist, a preview to play and stop for a playable song, a
// question mark for a locked one, and a loading note while the song's music pack has not arrived. A preview's
// timers and load do nothing once the row or its screen is gone.
class uiLocSong : public uiWidget {
 public:
  std::shared_ptr<MusicData> Data;
  eng::Ref<eng::Text> txtSongTitle, txtSongArtist;
  eng::Ref<eng::Object> btnPlaySong, btnStopSong, unlockObjs, lockObjs, txtLoading;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;
  eng::Ref<uiWidget> UILocDuelTour;
  bool SongIsPlaying = false;

  void init(std::shared_ptr<MusicData> _data, eng::Ref<uiWidget> _uiLoc, bool isLocked);
  void btnSelect();
  void btnDoPlaySong();
  void loadSong();
  void afterLoadingShowStopBtn();
  bool btnDoStopSong();
  void tapStop() { btnDoStopSong(); }
  void btn_DoStopSong();
  void btnQuestionMark();
  void destroy();

 private:
  void startPreview();
  bool screenBusy() const;
  bool loading_ = false;
};
