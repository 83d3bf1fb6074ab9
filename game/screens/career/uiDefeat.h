#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "services/BattleResult.h"
#include "ui/uiPanel.h"

class uiHint;

// The screen after a lost duel or tournament round: both bands and their points over a booing crowd, OK and a
// hint. Leaving it goes on a second later to the consolation offer, or to the end of a tournament whose final
// place still pays.
class uiDefeat : public uiPanel<uiDefeat> {
 public:
  eng::Ref<eng::Text> titleGigrum, titleOppBand, titleMyPoints, titleOppPoints;
  eng::Ref<eng::AudioSource> BooingSound;
  std::vector<BattleResult> TourResults;
  eng::Ref<uiHint> Hint;

  void init(float _myPts, std::string _oppDandTitle, float _oppPts, std::vector<BattleResult> _tour_Results);
  void btnOk();
  void btnShowHint();
  void doneHint();
  void done();
  void show();
  void hide();

 private:
  void goOnLater();
};

// The small box of one tip that the defeat screen's hint button opens.
class uiHint : public uiPanel<uiHint> {
 public:
  eng::Ref<eng::Text> txtMsg;
  eng::Ref<uiDefeat> UiDefeat;

  void init(eng::Ref<uiDefeat> _uiDefeat);
  void btn_Ok();
};
