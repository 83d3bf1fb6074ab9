#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stage/uiMain.h"

class TournamentMultiplayer;
struct BattleResult;

// A second stage controller, for a scene of online tournaments: the same boot (without the special packs),
// frame loop, music and navigation as the stage controller, with the online bracket, its key screen and a
// versus screen opened with the arguments that start matchmaking. It never becomes ui.Main, and the screens
// it opens call ui.Main back; no scene of the game holds it.
class uiMainMultiplayer : public uiMainBase {
 public:
  std::shared_ptr<TournamentMultiplayer> CurTournament;

  void Awake() override;
  void Start() override;
  void Update() override;

  void loginResult(std::string _rcode);
  void showMainMenu();
  void refreshMainMenu();
  void showEquipment();
  void showBandMembers();
  void showHallOfFame(bool _showMainMenu);
  void showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opp,
                    std::shared_ptr<GameOpponentInfo> _curOppInfo, float _delayToStartBattle);
  void startTournament();
  void showTourKeys(bool _showLuckyCharm);
  void tournamentRoundOver(bool _victory, const std::vector<BattleResult>& _tour_Results);
  void showTournamentPosition() {}
  void showTournamentReward();
  void endTournament();

 private:
  void clearTournament();
};
