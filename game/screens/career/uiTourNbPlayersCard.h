#pragma once
#include <array>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"

class GameTournamentData;
class uiTournamentLocation;

// A card of one field size for a tournament location: the entry cost and the row's rewards of the paying
// places (no difficulty bonus), with enter for an open size and a lock and a why-locked button otherwise.
class uiTourNbPlayersCard : public eng::Component {
 public:
  eng::Ref<uiTournamentLocation> TourLocationUI;
  int NbPlayers = 0;
  std::shared_ptr<GameTournamentData> TourData;
  eng::Ref<eng::Text> txtCost;
  // Places 1 to 8 at index 0 to 7; only the size's paying places are looked up.
  std::array<eng::Ref<eng::Text>, 8> txtRewardCash, txtRewardFame;
  eng::Ref<eng::Object> lockImg, btnEnter, btn_QuestionMark;

  void init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData,
            eng::Ref<uiTournamentLocation> _tourLocationUI, bool _isLocked);
  void btnQuestionMark();
  void btnEnterTour();
  void destroy();
};
