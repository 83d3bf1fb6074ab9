#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Resources.h"
#include "screens/career/uiTutorial.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class GameLocationData;
class GameTournamentData;
class MusicData;
class uiLocSong;

// One location: its name, the player's fame and cash, and either the choice between a duel and the
// tournament sizes or the location's five songs (open songs first). A song opens its information box; its
// go-play pays the price here, then the how-to-play popup shows the first time, then the lucky-charm choice.
// Every way out destroys the screen.
class uiLocationDuelTour : public uiPanel<uiLocationDuelTour>, public uiMsgCaller, public uiTutorialCaller {
 public:
  static constexpr int kSizes[4] = {4, 8, 16, 32};
  std::array<eng::Ref<eng::Object>, 4> TourButtons;  // by size: 4, 8, 16, 32 bands
  std::shared_ptr<const eng::Template> SongElementAsset;
  eng::Ref<eng::Object> GridWithInstruments;
  std::vector<eng::Ref<uiLocSong>> SongItems;
  eng::Ref<uiLocSong> CurrentPlayingSong;
  eng::Ref<uiWidget> NotEnoughCashMsgBox, MsgSongLocked, MsgTourLocked, SongInfo, Tutorial, TourCard;
  eng::Ref<eng::Text> txtTitle, txtPlayerFame, txtPlayerCash;
  std::shared_ptr<GameLocationData> LocationData;
  bool StoppedMainLoop = false;
  eng::Ref<uiWidget> Map;
  std::shared_ptr<MusicData> SongToPLay;
  std::shared_ptr<GameTournamentData> TourData;
  eng::Ref<eng::Object> chooseNbPlayers, songsForDuel;

  void init(int _locId, eng::Ref<uiWidget> _map);
  int getNbSongsLocked() const;
  void btn_duel();
  void setSongsList();
  void showMsgSongInfo(std::shared_ptr<MusicData> _song);
  void showLockedMsg(int _songId);
  void isCurrentPlaying(const eng::Ref<uiLocSong>& _cps);
  void stopCurrentPlaying();
  void stopMainLoop();
  void playMainLoop();
  void tryToPlay();
  void showMsgNotEnoughMoney();
  void shoxMsgNotEnoughMoneyForTournament();
  void showTutorial();
  void doneTutorial() override;
  void showTournamentLockedMsg(int _nbPlayers);
  void showTourCostRewardCard(int _nbPlayers);
  void deactivateMsg() override;
  void doneLockedMsg() override;
  void refresh() override;
  void show() override;
  void hide() override;
  void destroy();
  void btn_close();
  void close();

 private:
  void clearRows();
  void leave(bool showMap);
  eng::Ref<uiWidget> notEnoughMoneyBox();
};
