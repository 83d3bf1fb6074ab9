/*
 * Lets the player choose a song's difficulty and see what it pays before playing. Each choice runs
 * through showDifficulty(), which updates the marks, the buttons and the reward kept in
 * TempRewardCash and TempRewardFame. btnGoPlay() copies that reward to the song and passes control
 * to the duel or tour screen, while btnClose() returns there without doing so. The song object is
 * shared, so changes made to it outlast this box.
 */
#include "screens/career/uiSongInfo.h"

#include "catalogues/GameSongs.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiLocationDuelTour.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// By difficulty 1 to 4: the label, and the shares of the song's cash and fame added to them.
struct Step {
  const char* label;
  const char* mark;
  const char* button;
  float cash, fame;
};
// Entry i stands for difficulty i + 1, and the loops below use the same index for marks and
// buttons. The shares are added to the base, so 1.0 doubles it.
constexpr Step kSteps[4] = {{"Easy", "easySelected", "btnEasy", 0.0f, 0.0f},
                            {"Medium", "mediumSelected", "btnMedium", 0.1f, 0.2f},
                            {"Hard", "hardSelected", "btnHard", 0.2f, 0.5f},
                            {"Expert", "expertSelected", "btnExpert", 0.35f, 1.0f}};

// The share in single precision, rounded half to even.
int share(int v, float f) { return eng::num::roundToInt(static_cast<float>(v) * f); }

using gui::click;
}  // namespace

// The base plus its share for the level. A base of 100 cash and 50 fame on Hard gives 100 + 20 =
// 120 and 50 + 25 = 75. Rounding applies to the share alone: a base fame of 5 adds 2.5, rounded to
// 2, and gives 7. A level outside 1 to 4 returns the plain base.
uiSongInfo::Reward uiSongInfo::rewardFor(int _songId, int _difficulty) {
  auto [c, f] = GameSongs::getBaseReward(_songId);
  if (_difficulty < 1 || _difficulty > 4) return {c, f};
  const Step& s = kSteps[_difficulty - 1];
  return {c + share(c, s.cash), f + share(f, s.fame)};
}

void uiSongInfo::init(std::shared_ptr<MusicData> _song, eng::Ref<uiWidget> _locDuelTour) {
  Song = std::move(_song);
  UILocDuelTour = _locDuelTour;
  txtSongTitle = getText("txtSongTitle");
  txtRewardCash = getText("reward/txtRewardCash");
  txtRewardFame = getText("reward/txtRewardFame");
  txtCost = getText("cost/txtCost");
  txtDiffSelected = getText("txtDiffSelected");
  // Must be filled before showDifficulty(), which switches these marks and buttons.
  for (size_t i = 0; i < 4; ++i) {
    selectedMarks[i] = getObj(kSteps[i].mark);
    diffButtons[i] = getObj(kSteps[i].button);
  }
  if (Song) {
    if (txtSongTitle) txtSongTitle->text = Song->MusicTitle;
    if (txtCost) txtCost->text = eng::num::formatInt(Song->CostToPlay);
    showDifficulty(Song->DifficultyLevel);
  }
  gameObject().setActive(true);
  popIn();
}

// The box opens on the difficulty last set on the song; a level outside 1 to 4 shows none chosen.
void uiSongInfo::showDifficulty(int _level) {
  bool known = _level >= 1 && _level <= 4;
  for (size_t i = 0; i < 4; ++i) {
    // The chosen level shows its mark in place of its button, so it cannot be picked again; the
    // other three show their buttons.
    bool chosen = static_cast<int>(i) + 1 == _level;
    if (selectedMarks[i]) selectedMarks[i]->setActive(chosen);
    if (diffButtons[i]) diffButtons[i]->setActive(!chosen);
  }
  if (txtDiffSelected) txtDiffSelected->text = known ? kSteps[_level - 1].label : "";
  // Without a song both rewards are zero. The values are kept so that btnGoPlay() stores exactly
  // what was displayed.
  Reward r = Song ? rewardFor(Song->Id, _level) : Reward{};
  TempRewardCash = r.cash;
  TempRewardFame = r.fame;
  if (txtRewardCash) txtRewardCash->text = eng::num::formatInt(TempRewardCash);
  if (txtRewardFame) txtRewardFame->text = eng::num::formatInt(TempRewardFame);
}

void uiSongInfo::chooseDifficulty(int _level) {
  click();
  if (!Song) return;
  // The level is written to the song at once, so it stays chosen even if the box is closed without
  // playing. The reward waits for btnGoPlay().
  Song->DifficultyLevel = _level;
  showDifficulty(_level);
}

void uiSongInfo::btnGoPlay() {
  click();
  if (Song) {
    // Stored before tryToPlay(), so the song already carries the reward for its level when control
    // passes on.
    Song->RewardCash = TempRewardCash;
    Song->RewardFame = TempRewardFame;
  }
  if (auto loc = UILocDuelTour.as<uiLocationDuelTour>()) loc->tryToPlay();
  eng::destroy(&gameObject());
}

void uiSongInfo::btnClose() {
  click();
  // The opening screen is released and shown again only if it really is a uiLocationDuelTour;
  // otherwise the box just closes.
  if (auto loc = UILocDuelTour.as<uiLocationDuelTour>()) {
    loc->deactivateMsg();
    loc->show();
  }
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiSongInfo> reg("uiSongInfo", [](eng::Class<uiSongInfo>& c) {
  c.base<uiWidget>();
  c.handler("btnEasyDiff", &uiSongInfo::btnEasyDiff);
  c.handler("btnMediumDiff", &uiSongInfo::btnMediumDiff);
  c.handler("btnHardDiff", &uiSongInfo::btnHardDiff);
  c.handler("btnExpertDiff", &uiSongInfo::btnExpertDiff);
  c.handler("btnGoPlay", &uiSongInfo::btnGoPlay);
  c.handler("btnClose", &uiSongInfo::btnClose);
});
}  // namespace
