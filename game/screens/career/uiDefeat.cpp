/*
 * Shows a lost battle over a booing sound, then hands control back to the main flow. OK and the
 * hint box both end in goOnLater, which pops the panel out and sets a timer. When that fires, done
 * picks the tournament ending or the consolation offer and destroys the panel. The hint box holds
 * a reference to the defeat panel and reports back through doneHint.
 */
#include "screens/career/uiDefeat.h"

#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Random.h"
#include "gameplay/Tournament.h"
#include "screens/career/PostSong.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setText;

namespace {
constexpr float kNextStep = 1.0f;
constexpr int kConsolationCash = 100;
// By the draw 1 to 3; the last comes only on an exact draw of 3.
const char* const kTips[3] = {"Look at your Stats to get instruments that better fit your abilities.",
                              "Rent better instruments.", "Wear a Lucky Charm."};
}  // namespace

void uiDefeat::init(float _myPts, std::string _oppDandTitle, float _oppPts, std::vector<BattleResult> _tour_Results) {
  setFullScreen();
  gameObject().setActive(true);
  popIn();
  TourResults = std::move(_tour_Results);
  titleGigrum = getText("txtGigrumTitle");
  titleMyPoints = getText("txtGigrumPts");
  titleOppBand = getText("txtOppTitle");
  titleOppPoints = getText("txtOppPts");
  const PlayerData* p = GameAPI::player();
  setText(titleGigrum, p ? GameAPI::NameDecode(p->BandTitle) : "");
  setText(titleMyPoints, postsong::points(_myPts));
  setText(titleOppBand, _oppDandTitle);
  setText(titleOppPoints, postsong::points(_oppPts));
  // The old sound goes first, so a second init on the same panel does not leave two booing sounds
  // running.
  postsong::destroySound(BooingSound);
  BooingSound = postsong::playSound("Sounds/BigCrowdBooing");
}

void uiDefeat::btnOk() {
  gui::click();
  postsong::destroySound(BooingSound);
  goOnLater();
}

void uiDefeat::btnShowHint() {
  gui::click();
  postsong::destroySound(BooingSound);
  if (!Hint) Hint = uiHint::activate();
  if (Hint) Hint->init(self<uiDefeat>());
  hide();
}

void uiDefeat::doneHint() {
  // btnShowHint left the panel inactive, so it is made active again before goOnLater pops it out.
  show();
  goOnLater();
}

void uiDefeat::goOnLater() {
  popOut(false);
  // The timer holds a reference and tests it when it fires, so a panel destroyed in the meantime
  // is left alone.
  eng::Ref<uiDefeat> me = self<uiDefeat>();
  Clock::evt(Handlers::Simple([me] {
               if (me) me->done();
             }),
             kNextStep, true, true, "");
}

// Every defeat loads a panel of its own, so this one goes once it has led on: hidden panels would pile up.
void uiDefeat::done() {
  if (Flow* m = ui::Main.get()) {
    if (m->lostRoundPays())
      m->tournamentRoundOver(false);
    else
      m->showConsolationOffer(kConsolationCash);
  }
  // Outside the test above, so the panel goes even when there is no main flow to lead on to.
  eng::destroy(&gameObject());
}

void uiDefeat::show() { gameObject().setActive(true); }
void uiDefeat::hide() { gameObject().setActive(false); }

void uiHint::init(eng::Ref<uiDefeat> _uiDefeat) {
  UiDefeat = _uiDefeat;
  txtMsg = getText("txtMsg");
  // The cast drops the fraction and n - 1 turns the draw into an index: 2.7 becomes 2 and picks
  // kTips[1].
  int n = static_cast<int>(eng::Random::range(1.0f, 3.0f));
  setText(txtMsg, kTips[n - 1]);
  gameObject().setActive(true);
  popIn();
}

// The one button of this road without the click sound.
void uiHint::btn_Ok() {
  if (UiDefeat) UiDefeat->doneHint();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiDefeat> regDefeat("uiDefeat", [](eng::Class<uiDefeat>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiDefeat::btnOk);
  c.handler("btnShowHint", &uiDefeat::btnShowHint);
});
eng::Class<uiHint> regHint("uiHint", [](eng::Class<uiHint>& c) {
  c.base<uiWidget>();
  c.handler("btn_Ok", &uiHint::btn_Ok);
});
}  // namespace
