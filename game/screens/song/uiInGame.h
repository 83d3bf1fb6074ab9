#pragma once
#include <array>
#include <memory>
#include <vector>

#include "catalogues/BonusData.h"
#include "core/Clock.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/InGameReports.h"
#include "screens/song/FloatingTexts.h"
#include "ui/uiWidget.h"

class MusicData;
class NoteData;
class OpponentAi;
class uiComboBar;
class uiBonus;
class uiBonusCard;
class uiPauseGame;
class EffectRing;
class SongManager;

// The screen over the stage while a song plays: it grades every hit inside its window and scores it with the
// combo multiplier and the active bonuses, keeps the opponent's score, the precision and the half-second
// point samples, owns the pause button, and at the end of the song settles it into the profile, uploads it
// and leads on to the result screens and the rewards. The song engine opens a new one at every song start
// and reports to it; the screen stays the engine's until the next song, as the reward boxes call back to it.
class uiInGame : public uiWidget, public virtual InGameReports {
 public:
  static inline eng::Ref<uiInGame> Instance;

  eng::Ref<eng::Text> titleGigrum, titleOppBand, titleMyPoints, titleOppPoints;
  eng::Ref<eng::Text> txtNbFair, txtNbGood, txtNbGreat, txtNbPERFECT, txtNbMissed;
  eng::Ref<eng::Text> txtPrecision, txtSongTitle, txtDifficulty, txtTimeLeft;
  int totalSuccessCount = 0;
  int successCount = 0;  // the streak: successes since the last miss
  int missedCount = 0;
  int fairCount = 0, goodCount = 0, greatCount = 0, PERFECTCount = 0;
  int countExtraSuccess = 0;  // successes past the frenzy threshold since the last second-frenzy burst
  std::shared_ptr<const eng::Template> LightningFX1, LightningFX2, LightningFX3, LightningFX4;
  std::shared_ptr<const eng::Template> MissedTxt, FairTxt, GoodTxt, GreatTxt, PERFECTTxt;
  std::shared_ptr<const eng::Template> ComboTxt, SuperTxt, MegaTxt, FrenzyTxt;
  eng::Ref<eng::AudioSource> ErrorSound;
  eng::Ref<uiComboBar> ComboBar;
  int fairPts = 0, goodPts = 0, greatPts = 0, PERFECTPts = 0;
  int holdingPts = 0;
  int missedPts = 0;
  int totalPoints = 0;
  int oppPoints = 0;
  float guitarTotBonusPts = 0, bassTotBonusPts = 0, drumTotBonusPts = 0, luckyCharmTotBonusPts = 0;
  int luckyCharmId = -1;
  // The result screens and the reward boxes, kept for reuse while they exist.
  eng::Ref<uiWidget> VictoryUi, DefeatUi;
  std::shared_ptr<OpponentAi> Opponent;
  std::shared_ptr<MusicData> Song;
  std::vector<std::shared_ptr<BonusData>> ActiveBonus;
  eng::Ref<uiBonus> UIBonus;
  float TotalCashBonus = 0, TotalFameBonus = 0;
  float PlayerPrecision = 100;
  int PlayerPrecision_PERFECT = 0, PlayerPrecision_great = 0, PlayerPrecision_good = 0, PlayerPrecision_fair = 0;
  eng::Ref<uiWidget> MsgWinFame, MsgWinCash;
  eng::Ref<eng::Image> SongCompletionBar;
  eng::Ref<uiPauseGame> PauseUI;
  eng::Ref<eng::Object> btnPause;
  eng::Ref<eng::Object> opponentPanel, headerBg1, headerBg2;
  int previousTotPts = 0;
  std::vector<int> playerPts;
  eng::Ref<eng::AudioSource> CheersSound;

  // What the offline and the online screen name and score each their own way: the label of difficulty 1 to 4,
  // and the points of Fair, Good, Great, PERFECT, a hold tick and a miss.
  struct Table {
    std::array<const char*, 4> difficulties;
    int fair, good, great, perfect, hold, missed;
  };

  // Grades: 0 miss, 1 PERFECT, 2 Great, 3 Good, 4 Fair. The screen's own name of each.
  static const char* gradeName(int grade);

  static eng::Ref<uiInGame> activate();
  void init(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song) override;
  void Update() override;
  void OnDestroy() override;

  // Scoring (uiInGame.cpp).
  void successNote(float _time, NoteData& _note) override;
  void missedNote(int _noteIndex) override;
  void holdingNote() override;
  void combo();
  void super();
  void mega();
  void frenzy();
  void frenzy2();
  void bonusAddPts(const BonusData& bd, float ptsForThisBonus);
  void updatePrecision();
  void instantiateFx();
  void show();
  // The grade of a tap at song time `t` on a note whose window is centred on `centre`, `halfWidth` wide.
  static int gradeOf(float t, float centre, float halfWidth);

  // The opponent, the point samples and pause (uiInGameOpponent.cpp).
  void opponentNoteInResult(int _tapResult, NoteData& _note) override;
  void oppHoldNote(float _remainingHoldTime);
  bool isAI_ptsHigher() override;
  void registerAndShowPts();
  void btn_pause();
  void continueGame();
  void quitGame();
  void addToBonusCardList(const BonusData&, float) {}
  void showBonus(const eng::Ref<uiBonusCard>&) {}

  // The end of the song and the rewards (uiInGameEnd.cpp).
  void songOver(bool _isPractice) override;
  void hide();
  void savePrecision();
  void verifyIfQuestAttained();
  void openVictory();
  void openDefeat();
  void victoryUiDone();
  void activateFameMsgBox();
  void msgFameUiDone();
  void activateCashMsgBox();

  // The floating texts of a grade (0 to 4) or of a streak (0 combo .. 3 frenzy), for tests and benches.
  const FloatingTexts& gradeTexts(int grade) const { return gradeTexts_[static_cast<size_t>(grade)]; }
  const FloatingTexts& streakTexts(int streak) const { return streakTexts_[static_cast<size_t>(streak)]; }
  // Lightnings shown so far at a streak level (0 combo .. 3 frenzy), two per streak effect.
  int lightningsShown(int level) const { return lightningsShown_[static_cast<size_t>(level)]; }
  // Whether the song has been settled or quit: nothing of it is counted any more.
  bool settled() const { return settled_; }

 protected:
  // The song engine that plays the song: the one registered in Game.
  virtual SongManager* engine() const;
  // The counter label's prefix of a grade ("Missed : " .. "Fair : ").
  static const char* gradeCounter(int grade);
  // The grade of a tap at song time `t` on a note, inside the engine's window.
  int gradeOfNote(float t, const NoteData& note) const;
  // The start both screens share for a new song: the opponent and the song kept, the shared labels found and
  // reset, the combo bar started, the score, its counts and the bonuses at nothing, the effects and the error
  // sound made, and the difficulty's name and the points taken from `table`.
  void startSong(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song, const Table& table);
  // A success counted: the streak and its effects at the song's thresholds (with `secondBursts`, a frenzy
  // burst again every so many successes past the frenzy), the combo bar, and the grade's counter. Returns
  // the grade.
  int countSuccess(float _time, const NoteData& _note, bool secondBursts);
  // Loads the lightning, grade and streak templates and makes their copies.
  void loadFx();
  int& gradeCount(int grade);
  int gradePoints(int grade) const;
  eng::Ref<eng::Text>& gradeLabel(int grade);
  // The product of the multipliers of the bonuses of that type (1 in practice); with `credit` each one's share
  // of `base` points at multiplier `m` goes to its card and its source's total.
  float bonusProduct(const std::vector<std::shared_ptr<BonusData>>& bonuses, int type, int base, int m, bool credit);
  void addPoints(float product, int base);
  void showPoints();
  // A grade text over the lane, shrinking away.
  void floatOverLane(int grade, int lane);
  void streak(int level, bool withText);
  void setCount(const eng::Ref<eng::Text>& label, const char* prefix, int count);
  bool isPractice() const;
  // A sound of the resource store, made under the screen.
  eng::Ref<eng::AudioSource> makeSound(const char* path);
  void armSampler();
  void addMemberBonuses(int type, float reward, float& total);
  void settle() { settled_ = true; }

  std::array<FloatingTexts, 5> gradeTexts_;
  std::array<FloatingTexts, 4> streakTexts_;
  // The lightnings of the four streak levels, made before the song and played in turn on the stage.
  eng::Ref<eng::Object> fxRoot_;
  std::array<std::shared_ptr<EffectRing>, 4> lightnings_;
  bool settled_ = false;
  // Whether a recorded opponent is scored note by note too, and its bonuses count in practice.
  bool scoresEveryOpponent_ = false;

 private:
  std::array<int, 4> lightningsShown_{};
};
