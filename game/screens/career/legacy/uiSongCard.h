#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "ui/uiWidget.h"

class MusicData;
class uiLocation;

// The large song card of the older location screen: price, rewards and difficulty of an open song, or what
// a locked song still needs; play and preview buttons.
class uiSongCard : public uiWidget {
 public:
  std::shared_ptr<MusicData> Song;
  eng::Ref<eng::Text> songTitle, txtFameNeeded, txtActionTitle, txtAction, txtBandMemberName, txtEasy, txtNormal,
      txtHard, txtExpert, txtCost, txtRewardFame, txtRewardCash;
  eng::Ref<eng::Image> bandMemberNeededImg;
  eng::Ref<eng::Object> unlockObjs, lockObjs, fameNeededObjs, actionNeededObjs, checkFame, checkAction;
  eng::Ref<eng::Object> btnPlaySong, btnStopSong, btnEasy, btnNormal, btnHard, btnExpert;
  eng::Ref<uiLocation> UILocation;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;
  int RewardCash = 0, RewardFame = 0;

  void init(int _songId, eng::Ref<uiLocation> _uiLocation);
  void songDifficulty(int _diff);
  void btnSetEasy();
  void btnSetNormal();
  void btnSetHard();
  void btnSetExpert();
  void btnPlay();
  void btnDoPlaySong();
  void btnDoStopSong();
  void destroy();

 private:
  bool blocked() const;
  void loadAudio(bool play);
  void dropAudio();
  void startPreview();
};

// One of the five small song panels of the older location screen.
class uiSongPanel : public uiWidget {
 public:
  std::shared_ptr<MusicData> Song;
  eng::Ref<eng::Text> songTitle, txtFameNeeded, txtBuy, txtUpgrade, txtLvlEquipNeeded, txtEquipNeededTitle, txtHire,
      txtUpgrade2, txtLvlBandMemberNeeded, txtBandMemberName, txtEasy, txtMedium, txtHard, txtExpert, txtCost,
      txtRewardFame, txtRewardCash;
  eng::Ref<eng::Image> equipNeededImg, bandMemberNeededImg;
  eng::Ref<eng::Object> unlockObjs, lockObjs, checkFame, checkEquip, checkBandMember, btnPlaySong, btnStopSong;
  eng::Ref<uiLocation> UILocation;
  eng::Ref<eng::Object> AudioObject;
  eng::Ref<eng::AudioSource> Source;

  void init(int _songId, eng::Ref<uiLocation> _uiLocation);
  void songDifficulty(int _diff);
  void btnChangeDifficulty();
  void btnPlay();
  void btnDoPlaySong();
  void btnDoStopSong();
  void destroy();

 private:
  bool blocked() const;
};

// What a locked song still needs, as a panel of its own.
class uiSongPanelLocked : public uiWidget {
 public:
  std::shared_ptr<MusicData> Song;
  eng::Ref<eng::Text> songTitle, txtFameNeeded, txtBuy, txtUpgrade, txtUpgrade2, txtLvlEquipNeeded, txtEquipNeededTitle,
      txtHire, txtLvlBandMemberNeeded, txtBandMemberName;
  eng::Ref<eng::Image> equipNeededImg, bandMemberNeededImg;
  eng::Ref<eng::Object> lockObjs, checkFame, checkEquip, checkBandMember;

  void init(int _songId);
};
