// The online in-song screen: the offline screen's grading and effects on the online points table, the battle
// client's reports and replies, and the end of an online song.
#include "screens/song/uiInGameMultiplayer.h"

#include "screens/msgbox/uiMsgOnlineFailed.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiDefeat.h"
#include "screens/song/uiBonusMultiplayer.h"
#include "screens/song/uiComboBar.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/battleAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
const bool kHooked =
    (eng::Engine::onReset([] { uiInGameMultiplayer::Instance = {}; }, "game.uiInGameMultiplayer"), true);

// The difficulties' names, and the points of Fair, Good, Great, PERFECT, a hold tick and a miss.
constexpr uiInGame::Table kTable{{"Easy mode", "Normal mode", "Hard mode", "Expert mode"}, 5, 7, 10, 15, 2, -5};
constexpr float kBoxGap = 0.75f;
constexpr int kFameBonus = 5, kCashBonus = 6;

using gui::setText;
std::string num(int v) { return eng::num::formatInt(v); }
}  // namespace

battleAPI* uiInGameMultiplayer::battle() { return Game::API ? Game::API->BATTLE_API.get() : nullptr; }

eng::Ref<uiInGameMultiplayer> uiInGameMultiplayer::activate() {
  if (Instance) eng::destroy(&Instance->gameObject());
  Instance = GameGUI::loadAs<uiInGameMultiplayer>("uiInGameMultiplayer");
  return Instance;
}

// The engine keeps this screen as its in-song screen too, so the screens after a song find it there.
void uiInGameMultiplayer::openedBy(SongManager& _engine) {
  engine_ = _engine.weak_from_this();
  _engine.InGameUi = self<uiInGame>();
}

SongManager* uiInGameMultiplayer::engine() const { return engine_.lock().get(); }

void uiInGameMultiplayer::init(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song) {
  // The engine loads a new screen for every song: the last one goes.
  eng::Ref<uiInGameMultiplayer> me = self<uiInGameMultiplayer>();
  if (Instance && Instance.get() != this) eng::destroy(&Instance->gameObject());
  Instance = me;
  setFullScreen();
  scoresEveryOpponent_ = true;
  eng::Log::write("uiIngame init _song " + (_song ? _song->MusicTitle : std::string()));
  startSong(std::move(_opponent), std::move(_song), kTable);

  // Titles travel encoded: shown decoded, as on every other screen.
  std::string opp;
  if (isPractice())
    opp = Opponent && Opponent->OppInfo ? Opponent->OppInfo->BandTitle : "";
  else if (battleAPI* b = battle())
    opp = b->CurOppBandName;
  setText(titleOppBand, GameAPI::NameDecode(opp));
  setText(titleOppPoints, "0");
  if (auto o = getObj("uiBonus")) UIBonus = o->getComponent<uiBonusMultiplayer>();
  SongCompletionBar = getImage("songCompletionBar/bar");
  Tour_Results.clear();
}

void uiInGameMultiplayer::Update() {
  SongManager* e = engine();
  if (e && SongCompletionBar) SongCompletionBar->fillAmount = e->getSongCompletion();
}

void uiInGameMultiplayer::successNote(float _time, NoteData& _note) {
  if (settled_) return;
  // No second frenzy bursts online; and the online screen has no cheers to play.
  int grade = countSuccess(_time, _note, false);
  // Nothing fills the online bonus list: its products are 1.
  if (isPractice()) addPoints(1, gradePoints(grade));
  floatOverLane(grade, _note.index);
  if (isPractice()) showPoints();
  updatePrecision();
  if (!isPractice())
    if (battleAPI* b = battle()) b->notePlayed(_time, _note.index, grade);
}

void uiInGameMultiplayer::missedNote(float _time, int _noteIndex) {
  if (settled_) return;
  successCount = 0;
  ++missedCount;
  setCount(txtNbMissed, gradeCounter(0), missedCount);
  if (ErrorSound) ErrorSound->Play();
  floatOverLane(0, _noteIndex);
  if (ComboBar) ComboBar->missedNote();
  totalPoints += missedPts;
  updatePrecision();
  if (isPractice())
    showPoints();
  else if (battleAPI* b = battle())
    b->noteMissed(_time, _noteIndex);
}

// The engine's timeless miss is the timed one's twin; the online engine always sends the timed one.
void uiInGameMultiplayer::missedNote(int) {}

void uiInGameMultiplayer::holdingNote() {
  if (settled_) return;
  addPoints(1, holdingPts);
  if (isPractice()) showPoints();
}

void uiInGameMultiplayer::opponentNoteInResult(int _tapResult, NoteData& _note) {
  if (isPractice()) uiInGame::opponentNoteInResult(_tapResult, _note);
}

void uiInGameMultiplayer::beginBattle() {
  eng::Ref<uiInGameMultiplayer> me = self<uiInGameMultiplayer>();
  if (battleAPI* b = battle())
    b->beginBattle([me](int s1, int s2, int g, int ba, int d, int l) {
      if (me) me->battleStatus(s1, s2, g, ba, d, l);
    });
}

void uiInGameMultiplayer::battleStatus(int score1, int score2, int bonus_guitar, int bonus_bass, int bonus_drum,
                                       int bonus_lucky) {
  const std::pair<const char*, int> lines[] = {
      {"score1", score1},         {"score2", score2},         {"bonus_guitar", bonus_guitar},
      {"bonus_bass", bonus_bass}, {"bonus_drum", bonus_drum}, {"bonus_lucky", bonus_lucky}};
  for (const auto& [name, v] : lines) eng::Log::write(std::string(name) + " ---------------> " + num(v));
  setText(titleMyPoints, num(score1));
  setText(titleOppPoints, num(score2));
  if (!UIBonus) return;
  UIBonus->setBonusPts(0, static_cast<float>(bonus_guitar));
  UIBonus->setBonusPts(1, static_cast<float>(bonus_bass));
  UIBonus->setBonusPts(2, static_cast<float>(bonus_drum));
  PlayerData* p = GameAPI::player();
  if (p && p->LuckyCharmId >= 0) UIBonus->setBonusPts(3, static_cast<float>(bonus_lucky));
}

void uiInGameMultiplayer::songOver(bool _isPractice) {
  if (settled_) return;
  settle();
  hide();
  if (!_isPractice) {
    savePrecision();
    eng::Ref<uiInGameMultiplayer> me = self<uiInGameMultiplayer>();
    if (battleAPI* b = battle())
      b->EndBattle(
          [me](const std::vector<BattleResult>& r) {
            if (me) me->endBattleStatus(r);
          },
          [me](const std::string& code) {
            if (me) me->endBattleError(code);
          });
    return;
  }
  if (totalPoints > oppPoints) {
    if (Game::sceneObjects) Game::sceneObjects->victory();
    openVictory();
  } else if (totalPoints < oppPoints) {
    if (Game::sceneObjects) Game::sceneObjects->defeat();
    openDefeat();
  } else {
    // A tie has no result screen: the player goes back to the menu.
    if (Game::sceneObjects) Game::sceneObjects->tie();
    backToMenu();
  }
}

void uiInGameMultiplayer::endBattleStatus(const std::vector<BattleResult>& results) {
  eng::Log::write("endBattleStatus -----------------------------> results.Count " +
                  num(static_cast<int>(results.size())));
  Tour_Results = results;
  if (results.empty()) {
    // Nothing to show: the player is told, back at the menu rather than on a blank stage.
    endBattleError("no results");
    return;
  }
  eng::Log::write("results[0].winner " + results[0].winner);
  // The results decide a duel; a tournament's entry stays at stake until the tournament ends.
  if (ui::Main && !ui::Main->onTournament()) ui::Main->entryDecided();
  PlayerData* player = GameAPI::player();
  const std::string me = player ? player->BandTitle : std::string();
  const BattleResult* mine = &results[0];
  int mePts = 0, oppPts = 0;
  bool named = false;
  for (const auto& r : results) {
    if (r.bandname1 == me) {
      mine = &r, mePts = r.score1, oppPts = r.score2, named = true;
    } else if (r.bandname2 == me) {
      mine = &r, mePts = r.score2, oppPts = r.score1, named = true;
    }
    if (named) break;
  }
  totalPoints = mePts;
  oppPoints = oppPts;
  if (!me.empty() && mine->winner == me) {
    if (Game::sceneObjects) Game::sceneObjects->victory();
    openVictory();
    if (player && !(ui::Main && ui::Main->onTournament())) {
      int d = Song ? Song->DifficultyLevel : 0;
      player->winBattle(d);
      player->addTotalPoints(mePts);
      if (Song) {
        addMemberBonuses(kFameBonus, static_cast<float>(Song->RewardFame), TotalFameBonus);
        addMemberBonuses(kCashBonus, static_cast<float>(Song->RewardCash), TotalCashBonus);
      }
    }
  } else {
    if (Game::sceneObjects) Game::sceneObjects->defeat();
    // The defeat of a battle keeps the round's results.
    auto defeat = uiDefeat::activate();
    DefeatUi = defeat;
    if (defeat)
      defeat->init(static_cast<float>(totalPoints), titleOppBand ? titleOppBand->text : std::string(),
                   static_cast<float>(oppPoints), Tour_Results);
  }
}

void uiInGameMultiplayer::endBattleError(const std::string& errcode) {
  eng::Log::write("endBattleStatus error " + errcode);
  if (Game::sceneObjects) Game::sceneObjects->donePractice();
  if (ui::Main) ui::Main->onlineStopped(uiMsgOnlineFailed::NoResults);
}

void uiInGameMultiplayer::victoryUiDone() {
  if (ui::Main && ui::Main->onTournament()) return;
  Clock::evt(bind(&uiInGame::activateFameMsgBox), kBoxGap, false, true, "");
}

void uiInGameMultiplayer::backToMenu() {
  if (Game::sceneObjects) Game::sceneObjects->donePractice();
  if (ui::Main) ui::Main->showMainMenu(true);
}

namespace {
eng::Class<uiInGameMultiplayer> reg("uiInGameMultiplayer",
                                    [](eng::Class<uiInGameMultiplayer>& c) { c.base<uiInGame>(); });
}  // namespace
