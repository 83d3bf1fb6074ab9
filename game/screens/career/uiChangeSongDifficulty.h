#pragma once
#include <memory>

#include "ui/uiWidget.h"

class MusicData;
class uiPractice;

// The difficulty picker of a practice song: Easy, Medium, Hard or Expert starts the song at that level; Back
// returns to the list.
class uiChangeSongDifficulty : public uiWidget {
 public:
  static inline eng::Ref<uiChangeSongDifficulty> Instance;
  eng::Ref<uiPractice> UIPractice;
  eng::Ref<eng::Text> txtSongTitle;
  // The captions of the three harder levels; they keep the template's texts.
  eng::Ref<eng::Text> txtNormalExtraPts, txtHardExtraPts, txtExpertExtraPts;

  static eng::Ref<uiChangeSongDifficulty> activate();
  void init(eng::Ref<uiPractice> _uiPrac, std::shared_ptr<MusicData> _songToPLay);
  void btnEasy();
  void btnMedium();
  void btnHard();
  void btnExpert();
  void btn_back();
  void close();
  void hide();

 private:
  void report(int diff);
};
