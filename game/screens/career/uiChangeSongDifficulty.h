#pragma once
#include <memory>

#include "screens/career/uiTourCard.h"
#include "ui/uiPanel.h"

class MusicData;
class uiPractice;

// The difficulty picker of a practice song: Easy, Medium, Hard or Expert starts the song at that level; Back
// returns to the list. A tournament's entry card fills it too, and gets the chosen level back.
class uiChangeSongDifficulty : public uiPanel<uiChangeSongDifficulty>, public uiTourDifficultyPicker {
 public:
  eng::Ref<uiPractice> UIPractice;
  eng::Ref<uiTourCard> UITourCard;
  eng::Ref<eng::Text> txtSongTitle;
  // The captions of the three harder levels; they keep the template's texts.
  eng::Ref<eng::Text> txtNormalExtraPts, txtHardExtraPts, txtExpertExtraPts;

  void init(eng::Ref<uiPractice> _uiPrac, std::shared_ptr<MusicData> _songToPLay);
  void initTour(eng::Ref<uiTourCard> _card) override;
  void btnEasy();
  void btnMedium();
  void btnHard();
  void btnExpert();
  void btn_back();
  void close();
  void hide();

 private:
  void open(const std::string& title);
  void report(int diff);
};
