/*
 * Fills a tournament entry card and takes the player from its enter button into the tournament.
 * init looks up the widgets, hides the reward rows and shows again those the field size pays. A
 * tap goes through btnEnterTour to the difficulty picker, which answers through songDifficulty or
 * pickerBack; songDifficulty stores the level and calls enterTour, which checks the cash, pays and
 * starts. The panel's MessageActive flag is shared by these steps: it is set while the picker is
 * open and must be cleared before enterTour, which refuses to run while it is set.
 */
#include "screens/career/uiTourCard.h"
#include "core/Game.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameTournaments.h"
#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/TournamentBracket.h"
#include "screens/career/TourParts.h"
#include "screens/career/uiTournamentLocation.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// Paying places by size, and the reward background each size uses.
struct Size {
  int nbPlayers;
  // A quarter of the field: 16 bands give 4 paying places.
  int places;
  // Index into bgReward, so 0 to 3.
  int background;
  // Start of the locked text; init appends the location name, hence the trailing space.
  const char* songsNeeded;
};
constexpr Size kSizes[4] = {{4, 1, 0, "2 songs unlocked in "},
                            {8, 2, 1, "3 songs unlocked in "},
                            {16, 4, 2, "4 songs unlocked in "},
                            {32, 8, 3, "5 songs unlocked in "}};

// Returns null for a size outside the table, so callers must test the result.
const Size* sizeOf(int n) {
  for (const Size& s : kSizes)
    if (s.nbPlayers == n) return &s;
  return nullptr;
}
}  // namespace

void uiTourCard::init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData,
                      eng::Ref<uiTournamentLocation> _tourLocationUI, const std::string& _locName, bool _isLocked) {
  TourLocationUI = _tourLocationUI;
  NbPlayers = _nbPlayers;
  TourData = std::move(_tourData);
  eng::Object& card = gameObject();
  unlockObjs = card.find("unlockObjects");
  lockObjs = card.find("lockObjects");
  // Both lookups give an empty Ref when the parent or the child is missing, so a layout that lacks
  // a piece does not stop init.
  auto text = [](const eng::Ref<eng::Object>& parent, const std::string& name) {
    eng::Ref<eng::Object> o = parent ? parent->find(name) : eng::Ref<eng::Object>();
    return o ? o->getComponent<eng::Text>() : eng::Ref<eng::Text>();
  };
  auto obj = [](const eng::Ref<eng::Object>& parent, const std::string& name) {
    return parent ? parent->find(name) : eng::Ref<eng::Object>();
  };
  if (auto o = card.find("txtNbPlayers")) txtNbPlayers = o->getComponent<eng::Text>();
  txtCost = text(unlockObjs, "txtCost");
  txtSongsNeeded = text(lockObjs, "txtSongsNeeded");
  for (int i = 0; i < 8; ++i) {
    std::string n = std::to_string(i + 1);
    txtRewardCash[i] = text(unlockObjs, "txtRewardCash" + n);
    txtRewardFame[i] = text(unlockObjs, "txtRewardFame" + n);
    if (i == 0) continue;
    txtPosition[i] = text(unlockObjs, "txtPosition" + n);
    cashImgReward[i] = obj(unlockObjs, "cashImgReward" + n);
    starImg[i] = obj(unlockObjs, "starImg" + n);
  }
  for (int i = 0; i < 4; ++i) bgReward[i] = obj(unlockObjs, "bgReward" + std::to_string(i + 1));

  tour::setNumber(txtNbPlayers, NbPlayers);
  // Starts at index 1 because the winner's texts stay visible for each size. The rows are hidden
  // first and the paid ones switched on below: for 16 bands, indexes 1 to 3 come back and places 5
  // to 8 stay hidden.
  for (int i = 1; i < 8; ++i) {
    for (const auto& t : {txtRewardCash[i], txtRewardFame[i], txtPosition[i]})
      if (t) t->gameObject().setActive(false);
    gui::setActive(cashImgReward[i], false);
    gui::setActive(starImg[i], false);
  }
  for (const auto& b : bgReward) gui::setActive(b, false);
  const Size* s = sizeOf(NbPlayers);
  if (s && TourData) {
    tour::setNumber(txtCost, TourData->Cost);
    for (int i = 0; i < s->places; ++i) {
      // Places count from 1 and the arrays from 0, hence i + 1.
      auto prize = TournamentBracket::prizeOf(*TourData, NbPlayers, i + 1);
      tour::setNumber(txtRewardCash[i], prize.cash);
      tour::setNumber(txtRewardFame[i], prize.fame);
      if (i == 0) continue;
      for (const auto& t : {txtRewardCash[i], txtRewardFame[i], txtPosition[i]})
        if (t) t->gameObject().setActive(true);
      gui::setActive(cashImgReward[i], true);
      gui::setActive(starImg[i], true);
    }
    gui::setActive(bgReward[s->background], true);
    CostToPLay = TourData->Cost;
  }
  if (_isLocked) {
    // For 8 bands this reads "3 songs unlocked in " plus the location name. The rewards filled in
    // above stay out of sight, because their parent unlockObjs is hidden as a whole.
    gui::setText(txtSongsNeeded, std::string(s ? s->songsNeeded : "") + _locName);
    gui::setActive(unlockObjs, false);
    gui::setActive(lockObjs, true);
  } else {
    gui::setActive(unlockObjs, true);
    gui::setActive(lockObjs, false);
  }
}

// A card without a panel counts as not blocked.
bool uiTourCard::blocked() const { return TourLocationUI && TourLocationUI->MessageActive; }

void uiTourCard::btnEnterTour() {
  if (blocked()) return;
  gui::click();
  shoxMsgChangeSongDiff();
}

// The picker reports the chosen level back to this card, which then enters the tournament at that level.
void uiTourCard::shoxMsgChangeSongDiff() {
  // A picker that is still loaded is used again; it is loaded only when the Ref is empty.
  if (!UIChangeSongDiff) UIChangeSongDiff = GameGUI::load("uiChangeSongDifficulty");
  auto* picker = dynamic_cast<uiTourDifficultyPicker*>(UIChangeSongDiff.get());
  // A screen of the wrong type is destroyed and forgotten, so the next tap loads it afresh.
  // MessageActive has not been set yet, so the panel keeps taking taps.
  if (!picker) {
    eng::Log::write("no screen uiChangeSongDifficulty");
    if (UIChangeSongDiff) eng::destroy(&UIChangeSongDiff->gameObject());
    UIChangeSongDiff = {};
    return;
  }
  picker->initTour(self<uiTourCard>());
  if (TourLocationUI) TourLocationUI->MessageActive = true;
}

void uiTourCard::songDifficulty(int _diff) {
  // enterTour hands this same TourData to setTournament, so the level travels with it.
  if (TourData) TourData->DifficultyLevel = _diff;
  if (TourLocationUI) TourLocationUI->MessageActive = false;
  enterTour();
}

void uiTourCard::pickerBack() {
  if (TourLocationUI) TourLocationUI->MessageActive = false;
}

void uiTourCard::enterTour() {
  if (blocked()) return;
  PlayerData* p = GameAPI::player();
  if (!p || !TourData) return;
  // Cash equal to the cost is enough: with a cost of 500, a player with 500 gets in and one with
  // 499 gets the message.
  if (p->Cash < CostToPLay) {
    eng::Log::write("not enough money");
    if (TourLocationUI) TourLocationUI->shoxMsgNotEnoughMoney();
    return;
  }
  p->addCash(-CostToPLay);
  if (ui::Main) ui::Main->entryPaid(CostToPLay);
  // The panel makes way for the charm choice and the versus screen; it stays loaded until the map closes.
  if (TourLocationUI) TourLocationUI->hide();
  if (ui::Main) ui::Main->setTournament(TourData, GameLocations::getLocation(TourData->LocIndex), NbPlayers);
}

void uiTourCard::destroy() {
  // The card loaded the picker, so it takes the picker down as well.
  if (UIChangeSongDiff) eng::destroy(&UIChangeSongDiff->gameObject());
  UIChangeSongDiff = {};
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiTourCard> reg("uiTourCard",
                           [](eng::Class<uiTourCard>& c) { c.handler("btnEnterTour", &uiTourCard::btnEnterTour); });
}  // namespace
