#pragma once
#include <memory>
#include <string>

#include "ui/uiPanel.h"

class GameTournamentData;
class uiLocationDuelTour;

// The tournament cost and reward card of the duel location screen: the entry cost of one field size, a
// difficulty chooser, and what each paying place earns at that difficulty. Enter pays and hands the
// tournament to the stage controller.
class uiTourCostRewardCard : public uiPanel<uiTourCostRewardCard> {
 public:
  eng::Ref<uiLocationDuelTour> TourLocDuelTour;
  int NbPlayers = 0;
  std::shared_ptr<GameTournamentData> TourData;
  eng::Ref<eng::Text> txtCost, txtDiffSelected, txtTourLoc, txtNbPlayers;
  eng::Ref<eng::Text> txtRewardCashWinner, txtRewardFameWinner, txtRewardCashFinalist, txtRewardFameFinalist,
      txtRewardCashSemiFinalist, txtRewardFameSemiFinalist, txtRewardCashQuarterFinalist, txtRewardFameQuarterFinalist;
  eng::Ref<eng::Text> txtPositionFinalist, txtPositionSemiFinalist, txtPositionQuarterFinalist;
  eng::Ref<eng::Text> txtTotalCash;
  eng::Ref<eng::Object> cashImgRewardFinalist, cashImgRewardSemiFinalist, cashImgRewardQuarterFinalist;
  eng::Ref<eng::Object> starImgFinalist, starImgSemiFinalist, starImgQuarterFinalist;
  eng::Ref<eng::Object> easySelected, mediumSelected, hardSelected, expertSelected;
  eng::Ref<eng::Object> btnEasy, btnMedium, btnHard, btnExpert;
  int CostToPLay = 0;

  void init(int _nbPlayers, std::shared_ptr<GameTournamentData> _tourData, const std::string& _locName,
            eng::Ref<uiLocationDuelTour> _tourLocDuelTour);
  void setRewardTexts();
  void btnEasyDiff();
  void btnMediumDiff();
  void btnHardDiff();
  void btnExpertDiff();
  void btnEnterTour();
  void destroy();
  void btnClose();

 private:
  void chooseDifficulty(int _diff);
  void markDifficulty(int _diff);
};
