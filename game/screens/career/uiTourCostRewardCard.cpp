/*
 * Shows what a tournament costs and pays at a chosen difficulty, and enters it. init looks up the
 * widgets, hides the reward rows the field size does not reach, then writes the cost, the rewards
 * and the difficulty marks. A difficulty button stores the level in TourData and then refreshes
 * the rewards and marks, and the level must be stored first because the rewards are computed from
 * TourData. btnEnterTour checks the cash, pays, hands the tournament to ui::Main and closes both
 * the card and the duel screen, while btnClose removes the card alone and brings the duel screen
 * back.
 */
#include "screens/career/uiTourCostRewardCard.h"
#include "core/Game.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/Tournament.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiLocationDuelTour.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// Indexed by level minus 1, so level 3 gives "Hard".
const char* const kDifficultyNames[4] = {"Easy", "Medium", "Hard", "Expert"};

// The rows of the card after the winner's, by the field sizes that show them, and the place each row stands
// for: finalist (8 bands and more), semi-finalist (16 and more), quarter-finalist (32).
struct Row {
  // The smallest field that shows the row; larger fields show it too.
  int fromSize;
  int place;
};
constexpr Row kRows[3] = {{8, 2}, {16, 3}, {32, 5}};

// Guards what depends on the field size: for another number, init hides the three extra rows and
// no cost or reward is written.
bool isSize(int n) { return n == 4 || n == 8 || n == 16 || n == 32; }
}  // namespace

void uiTourCostRewardCard::init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData,
                                const std::string& _locName, eng::Ref<uiLocationDuelTour> _tourLocDuelTour) {
  TourLocDuelTour = _tourLocDuelTour;
  NbPlayers = _nbPlayers;
  TourData = std::move(_tourData);
  txtTotalCash = getText("playerStatus/txtTotalCash");
  // The balance is written only here, so the card does not follow a later change of the player's
  // cash.
  if (const PlayerData* p = GameAPI::player()) tour::setNumber(txtTotalCash, p->Cash);
  txtTourLoc = getText("txtTourLoc");
  gui::setText(txtTourLoc, "Tournament in " + _locName);
  txtNbPlayers = getText("txtNbPlayers");
  gui::setText(txtNbPlayers, std::to_string(_nbPlayers) + " players");
  txtCost = getText("cost/txtCost");
  txtDiffSelected = getText("difficulty/txtDiffSelected");
  txtRewardCashWinner = getText("rewards/txtRewardCashWinner");
  txtRewardFameWinner = getText("rewards/txtRewardFameWinner");
  txtRewardCashFinalist = getText("rewards/txtRewardCashFinalist");
  txtRewardFameFinalist = getText("rewards/txtRewardFameFinalist");
  txtRewardCashSemiFinalist = getText("rewards/txtRewardCashSemiFinalist");
  txtRewardFameSemiFinalist = getText("rewards/txtRewardFameSemiFinalist");
  txtRewardCashQuarterFinalist = getText("rewards/txtRewardCashQuarterFinalist");
  txtRewardFameQuarterFinalist = getText("rewards/txtRewardFameQuarterFinalist");
  txtPositionFinalist = getText("rewards/txtPositionFinalist");
  txtPositionSemiFinalist = getText("rewards/txtPositionSemiFinalist");
  txtPositionQuarterFinalist = getText("rewards/txtPositionQuarterFinalist");
  cashImgRewardFinalist = getObj("rewards/cashImgRewardFinalist");
  cashImgRewardSemiFinalist = getObj("rewards/cashImgRewardSemiFinalist");
  cashImgRewardQuarterFinalist = getObj("rewards/cashImgRewardQuarterFinalist");
  starImgFinalist = getObj("rewards/starImgFinalist");
  starImgSemiFinalist = getObj("rewards/starImgSemiFinalist");
  starImgQuarterFinalist = getObj("rewards/starImgQuarterFinalist");
  easySelected = getObj("difficulty/easySelected");
  mediumSelected = getObj("difficulty/mediumSelected");
  hardSelected = getObj("difficulty/hardSelected");
  expertSelected = getObj("difficulty/expertSelected");
  btnEasy = getObj("difficulty/btnEasy");
  btnMedium = getObj("difficulty/btnMedium");
  btnHard = getObj("difficulty/btnHard");
  btnExpert = getObj("difficulty/btnExpert");

  // These arrays share the index of kRows: 0 finalist, 1 semi-finalist, 2 quarter-finalist. They
  // copy the Refs, so they must come after the lookups above.
  const eng::Ref<eng::Text> cash[3] = {txtRewardCashFinalist, txtRewardCashSemiFinalist, txtRewardCashQuarterFinalist};
  const eng::Ref<eng::Text> fame[3] = {txtRewardFameFinalist, txtRewardFameSemiFinalist, txtRewardFameQuarterFinalist};
  const eng::Ref<eng::Text> label[3] = {txtPositionFinalist, txtPositionSemiFinalist, txtPositionQuarterFinalist};
  const eng::Ref<eng::Object> cashImg[3] = {cashImgRewardFinalist, cashImgRewardSemiFinalist,
                                            cashImgRewardQuarterFinalist};
  const eng::Ref<eng::Object> star[3] = {starImgFinalist, starImgSemiFinalist, starImgQuarterFinalist};
  for (int i = 0; i < 3; ++i) {
    // For 16 bands the thresholds 8 and 16 pass and 32 fails, so the quarter-finalist row is
    // hidden. The isSize test stops a number such as 20, which would otherwise pass the first two.
    bool on = isSize(NbPlayers) && NbPlayers >= kRows[i].fromSize;
    for (const auto& t : {cash[i], fame[i], label[i]})
      if (t) t->gameObject().setActive(on);
    gui::setActive(cashImg[i], on);
    gui::setActive(star[i], on);
  }
  if (isSize(NbPlayers) && TourData) {
    tour::setNumber(txtCost, TourData->Cost);
    // Kept so that the amount shown is also the amount btnEnterTour checks and charges.
    CostToPLay = TourData->Cost;
  }
  setRewardTexts();
  // Without TourData the 0 matches no level: the four buttons all show, no mark does, and the name
  // text is left as it is.
  markDifficulty(TourData ? TourData->DifficultyLevel : 0);
  gameObject().setActive(true);
  popIn();
}

// Each place shows what the bracket will pay it at the chosen difficulty, by the bracket's own sum.
void uiTourCostRewardCard::setRewardTexts() {
  if (!TourData || !isSize(NbPlayers)) return;
  auto write = [this](const eng::Ref<eng::Text>& cash, const eng::Ref<eng::Text>& fame, int place) {
    // rewardFor is given TourData, which carries the level, and not a level of its own; that is
    // why a new choice has to be stored before this runs.
    auto r = Tournament::rewardFor(*TourData, NbPlayers, place);
    tour::setNumber(cash, r.cash);
    tour::setNumber(fame, r.fame);
  };
  write(txtRewardCashWinner, txtRewardFameWinner, 1);
  // The sizes and places here must agree with kRows, which decides the visible rows. A field of 16
  // fills places 1, 2 and 3, and one of 32 also place 5; a row shown without a matching write
  // would keep the layout's text.
  if (NbPlayers >= 8) write(txtRewardCashFinalist, txtRewardFameFinalist, 2);
  if (NbPlayers >= 16) write(txtRewardCashSemiFinalist, txtRewardFameSemiFinalist, 3);
  if (NbPlayers >= 32) write(txtRewardCashQuarterFinalist, txtRewardFameQuarterFinalist, 5);
}

void uiTourCostRewardCard::markDifficulty(int _diff) {
  const eng::Ref<eng::Object> buttons[4] = {btnEasy, btnMedium, btnHard, btnExpert};
  const eng::Ref<eng::Object> marks[4] = {easySelected, mediumSelected, hardSelected, expertSelected};
  for (int i = 0; i < 4; ++i) {
    // The chosen level's button gives way to its mark: for level 3, btnHard is hidden and
    // hardSelected shown, and the other three pairs are the other way round.
    gui::setActive(buttons[i], i + 1 != _diff);
    gui::setActive(marks[i], i + 1 == _diff);
  }
  // The range check keeps the index inside kDifficultyNames, since init can pass on a level
  // outside 1 to 4.
  if (_diff >= 1 && _diff <= 4) gui::setText(txtDiffSelected, kDifficultyNames[_diff - 1]);
}

void uiTourCostRewardCard::chooseDifficulty(int _diff) {
  gui::click();
  // The level stays in the shared TourData, so a card opened again on the same data starts with
  // this choice marked.
  if (TourData) TourData->DifficultyLevel = _diff;
  setRewardTexts();
  markDifficulty(_diff);
}

void uiTourCostRewardCard::btnEasyDiff() { chooseDifficulty(1); }
void uiTourCostRewardCard::btnMediumDiff() { chooseDifficulty(2); }
void uiTourCostRewardCard::btnHardDiff() { chooseDifficulty(3); }
void uiTourCostRewardCard::btnExpertDiff() { chooseDifficulty(4); }

void uiTourCostRewardCard::btnEnterTour() {
  gui::click();
  PlayerData* p = GameAPI::player();
  if (!p || !TourData) return;
  // Cash equal to the cost is enough. With less, nothing is charged, the duel screen is asked for
  // its message and this card stays open.
  if (p->Cash < CostToPLay) {
    eng::Log::write("not enough money");
    if (TourLocDuelTour) TourLocDuelTour->shoxMsgNotEnoughMoneyForTournament();
    return;
  }
  p->addCash(-CostToPLay);
  // Payment and report use the same CostToPLay, so the two figures cannot differ.
  if (ui::Main) ui::Main->entryPaid(CostToPLay);
  if (ui::Main) ui::Main->setTournament(TourData, GameLocations::getLocation(TourData->LocIndex), NbPlayers);
  // Comes last because the lines above still use the card's members, and because it takes the duel
  // screen down too.
  destroy();
}

void uiTourCostRewardCard::destroy() {
  eng::destroy(&gameObject());
  if (TourLocDuelTour) TourLocDuelTour->destroy();
}

void uiTourCostRewardCard::btnClose() {
  gui::click();
  if (TourLocDuelTour) {
    TourLocDuelTour->show();
    TourLocDuelTour->deactivateMsg();
  }
  // Removes the card alone; destroy() would also take down the duel screen that show() has just
  // been called on.
  eng::destroy(&gameObject());
}

namespace {
// The layout's taps reach the class through these names, so a new button needs an entry here as
// well as a method.
eng::Class<uiTourCostRewardCard> reg("uiTourCostRewardCard", [](eng::Class<uiTourCostRewardCard>& c) {
  c.base<uiWidget>();
  c.handler("btnEasyDiff", &uiTourCostRewardCard::btnEasyDiff);
  c.handler("btnMediumDiff", &uiTourCostRewardCard::btnMediumDiff);
  c.handler("btnHardDiff", &uiTourCostRewardCard::btnHardDiff);
  c.handler("btnExpertDiff", &uiTourCostRewardCard::btnExpertDiff);
  c.handler("btnEnterTour", &uiTourCostRewardCard::btnEnterTour);
  c.handler("btnClose", &uiTourCostRewardCard::btnClose);
});
}  // namespace
