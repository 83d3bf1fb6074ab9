#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flow/uiMain.h"

class TournamentMultiplayer;
struct BattleResult;

// A second stage controller, for the stage of online play: the same boot (without the special packs), frame
// loop, music and navigation as the stage controller, with the online bracket, its key screen and a versus
// screen opened with the arguments that start matchmaking. Its songs play on the online song engine.
// It becomes the hub the screens call back (ui::Main) only where its scene says so (`Hub`): that scene is
// the stage of online play, which also keeps the online song engine as the game's song engine. Elsewhere it
// never becomes ui::Main and the screens it opens call ui::Main back.
class uiMainMultiplayer : public uiMain {
 public:
  bool Hub = false;
  // The online bracket; the stage controller's own bracket (uiMain::CurTournament) stays empty here.
  std::shared_ptr<TournamentMultiplayer> CurTournament;

  void Awake() override;
  void Start() override;
  void Update() override;

  void loginResult(std::string _rcode, std::string _urlToUpdate) override;
  void loginResult(std::string _rcode);
  using uiMain::showMainMenu;
  void showMainMenu();
  void refreshMainMenu();
  using uiMain::showEquipment;
  void showEquipment();
  using uiMain::showBandMembers;
  void showBandMembers();
  void showHallOfFame(bool _showMainMenu);
  void showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opp,
                    std::shared_ptr<GameOpponentInfo> _curOppInfo, float _delayToStartBattle) override;
  bool matchesOnline() const override { return true; }
  void startTournament() override;
  void showTourKeys(bool _showLuckyCharm) override;
  // The round's results are those the online in-song screen had from the battle service.
  void tournamentRoundOver(bool _victory) override;
  void tournamentRoundOver(bool _victory, const std::vector<BattleResult>& _tour_Results);
  // There is no final-position screen of an online bracket: the reward (or the menu) follows at once.
  void showTournamentPosition() override;
  void showTournamentReward() override;
  void endTournament() override;
  TournamentBracket* bracket() const override;
  bool lostRoundPays() override;
  void closeTournament() override;
};
