/*
 * Steps a multiplier up through runs of successes and drops it on a miss. The count, its target
 * and the active bar always describe the current step, so they change together whenever the
 * multiplier does. init must run first, as it finds the widgets and sets the first target.
 */
#include "screens/song/uiComboBar.h"

#include "core/Game.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "ui/Widgets.h"

namespace {
const char* const kLabels[] = {"txtComboTimes", "txtSuperTimes", "txtMegaTimes", "txtFrenzyTimes"};
const char* const kBars[] = {"bar1", "bar2", "bar3", "bar4"};

}  // namespace

// Only empty fields are looked up, so a repeated init keeps the widgets already found.
void uiComboBar::findChildren() {
  auto l = labels();
  auto b = bars();
  for (size_t i = 0; i < 4; ++i) {
    if (!*l[i])
      if (auto o = gameObject().find(kLabels[i])) *l[i] = o->getComponent<eng::Text>();
    if (!*b[i])
      if (auto o = gameObject().find(kBars[i])) *b[i] = o->getComponent<eng::Image>();
  }
}

// The song's thresholds count from the start of the run, while the bar counts within its step.
// Thresholds of 10, 30, 60 and 100 give steps of 10, 20, 30 and 40. Without a song the length is
// 0.
float uiComboBar::stepLength(int m) {
  const MusicData* d = Game::songManager ? Game::songManager->Data.get() : nullptr;
  if (!d) return 0;
  switch (m) {
    case 1:
      return static_cast<float>(d->notesForCombo);
    case 2:
      return static_cast<float>(d->notesForSuper - d->notesForCombo);
    case 3:
      return static_cast<float>(d->notesForMega - d->notesForSuper);
    default:
      return static_cast<float>(d->notesForFrenzy - d->notesForMega);
  }
}

void uiComboBar::init() {
  findChildren();
  multiplier = 1;
  curNbSuccessNotes = 0;
  progress = 0;
  totNbOfNotes = stepLength(1);
  auto l = labels();
  for (size_t i = 0; i < 4; ++i) gui::setActive(*l[i], i == 0);
  ProgressBarActive = ProgressBar1;
  if (ProgressBar1) {
    ProgressBar1->setFillAmount(0);
    gui::setActive(ProgressBar1, true);
  }
  for (auto* b : {&ProgressBar2, &ProgressBar3, &ProgressBar4}) gui::setActive(*b, false);
}

void uiComboBar::successfullNote() {
  curNbSuccessNotes += 1;
  if (curNbSuccessNotes >= totNbOfNotes) {
    // Reached when the x4 step is full, and again on every success at x5. The count is held at its
    // target, so it cannot grow past a full bar, and the fourth label and bar stay on.
    if (multiplier > 3) {
      // The last step stays full.
      multiplier = 5;
      curNbSuccessNotes = totNbOfNotes;
    } else {
      curNbSuccessNotes = 0;
      // Has to come before ProgressBarActive moves on, or the old bar would stay visible.
      gui::setActive(ProgressBarActive, false);
      multiplier += 1;
      totNbOfNotes = stepLength(multiplier);
      auto l = labels();
      // The multiplier has already gone up: from x1 to x2 this hides label 0, and the next line
      // shows label 1.
      gui::setActive(*l[static_cast<size_t>(multiplier - 2)], false);
      gui::setActive(*l[static_cast<size_t>(multiplier - 1)], true);
      ProgressBarActive = *bars()[static_cast<size_t>(multiplier - 1)];
      gui::setActive(ProgressBarActive, true);
    }
  }
  // A step of length 0 shows a full bar instead of dividing by zero.
  progress = totNbOfNotes > 0 ? curNbSuccessNotes / totNbOfNotes : 1;
  if (ProgressBarActive) ProgressBarActive->setFillAmount(progress);
}

void uiComboBar::missedNote() {
  multiplier = 1;
  curNbSuccessNotes = 0;
  progress = 0;
  totNbOfNotes = stepLength(1);
  if (txtComboTimes) txtComboTimes->text = "x1";
  // Hidden before the first bar is shown; when the miss comes at x1 both are the same bar, and the
  // later call wins.
  gui::setActive(ProgressBarActive, false);
  ProgressBarActive = ProgressBar1;
  if (ProgressBar1) {
    ProgressBar1->setFillAmount(0);
    gui::setActive(ProgressBar1, true);
  }
  auto l = labels();
  for (size_t i = 0; i < 4; ++i) gui::setActive(*l[i], i == 0);
}

namespace {
eng::Class<uiComboBar> reg("uiComboBar");
}  // namespace
