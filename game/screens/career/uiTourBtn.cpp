/*
 * Decides in init whether a tournament size is locked, sets the lock image to match, and on a tap
 * sends the size to the duel screen, for the locked message or the cost card.
 */
#include "screens/career/uiTourBtn.h"

#include "engine/scene/Registry.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiLocationDuelTour.h"
#include "ui/Widgets.h"

void uiTourBtn::init(int _nbPlayers, int _songsLocked, eng::Ref<uiLocationDuelTour> _locDuelTour) {
  NbPlayers = _nbPlayers;
  SongsLocked = _songsLocked;
  LocDuelTour = _locDuelTour;
  // Worked out only here, so a changed count of locked songs needs another init.
  IsLocked = tour::isSizeLocked(_nbPlayers, _songsLocked);
  LockImg = gameObject().find("lockImg");
  gui::setActive(LockImg, IsLocked);
}

// The button does not look at the screen's message flag; the screen's own handlers decide.
void uiTourBtn::btnTour() {
  gui::click();
  if (!LocDuelTour) return;
  if (IsLocked)
    LocDuelTour->showTournamentLockedMsg(NbPlayers);
  else
    LocDuelTour->showTourCostRewardCard(NbPlayers);
}

namespace {
eng::Class<uiTourBtn> reg("uiTourBtn", [](eng::Class<uiTourBtn>& c) {
  c.base<uiWidget>();
  c.handler("btnTour", &uiTourBtn::btnTour);
});
}  // namespace
