// The in-song screen's opponent: a computer-played band scored note by note, or a recorded run whose total
// follows its point samples; the player's own half-second samples; and the pause button with its box.
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Numbers.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "screens/song/uiPauseGame.h"

namespace {
constexpr float kSampleSeconds = 0.5f;
constexpr float kFramesPerHoldTick = 5;

bool recorded(const std::shared_ptr<OpponentAi>& o) { return o && o->OppInfo && o->OppInfo->FromDB; }

// The opponent's bonus product for one type: 1 without bonuses, or when they do not count.
float opponentProduct(const OpponentAi& o, int type, bool counts) {
  float q = 1;
  if (!counts) return q;
  for (const auto& b : o.ActiveBonus)
    if (b && b->BonusType == type) q *= b->MultiplierNb;
  return q;
}

float frameRate() { return ui::Main ? ui::Main->frameRate() : 0; }
}  // namespace

void uiInGame::opponentNoteInResult(int _tapResult, NoteData& _note) {
  if (!Opponent || (recorded(Opponent) && !scoresEveryOpponent_) || settled_) return;
  if (_tapResult < 0 || _tapResult > 4) return;
  if (_tapResult == 0) {
    oppPoints += missedPts;
  } else {
    int base = gradePoints(_tapResult);
    float q = opponentProduct(*Opponent, _tapResult, scoresEveryOpponent_ || !isPractice());
    oppPoints += eng::num::roundToInt(q * static_cast<float>(base * Opponent->multiplier));
  }
  if (titleOppPoints) titleOppPoints->text = eng::num::formatInt(oppPoints);
  // The band holds its share of the note, the first tick at once.
  if (_tapResult >= 1 && _note.holdtime > 0) oppHoldNote(frameRate() * Opponent->holdTime(_note.holdtime));
}

void uiInGame::oppHoldNote(float _remainingHoldTime) {
  if (!Opponent || (recorded(Opponent) && !scoresEveryOpponent_) || settled_) return;
  float q = opponentProduct(*Opponent, 0, scoresEveryOpponent_ || !isPractice());
  oppPoints += eng::num::roundToInt(q * static_cast<float>(holdingPts * Opponent->multiplier));
  if (titleOppPoints) titleOppPoints->text = eng::num::formatInt(oppPoints);
  float frames = _remainingHoldTime - kFramesPerHoldTick;
  SongManager* e = engine();
  if (frames <= 0 || !e) return;
  // On the song's own timers: the ticks wait while the song is paused, and go when it is quit.
  eng::Ref<uiInGame> me = self<uiInGame>();
  e->songEvt(
      [me](float f) {
        if (me) me->oppHoldNote(f);
      },
      kFramesPerHoldTick / frameRate(), frames);
}

bool uiInGame::isAI_ptsHigher() { return oppPoints >= totalPoints; }

void uiInGame::registerAndShowPts() {
  // A settled, quit or replaced screen takes no more samples and arms no more timers.
  if (settled_ || isDestroyed() || !Game::songManager) return;
  SongManager& e = *Game::songManager;
  if (e.InGameUi.get() != this) return;
  if (e.Active) {
    playerPts.push_back(totalPoints - previousTotPts);
    previousTotPts = totalPoints;
    if (Opponent && recorded(Opponent) && titleOppPoints)
      titleOppPoints->text = eng::num::formatInt(Opponent->OppInfo->getCurPts());
  }
  armSampler();
}

void uiInGame::armSampler() {
  // On the song's own timers, so that a pause takes no sample and shifts none.
  eng::Ref<uiInGame> me = self<uiInGame>();
  Game::songManager->songEvt(
      [me](float) {
        if (me) me->registerAndShowPts();
      },
      kSampleSeconds, 0);
}

void uiInGame::btn_pause() {
  SongManager* e = Game::songManager.get();
  if (settled_ || !e || !e->Active) return;
  if (!PauseUI) PauseUI = uiPauseGame::activate();
  if (PauseUI) PauseUI->init(self<uiInGame>());
  if (btnPause) btnPause->setActive(false);
  e->pauseGame();
}

void uiInGame::continueGame() {
  if (Game::songManager) Game::songManager->continueGame();
  if (btnPause) btnPause->setActive(true);
}

void uiInGame::quitGame() {
  settle();
  hide();
  if (Game::songManager) Game::songManager->quitGame();
  if (ui::Main) ui::Main->quitGame();
}
