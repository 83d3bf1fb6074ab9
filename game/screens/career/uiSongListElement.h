#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "ui/uiWidget.h"

class MusicData;
class uiPractice;

// One song of the practice list: title, artist and location; for a playable song the practice button, the
// change-difficulty button and a preview to start and stop; for a locked song the lock and the why-locked
// buttons (a locked built-in song keeps its preview). A preview's timers do nothing once the row is gone.
class uiSongListElement : public uiWidget {
 public:
  std::shared_ptr<MusicData> Data;
  eng::Ref<eng::Text> txtSongTitle, txtSongLocation, txtSongArtist;
  eng::Ref<eng::Object> txtLocked, btnPlay, btnPlaySong, btnStopSong, btn_QuestionMark, btn_QuestionMark2,
      btn_ChangeDiff;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;
  eng::Ref<uiPractice> UIPractice;
  bool SongIsPlaying = false;
  eng::Ref<eng::Object> txtLoading;
  bool active = false;

  void init(std::shared_ptr<MusicData> _data, eng::Ref<uiPractice> _uiPractice, bool isLocked);
  void btnGoPlay();
  void btnDoPlaySong();
  void btnDoStopSong();
  void loadSong();
  void afterLoadingShowStopBtn();
  void btnQuestionMark();
  void btnChangeDifficulty();
  void songDifficulty(int _diff);
  void destroy();

 private:
  bool screenBusy() const;
  void audioArrived(eng::Ref<eng::Object> copy);
  void packMissing();
  void play();
  bool loading_ = false;
};
