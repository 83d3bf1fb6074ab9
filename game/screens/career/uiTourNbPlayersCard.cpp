/*
 * Fills a card for one field size of a tournament and takes the entry fee. init finds the card's
 * labels, writes the cost and the prizes of the paying places, and shows either the enter button
 * or the lock with its question mark. btnEnterTour checks the player's cash, pays, and hands the
 * tournament to the stage controller. Messages for a locked size or too little cash go through the
 * owning uiTournamentLocation.
 */
#include "screens/career/uiTourNbPlayersCard.h"
#include "core/Game.h"

#include <algorithm>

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
#include "ui/Widgets.h"

namespace {
// A quarter of the field is paid: 16 players give 4 places. Another size gives 0, which makes init
// write no figures at all.
int placesOf(int nbPlayers) {
  switch (nbPlayers) {
    case 4:
      return 1;
    case 8:
      return 2;
    case 16:
      return 4;
    case 32:
      return 8;
    default:
      return 0;
  }
}
}  // namespace

void uiTourNbPlayersCard::init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData,
                               eng::Ref<uiTournamentLocation> _tourLocationUI, bool _isLocked) {
  NbPlayers = _nbPlayers;
  TourData = std::move(_tourData);
  TourLocationUI = _tourLocationUI;
  eng::Object& o = gameObject();
  auto text = [&o](const std::string& name) {
    auto c = o.find(name);
    return c ? c->getComponent<eng::Text>() : eng::Ref<eng::Text>();
  };
  lockImg = o.find("lock");
  btnEnter = o.find("btnEnter");
  btn_QuestionMark = o.find("btnQuestionMark");
  txtCost = text("txtCost");
  int places = placesOf(NbPlayers);
  // Labels are numbered from 1 and the arrays from 0, so txtRewardCash1 lands at index 0. The
  // first pair is looked up even when no place pays.
  for (int i = 0; i < std::max(places, 1); ++i) {
    txtRewardCash[i] = text("txtRewardCash" + std::to_string(i + 1));
    txtRewardFame[i] = text("txtRewardFame" + std::to_string(i + 1));
  }
  if (places > 0 && TourData) {
    tour::setNumber(txtCost, TourData->Cost);
    for (int i = 0; i < places; ++i) {
      auto prize = TournamentBracket::prizeOf(*TourData, NbPlayers, i + 1);
      tour::setNumber(txtRewardCash[i], prize.cash);
      tour::setNumber(txtRewardFame[i], prize.fame);
    }
  }
  gui::setActive(lockImg, _isLocked);
  gui::setActive(btn_QuestionMark, _isLocked);
  gui::setActive(btnEnter, !_isLocked);
}

void uiTourNbPlayersCard::btnQuestionMark() {
  // While the location shows a message, the tap is dropped without a click sound.
  if (TourLocationUI && TourLocationUI->MessageActive) return;
  gui::click();
  if (TourLocationUI) TourLocationUI->showTournamentLockedMsg(NbPlayers);
}

void uiTourNbPlayersCard::btnEnterTour() {
  gui::click();
  PlayerData* p = GameAPI::player();
  if (!p || !TourData) return;
  // Cash equal to the cost is enough. The test comes before the payment, so a refused entry
  // changes nothing.
  if (p->Cash < TourData->Cost) {
    eng::Log::write("not enough money");
    if (TourLocationUI) TourLocationUI->shoxMsgNotEnoughMoney();
    return;
  }
  p->addCash(-TourData->Cost);
  if (ui::Main) ui::Main->entryPaid(TourData->Cost);
  // The panel makes way for the charm choice, as the entry card's does.
  if (TourLocationUI) TourLocationUI->hide();
  if (ui::Main) ui::Main->setTournament(TourData, GameLocations::getLocation(TourData->LocIndex), NbPlayers);
}

void uiTourNbPlayersCard::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiTourNbPlayersCard> reg("uiTourNbPlayersCard", [](eng::Class<uiTourNbPlayersCard>& c) {
  c.handler("btnQuestionMark", &uiTourNbPlayersCard::btnQuestionMark);
  c.handler("btnEnterTour", &uiTourNbPlayersCard::btnEnterTour);
});
}  // namespace
