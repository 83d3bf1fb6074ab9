#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

class GameTournamentData;
class uiTournamentLocation;
class uiTourCard;

// The difficulty picker as the entry card opens it: the chosen level goes to the card's songDifficulty, and
// its back button to the card's pickerBack.
class uiTourDifficultyPicker {
 public:
  virtual ~uiTourDifficultyPicker() = default;
  virtual void initTour(eng::Ref<uiTourCard> _card) = 0;
};

// The entry card of the tournament location panel: the field size, and either its entry cost with what each
// paying place earns (before any difficulty bonus) or, for a locked size, how many unlocked songs it needs.
// Enter asks for the difficulty, then pays and hands the tournament to the stage controller.
class uiTourCard : public eng::Component {
 public:
  eng::Ref<uiTournamentLocation> TourLocationUI;
  int NbPlayers = 0;
  std::shared_ptr<GameTournamentData> TourData;
  eng::Ref<eng::Object> unlockObjs, lockObjs;
  eng::Ref<eng::Text> txtCost, txtNbPlayers;
  // Places 1 to 8 at index 0 to 7; the place labels and the icons of place 1 are never looked up.
  std::array<eng::Ref<eng::Text>, 8> txtRewardCash, txtRewardFame, txtPosition;
  eng::Ref<eng::Text> txtSongsNeeded;
  std::array<eng::Ref<eng::Object>, 8> cashImgReward, starImg;
  // The reward backgrounds for 4, 8, 16 and 32 bands.
  std::array<eng::Ref<eng::Object>, 4> bgReward;
  int CostToPLay = 0;
  eng::Ref<uiWidget> UIChangeSongDiff;

  void init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData,
            eng::Ref<uiTournamentLocation> _tourLocationUI, const std::string& _locName, bool _isLocked);
  void btnEnterTour();
  void shoxMsgChangeSongDiff();
  void songDifficulty(int _diff);
  // The picker went back without a choice: the panel takes taps again.
  void pickerBack();
  void enterTour();
  void destroy();

 private:
  bool blocked() const;
};
