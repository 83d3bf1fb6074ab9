#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"

class MusicData;
class GameLocationData;
class uiTournamentLocation;

// One song of a tournament location's song list: its title and difficulty mark, a check or a lock, a
// preview, and a why-locked button.
class uiTourSongElement : public eng::Component {
 public:
  std::shared_ptr<MusicData> Song;
  eng::Ref<uiTournamentLocation> TourLocationUI;
  eng::Ref<eng::Text> songTitle;
  eng::Ref<eng::Object> txtSongDiffEasy, txtSongDiffMedium, txtSongDiffHard, txtSongDiffExpert;
  eng::Ref<eng::Object> checkImg, lockImg, btnPlaySong, btnStopSong, btn_QuestionMark;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;
  bool SongIsLocked = false;

  void init(int _songId, eng::Ref<uiTournamentLocation> _tourLocationUI);
  void btnDoPlaySong();
  void btnDoStopSong();
  void btnQuestionMark();
  void destroy();
  // The song's lock for these rows: fame, then the instrument need, then the band-member need.
  static bool isLocked(const MusicData& _song);

 private:
  bool blocked() const;
};

// The song list of a tournament location: one row per song slot.
class uiTourSongsCard : public eng::Component {
 public:
  std::vector<eng::Ref<uiTourSongElement>> Songs;
  std::shared_ptr<GameLocationData> LocationData;

  void init(std::shared_ptr<GameLocationData> _locData, eng::Ref<uiTournamentLocation> _uITourLoc);
  int getNbSongsLocked() const;
  void destroy();
};
