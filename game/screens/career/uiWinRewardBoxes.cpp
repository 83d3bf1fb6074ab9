/*
 * Shows what a win earned in two boxes, first the parts and the total of the fame, then those of
 * the cash. The fame box reports its closing to the song screen. The cash box may also offer a
 * rewarded video, and both of its ways out, closing it or the end of a video, lead through done to
 * the victory offer. videoRunning_ keeps those two ways from overlapping.
 */
#include "screens/career/uiWinRewardBoxes.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/DateTime.h"
#include "screens/career/PostSong.h"
#include "screens/song/uiInGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setActive;
using gui::setText;

namespace {
constexpr float kNextStep = 1.0f;
// In seconds, 300 in all.
constexpr double kVideoCoolDown = 5 * 60;
constexpr int kTournamentVideoCap = 700;

std::string cash(int v) { return std::to_string(v) + "$"; }
}  // namespace

// ---- fame ----

void uiWinFameMsgBox::init(int _fameReward, int _bonusFameReward) {
  txtTotalFame = getText("txtTotalFame");
  txtBonusFame = getText("txtBonusFame");
  txtBonus = getText("txtBonus");
  txtVictoryTitle = getText("txtVictoryTitle");
  txtVictoryPts = getText("txtVictoryPts");
  // Without a bonus the total says it all, so the rows for the parts are hidden. A reward of 30
  // with a bonus of 5 shows 30, 5 and 35; with a bonus of 0 only the 30 appears.
  bool bonusRow = _bonusFameReward != 0;
  for (const auto* t : {&txtBonus, &txtBonusFame, &txtVictoryTitle, &txtVictoryPts}) setActive(*t, bonusRow);
  if (bonusRow) {
    setText(txtBonusFame, std::to_string(_bonusFameReward));
    setText(txtVictoryPts, std::to_string(_fameReward));
  }
  setText(txtTotalFame, std::to_string(_fameReward + _bonusFameReward));
  gameObject().setActive(true);
  popIn();
}

void uiWinFameMsgBox::btnClose() {
  gui::click();
  if (uiInGame* s = postsong::inSong("msgFameUiDone")) s->msgFameUiDone();
  popOut(false);
}

// ---- cash ----

bool uiWinCashMsgBox::videoAllowed() {
  const PlayerData* p = GameAPI::player();
  // No player, no video.
  if (!p) return false;
  // Whole minutes: five minutes less a fraction of a second are still within the cool-down.
  double since = eng::UtcClock::now().wholeSeconds().secondsSince(p->LastTimeViewedVideo);
  // The limit itself counts as passed: 299 seconds are refused, 300 are enough.
  return since >= kVideoCoolDown;
}

void uiWinCashMsgBox::init(int _cashReward, int _bonusCashReward) {
  CashReward = _cashReward + _bonusCashReward;
  txtBonus = getText("txtBonus");
  txtBonusCash = getText("txtBonusCash");
  txtTotalCash = getText("txtTotalCash");
  txtVictoryTitle = getText("txtVictoryTitle");
  txtVictoryCash = getText("txtVictoryCash");
  bool bonusRow = _bonusCashReward != 0;
  for (const auto* t : {&txtBonus, &txtBonusCash, &txtVictoryTitle, &txtVictoryCash}) setActive(*t, bonusRow);
  if (bonusRow) {
    setText(txtBonusCash, cash(_bonusCashReward));
    setText(txtVictoryCash, cash(_cashReward));
  }
  setText(txtTotalCash, cash(CashReward));
  btnOk = getObj("btnOk");
  setActive(btnOk, true);
  // Starts as the full total. It is the amount a finished video pays and also the one done hands
  // to the victory offer.
  CashBonus = CashReward;
  btnX2_ = getObj("btnX2");
  txtDoubleBtn2x = getText("btnX2/txtDoubleBtn2x");
  txtBonusBtn2x = getText("btnX2/txtBonusBtn2x");
  videoRunning_ = false;
  // While the cool-down runs no video is offered.
  bool video = videoAllowed();
  setActive(btnX2_, video);
  if (video) {
    bool tour = postsong::onTournament();
    setActive(txtDoubleBtn2x, !tour);
    setActive(txtBonusBtn2x, tour);
    // In a tournament the video's amount is capped: 900 becomes 700, while 400 stays 400.
    // CashReward and the total on screen are not touched.
    if (tour) CashBonus = std::min(CashBonus, kTournamentVideoCap);
  }
  gameObject().setActive(true);
  popIn();
}

void uiWinCashMsgBox::btnClose() {
  // While a video is running its result callback does the closing, so a press here must not start
  // a second path to done.
  if (videoRunning_) return;
  gui::click();
  postsong::destroySound(postsong::cheer());
  eng::Ref<uiWinCashMsgBox> me = self<uiWinCashMsgBox>();
  // done waits one second and runs only if the box still exists at that moment.
  Clock::evt(Handlers::Simple([me] {
               if (me) me->done();
             }),
             kNextStep, true, true, "");
  popOut(false);
}

// With no video ready nothing changes, and OK still closes the box.
void uiWinCashMsgBox::btn2XCashWatchVideo() {
  if (videoRunning_) return;
  gui::click();
  eng::Ref<uiWinCashMsgBox> me = self<uiWinCashMsgBox>();
  bool shown = postsong::showVideo([me](eng::store::ShowResult r) {
    if (me) me->HandleShowResult(r);
  });
  if (!shown) return;
  // From here until HandleShowResult the flag turns away further presses, and both buttons are
  // hidden. This is done only after a video was really shown; otherwise the player would be left
  // with no way out.
  videoRunning_ = true;
  setActive(btnOk, false);
  setActive(btnX2_, false);
}

// Receives the end of a video. Only a finished one is marked as viewed and paid; any other result
// pays nothing, yet the box still moves on to the offer.
void uiWinCashMsgBox::HandleShowResult(eng::store::ShowResult result) {
  postsong::logVideo(result);
  if (result == eng::store::ShowResult::Finished) {
    if (PlayerData* p = GameAPI::player()) {
      p->viewedVideo();
      p->addCash(CashBonus);
    }
  }
  videoRunning_ = false;
  postsong::destroySound(postsong::cheer());
  // Called at once, without the delay of btnClose, and before the box is destroyed because it
  // reads CashBonus.
  done();
  eng::destroy(&gameObject());
}

void uiWinCashMsgBox::done() {
  if (ui::Main) ui::Main->showVictoryOffer(CashBonus);
}

namespace {
eng::Class<uiWinFameMsgBox> regFame("uiWinFameMsgBox", [](eng::Class<uiWinFameMsgBox>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiWinFameMsgBox::btnClose);
});
eng::Class<uiWinCashMsgBox> regCash("uiWinCashMsgBox", [](eng::Class<uiWinCashMsgBox>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiWinCashMsgBox::btnClose);
  c.handler("btn2XCashWatchVideo", &uiWinCashMsgBox::btn2XCashWatchVideo);
});
}  // namespace
