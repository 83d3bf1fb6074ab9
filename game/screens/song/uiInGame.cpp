// The in-song screen's set-up, its frame, and the scoring of the player's hits, misses and holds with the
// combo multiplier, the active bonuses and the streak effects.
#include "screens/song/uiInGame.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/ui/Canvas.h"
#include "gameplay/GameCam.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "gameplay/StagePool.h"
#include "screens/song/uiBonus.h"
#include "screens/song/uiComboBar.h"
#include "screens/song/uiPauseGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// Runs during static initialization: the comma expression registers the hook and leaves true as
// the value. The hook empties the static Instance when the engine resets, so that no reference to
// a screen of the earlier run stays behind.
const bool kHooked = (eng::Engine::onReset([] { uiInGame::Instance = {}; }, "game.uiInGame"), true);

// By grade, 0 miss then 1 PERFECT to 4 Fair: its name, the label of its counter, its floating text, and the
// band around the window's centre that gives it, in shares of the window's half width.
struct Grade {
  const char* name;
  const char* counter;
  const char* text;
  // Bands are cumulative and must rise from row 1 to row 4, as gradeOf returns the first that
  // fits. With a half width of 0.2 s, PERFECT reaches 0.05 s from the centre, Great 0.1, Good 0.15
  // and Fair 0.2. The miss row's band is not read.
  float band;
};
// A row's position is its grade number, used as the index for labels, names, texts and bands
// alike, so reordering rows changes what a grade means.
constexpr Grade kGrades[] = {{"Missed", "Missed : ", "GUI/txtMissed", 0},
                             {"PERFECT", "PERFECT : ", "GUI/txtPERFECT", 0.25f},
                             {"Great", "Great : ", "GUI/txtGreat", 0.5f},
                             {"Good", "Good : ", "GUI/txtGood", 0.75f},
                             {"Fair", "Fair : ", "GUI/txtFair", 1.0f}};
// The difficulties' names, and the points of Fair, Good, Great, PERFECT, a hold tick and a miss.
constexpr uiInGame::Table kTable{{"Rookie", "Pro", "Rockstar", "Legend"}, 5, 7, 9, 11, 2, 0};

// The streak levels, combo to frenzy: the lightning and the word.
constexpr const char* kLightnings[] = {"FX/Lightning1", "FX/Lightning2", "FX/Lightning3", "FX/Lightning4"};
constexpr const char* kStreakTexts[] = {"GUI/txtCombo", "GUI/txtSuper", "GUI/txtMega", "GUI/txtFrenzy"};

// Lane 1 to 4 on the stage, and where over it a grade shows.
constexpr float kLaneX[] = {0, -3, -1, 1, 3};
constexpr float kTextDepth = 0.7f;
constexpr eng::Vec3 kStreakTextAt{0, 140, 0};
// Frames of a grade's shrink and of a streak word's growth.
constexpr float kGradeFrames = 20, kStreakFrames = 10;
// Copies of each floating text and lightning made before the song: more than are ever on screen at once.
constexpr int kGradeCopies = 8, kStreakCopies = 2, kLightningCopies = 4;
// Successes past the frenzy threshold between two second-frenzy bursts.
constexpr int kExtraForFrenzy2 = 40;

// A missing template is logged and comes back null; the caller has to cope with it, as makeSound
// does.
std::shared_ptr<const eng::Template> templateOf(const char* path) {
  auto t = eng::Resources::load(path);
  if (!t) eng::LookupLog::record(std::string("no template ") + path);
  return t;
}

using gui::setActive;
using gui::setText;

// Places a widget at a point of its parent's rectangle.
void placeAt(eng::Object& o, eng::Vec2 p) {
  o.transform.anchoredPosition = p;
  o.transform.localPosition = {p.x, p.y, 0};
}

// Without a combo bar the score goes on at multiplier 1.
int multiplierOf(const eng::Ref<uiComboBar>& bar) { return bar ? bar->multiplier : 1; }

eng::Ref<uiInGame> openInGame() { return uiInGame::activate(); }
// The pointer handed out does not own the screen: it is good only while the screen exists, and
// null for an empty reference.
InGameReports* reportsOf(const eng::Ref<uiInGame>& s) { return s.get(); }
// The engine opens and hears the screen through these.
const bool kWired = (SongManager::OpenInGameUi = &openInGame, SongManager::ReportsOf = &reportsOf, true);
}  // namespace

// A grade outside 0 to 4 gives an empty string rather than reading past the table.
const char* uiInGame::gradeName(int grade) { return grade >= 0 && grade <= 4 ? kGrades[grade].name : ""; }

const char* uiInGame::gradeCounter(int grade) { return grade >= 0 && grade <= 4 ? kGrades[grade].counter : ""; }

eng::Ref<uiInGame> uiInGame::activate() {
  // The screen of the last song goes with the next song; nothing calls it back any more.
  if (Instance) eng::destroy(&Instance->gameObject());
  Instance = GameGUI::loadAs<uiInGame>("uiInGame");
  return Instance;
}

// Virtual, so that a derived screen can be tied to another engine. It may be null, which the
// callers here check before using it.
SongManager* uiInGame::engine() const { return Game::songManager.get(); }

// With no engine the song counts as not being practice.
bool uiInGame::isPractice() const { return engine() && engine()->IsPractice; }

void uiInGame::setCount(const eng::Ref<eng::Text>& label, const char* prefix, int count) {
  setText(label, prefix + eng::num::formatInt(count));
}

// Returns an empty reference, after logging, when the template or its AudioSource is missing, so
// users of a sound test it before Play.
eng::Ref<eng::AudioSource> uiInGame::makeSound(const char* path) {
  auto t = templateOf(path);
  eng::Ref<eng::Object> o = t ? eng::Resources::instantiate(*t, &gameObject()) : eng::Ref<eng::Object>{};
  eng::Ref<eng::AudioSource> s = o ? o->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>{};
  if (o && !s) eng::LookupLog::record(std::string(path) + " has no AudioSource");
  return s;
}

// Puts back to a known start everything a song adds up, so it has to run before the first note is
// reported. A missing player or song is tolerated: the labels that depend on it are left empty or
// untouched.
void uiInGame::startSong(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song, const Table& table) {
  PlayerData* player = GameAPI::player();
  Opponent = std::move(_opponent);
  Song = std::move(_song);
  // Opens the screen to a new song; songOver and OnDestroy close it again through settle().
  settled_ = false;

  titleGigrum = getText("txtGigrumTitle");
  titleMyPoints = getText("txtGigrumPoints");
  titleOppBand = getText("opponentPanel/txtOpponentBandTitle");
  titleOppPoints = getText("opponentPanel/txtOpponentPoints");
  txtNbFair = getText("txtNbFair");
  txtNbGood = getText("txtNbGood");
  txtNbGreat = getText("txtNbGreat");
  txtNbPERFECT = getText("txtNbPerfect");
  txtNbMissed = getText("txtNbMissed");
  txtPrecision = getText("txtPrecision");
  txtSongTitle = getText("txtSongTitle");
  txtDifficulty = getText("txtDifficulty");

  setText(titleGigrum, player ? GameAPI::NameDecode(player->BandTitle) : std::string());
  setText(titleMyPoints, "0");
  setText(txtPrecision, "100%");
  // gradeLabel hands back the label members, so they must have been looked up above before this
  // loop can write to them.
  for (int g = 0; g <= 4; ++g) setCount(gradeLabel(g), kGrades[g].counter, 0);
  if (Song) {
    setText(txtSongTitle, Song->MusicTitle);
    // Difficulties count from 1 and the array from 0: difficulty 3 takes entry 2, "Rockstar" in
    // the table of this screen. Any other value leaves the label as it was.
    if (Song->DifficultyLevel >= 1 && Song->DifficultyLevel <= 4)
      setText(txtDifficulty, table.difficulties[static_cast<size_t>(Song->DifficultyLevel - 1)]);
  }

  if (auto o = getObj("uiComboBar")) ComboBar = o->getComponent<uiComboBar>();
  if (ComboBar) ComboBar->init();

  TotalCashBonus = TotalFameBonus = 0;
  // Stays at 100, matching the label set above, until the first judged note, because
  // updatePrecision leaves it alone while nothing has been judged.
  PlayerPrecision = 100;
  previousTotPts = countExtraSuccess = totalSuccessCount = successCount = missedCount = totalPoints = oppPoints = 0;
  fairCount = goodCount = greatCount = PERFECTCount = 0;
  PlayerPrecision_PERFECT = PlayerPrecision_great = PlayerPrecision_good = PlayerPrecision_fair = 0;
  // init fills this list again only outside practice, so a practice song runs with no bonuses.
  ActiveBonus.clear();

  loadFx();

  ErrorSound = makeSound("Sounds/Error");
  fairPts = table.fair;
  goodPts = table.good;
  greatPts = table.great;
  PERFECTPts = table.perfect;
  holdingPts = table.hold;
  missedPts = table.missed;
}

// startSong comes first because it clears ActiveBonus and the counts that the rest fills or builds
// on. It also takes over both arguments, so from there on only the members Opponent and Song may
// be used.
void uiInGame::init(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song) {
  PlayerData* player = GameAPI::player();
  startSong(std::move(_opponent), std::move(_song), kTable);
  luckyCharmId = player ? player->LuckyCharmId : -1;
  txtTimeLeft = getText("txtTimeLeft");
  if (titleMyPoints) titleMyPoints->gameObject().setActive(true);
  if (!isPractice()) {
    // Stored band titles travel encoded; the label shows the name.
    setText(titleOppBand, Opponent && Opponent->OppInfo ? GameAPI::NameDecode(Opponent->OppInfo->BandTitle) : "");
    setText(titleOppPoints, "0");
  }

  if (auto o = getObj("uiBonus")) UIBonus = o->getComponent<uiBonus>();
  if (!isPractice()) {
    // The bonuses are fetched before UIBonus->init, which gets this same list. bonusProduct later
    // walks it for every scored note.
    if (player) ActiveBonus = player->getAllActiveBonus(ui::Main && ui::Main->onTournament());
    if (UIBonus) UIBonus->init(ActiveBonus);
  }
  // The cards count while hidden: their sum reaches the victory screen.
  if (UIBonus) UIBonus->gameObject().setActive(false);
  opponentPanel = getObj("opponentPanel");
  headerBg1 = getObj("headerBg1");
  headerBg2 = getObj("headerBg2");
  // Practice has no opponent: the panel and the first header background go, and the second
  // background takes their place.
  setActive(opponentPanel, !isPractice());
  setActive(headerBg1, !isPractice());
  setActive(headerBg2, isPractice());

  guitarTotBonusPts = bassTotBonusPts = drumTotBonusPts = luckyCharmTotBonusPts = 0;
  SongCompletionBar = getImage("songCompletionBar/bar");
  btnPause = getObj("btnPause");
  setActive(btnPause, true);

  // songOver sends these samples with the result, so those of an earlier song must be gone before
  // the first new one is taken.
  playerPts.clear();
  registerAndShowPts();

  CheersSound = makeSound("Sounds/CrowdCheerInBattle");
  setFullScreen();
}

// The members are loaded in grade order and in streak order, combo to frenzy. instantiateFx reads
// them, so it has to come last.
void uiInGame::loadFx() {
  LightningFX1 = templateOf(kLightnings[0]);
  LightningFX2 = templateOf(kLightnings[1]);
  LightningFX3 = templateOf(kLightnings[2]);
  LightningFX4 = templateOf(kLightnings[3]);
  MissedTxt = templateOf(kGrades[0].text);
  PERFECTTxt = templateOf(kGrades[1].text);
  GreatTxt = templateOf(kGrades[2].text);
  GoodTxt = templateOf(kGrades[3].text);
  FairTxt = templateOf(kGrades[4].text);
  ComboTxt = templateOf(kStreakTexts[0]);
  SuperTxt = templateOf(kStreakTexts[1]);
  MegaTxt = templateOf(kStreakTexts[2]);
  FrenzyTxt = templateOf(kStreakTexts[3]);
  instantiateFx();
}

void uiInGame::instantiateFx() {
  // Everything a streak or a grade shows is made now, so that the song itself makes no objects.
  if (fxRoot_) eng::destroy(fxRoot_);
  // The lightnings get a root outside the screen's own object, unlike the texts, which are made
  // under the screen. That is why OnDestroy has to destroy this root itself.
  fxRoot_ = eng::Object::create("InSongFx");
  const std::shared_ptr<const eng::Template>* bolts[] = {&LightningFX1, &LightningFX2, &LightningFX3, &LightningFX4};
  // A streak effect plays two bolts, so the four copies of a level cover two effects before a bolt
  // has to be used again.
  for (size_t i = 0; i < lightnings_.size(); ++i)
    lightnings_[i] = std::make_shared<EffectRing>(*bolts[i], fxRoot_.get(), kLightningCopies);
  // The order must be that of the grade numbers, miss first, since floatOverLane picks the pool by
  // grade. The streak list below follows the levels 0 to 3 in the same way.
  const std::shared_ptr<const eng::Template>* grades[] = {&MissedTxt, &PERFECTTxt, &GreatTxt, &GoodTxt, &FairTxt};
  for (size_t g = 0; g < gradeTexts_.size(); ++g) gradeTexts_[g].fill(*grades[g], &gameObject(), kGradeCopies);
  const std::shared_ptr<const eng::Template>* streaks[] = {&ComboTxt, &SuperTxt, &MegaTxt, &FrenzyTxt};
  for (size_t s = 0; s < streakTexts_.size(); ++s) streakTexts_[s].fill(*streaks[s], &gameObject(), kStreakCopies);
}

void uiInGame::show() { gameObject().setActive(true); }

void uiInGame::Update() {
  SongManager* e = engine();
  // While the song is not active, the completion bar and the time left keep their last values.
  if (!e || !e->Active) return;
  if (SongCompletionBar) SongCompletionBar->fillAmount = e->getSongCompletion();
  setText(txtTimeLeft, e->getSongTimeLeft());
}

void uiInGame::OnDestroy() {
  settle();
  if (fxRoot_) eng::destroy(fxRoot_);
  uiWidget::OnDestroy();
}

// ---- grades and points ----

int uiInGame::gradeOf(float t, float centre, float halfWidth) {
  // Tries the narrowest band first, edges included. With centre 10 and half width 0.2, a tap at
  // 10.12 is outside PERFECT (10.05) and Great (10.1) but inside Good (10.15), so it gives 3. The
  // result is never 0: misses come in through missedNote.
  for (int g = 1; g <= 4; ++g) {
    float k = kGrades[g].band * halfWidth;
    if (centre - k <= t && t <= centre + k) return g;
  }
  // The engine passes only times inside the window; one that rounding put just past its edge is still Fair.
  return 4;
}

int uiInGame::gradeOfNote(float t, const NoteData& note) const {
  // The half width is the engine's input offset, while the note gives only the centre: SuccTime
  // 12.0 and FailTime 12.4 put it at 12.2. Without an engine the width is 0, and any tap off the
  // exact centre is Fair.
  float w = engine() ? engine()->InputOffsetT : 0;
  return gradeOf(t, note.SuccTime + (note.FailTime - note.SuccTime) * 0.5f, w);
}

// Returns a reference so that countSuccess can raise the counter in place. Anything but 1 to 4
// lands on the miss counter.
int& uiInGame::gradeCount(int grade) {
  switch (grade) {
    case 1:
      return PERFECTCount;
    case 2:
      return greatCount;
    case 3:
      return goodCount;
    case 4:
      return fairCount;
    default:
      return missedCount;
  }
}

int uiInGame::gradePoints(int grade) const {
  switch (grade) {
    case 1:
      return PERFECTPts;
    case 2:
      return greatPts;
    case 3:
      return goodPts;
    case 4:
      return fairPts;
    default:
      return missedPts;
  }
}

eng::Ref<eng::Text>& uiInGame::gradeLabel(int grade) {
  switch (grade) {
    case 1:
      return txtNbPERFECT;
    case 2:
      return txtNbGreat;
    case 3:
      return txtNbGood;
    case 4:
      return txtNbFair;
    default:
      return txtNbMissed;
  }
}

// BonusType is matched against the grade number for hits and against 0 for hold ticks. Practice
// leaves before the loop, so nothing is credited there either.
float uiInGame::bonusProduct(const std::vector<std::shared_ptr<BonusData>>& bonuses, int type, int base, int m,
                             bool credit) {
  float product = 1;
  if (isPractice()) return product;
  for (const auto& b : bonuses) {
    if (!b || b->BonusType != type) continue;
    // The share is what this bonus would add if it were the only one: 1.5 on a Great of 9 points
    // at combo multiplier 2 credits 0.5 * 9 * 2 = 9.
    if (credit) bonusAddPts(*b, (b->MultiplierNb - 1) * static_cast<float>(base) * static_cast<float>(m));
    product *= b->MultiplierNb;
  }
  return product;
}

void uiInGame::addPoints(float product, int base) {
  float m = static_cast<float>(multiplierOf(ComboBar));
  // Rounded once, after all factors are in: a PERFECT of 11 with a bonus of 1.25 at multiplier 3
  // is 41.25 and adds 41.
  totalPoints += eng::num::roundToInt(product * static_cast<float>(base) * m);
}

void uiInGame::showPoints() { setText(titleMyPoints, eng::num::formatInt(totalPoints)); }

int uiInGame::countSuccess(float _time, const NoteData& _note, bool secondBursts) {
  ++totalSuccessCount;
  ++successCount;
  if (Song) {
    // Tested for equality, as the streak grows by one at a time: each threshold fires once per
    // streak, and again only after a miss has reset the count. Where two thresholds are equal, the
    // earlier branch wins.
    if (successCount == Song->notesForCombo)
      combo();
    else if (successCount == Song->notesForSuper)
      super();
    else if (successCount == Song->notesForMega)
      mega();
    else if (successCount == Song->notesForFrenzy)
      frenzy();
    // The extra count rises only once the streak is past the frenzy threshold, thanks to the order
    // of the conditions. With a threshold of 100, successes 101 to 140 count 1 to 40, so bursts
    // come at 140, 180 and so on.
    if (secondBursts && successCount > Song->notesForFrenzy && ++countExtraSuccess >= kExtraForFrenzy2) {
      frenzy2();
      countExtraSuccess = 0;
    }
  }
  // The bar hears of the hit before any points are worked out, so successNote scores the note at
  // the multiplier the bar has after it.
  if (ComboBar) ComboBar->successfullNote();

  int grade = gradeOfNote(_time, _note);
  int& count = gradeCount(grade);
  ++count;
  setCount(gradeLabel(grade), kGrades[grade].counter, count);
  return grade;
}

// countSuccess must go first: it settles the grade and the combo multiplier that the points need,
// and the counts that updatePrecision reads.
void uiInGame::successNote(float _time, NoteData& _note) {
  int grade = countSuccess(_time, _note, true);
  int base = gradePoints(grade);
  addPoints(bonusProduct(ActiveBonus, grade, base, multiplierOf(ComboBar), true), base);
  floatOverLane(grade, _note.index);
  showPoints();
  updatePrecision();
}

void uiInGame::missedNote(int _noteIndex) {
  // Both streak counters go back to nothing, but totalSuccessCount stays, since the precision
  // covers the whole song.
  countExtraSuccess = 0;
  successCount = 0;
  ++missedCount;
  setCount(txtNbMissed, kGrades[0].counter, missedCount);
  if (ErrorSound) ErrorSound->Play();
  floatOverLane(0, _noteIndex);
  if (ComboBar) ComboBar->missedNote();
  // Added as it is, without the combo multiplier or bonuses.
  totalPoints += missedPts;
  showPoints();
  updatePrecision();
}

// A tick scores like a hit but touches no counter, so neither the streak nor the precision moves.
// Its 2 points at multiplier 4 add 8 when no bonus applies.
void uiInGame::holdingNote() {
  addPoints(bonusProduct(ActiveBonus, 0, holdingPts, multiplierOf(ComboBar), true), holdingPts);
  showPoints();
}

// Keeps the share in two places: the bonus card, and the total of its source, which openVictory
// passes on. The totals stay unrounded floats, and a bonus of another icon type reaches the card
// alone.
void uiInGame::bonusAddPts(const BonusData& bd, float ptsForThisBonus) {
  if (UIBonus) UIBonus->addPts(bd, ptsForThisBonus);
  if (bd.BonusIconType == 1) {
    if (bd.BonusIconEquipType == 1) guitarTotBonusPts += ptsForThisBonus;
    if (bd.BonusIconEquipType == 2) bassTotBonusPts += ptsForThisBonus;
    if (bd.BonusIconEquipType == 3) drumTotBonusPts += ptsForThisBonus;
  } else if (bd.BonusIconType == 2) {
    luckyCharmTotBonusPts += ptsForThisBonus;
  }
}

void uiInGame::updatePrecision() {
  int judged = totalSuccessCount + missedCount;
  // Misses count in the divisor with no weight of their own. Six PERFECT, two Great, one Good and
  // one miss give (6 + 1.6 + 0.65) / 10, shown as 82.5%.
  if (judged >= 1) {
    float weighted = static_cast<float>(PERFECTCount) + 0.8f * static_cast<float>(greatCount) +
                     0.65f * static_cast<float>(goodCount) + 0.5f * static_cast<float>(fairCount);
    PlayerPrecision = weighted / static_cast<float>(judged) * 100;
    setText(txtPrecision, eng::num::formatFixed(PlayerPrecision, 1) + "%");
  }
  // A separate test, because a song that opens with misses has judged notes but no success to
  // divide by; the shares then stay 0.
  if (totalSuccessCount >= 1) {
    // Shares are of the hits alone and each is rounded by itself, so they need not add up to 100:
    // one hit in each of three grades gives 33 three times.
    auto share = [&](int count) {
      return eng::num::roundToInt(100 * static_cast<float>(count) / static_cast<float>(totalSuccessCount));
    };
    PlayerPrecision_PERFECT = share(PERFECTCount);
    PlayerPrecision_great = share(greatCount);
    PlayerPrecision_good = share(goodCount);
    PlayerPrecision_fair = share(fairCount);
  }
}

// ---- floating texts and streaks ----

void uiInGame::floatOverLane(int grade, int lane) {
  // The text is taken from its pool and started before the lane is checked, so with a lane outside
  // 1 to 4, or without a camera, it still shows but is not moved.
  eng::Ref<uiDynamicText> text = gradeTexts_[static_cast<size_t>(grade)].show(kGradeFrames, false);
  if (!text || lane < 1 || lane > 4) return;
  float x = kLaneX[lane];
  // At difficulty 1 the lanes 1 to 3 move from -3, -1, 1 to -2, 0, 2, which centres the three on
  // the stage.
  if (Song && Song->DifficultyLevel == 1 && lane <= 3) x += 1;
  if (!Game::Cam) return;
  eng::Vec3 px = Game::Cam->getScreenPosition({x, 0, kTextDepth});
  placeAt(text->gameObject(), eng::Canvas::screenToCanvas({px.x, px.y}));
}

void uiInGame::streak(int level, bool withText) {
  // One on each side of the note highway.
  float a = Song && Song->DifficultyLevel == 1 ? 1.0f : 0.0f;
  // A level without a usable ring skips its bolts but still shows its word. The bolts stand at x
  // -4 and 4, or at -3 and 3 for difficulty 1.
  if (auto& ring = lightnings_[static_cast<size_t>(level)]; ring && ring->valid())
    for (float x : {a - 4, 4 - a}) {
      ring->play({x, 0, 0});
      ++lightningsShown_[static_cast<size_t>(level)];
    }
  if (!withText) return;
  if (auto text = streakTexts_[static_cast<size_t>(level)].show(kStreakFrames, true))
    placeAt(text->gameObject(), {kStreakTextAt.x, kStreakTextAt.y});
}

void uiInGame::combo() { streak(0, true); }
void uiInGame::super() { streak(1, true); }
void uiInGame::mega() { streak(2, true); }

void uiInGame::frenzy() {
  streak(3, true);
  if (CheersSound) CheersSound->Play();
}

// Uses the frenzy's own lightnings, so these bolts count under level 3 too, but leaves out the
// word.
void uiInGame::frenzy2() {
  streak(3, false);
  if (CheersSound) CheersSound->Play();
}

namespace {
// Static initialization registers the class, its base and the pause handler under these strings,
// which renaming the C++ members does not change.
eng::Class<uiInGame> reg("uiInGame", [](eng::Class<uiInGame>& c) {
  c.base<uiWidget>();
  c.handler("btn_pause", &uiInGame::btn_pause);
});
}  // namespace
