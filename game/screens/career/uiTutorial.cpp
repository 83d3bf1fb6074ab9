/*
 * Shows the tutorial popup and, on closing, tells its opener to carry on. The opener is whichever
 * reference init or init2 stored, and btnClose tries them in a fixed order.
 */
#include "screens/career/uiTutorial.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"

namespace {
// Gives null for an empty reference and for a widget that is not a uiTutorialCaller, so each use
// tests the result.
uiTutorialCaller* caller(const eng::Ref<uiWidget>& w) { return dynamic_cast<uiTutorialCaller*>(w.get()); }
}  // namespace

void uiTutorial::init(std::shared_ptr<MusicData> _data, eng::Ref<uiWidget> _prac, eng::Ref<uiWidget> _locAllSongs) {
  Data = std::move(_data);
  Practice = _prac;
  LocAllSongs = _locAllSongs;
  gameObject().setActive(true);
  popIn();
}

void uiTutorial::init2(eng::Ref<uiWidget> _locDuelTour) {
  LocDuelTour = _locDuelTour;
  gameObject().setActive(true);
  popIn();
}

// The one close on this road without the click sound.
void uiTutorial::btnClose() {
  // Practice comes first: if it is set, the other openers are not called, even when the cast
  // fails.
  if (Practice) {
    if (auto* c = caller(Practice)) c->goPlayPractice(Data);
  } else if (LocDuelTour) {
    if (auto* c = caller(LocDuelTour)) c->doneTutorial();
  } else if (auto* c = caller(LocAllSongs)) {
    c->doneTutorial();
  }
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiTutorial> reg("uiTutorial", [](eng::Class<uiTutorial>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiTutorial::btnClose);
});
}  // namespace
