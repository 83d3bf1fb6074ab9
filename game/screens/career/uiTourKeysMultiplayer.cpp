/*
 * Runs the bracket of an online tournament, driven by replies from the matchmaking and battle
 * services. init draws what is known, then registers the band in round 1 or joins the next battle
 * in a later round. The replies come back through onRegistrationStatus, onBattleStart and
 * onBattleError. GoToBattle is the state they share: it turns true once an opponent is accepted,
 * lets Update count down, and makes later failures count for nothing. goPlay finally passes the
 * opponent and the remaining delay to the stage controller.
 */
#include "screens/career/uiTourKeysMultiplayer.h"

#include <cmath>

#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/TournamentMultiplayer.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTourKeys.h"
#include "screens/msgbox/uiMsgOnlineFailed.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
constexpr float kCountdown = 2.0f;
// The battle service's item list: the ids sit at the even entries (instruments, members, charm).
constexpr size_t kItems = 15;
}  // namespace

void uiTourKeysMultiplayer::init(std::shared_ptr<TournamentMultiplayer> _tour) {
  GoToBattle = false;
  Tour = std::move(_tour);
  std::string drawing = openBracket(Tour.get(), kCountdown);
  // Kept because onRegistrationStatus redraws the same drawing later, when the names arrive.
  if (Tour) TourPlayersString = drawing;
  setTexts(TourPlayersString);
  // No opponent is known yet, so the timer stays hidden until onBattleStart starts the countdown.
  showTimer(false);
  if (Tour && Tour->CurrentStep == 1)
    registerOnMMServer();
  else
    showTourStatus();
  gameObject().setActive(true);
  popIn();
}

// The band registers for the tournament with the tap precision of its difficulty as the match score; the
// battle client carries the precision figures the battle service compares.
void uiTourKeysMultiplayer::registerOnMMServer() {
  eng::Log::write("try to registerOnMMServer");
  PlayerData* p = GameAPI::player();
  const auto& row = Tour ? Tour->CurrentTourData : nullptr;
  int level = row ? row->DifficultyLevel : 0;
  // Cleared before the early return, so a failed attempt doesn't keep the score of an earlier
  // tournament.
  MatchScore = 0;
  if (!p || !Tour || !row) return;
  const float tap[4] = {p->TapPrecision_Easy, p->TapPrecision_Normal, p->TapPrecision_Hard, p->TapPrecision_Extreme};
  const float hit[4] = {p->HitPrecision_Easy, p->HitPrecision_Normal, p->HitPrecision_Hard, p->HitPrecision_Extreme};
  std::shared_ptr<battleAPI> battle = Game::API ? Game::API->BATTLE_API : nullptr;
  // Level 1 to 4 picks entry 0 to 3, and the figure is rounded down: level 3 with a hard tap
  // precision of 71.8 registers 71. Another level registers with a score of 0 and leaves
  // HitPrecision as it was.
  if (level >= 1 && level <= 4) {
    MatchScore = static_cast<int>(std::floor(tap[level - 1]));
    if (battle) battle->HitPrecision = static_cast<int>(std::floor(hit[level - 1]));
  }
  if (battle) {
    battle->TapPrecision1 = p->TapPrecision_PERFECT;
    battle->TapPrecision2 = p->TapPrecision_great;
    battle->TapPrecision3 = p->TapPrecision_good;
    battle->TapPrecision4 = p->TapPrecision_fair;
  }
  std::shared_ptr<mmAPI> mm = Game::API ? Game::API->MM_API : nullptr;
  if (!mm) return;
  // The callbacks hold a ref and test it before use, because a reply can arrive after the screen
  // is gone.
  eng::Ref<uiTourKeysMultiplayer> me = self<uiTourKeysMultiplayer>();
  mm->registerBand(
      -1, Tour->CurrentTourLocData ? Tour->CurrentTourLocData->LocIndex : 0, Tour->NbPlayers, level, MatchScore,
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

void uiTourKeysMultiplayer::showTourStatus() {
  std::shared_ptr<battleAPI> battle = Game::API ? Game::API->BATTLE_API : nullptr;
  if (!battle) return;
  eng::Ref<uiTourKeysMultiplayer> me = self<uiTourKeysMultiplayer>();
  battle->joinNextBattle(
      [me](const std::string& band, int fame, const std::vector<int>& items, float delay) {
        if (me) me->onBattleStart(band, fame, items, delay);
      },
      [me](const std::string& code) {
        if (me) me->onBattleError(code);
      });
}

void uiTourKeysMultiplayer::onRegistrationStatus(int status, const std::vector<std::string>& bandnames,
                                                 const std::vector<std::string>& famelevels) {
  // A registration that failed or ended before the first battle leaves nothing to wait for.
  if (status < 1) {
    // A failure counts only while the screen is showing and still waiting. Once GoToBattle is set
    // an opponent is known, and a late status must not stop the countdown.
    if (!GoToBattle && gameObject().activeInHierarchy()) failOnline(uiMsgOnlineFailed::NoMatch);
    return;
  }
  eng::Log::write("uiTourKeys onRegistrationStatus bandnames.length " + std::to_string(bandnames.size()));
  if (!Tour) return;
  Tour->setAllBands(bandnames, famelevels);
  Tour->setTournamentKey(bandnames);
  // Redrawn last, because setTexts reads the opponents and pairs from Tour, which must have taken
  // in the reply first.
  setTexts(TourPlayersString);
}

void uiTourKeysMultiplayer::setTexts(const std::string& _tourPlayersGo) {
  if (!Tour) return;
  const std::vector<TournamentMultiplayer::Pair>* pairs[4] = {&Tour->TournamentFirstRound, &Tour->TournamentSecondRound,
                                                              &Tour->TournamentThirdRound,
                                                              &Tour->TournamentFourthRound};
  auto shown = [](const TournamentMultiplayer::Band& b) { return tour::Slot{GameAPI::NameDecode(b.name), b.fameLvl}; };
  tour::drawBracket(*this, _tourPlayersGo, *Tour, [&](int step, int slot) -> std::optional<tour::Slot> {
    // PlayerOpponents holds one entry per round from index 0, so step 1 reads entry 0. A round
    // whose opponent is not named yet gives no band.
    if (slot == 2) {
      size_t i = static_cast<size_t>(step - 1);
      return i < Tour->PlayerOpponents.size() ? std::optional(shown(Tour->PlayerOpponents[i])) : std::nullopt;
    }
    // Slots 3 and up go two to a pair: slot 5 gives k = 2 / 2 = 1 and entry 0, the first band of
    // the second pair.
    size_t k = static_cast<size_t>(slot - 3) / 2;
    const auto& list = *pairs[step - 1];
    return k < list.size() ? std::optional(shown(list[k][static_cast<size_t>(slot - 3) % 2])) : std::nullopt;
  });
}

void uiTourKeysMultiplayer::showTimer(bool on) {
  gui::setActive(getObj("timerBack"), on);
  gui::setActive(getObj("iconTime"), on);
  if (txtTimer) txtTimer->gameObject().setActive(on);
}

void uiTourKeysMultiplayer::onBattleStart(const std::string& bandname, int famelevel, const std::vector<int>& items,
                                          float delay) {
  eng::Log::write("onBattleStart uiTourKeys");
  eng::Log::write("bandname  = " + bandname);
  eng::Log::write("famelevel = " + std::to_string(famelevel));
  eng::Log::write("delay     = " + eng::num::formatGeneral(delay));
  eng::Log::write("items.Len = " + std::to_string(items.size()));
  // A short list is a malformed reply: the screen goes on waiting.
  if (items.size() < kItems) {
    eng::Log::write("uiBattle.onBattleError : items");
    return;
  }
  TimeLeft = kCountdown;
  GoToBattle = true;
  // The service's delay runs from this reply, so the time spent here is taken off: a delay of 10
  // leaves 10 - 2 - 0.5 = 7.5 seconds for the battle screen to wait.
  DelayToStartBattle = delay - kCountdown - kStartDelay;
  showTimer(true);
  // The highest index read is 14, which is why a list shorter than kItems is turned away above.
  // The odd entries are not used here; the whole list goes to setLevels.
  CurOppInfo =
      std::make_shared<GameOpponentInfo>(0, bandname, famelevel, std::array<int, 3>{items[0], items[2], items[4]},
                                         std::array<int, 4>{items[6], items[8], items[10], items[12]}, items[14]);
  CurOppInfo->setLevels(items);
}

// Without a battle the bracket would wait for ever: the player is told and goes back to the menu.
void uiTourKeysMultiplayer::onBattleError(const std::string& errcode) {
  eng::Log::write("uiBattle.onBattleError : " + errcode);
  if (!GoToBattle && gameObject().activeInHierarchy()) failOnline(uiMsgOnlineFailed::NoBattle);
}

// Both flags are cleared before the screen hides, so no countdown can go on to start a round after
// the failure is reported.
void uiTourKeysMultiplayer::failOnline(int why) {
  GoToBattle = false;
  Active = false;
  hide();
  if (ui::Main) ui::Main->onlineStopped(why);
}

void uiTourKeysMultiplayer::Update() {
  // Gated by GoToBattle and not by Active as in uiTourKeys, since this screen is open for a while
  // with nothing to count.
  if (GoToBattle) countDown();
}

void uiTourKeysMultiplayer::btnOk() {
  // Update looks at this flag alone. Left set, the spent countdown would call btnOk again on each
  // frame and schedule goPlay more than once.
  GoToBattle = false;
  uiTourKeysBase::btnOk();
}

// The round goes to the stage controller; a scene that has none logs it.
void uiTourKeysMultiplayer::goPlay() {
  if (!ui::Main) {
    eng::Log::write("goPlay: no stage controller");
    return;
  }
  ui::Main->showBattleUi(Tour ? Tour->getCurrentSong() : nullptr, nullptr, CurOppInfo, DelayToStartBattle);
}

namespace {
eng::Class<uiTourKeysMultiplayer> reg("uiTourKeysMultiplayer", [](eng::Class<uiTourKeysMultiplayer>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiTourKeysMultiplayer::btnOk);
});
}  // namespace
