/*
 * Holds the countdown and the exit that both bracket screens share. openBracket must come first,
 * since it finds the labels and sets TimeLeft. A screen's Update then calls countDown, which ends
 * in btnOk, and btnOk closes the panel and schedules the derived goPlay.
 */
#include "screens/career/uiTourKeysBase.h"

#include <cmath>

#include "core/Clock.h"
#include "engine/sys/Time.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTourKeys.h"

std::string uiTourKeysBase::openBracket(const TournamentBracket* bracket, float countdown) {
  txtTitle = getText("txtTitle");
  txtBattlePos = getText("txtBattlePos");
  txtNbPlayers = getText("txtNbPlayers");
  txtTimer = getText("txtTimer");
  ui32Players = getObj("ui32Players");
  ui16Players = getObj("ui16Players");
  ui8Players = getObj("ui8Players");
  ui4Players = getObj("ui4Players");
  TimeLeft = countdown;
  return bracket ? tour::fillBracketHeader(*this, *bracket, TimeLeft) : std::string();
}

void uiTourKeysBase::countDown() {
  TimeLeft -= eng::Time::deltaTime();
  if (TimeLeft <= 0) {
    btnOk();
    return;
  }
  // Rounded to the nearest second, so 1.4 shows 1 and the last half second shows 0.
  tour::setNumber(txtTimer, static_cast<int>(std::lround(TimeLeft)));
}

void uiTourKeysBase::btnOk() {
  Active = false;
  popOut();
  eng::Ref<uiTourKeysBase> me = self<uiTourKeysBase>();
  Clock::evt(
      [me] {
        if (me) me->goPlay();
      },
      kStartDelay, false, true, "");
}

void uiTourKeysBase::show() { gameObject().setActive(true); }
void uiTourKeysBase::hide() { gameObject().setActive(false); }
