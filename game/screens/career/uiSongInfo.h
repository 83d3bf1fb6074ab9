#pragma once
#include <array>
#include <memory>

#include "ui/uiPanel.h"

class MusicData;

// A song's price, its difficulty and the cash and fame a won duel at that difficulty pays. The difficulty
// buttons set the difficulty on the shared song; go-play writes the shown reward into the song for the end
// of the duel to pay and hands over to the location screen's payment.
class uiSongInfo : public uiPanel<uiSongInfo> {
 public:
  std::shared_ptr<MusicData> Song;
  eng::Ref<uiWidget> UILocDuelTour;
  eng::Ref<eng::Text> txtSongTitle, txtRewardCash, txtRewardFame, txtCost, txtDiffSelected;
  std::array<eng::Ref<eng::Object>, 4> selectedMarks, diffButtons;  // by difficulty 1 to 4
  int TempRewardCash = 0, TempRewardFame = 0;

  // The reward of a won duel on the song at a difficulty (1 to 4), from the catalogue's own reward of the
  // song, never from what an earlier go-play wrote into the shared row.
  struct Reward {
    int cash = 0, fame = 0;
  };
  static Reward rewardFor(int _songId, int _difficulty);

  void init(std::shared_ptr<MusicData> _song, eng::Ref<uiWidget> _locDuelTour);
  void btnEasyDiff() { chooseDifficulty(1); }
  void btnMediumDiff() { chooseDifficulty(2); }
  void btnHardDiff() { chooseDifficulty(3); }
  void btnExpertDiff() { chooseDifficulty(4); }
  void btnGoPlay();
  void btnClose();

 private:
  void chooseDifficulty(int _level);
  void showDifficulty(int _level);
};
