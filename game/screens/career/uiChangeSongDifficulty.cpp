/*
 * Passes a chosen level from 1 to 4 to whoever opened the picker. init and initTour each set one
 * receiver and clear the other, so a choice or a Back reaches one of them at most. Both ways out
 * then destroy the picker.
 */
#include "screens/career/uiChangeSongDifficulty.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiPractice.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

void uiChangeSongDifficulty::init(eng::Ref<uiPractice> _uiPrac, std::shared_ptr<MusicData> _songToPLay) {
  UIPractice = _uiPrac;
  // Cleared so that a picker used earlier for a tournament does not report to its card as well.
  UITourCard = {};
  open(_songToPLay ? _songToPLay->MusicTitle : std::string());
}

// A tournament has no song of its own yet: the title stays empty.
void uiChangeSongDifficulty::initTour(eng::Ref<uiTourCard> _card) {
  UIPractice = {};
  UITourCard = _card;
  open(std::string());
}

void uiChangeSongDifficulty::open(const std::string& title) {
  txtSongTitle = getText("txtSongTitle");
  gui::setText(txtSongTitle, title);
  txtNormalExtraPts = getText("btnMedium/txtPts");
  txtHardExtraPts = getText("btnHard/txtPts");
  txtExpertExtraPts = getText("btnExpert/txtPts");
  gameObject().setActive(true);
  popIn();
}

// A picker that no practice screen filled reports to nobody and just goes.
void uiChangeSongDifficulty::report(int diff) {
  // Copied to a local because the card is called after the picker's object has been destroyed,
  // when the members should no longer be read.
  auto card = UITourCard;
  if (UIPractice) UIPractice->songDifficulty(diff);
  gui::click();
  eng::destroy(&gameObject());
  // The card enters the tournament, which opens the screens after it: the picker has gone first.
  if (card) card->songDifficulty(diff);
}

// The numbers are the song's difficulty levels, so Medium is the level named Normal elsewhere.
void uiChangeSongDifficulty::btnEasy() { report(1); }
void uiChangeSongDifficulty::btnMedium() { report(2); }
void uiChangeSongDifficulty::btnHard() { report(3); }
void uiChangeSongDifficulty::btnExpert() { report(4); }

void uiChangeSongDifficulty::btn_back() {
  gui::click();
  if (UITourCard) UITourCard->pickerBack();
  if (UIPractice) {
    // The practice screen is still there behind the picker; its flag is dropped and it is shown
    // again.
    UIPractice->MsgActive = false;
    UIPractice->show();
  }
  eng::destroy(&gameObject());
}

void uiChangeSongDifficulty::close() { eng::destroy(&gameObject()); }

void uiChangeSongDifficulty::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiChangeSongDifficulty> reg("uiChangeSongDifficulty", [](eng::Class<uiChangeSongDifficulty>& c) {
  c.base<uiWidget>();
  c.handler("btnEasy", &uiChangeSongDifficulty::btnEasy);
  c.handler("btnMedium", &uiChangeSongDifficulty::btnMedium);
  c.handler("btnHard", &uiChangeSongDifficulty::btnHard);
  c.handler("btnExpert", &uiChangeSongDifficulty::btnExpert);
  c.handler("btn_back", &uiChangeSongDifficulty::btn_back);
});
}  // namespace
