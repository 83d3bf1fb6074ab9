#pragma once
#include <memory>
#include <string>
#include <vector>

#include "screens/career/uiTourKeysBase.h"
#include "ui/uiPanel.h"

class TournamentMultiplayer;
class GameOpponentInfo;

// The bracket of an online tournament before a round: it registers the player for the tournament (first
// round) or joins the next battle, waits for the battle service to name the opponent, then counts two
// seconds down to the round's versus screen.
class uiTourKeysMultiplayer : public uiPanel<uiTourKeysMultiplayer, uiTourKeysBase> {
 public:
  std::shared_ptr<TournamentMultiplayer> Tour;
  std::string TourPlayersString;
  std::shared_ptr<GameOpponentInfo> CurOppInfo;
  float DelayToStartBattle = 0;
  bool GoToBattle = false;
  // The match score the registration carries: the tap precision at the tournament's difficulty.
  int MatchScore = 0;

  void init(std::shared_ptr<TournamentMultiplayer> _tour);
  // Draws the bands the matchmaking service has named so far (titles decoded).
  void setTexts(const std::string& _tourPlayersGo);
  void registerOnMMServer();
  void showTourStatus();
  void onRegistrationStatus(int status, const std::vector<std::string>& bandnames,
                            const std::vector<std::string>& famelevels);
  void onBattleStart(const std::string& bandname, int famelevel, const std::vector<int>& items, float delay);
  void onBattleError(const std::string& errcode);
  void Update() override;
  // The wait for the battle ends too.
  void btnOk() override;
  void goPlay() override;

 private:
  void failOnline(int why);
  // The countdown's label with its frame and clock, shown only while it counts.
  void showTimer(bool on);
};
