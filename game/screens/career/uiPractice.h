#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Resources.h"
#include "screens/career/CareerParts.h"
#include "screens/career/uiTutorial.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiPanel.h"

class MusicData;
class uiSongListElement;
class uiChangeSongDifficulty;
class uiMsgSongLocked;

// Every song of the catalogue, playable ones first, each in location order: a preview to hear, and practice
// at the song's difficulty or at one chosen in the picker, without an opponent, a price or a reward. Open also
// while offline. While a box or the picker is up (MsgActive) the screen and its rows ignore every tap.
class uiPractice : public uiPanel<uiPractice>, public uiMsgCaller, public uiTutorialCaller {
 public:
  bool ListSet = false;
  std::shared_ptr<const eng::Template> SongElementAsset;
  eng::Ref<eng::Object> GridWithInstruments;
  std::vector<eng::Ref<uiSongListElement>> SongItems;
  eng::Ref<uiSongListElement> CurrentPlayingSong;
  eng::Ref<uiMsgSongLocked> MsgSongLocked;
  eng::Ref<eng::Text> txtPlayerFame;
  eng::Ref<uiChangeSongDifficulty> UIChangeSongDiff;
  eng::Ref<uiSongListElement> CurSongListElementChangeDiff;
  bool StoppedMainLoop = false;
  eng::Ref<uiWidget> Tutorial;
  career::ListPages Pages;

  void init();
  void setSongsList();
  void show() override;
  void hide() override;
  void goPlayPractice(std::shared_ptr<MusicData> _data) override;
  void showTutorial(std::shared_ptr<MusicData> _data);
  void shoxMsgChangeSongDiff(eng::Ref<uiSongListElement> _sle);
  void songDifficulty(int _diff);
  void showLockedMsg(int _songId);
  void doneLockedMsg() override;
  void isCurrentPlaying(eng::Ref<uiSongListElement> _cps);
  void stopCurrentPlaying();
  void stopMainLoop();
  void playMainLoop();
  void btnClose();
  void btnPrevPage();
  void btnNextPage();

 private:
  void destroyRows();
  void showPage(int page);
};
