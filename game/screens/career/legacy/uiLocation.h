#pragma once
#include <memory>
#include <vector>

#include "screens/career/uiWorldMap.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class GameLocationData;
class uiSongCard;
class uiSongPanel;

// The older form of a location: five small song panels and one large card that steps through the songs.
class uiLocation : public uiPanel<uiLocation>, public uiMsgCaller, public uiMapLocationPanel {
 public:
  std::shared_ptr<GameLocationData> LocationData;
  // Set in the template.
  std::vector<eng::Ref<uiSongPanel>> SongPanels;
  eng::Ref<uiSongCard> SongCard;
  int CurSongIndex = 0;
  eng::Ref<eng::Text> locationName;
  eng::Ref<uiWidget> NotEnoughCashMsgBox, UIChangeSongDiff;
  eng::Ref<uiSongPanel> CurSongPanelChangeDiff, CurrentPlayingSong;
  eng::Ref<uiSongCard> CurrentPlayingSongCard;
  eng::Ref<uiWorldMap> Map;
  bool StoppedMainLoop = false;

  void init(int _locId, eng::Ref<uiWorldMap> _map);
  void btnNextSong();
  void btnPrevSong();
  void btn_close();
  void close() override;
  // The cash store brings the screen back with show when it closes.
  void show() override;
  void hide() override;
  void deactivateMsg() override;
  void shoxMsgNotEnoughMoney();
  void shoxMsgChangeSongDiff(eng::Ref<uiSongPanel> _sp);
  void songDifficulty(int _diff);
  void isCurrentPlaying(eng::Ref<uiSongPanel> _cps);
  void isCurrentPlayingCard(eng::Ref<uiSongCard> _cps);
  void stopCurrentPlaying();
  void stopMainLoop();
  void playMainLoop();

 private:
  void showSong(int index);
};

// A two-second bar of a search for an opponent, then the versus screen.
class uiLookingForOpponent : public uiPanel<uiLookingForOpponent> {
 public:
  float TimeLeft = 0, TotalTime = 0;
  eng::Ref<eng::Image> Bar;
  eng::Ref<eng::Text> txtTitle, txtPct;
  std::shared_ptr<class OpponentAi> Opponent;
  std::shared_ptr<class MusicData> Song;

  void init(std::shared_ptr<MusicData> _song, int _nbOpponents);
  void findOpponent() {}
  void Update() override;
  static void hide();
  static void hideIn(float delay);
};
