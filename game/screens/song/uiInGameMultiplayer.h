#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gameplay/InGameMultiplayerReports.h"
#include "screens/song/uiInGame.h"
#include "services/BattleResult.h"

class battleAPI;
class uiBonusMultiplayer;

// The online twin of the in-song screen, opened by the online song engine. It grades and shows hits as the
// offline screen does, on the online points table. In a battle it sends every graded hit and miss to the
// battle client, shows the two scores and the four bonus values of the service's status replies, and at the
// end of the song asks for the round's results and opens the victory or the defeat screen from them. In local
// play it scores both bands itself. It has no pause button, no time-left label and no point samples.
class uiInGameMultiplayer : public uiInGame, public InGameMultiplayerReports {
 public:
  static inline eng::Ref<uiInGameMultiplayer> Instance;

  eng::Ref<uiBonusMultiplayer> UIBonus;
  std::vector<BattleResult> Tour_Results;

  static eng::Ref<uiInGameMultiplayer> activate();
  void openedBy(SongManager& _engine) override;
  void init(std::shared_ptr<OpponentAi> _opponent, std::shared_ptr<MusicData> _song) override;
  void Update() override;

  void successNote(float _time, NoteData& _note) override;
  void missedNote(float _time, int _noteIndex) override;
  void missedNote(int _noteIndex) override;
  void holdingNote() override;
  void opponentNoteInResult(int _tapResult, NoteData& _note) override;
  void beginBattle() override;
  void songOver(bool _isPractice) override;

  // The battle client's status and result call-backs.
  void battleStatus(int score1, int score2, int bonus_guitar, int bonus_bass, int bonus_drum, int bonus_lucky);
  void endBattleStatus(const std::vector<BattleResult>& results);
  // The results could not be had: the player is told and goes back to the menu.
  void endBattleError(const std::string& errcode);
  void victoryUiDone();

  // The battle client this screen speaks to: the game's own.
  static battleAPI* battle();

 protected:
  SongManager* engine() const override;

 private:
  std::weak_ptr<SongManager> engine_;
  void backToMenu();
};
