/*
 * Shows the result of a won song and leads on from it. init fills every label from its arguments
 * and the player's data, swaps the crowd sound, and then picks one of two ways out: the OK button,
 * or a countdown in Update that calls btnOk by itself. btnOk either reports to the song screen and
 * the scene or, after practice, schedules the return to the main menu.
 */
#include "screens/career/uiVictory.h"

#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/Tournament.h"
#include "screens/career/PostSong.h"
#include "screens/song/uiInGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using gui::setActive;
using gui::setText;

namespace {
constexpr float kCountdown = 5.0f;
constexpr float kPracticeEnd = 1.0f;

// The type counts from 1 while the array counts from 0: type 1 reads slot 0 and type 3 reads slot
// 2. A type of 0 would wrap round to a huge index, so callers must pass 1 or more.
std::string equippedName(int type) {
  const PlayerData* p = GameAPI::player();
  if (!p) return "";
  // An empty slot has no row to name.
  auto e = GameEquipment::getEquipment(type, p->CurrentlyEquiped[static_cast<size_t>(type - 1)]);
  return e ? e->Name : "";
}

std::string bonus(float v) { return std::to_string(eng::num::roundToInt(v)); }

// A free function, so the delayed call in btnOk needs no panel to run on; done uses it as well.
void endPractice() {
  if (Game::sceneObjects) Game::sceneObjects->doneVictory();
  if (ui::Main) ui::Main->showMainMenu(true);
}
}  // namespace

void uiVictory::init(float _myPts, std::string _oppDandTitle, float _oppPts, bool _isPractice, float, float _precision,
                     int _perfectHits, int _greatHits, int _goodHits, int _fairHits, int _missedHits,
                     float _guitarTotBonus, float _bassTotBonus, float _drumTotBonus, float _luckyTotBonus,
                     int _luckyCharmId) {
  setFullScreen();
  gameObject().setActive(true);
  popIn();
  // Cleared first so that a countdown from an earlier use cannot go on; it is raised again at the
  // end only if this round needs one.
  TimerActive = false;
  IsPractice = _isPractice;

  titleGigrum = getText("txtGigrumTitle");
  titleMyPoints = getText("txtGigrumPts");
  const PlayerData* p = GameAPI::player();
  setText(titleGigrum, p ? GameAPI::NameDecode(p->BandTitle) : "");
  setText(titleMyPoints, postsong::points(_myPts));

  txtMyPrecision = getText("stats/txtMyPrecision");
  txtPerfect = getText("stats/txtPerfect");
  txtGreat = getText("stats/txtGreat");
  txtGood = getText("stats/txtGood");
  txtFair = getText("stats/txtFair");
  txtMissed = getText("stats/txtMissed");
  setText(txtMyPrecision, eng::num::formatFixed(_precision, 1) + "%");
  setText(txtPerfect, std::to_string(_perfectHits));
  setText(txtGreat, std::to_string(_greatHits));
  setText(txtGood, std::to_string(_goodHits));
  setText(txtFair, std::to_string(_fairHits));
  setText(txtMissed, std::to_string(_missedHits));

  txtGuitarName = getText("bonusPts/guitar/txtName");
  txtGuitarPts = getText("bonusPts/guitar/txtPts");
  txtBassName = getText("bonusPts/bass/txtName");
  txtBassPts = getText("bonusPts/bass/txtPts");
  txtDrumName = getText("bonusPts/drum/txtName");
  txtDrumPts = getText("bonusPts/drum/txtPts");
  txtLuckyName = getText("bonusPts/luckyCharm/txtName");
  txtLuckyPts = getText("bonusPts/luckyCharm/txtPts");
  luckyCharmBonus = getObj("bonusPts/luckyCharm");
  setText(txtGuitarName, equippedName(1));
  setText(txtGuitarPts, bonus(_guitarTotBonus));
  setText(txtBassName, equippedName(2));
  setText(txtBassPts, bonus(_bassTotBonus));
  setText(txtDrumName, equippedName(3));
  setText(txtDrumPts, bonus(_drumTotBonus));
  // A negative id means no charm and skips the lookup. An id the catalogue does not know ends the
  // same way, with the whole charm row hidden.
  auto charm = _luckyCharmId < 0 ? nullptr : GameLuckyCharms::getLuckyCharm(_luckyCharmId);
  setActive(luckyCharmBonus, charm != nullptr);
  if (charm) {
    setText(txtLuckyName, charm->Name);
    setText(txtLuckyPts, bonus(_luckyTotBonus));
  }

  titleOppBand = getText("txtOppTitle");
  titleOppPoints = getText("txtOppPts");
  setText(titleOppBand, _oppDandTitle);
  setText(titleOppPoints, postsong::points(_oppPts));

  // A cheer left over from an earlier victory goes first.
  postsong::destroySound(postsong::cheer());
  CheersSound = postsong::playSound("Sounds/CrowdCheer");
  // The shared slot and CheersSound now name the same sound. After practice btnOk ends it through
  // the member; otherwise it plays on, and uiWinCashMsgBox stops it through the shared slot.
  postsong::cheer() = CheersSound;

  btn_Ok = getObj("btnOk");
  txtTimer = getText("txtTimer");
  txtStartsIn = getText("txtStartsIn");
  TournamentBracket* tour = postsong::runningTournament();
  // The button and the countdown exclude each other: a running tournament before its last round
  // counts down, everything else waits for OK.
  bool countdown = tour && !tour->isLastRound();
  setActive(btn_Ok, !countdown);
  setActive(txtTimer, countdown);
  setActive(txtStartsIn, countdown);
  if (countdown) {
    TimerActive = true;
    TimeLeft = kCountdown;
    setText(txtTimer, eng::num::formatFixed(TimeLeft, 0));
  }
}

// Counts down by frame time and leaves through btnOk at zero. It returns right after that call,
// since the panel has been given up for destruction. The label shows the nearest whole second, so
// 3.6 left reads 4.
void uiVictory::Update() {
  if (!TimerActive) return;
  TimeLeft -= eng::Time::deltaTime();
  if (TimeLeft <= 0) {
    btnOk();
    return;
  }
  setText(txtTimer, std::to_string(eng::num::roundToInt(TimeLeft)));
}

void uiVictory::btnOk() {
  // Lowered before anything else, so a further Update cannot call btnOk a second time.
  TimerActive = false;
  if (!IsPractice) {
    // The song screen hears of the end before the scene objects do. Each is skipped if it is not
    // there.
    if (uiInGame* s = postsong::inSong("victoryUiDone")) s->victoryUiDone();
    if (Game::sceneObjects) Game::sceneObjects->doneVictory();
  } else {
    // In practice the sound ends here, and the scene and the menu follow one second later.
    postsong::destroySound(CheersSound);
    // The panel is gone when the practice run ends.
    Clock::evt(Handlers::Simple([] { endPractice(); }), kPracticeEnd, true, true, "");
  }
  gui::click();
  eng::destroy(&gameObject());
}

// Ends practice at once, without the delay btnOk uses, and leaves the panel itself alone.
void uiVictory::done() { endPractice(); }

void uiVictory::show() { gameObject().setActive(true); }
void uiVictory::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiVictory> reg("uiVictory", [](eng::Class<uiVictory>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiVictory::btnOk);
});
}  // namespace
