#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Resources.h"
#include "screens/career/uiTutorial.h"
#include "screens/career/uiWorldMap.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class GameLocationData;
class MusicData;
class uiLocationAllSongs;
class uiChangeSongDifficulty2;

// One song of the all-songs list: its title, and its price and rewards or its lock; pay-and-play, preview
// and why-locked buttons.
class uiLocSongListElement : public uiWidget {
 public:
  std::shared_ptr<MusicData> Data;
  eng::Ref<eng::Text> txtSongTitle, txtCost, txtRewardCash, txtRewardFame;
  eng::Ref<eng::Object> btnPlaySong, btnStopSong, unlockObjs, lockObjs;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;
  eng::Ref<uiLocationAllSongs> UILocAllSongs;

  void init(std::shared_ptr<MusicData> _data, eng::Ref<uiLocationAllSongs> _uiLoc, bool isLocked);
  void btnGoPlay();
  void btnDoPlaySong();
  void btnDoStopSong();
  void btnQuestionMark();
  void destroy();

 private:
  bool blocked() const;
  void startPreview();
  bool loading_ = false;
};

// The older form of a location: all its songs as a list with price and rewards. A song is paid first, then
// its difficulty chosen, then the how-to-play shows the first time, then the lucky-charm choice.
class uiLocationAllSongs : public uiPanel<uiLocationAllSongs>,
                           public uiMsgCaller,
                           public uiTutorialCaller,
                           public uiMapLocationPanel {
 public:
  bool ListSet = false;
  std::shared_ptr<const eng::Template> SongElementAsset;
  eng::Ref<eng::Object> GridWithInstruments;
  std::vector<eng::Ref<uiLocSongListElement>> SongItems;
  eng::Ref<uiLocSongListElement> CurrentPlayingSong;
  eng::Ref<uiWidget> NotEnoughCashMsgBox, MsgSongLocked;
  eng::Ref<eng::Text> txtPlayerFame, txtPlayerCash;
  std::shared_ptr<GameLocationData> LocationData;
  bool StoppedMainLoop = false;
  eng::Ref<uiChangeSongDifficulty2> UIChangeSongDiff;
  eng::Ref<uiLocSongListElement> CurSongListElementChangeDiff;
  eng::Ref<uiWorldMap> Map;
  std::shared_ptr<MusicData> SongToPLay;
  eng::Ref<uiWidget> Tutorial;

  void init(int _locId, eng::Ref<uiWorldMap> _map);
  void setSongsList();
  void refresh() override;
  void show() override;
  void hide() override;
  void close() override;
  void btn_close();
  void shoxMsgNotEnoughMoney();
  void shoxMsgChangeSongDiff(std::shared_ptr<MusicData> _songToPlay);
  void songDifficulty(int _diff);
  void showTutorial();
  void doneTutorial() override;
  void showLockedMsg(int _songId);
  void doneLockedMsg() override;
  void deactivateMsg() override;
  void isCurrentPlaying(const eng::Ref<uiLocSongListElement>& _cps);
  void stopCurrentPlaying();
  void stopMainLoop();
  void playMainLoop();

 private:
  void clearRows();
  void leave(bool showMap);
};

// The difficulty picker of the all-songs list: the fame and cash each difficulty would earn.
class uiChangeSongDifficulty2 : public uiPanel<uiChangeSongDifficulty2> {
 public:
  eng::Ref<uiLocationAllSongs> UILocAllSongs;
  eng::Ref<eng::Text> txtSongTitle;
  eng::Ref<eng::Text> txtRewardFameEasy, txtRewardCashEasy, txtRewardFameMedium, txtRewardCashMedium, txtRewardFameHard,
      txtRewardCashHard, txtRewardFameExpert, txtRewardCashExpert;
  eng::Ref<eng::Object> btnBack;

  void init(eng::Ref<uiLocationAllSongs> _uiLocAllSongs, std::shared_ptr<MusicData> _songToPLay);
  void btnEasy();
  void btnMedium();
  void btnHard();
  void btnExpert();
  void btn_back();
  void close();
  void hide();

 private:
  void choose(int _diff);
};
