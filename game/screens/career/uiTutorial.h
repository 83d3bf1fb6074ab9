#pragma once
#include <memory>

#include "ui/uiPanel.h"

class MusicData;

// What the how-to-play popup resumes when it closes: a location screen goes on to the lucky-charm choice for
// its song, the practice screen starts its practice song.
class uiTutorialCaller {
 public:
  virtual ~uiTutorialCaller() = default;
  virtual void doneTutorial() {}
  virtual void goPlayPractice(std::shared_ptr<MusicData>) {}
};

// The controls, explained once per profile before the first duel or the first practice song. The opener sets
// and saves the shown flag; closing resumes the opener where it stopped.
class uiTutorial : public uiPanel<uiTutorial> {
 public:
  std::shared_ptr<MusicData> Data;
  eng::Ref<uiWidget> Practice, LocAllSongs, LocDuelTour;

  void init(std::shared_ptr<MusicData> _data, eng::Ref<uiWidget> _prac, eng::Ref<uiWidget> _locAllSongs);
  void init2(eng::Ref<uiWidget> _locDuelTour);
  void btnClose();
};
