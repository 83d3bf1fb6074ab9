/*
 * Shows and hides two loading panels, each created on first use and then kept in its static
 * Instance. The plain one stays up until it is told to hide. The timed one counts TimeLeft down in
 * Update, derives the bar and the percentage from it, and closes itself at zero.
 */
#include "stage/uiLoad.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "ui/GameGUI.h"

namespace {
// The comma expression registers the hook for its side effect and yields true. Clearing both
// references on a reset makes the next activate load its panel again.
const bool kHooked = (eng::Engine::onReset(
                          [] {
                            uiLoad::Instance = {};
                            uiLoading::Instance = {};
                          },
                          "game.uiLoad"),
                      true);
}  // namespace

void uiLoad::activate() {
  // A failed load leaves Instance empty, so the next call tries again.
  if (!Instance) Instance = GameGUI::loadAs<uiLoad>("uiLoad");
  if (Instance) Instance->init();
}

void uiLoad::hide() {
  if (Instance) Instance->disable();
}

void uiLoad::init() {
  gameObject().transform.localScale = eng::Vec3::one();
  enable();
}

void uiLoading::activate(float delay, const std::string& _txtTitle) {
  if (!Instance) {
    Instance = GameGUI::loadAs<uiLoading>("uiLoading");
    // Must come before init, which writes to the text fields that boot looks up.
    if (Instance) Instance->boot();
  }
  if (Instance) Instance->init(delay, _txtTitle);
}

bool uiLoading::isActive() { return Instance && Instance->Active; }

void uiLoading::hide() {
  if (!Instance) return;
  Instance->Active = false;
  Instance->gameObject().setActive(false);
  Instance->TimeLeft = 0;
}

void uiLoading::hideIn(float delay) {
  // Leaves TotalTime alone, so the bar jumps: after a total of 10 s, a delay of 2 puts it at about
  // 80 %. On a closed overlay this shows nothing, as Update leaves early.
  if (Instance) Instance->TimeLeft = delay;
}

void uiLoading::boot() {
  if (auto o = gameObject().find("bar")) Bar = o->getComponent<eng::Image>();
  if (auto o = gameObject().find("txtTitle")) txtTitle = o->getComponent<eng::RichText>();
  if (auto o = gameObject().find("txtPct")) txtPct = o->getComponent<eng::RichText>();
}

void uiLoading::init(float delay, const std::string& _txtTitle) {
  Active = true;
  gameObject().transform.localScale = eng::Vec3::one();
  gameObject().setActive(true);
  TimeLeft = TotalTime = delay;
  if (txtTitle) txtTitle->text = _txtTitle;
  if (txtPct) txtPct->text = "0%";
}

void uiLoading::Update() {
  if (!Active) return;
  TimeLeft -= eng::Time::deltaTime();
  // A delay of zero ends here on the first Update, before the division by TotalTime below.
  if (TimeLeft <= 0) {
    if (Bar) Bar->setFillAmount(1);
    if (txtPct) txtPct->text = "100%";
    gameObject().setActive(false);
    Active = false;
    return;
  }
  // With 3 of 4 seconds left the share is 0.25 and the text "25.0%".
  float share = (TotalTime - TimeLeft) / TotalTime;
  if (Bar) Bar->setFillAmount(share);
  if (txtPct) txtPct->text = eng::num::formatFixed(share * 100, 1) + "%";
}

namespace {
eng::Class<uiLoad> regLoad("uiLoad", [](eng::Class<uiLoad>& c) { c.base<uiWidget>(); });
eng::Class<uiLoading> regLoading("uiLoading", [](eng::Class<uiLoading>& c) { c.base<uiWidget>(); });
}  // namespace
