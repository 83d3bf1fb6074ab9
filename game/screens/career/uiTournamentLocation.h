#pragma once
#include <memory>

#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class GameLocationData;
class GameTournamentData;
class uiTournament;
class uiTourCard;
class uiTourNbPlayersCard;
class uiTourSongElement;

// The tournament location panel of the tournament map: the location's title, the player's cash and fame,
// and one entry card whose field size the arrows cycle through 4, 8, 16 and 32.
class uiTournamentLocation : public uiPanel<uiTournamentLocation>, public uiMsgCaller {
 public:
  // Cards of another layout of the panel; nothing fills or reads them.
  eng::Ref<uiTourNbPlayersCard> TourCard4P, TourCard8P, TourCard16P, TourCard32P;
  // Set in the template.
  eng::Ref<uiTourCard> TourCard;
  std::shared_ptr<GameLocationData> LocationData;
  std::shared_ptr<GameTournamentData> TournamentData;
  eng::Ref<eng::Text> locationName;
  eng::Ref<uiWidget> NotEnoughCashMsgBox, MsgSongLocked, MsgTourLocked;
  eng::Ref<uiTourSongElement> CurrentPlayingSong;
  eng::Ref<eng::Text> txtPlayerCash, txtPlayerFame;
  eng::Ref<uiTournament> TourMap;
  int CurNbPlayers = 4;
  bool Tour4pIsLocked = true, Tour8pIsLocked = true, Tour16pIsLocked = true, Tour32pIsLocked = true;

  void init(int _locId, eng::Ref<uiTournament> _tour);
  int getNbSongsLocked() const;
  void btnNextSong();
  void btnPrevSong();
  void shoxMsgNotEnoughMoney();
  void showTournamentLockedMsg(int _nbPlayers);
  void showLockedMsg(int _songId);
  void isCurrentPlaying(const eng::Ref<uiTourSongElement>& _cps);
  void stopCurrentPlaying();
  void doneLockedMsg() override;
  void deactivateMsg() override;
  void close();
  void hide() override;
  bool isLocked(int _nbPlayers) const;

 private:
  void showSize(int _nbPlayers);
};
