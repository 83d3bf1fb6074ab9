/*
 * Runs the versus screen from opening to the start of the song. init fills the texts and then
 * shows an opponent it was given, starts a tournament battle, or registers with the matchmaking
 * service. Update works by FoundOpponnent: while it is false the waiting dots move, and once it is
 * true TimeLeft runs down and btnOk hands song and opponent to the flow. The service callbacks
 * either supply opponent and TimeLeft or end in failOnline. Active gates Update and the failure
 * callbacks, and is cleared as soon as the screen begins to leave.
 */
#include "screens/career/uiBattle.h"

#include <cmath>

#include "catalogues/GameLocations.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiBattleCard.h"
#include "screens/msgbox/uiMsgOnlineFailed.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// In seconds. This countdown holds for an opponent handed to init; the online ways replace it with
// a time worked out from the delay they receive.
constexpr float kCountdown = 5.0f;
constexpr float kStartDelay = 0.5f;
// By round 1 to 5.
const char* const kRounds[5] = {"First round", "Second round", "Third round", "Fourth round", "Final round"};
// By difficulty 1 to 4.
const char* const kDifficulties[4] = {"ROOKIE", "PRO", "ROCKSTAR", "LEGEND"};
// The waiting dots by frame count.
constexpr int kDotsSteps[3] = {0, 30, 60};
const char* const kDots[3] = {".", "..", "..."};
// The counter runs from 0 to 90 and then starts again, so one round of dots takes 91 updates.
constexpr int kDotsCycle = 90;

using gui::setActive;
}  // namespace

// An id outside the list, such as -1 for an empty slot, gives a static empty string, so the
// returned reference is valid in that case too. Otherwise it points into the list and lasts no
// longer than that entry.
const std::string& uiBattle::spriteAt(const std::vector<std::string>& list, int id) {
  static const std::string none;
  return id >= 0 && id < static_cast<int>(list.size()) ? list[static_cast<size_t>(id)] : none;
}

void uiBattle::init(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opponent,
                    std::shared_ptr<GameOpponentInfo> _oppInfo, float _delayToStartBattle) {
  Song = std::move(_song);
  Opponent = std::move(_opponent);
  LocData = Song ? GameLocations::getLocationForSong(Song->Id) : nullptr;
  txtTitle = getText("txtTitle");
  txtSongTitle = getText("txtSongTitle");
  txtDifficulty = getText("txtDifficulty");
  txtTimer = getText("txtTimer");
  LookingForOpp = getObj("lookingForOpponent");
  WaitingComasTxt = getText("lookingForOpponent/comasTxt");
  setActive(LookingForOpp, true);
  WaitingComasCount = 0;

  Flow* m = ui::Main.get();
  std::string title;
  // With a bracket the title names the round, without one the place of the duel. A step outside 1
  // to 5 leaves the title empty unless it is the last step.
  if (TournamentBracket* tour = m ? m->bracket() : nullptr) {
    int step = tour->CurrentStep;
    title = step >= 1 && step <= 5 ? kRounds[step - 1] : "";
    // The last step overrides the name by number: in a tournament of three steps, step 3 reads
    // "Final round" and not "Third round".
    if (step == tour->TotalSteps) title = kRounds[4];
  } else {
    title = "Duel in " + (LocData ? LocData->LocName : std::string());
  }
  if (txtTitle) txtTitle->text = title;
  if (txtSongTitle) txtSongTitle->text = "song: " + (Song ? Song->MusicTitle : std::string());
  int d = Song ? Song->DifficultyLevel : 0;
  if (txtDifficulty) txtDifficulty->text = d >= 1 && d <= 4 ? kDifficulties[d - 1] : "";

  setFullScreen();
  if (playerCard) playerCard->init(true, nullptr, self<uiWidget>());
  // The countdown may run while the panel pops in.
  Active = true;
  // Must be set before the branches below, because startTourBattle puts its own value in its
  // place.
  TimeLeft = kCountdown;
  if (txtTimer) txtTimer->text = eng::num::formatFixed(TimeLeft, 1);
  setActive(txtTimer, false);
  if (Opponent) {
    FoundOpponnent = true;
    showOpponent(Opponent->OppInfo);
  } else {
    // Until showOpponent runs, Update stays with the waiting dots and the opponent's card is
    // hidden.
    FoundOpponnent = false;
    setActive(opponentCard, false);
    if (m && m->onTournament())
      startTourBattle(std::move(_oppInfo), _delayToStartBattle);
    else
      registerOnMMServer();
  }
  gameObject().setActive(true);
  popIn();
}

// Swaps the waiting notice for the card and the timer. It does not touch FoundOpponnent or
// TimeLeft; the callers set those.
void uiBattle::showOpponent(std::shared_ptr<GameOpponentInfo> info) {
  if (opponentCard) opponentCard->init(false, std::move(info), self<uiWidget>());
  setActive(opponentCard, true);
  setActive(txtTimer, true);
  setActive(LookingForOpp, false);
}

void uiBattle::Update() {
  if (!Active || !gameObject().activeInHierarchy()) return;
  if (FoundOpponnent) {
    TimeLeft -= eng::Time::deltaTime();
    if (TimeLeft <= 0) {
      // btnOk clears Active, so the next frame returns at the top and the countdown cannot end
      // twice.
      btnOk();
      return;
    }
    // Whole seconds, halves away from zero: 5, 4, 3, 2, 1, and 0 in the last half second.
    if (txtTimer) txtTimer->text = eng::num::formatInt(std::lround(TimeLeft));
    return;
  }
  // The text changes at counts 0, 30 and 60 and stays as it is in between. The count is in frames,
  // so the pace follows the frame rate.
  for (int i = 0; i < 3; ++i)
    if (WaitingComasCount == kDotsSteps[i] && WaitingComasTxt) WaitingComasTxt->text = kDots[i];
  if (++WaitingComasCount > kDotsCycle) WaitingComasCount = 0;
}

void uiBattle::btnOk() {
  Active = false;
  popOut();
  // The event fires after kStartDelay, so it holds a Ref and tests it before calling goPlay.
  eng::Ref<uiBattle> me = self<uiBattle>();
  Clock::evt(
      [me] {
        if (me) me->goPlay();
      },
      kStartDelay, false, true, "");
}

void uiBattle::goPlay() {
  if (ui::Main) ui::Main->play(Song, Opponent);
}

void uiBattle::show() { gameObject().setActive(true); }
void uiBattle::hide() { gameObject().setActive(false); }

// ---- the online branch ----

// The head start the song engine takes before the first note, by difficulty.
float uiBattle::startLead() const {
  switch (Song ? Song->DifficultyLevel : 0) {
    case 1:
      return 4.0f;
    case 2:
      return 3.0f;
    case 3:
      return 2.5f;
    case 4:
      return 2.0f;
    default:
      return 0.0f;
  }
}

// The band registers for a duel on the song with the tap precision of its difficulty as the match score; the
// battle client carries the precision figures the battle service compares.
void uiBattle::registerOnMMServer() {
  eng::Log::write("try to registerOnMMServer");
  PlayerData* p = GameAPI::player();
  std::shared_ptr<mmAPI> mm = Game::API ? Game::API->MM_API : nullptr;
  std::shared_ptr<battleAPI> battle = Game::API ? Game::API->BATTLE_API : nullptr;
  if (!p || !mm || !Song) {
    failOnline(uiMsgOnlineFailed::NoMatch);
    return;
  }
  // Levels run from 1 to 4 and the arrays from 0, hence d - 1 below. Their order must stay easy to
  // extreme.
  int d = Song->DifficultyLevel;
  const float tap[4] = {p->TapPrecision_Easy, p->TapPrecision_Normal, p->TapPrecision_Hard, p->TapPrecision_Extreme};
  const float hit[4] = {p->HitPrecision_Easy, p->HitPrecision_Normal, p->HitPrecision_Hard, p->HitPrecision_Extreme};
  // Rounded down: a tap precision of 87.6 registers as 87. A level outside 1 to 4 registers as 0,
  // and the client's HitPrecision then keeps its former value.
  int matchscore = d >= 1 && d <= 4 ? static_cast<int>(std::floor(tap[d - 1])) : 0;
  if (battle) {
    if (d >= 1 && d <= 4) battle->HitPrecision = static_cast<int>(std::floor(hit[d - 1]));
    battle->TapPrecision1 = p->TapPrecision_PERFECT;
    battle->TapPrecision2 = p->TapPrecision_great;
    battle->TapPrecision3 = p->TapPrecision_good;
    battle->TapPrecision4 = p->TapPrecision_fair;
  }
  eng::Ref<uiBattle> me = self<uiBattle>();
  mm->registerBand(
      Song->Id, LocData ? LocData->LocIndex : 0, 2, d, matchscore,
      [me](int status, const std::vector<std::string>& names, const std::vector<std::string>& fame) {
        if (me) me->onRegistrationStatus(status, names, fame);
      },
      [me](const std::string& band, int fame, const std::vector<int>& items, float delay) {
        if (me) me->onBattleStart(band, fame, items, delay);
      },
      [me](const std::string& code) {
        if (me) me->onBattleError(code);
      });
}

void uiBattle::startTourBattle(std::shared_ptr<GameOpponentInfo> _oppInfo, float delay) {
  eng::Log::write("startTourBattle");
  FoundOpponnent = true;
  // With a delay of 20 on difficulty 2 this gives 20 - 4.5 - 3 = 12.5 seconds. A short delay can
  // make it zero or negative, and the next active Update then starts the song at once.
  TimeLeft = delay - 4.5f - startLead();
  showOpponent(_oppInfo);
  // The card and timer are already shown at this point; without info there is just no band name to
  // pass on. showOpponent was given a copy of the pointer, so it can still be read here.
  if (!_oppInfo) return;
  if (Game::API && Game::API->BATTLE_API) Game::API->BATTLE_API->CurOppBandName = _oppInfo->BandTitle;
  eng::Log::write("startTourBattle Game.API.BATTLE_API.CurOppBandName " + _oppInfo->BandTitle);
}

// A registration that failed or ended (status 0) before any battle started would leave the player waiting
// for ever: the player is told and goes back to the menu.
void uiBattle::onRegistrationStatus(int status, const std::vector<std::string>&, const std::vector<std::string>&) {
  if (status == 0 && !FoundOpponnent && Active) failOnline(uiMsgOnlineFailed::NoMatch);
}

void uiBattle::onBattleStart(const std::string& bandname, int famelevel, const std::vector<int>& items, float delay) {
  eng::Log::write("onBattleStart");
  eng::Log::write("bandname  = " + bandname);
  eng::Log::write("famelevel = " + std::to_string(famelevel));
  eng::Log::write("delay     = " + eng::num::formatGeneral(delay));
  eng::Log::write("items.Len = " + std::to_string(items.size()));
  // The same sum as in startTourBattle; a change to one belongs in the other.
  TimeLeft = delay - 4.5f - startLead();
  // Pairs of id and level: guitar, bass, drums, then the four members, then the charm id. Missing items read
  // as empty slots.
  auto item = [&items](size_t i) { return i < items.size() ? items[i] : -1; };
  // Even places hold the ids, odd ones the levels. A list of six entries fills the three
  // instruments and leaves the four members and the charm at -1.
  auto info = std::make_shared<GameOpponentInfo>(0, bandname, famelevel, std::array<int, 3>{item(0), item(2), item(4)},
                                                 std::array<int, 4>{item(6), item(8), item(10), item(12)}, item(14));
  // Has to come before showOpponent, since the card copies the levels while it is being filled and
  // does not read them again.
  info->setLevels(items);
  FoundOpponnent = true;
  showOpponent(info);
  if (Game::API && Game::API->BATTLE_API) Game::API->BATTLE_API->CurOppBandName = bandname;
}

// Without a battle the screen would wait for ever: the player is told and goes back to the menu.
void uiBattle::onBattleError(const std::string& errcode) {
  eng::Log::write("uiBattle.onBattleError : " + errcode);
  // btnOk and failOnline both clear Active, so an error arriving after either of them does not
  // send the player back to the menu.
  if (Active) failOnline(uiMsgOnlineFailed::NoBattle);
}

void uiBattle::failOnline(int why) {
  // Cleared first, so that a later status or error callback does not report a second failure.
  Active = false;
  hide();
  if (ui::Main) ui::Main->onlineStopped(why);
}

namespace {
// The sprite lists and both cards are bound by these names; init finds the texts by path but
// relies on these being set already.
eng::Class<uiBattle> reg("uiBattle", [](eng::Class<uiBattle>& c) {
  c.base<uiWidget>();
  c.field("BandMembersIconSpriteList", &uiBattle::BandMembersIconSpriteList);
  c.field("LuckyCharmsIconSpriteList", &uiBattle::LuckyCharmsIconSpriteList);
  c.field("GuitarIconSpriteList", &uiBattle::GuitarIconSpriteList);
  c.field("BassIconSpriteList", &uiBattle::BassIconSpriteList);
  c.field("DrumIconSpriteList", &uiBattle::DrumIconSpriteList);
  c.field("playerCard", &uiBattle::playerCard);
  c.field("opponentCard", &uiBattle::opponentCard);
  c.handler("btnOk", &uiBattle::btnOk);
});
}  // namespace
