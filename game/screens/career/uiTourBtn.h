#pragma once
#include "ui/uiWidget.h"

class uiLocationDuelTour;

// One tournament-size button of the duel location screen: locked by the number of the location's locked
// songs, it opens the tournament-locked box; open, the cost and reward card.
class uiTourBtn : public uiWidget {
 public:
  bool IsLocked = false;
  int NbPlayers = 0;
  int SongsLocked = 0;
  eng::Ref<eng::Object> LockImg;
  eng::Ref<uiLocationDuelTour> LocDuelTour;

  void init(int _nbPlayers, int _songsLocked, eng::Ref<uiLocationDuelTour> _locDuelTour);
  void btnTour();
};
