/*
 * Fills and drives three song widgets: a large card, a small panel and a panel that only lists
 * what a song still needs. Each init looks the song up by id, finds its child widgets by path and
 * lets legacy::needsMet choose between the unlocked and the locked half. Playing goes through pay,
 * then closes the location and passes the song to the lucky-charm choice. Previews load through a
 * callback that may find its widget changed or gone. The MessageActive flag of the location blocks
 * the play and preview buttons, and the song object is shared, so a difficulty set here is seen by
 * its other holders.
 */
#include "screens/career/legacy/uiSongCard.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameSongs.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "screens/career/TourParts.h"
#include "screens/career/legacy/LegacyParts.h"
#include "screens/career/legacy/uiLocation.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/Widgets.h"

namespace {
// Both tables are indexed by member type minus 1. These words go before the number and end in a
// space, "bassist Level " + "3"; those in kMemberWords go after it and start with one, "Level 3" +
// " bassist".
const char* const kMemberLevelWords[4] = {"Singer level ", "guitarrist Level ", "bassist Level ", "drummer Level "};
const char* const kMemberWords[4] = {" singer", " guitarrist", " bassist", " drummer"};

// Taking a reference to an array of exactly four makes a table of another size fail to compile. A
// type outside 1 to 4 gives an empty word instead of reading past the table.
const char* memberWord(const char* const (&words)[4], int type) {
  return type >= 1 && type <= 4 ? words[type - 1] : "";
}

// Pays the song's price, or opens the location screen's not-enough-money box; true when paid.
bool pay(const MusicData& song, const eng::Ref<uiLocation>& loc) {
  PlayerData* p = GameAPI::player();
  if (!p) return false;
  // Exact cash is enough, since only less than the price is refused. A refusal changes nothing on
  // the player, so callers can simply return on false.
  if (p->Cash < song.CostToPlay) {
    eng::Log::write("not enough money");
    if (loc) loc->shoxMsgNotEnoughMoney();
    return false;
  }
  p->addCash(-song.CostToPlay);
  if (ui::Main) ui::Main->entryPaid(song.CostToPlay);
  return true;
}

// The lock part shared by the small panel and the lock-reason panel.
template <class P>
void fillLockPart(P& panel, const MusicData& s) {
  // P can be any widget type with members of these names. They must have been looked up by
  // findLockPart first; texts and images that were not found are skipped.
  legacy::Needs met = legacy::needsMet(s);
  tour::setNumber(panel.txtFameNeeded, s.FameLvlNeeded);
  gui::setActive(panel.checkFame, met.fame);
  // Everything optional is hidden first, so a song without an equipment need shows none of it,
  // even if the panel was filled before. The title and image stay hidden in both cases below.
  for (const auto& t : {panel.txtLvlEquipNeeded, panel.txtEquipNeededTitle, panel.txtBuy, panel.txtUpgrade})
    if (t) t->gameObject().setActive(false);
  if (panel.equipNeededImg) panel.equipNeededImg->gameObject().setActive(false);
  gui::setActive(panel.checkEquip, false);
  if (s.EquipmentTypeNeeded >= 1) {
    std::string word = legacy::instrumentWord(s.EquipmentTypeNeeded);
    // A rank below 1 means an instrument to upgrade to a level, otherwise one of that rank to buy.
    // Rank 0 with level 4 gives the word plus " to level 4"; rank 2 gives "Rank 2 " plus the word,
    // and the level is not shown.
    if (s.EquipmentRankNeeded < 1) {
      gui::setText(panel.txtLvlEquipNeeded, word + " to level " + std::to_string(s.EquipementLevelNeeded));
      if (panel.txtUpgrade) panel.txtUpgrade->gameObject().setActive(true);
    } else {
      gui::setText(panel.txtLvlEquipNeeded, "Rank " + std::to_string(s.EquipmentRankNeeded) + " " + word);
      if (panel.txtBuy) panel.txtBuy->gameObject().setActive(true);
    }
    if (panel.txtLvlEquipNeeded) panel.txtLvlEquipNeeded->gameObject().setActive(true);
    // The tick follows the equipment need alone, so it can show while fame or the band member is
    // still missing.
    gui::setActive(panel.checkEquip, met.equipment);
  }
  for (const auto& t : {panel.txtLvlBandMemberNeeded, panel.txtBandMemberName, panel.txtHire, panel.txtUpgrade2})
    if (t) t->gameObject().setActive(false);
  if (panel.bandMemberNeededImg) panel.bandMemberNeededImg->gameObject().setActive(false);
  gui::setActive(panel.checkBandMember, false);
  if (s.BandMemberTypeNeeded >= 1) {
    // A level below 1 asks for one particular member, named by id; otherwise any level text is
    // built from the type. Type 3 with level 5 gives "Level 5 bassist".
    if (s.BandMemberLvlNeeded < 1) {
      auto m = GameBandMembers::getMember(s.BandMemberIdNeeded);
      // An unknown id leaves the name empty, while the image and the hire text still show.
      gui::setText(panel.txtBandMemberName, m ? m->Name : "");
      if (panel.txtBandMemberName) panel.txtBandMemberName->gameObject().setActive(true);
      if (panel.bandMemberNeededImg) panel.bandMemberNeededImg->gameObject().setActive(true);
      if (panel.txtHire) panel.txtHire->gameObject().setActive(true);
    } else {
      gui::setText(panel.txtLvlBandMemberNeeded,
                   "Level " + std::to_string(s.BandMemberLvlNeeded) + memberWord(kMemberWords, s.BandMemberTypeNeeded));
      if (panel.txtLvlBandMemberNeeded) panel.txtLvlBandMemberNeeded->gameObject().setActive(true);
      if (panel.txtUpgrade2) panel.txtUpgrade2->gameObject().setActive(true);
    }
    gui::setActive(panel.checkBandMember, met.member);
  }
}

// Stores the child widgets that fillLockPart writes to. The prefix is joined as it is, so it must
// end in a slash: "lockObjects/" gives "lockObjects/txtBuy". The panel is passed twice by its
// callers, once as the holder of the fields and once as the widget to search.
template <class P>
void findLockPart(P& panel, uiWidget& w, const std::string& at) {
  panel.txtFameNeeded = w.getText(at + "txtFameNeeded");
  panel.checkFame = w.getObj(at + "checkFame");
  panel.txtBuy = w.getText(at + "txtBuy");
  panel.txtUpgrade = w.getText(at + "txtUpgrade");
  panel.txtLvlEquipNeeded = w.getText(at + "txtLvlEquipNeeded");
  panel.txtEquipNeededTitle = w.getText(at + "txtEquipNeededTitle");
  panel.equipNeededImg = w.getImage(at + "equipNeededImg");
  panel.checkEquip = w.getObj(at + "checkEquip");
  panel.txtHire = w.getText(at + "txtHire");
  panel.txtUpgrade2 = w.getText(at + "txtUpgrade2");
  panel.txtLvlBandMemberNeeded = w.getText(at + "txtLvlBandMemberNeeded");
  panel.txtBandMemberName = w.getText(at + "txtBandMemberName");
  panel.bandMemberNeededImg = w.getImage(at + "bandMemberNeededImg");
  panel.checkBandMember = w.getObj(at + "checkBandMember");
}
}  // namespace

// ---- the card ----

bool uiSongCard::blocked() const { return UILocation && UILocation->MessageActive; }

void uiSongCard::dropAudio() {
  if (AudioObject) eng::destroy(AudioObject.get());
  // Clearing the references matters as much as destroying the copy: loadAudio discards a new copy
  // while AudioObject is set.
  AudioObject = {};
  Source = {};
}

// The song's audio, from the resource store for a built-in song and from its music pack otherwise; a copy
// that arrives for a song no longer on the card goes.
void uiSongCard::loadAudio(bool play) {
  if (!Song) return;
  eng::Ref<uiSongCard> me = self<uiSongCard>();
  // The song is captured at the start of the load, because the card may have moved on to another
  // song when the copy arrives.
  auto song = Song;
  legacy::loadPreview(*Song, &gameObject(), [me, song, play](eng::Ref<eng::Object> copy) {
    // The order of the tests matters, as the card must exist before its members are read. When two
    // loads for one song overlap, the first copy to arrive is kept and the later one destroyed.
    if (!me || me->Song != song || me->AudioObject) {
      if (copy) eng::destroy(copy.get());
      return;
    }
    if (!copy) {
      eng::Log::write("no preview for " + song->MusicTitle);
      return;
    }
    me->AudioObject = copy;
    me->Source = copy->getComponent<eng::AudioSource>();
    if (play && me->Source) me->Source->Play();
  });
}

void uiSongCard::init(int _songId, eng::Ref<uiLocation> _uiLocation) {
  UILocation = _uiLocation;
  Song = GameSongs::getMusicData(_songId);
  // The card can be given a new song, so the old song's audio goes before the new load at the end
  // of init.
  dropAudio();
  // The rewards of difficulty 1 are the starting values. They stand when the song's own level is
  // outside 1 to 4, because songDifficulty replaces them only within that range.
  legacy::Reward base = Song ? legacy::rewardAt(*Song, 1) : legacy::Reward{};
  RewardCash = base.cash;
  RewardFame = base.fame;
  songTitle = getText("txtSongTitle");
  unlockObjs = getObj("unlockObjects");
  lockObjs = getObj("lockObjects");
  txtEasy = getText("unlockObjects/txtEasy");
  txtNormal = getText("unlockObjects/txtNormal");
  txtHard = getText("unlockObjects/txtHard");
  txtExpert = getText("unlockObjects/txtExpert");
  txtCost = getText("unlockObjects/txtCost");
  txtRewardFame = getText("unlockObjects/txtRewardFame");
  txtRewardCash = getText("unlockObjects/txtRewardCash");
  btnEasy = getObj("unlockObjects/btnEasy");
  btnNormal = getObj("unlockObjects/btnNormal");
  btnHard = getObj("unlockObjects/btnHard");
  btnExpert = getObj("unlockObjects/btnExpert");
  fameNeededObjs = getObj("lockObjects/fameNeededObjs");
  actionNeededObjs = getObj("lockObjects/actionNeededObjs");
  txtFameNeeded = getText("lockObjects/fameNeededObjs/txtFameNeeded");
  checkFame = getObj("lockObjects/fameNeededObjs/checkFame");
  txtActionTitle = getText("lockObjects/actionNeededObjs/txtActionTitle");
  txtAction = getText("lockObjects/actionNeededObjs/txtAction");
  txtBandMemberName = getText("lockObjects/actionNeededObjs/txtBandMemberName");
  bandMemberNeededImg = getImage("lockObjects/actionNeededObjs/bandMemberNeededImg");
  checkAction = getObj("lockObjects/actionNeededObjs/checkAction");
  btnPlaySong = getObj("btnPlaySong");
  btnStopSong = getObj("btnStopSong");
  gui::setText(songTitle, Song ? Song->MusicTitle : "");
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
  // The optional parts of the locked half start hidden, so nothing from the previous song remains
  // when the card is filled again.
  for (const auto& t : {txtActionTitle, txtAction, txtBandMemberName})
    if (t) t->gameObject().setActive(false);
  gui::setActive(checkAction, false);
  if (bandMemberNeededImg) bandMemberNeededImg->gameObject().setActive(false);
  if (!Song) return;
  legacy::Needs met = legacy::needsMet(*Song);
  if (met.all()) {
    gui::setActive(unlockObjs, true);
    gui::setActive(lockObjs, false);
    songDifficulty(Song->DifficultyLevel);
    tour::setNumber(txtCost, Song->CostToPlay);
  } else {
    gui::setActive(unlockObjs, false);
    gui::setActive(lockObjs, true);
    // The song is locked here, so if equipment and member are both met, fame is what is missing.
    // The fame block then sits in the middle at x = 0 and the action block is hidden; otherwise it
    // moves to -250 to share the space.
    bool onlyFame = met.equipment && met.member;
    if (fameNeededObjs) fameNeededObjs->transform.localPosition = {onlyFame ? 0.0f : -250.0f, -185, 0};
    gui::setActive(actionNeededObjs, !onlyFame);
    tour::setNumber(txtFameNeeded, Song->FameLvlNeeded);
    gui::setActive(checkFame, met.fame);
    const MusicData& s = *Song;
    if (s.EquipmentTypeNeeded > 0) {
      std::string word = legacy::instrumentWord(s.EquipmentTypeNeeded);
      // Same split as in fillLockPart: rank 0 with level 4 reads "level 4" after the word under
      // "Upgrade", while rank 2 reads "Rank 2" before it under "Buy".
      if (s.EquipmentRankNeeded < 1) {
        gui::setText(txtAction, word + " level " + std::to_string(s.EquipementLevelNeeded));
        gui::setText(txtActionTitle, "Upgrade");
      } else {
        gui::setText(txtAction, "Rank " + std::to_string(s.EquipmentRankNeeded) + " " + word);
        gui::setText(txtActionTitle, "Buy");
      }
      for (const auto& t : {txtAction, txtActionTitle})
        if (t) t->gameObject().setActive(true);
      gui::setActive(checkAction, met.equipment);
    }
    // The member need uses the same title and tick as the equipment need and is written after it,
    // so for a song with both the title and tick are the member's.
    if (s.BandMemberTypeNeeded > 0) {
      if (s.BandMemberLvlNeeded < 1) {
        auto m = GameBandMembers::getMember(s.BandMemberIdNeeded);
        gui::setText(txtBandMemberName, m ? m->Name : "");
        if (txtBandMemberName) txtBandMemberName->gameObject().setActive(true);
        if (bandMemberNeededImg) bandMemberNeededImg->gameObject().setActive(true);
        gui::setText(txtActionTitle, "Hire");
      } else {
        // Here the word comes first: type 2 with level 3 gives "guitarrist Level 3".
        gui::setText(txtAction,
                     memberWord(kMemberLevelWords, s.BandMemberTypeNeeded) + std::to_string(s.BandMemberLvlNeeded));
        if (txtAction) txtAction->gameObject().setActive(true);
        gui::setText(txtActionTitle, "Upgrade");
      }
      if (txtActionTitle) txtActionTitle->gameObject().setActive(true);
      gui::setActive(checkAction, met.member);
    }
  }
  // The preview is fetched ahead without playing, for locked songs too, so that btnDoPlaySong can
  // usually start it at once.
  loadAudio(false);
}

void uiSongCard::songDifficulty(int _diff) {
  eng::Log::write("songDifficulty " + std::to_string(_diff));
  if (Song) Song->DifficultyLevel = _diff;
  const eng::Ref<eng::Text> labels[4] = {txtEasy, txtNormal, txtHard, txtExpert};
  const eng::Ref<eng::Object> buttons[4] = {btnEasy, btnNormal, btnHard, btnExpert};
  // All four levels are reset before one is picked, so the level chosen last gets its button back
  // and loses its label.
  for (int i = 0; i < 4; ++i) {
    if (labels[i]) labels[i]->gameObject().setActive(false);
    gui::setActive(buttons[i], true);
  }
  // The chosen level shows its label in place of its button: 3 shows txtHard and hides btnHard. A
  // value outside 1 to 4 leaves all buttons up, no label, and the rewards as they were.
  if (_diff >= 1 && _diff <= 4 && Song) {
    if (labels[_diff - 1]) labels[_diff - 1]->gameObject().setActive(true);
    gui::setActive(buttons[_diff - 1], false);
    legacy::Reward r = legacy::rewardAt(*Song, _diff);
    RewardCash = r.cash;
    RewardFame = r.fame;
  }
  // Written from the fields, which btnPlay later copies into the song, so the card shows what it
  // will hand over.
  tour::setNumber(txtRewardFame, RewardFame);
  tour::setNumber(txtRewardCash, RewardCash);
}

void uiSongCard::btnSetEasy() {
  gui::click();
  songDifficulty(1);
}
void uiSongCard::btnSetNormal() {
  gui::click();
  songDifficulty(2);
}
void uiSongCard::btnSetHard() {
  gui::click();
  songDifficulty(3);
}
void uiSongCard::btnSetExpert() {
  gui::click();
  songDifficulty(4);
}

// The chosen difficulty's rewards go into the shared song, which the payout after the song reads.
void uiSongCard::btnPlay() {
  if (blocked() || !Song) return;
  gui::click();
  // Nothing after this line runs unless the price was paid, so a refused tap leaves the location
  // open and the song's rewards untouched.
  if (!pay(*Song, UILocation)) return;
  // Song and rewards are copied to locals because close takes down the screen the card belongs to;
  // the lines after it no longer read the card's members.
  auto song = Song;
  int cash = RewardCash, fame = RewardFame;
  if (UILocation) UILocation->close();
  song->RewardCash = cash;
  song->RewardFame = fame;
  if (ui::Main) ui::Main->showWearLuckyCharm(song);
}

void uiSongCard::btnDoPlaySong() {
  if (blocked()) return;
  gui::click();
  if (UILocation) {
    UILocation->isCurrentPlayingCard(self<uiSongCard>());
    UILocation->stopMainLoop();
  }
  if (Source)
    Source->Play();
  else
    loadAudio(true);
  gui::setActive(btnPlaySong, false);
  gui::setActive(btnStopSong, true);
}

void uiSongCard::btnDoStopSong() {
  if (blocked()) return;
  gui::click();
  if (UILocation) UILocation->playMainLoop();
  if (Source) Source->Stop();
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
}

// Only the audio goes; the card's own object is left in place.
void uiSongCard::destroy() { dropAudio(); }

// ---- the small panels ----

bool uiSongPanel::blocked() const { return UILocation && UILocation->MessageActive; }

void uiSongPanel::init(int _songId, eng::Ref<uiLocation> _uiLocation) {
  UILocation = _uiLocation;
  Song = GameSongs::getMusicData(_songId);
  songTitle = getText("txtSongTitle");
  unlockObjs = getObj("unlockObjects");
  lockObjs = getObj("lockObjects");
  btnPlaySong = getObj("btnPlaySong");
  btnStopSong = getObj("btnStopSong");
  txtEasy = getText("unlockObjects/txtEasy");
  txtMedium = getText("unlockObjects/txtMedium");
  txtHard = getText("unlockObjects/txtHard");
  txtExpert = getText("unlockObjects/txtExpert");
  txtCost = getText("unlockObjects/txtCost");
  txtRewardFame = getText("unlockObjects/txtRewardFame");
  txtRewardCash = getText("unlockObjects/txtRewardCash");
  // The lock part is looked up for every song, but filled only when a need is unmet.
  findLockPart(*this, *this, "lockObjects/");
  gui::setText(songTitle, Song ? Song->MusicTitle : "");
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
  if (!Song) return;
  if (legacy::needsMet(*Song).all()) {
    gui::setActive(unlockObjs, true);
    gui::setActive(lockObjs, false);
    songDifficulty(Song->DifficultyLevel);
    tour::setNumber(txtCost, Song->CostToPlay);
    // The panel shows the rewards stored in the song, while the card works them out for the chosen
    // difficulty.
    tour::setNumber(txtRewardFame, Song->RewardFame);
    tour::setNumber(txtRewardCash, Song->RewardCash);
  } else {
    gui::setActive(unlockObjs, false);
    gui::setActive(lockObjs, true);
    fillLockPart(*this, *Song);
  }
}

void uiSongPanel::songDifficulty(int _diff) {
  if (Song) Song->DifficultyLevel = _diff;
  const eng::Ref<eng::Text> labels[4] = {txtEasy, txtMedium, txtHard, txtExpert};
  // A level of 2 shows only txtMedium; a level outside 1 to 4 hides all four. The reward texts are
  // not touched here.
  for (int i = 0; i < 4; ++i)
    if (labels[i]) labels[i]->gameObject().setActive(i + 1 == _diff);
}

void uiSongPanel::btnChangeDifficulty() {
  if (blocked() || !UILocation) return;
  // The panel passes itself along, so the location knows which one the chosen difficulty is for.
  UILocation->shoxMsgChangeSongDiff(self<uiSongPanel>());
}

void uiSongPanel::btnPlay() {
  if (blocked() || !Song) return;
  if (!pay(*Song, UILocation)) return;
  // Held in a local so that the song outlives the panel's own reference across close. Its rewards
  // go on unchanged, unlike those of the card.
  auto song = Song;
  if (UILocation) UILocation->close();
  if (ui::Main) ui::Main->showWearLuckyCharm(song);
}

void uiSongPanel::btnDoPlaySong() {
  if (blocked() || !Song) return;
  // The location hears of the new preview before any sound starts, which is its chance to deal
  // with the one playing.
  if (UILocation) UILocation->isCurrentPlaying(self<uiSongPanel>());
  if (Source) {
    Source->Play();
  } else {
    eng::Ref<uiSongPanel> me = self<uiSongPanel>();
    // The panel loads its audio at the first preview and not in init; later previews reuse Source.
    legacy::loadPreview(*Song, &gameObject(), [me](eng::Ref<eng::Object> copy) {
      if (!me || me->AudioObject || !copy) {
        // A copy nobody can keep is destroyed here: either the panel has gone or it already holds
        // one. A failed load has no copy, so there is nothing to clean up.
        if (copy && (!me || me->AudioObject)) eng::destroy(copy.get());
        return;
      }
      me->AudioObject = copy;
      me->Source = copy->getComponent<eng::AudioSource>();
      // The visible stop button serves as the sign that the preview is still wanted. If the player
      // stopped it during the load, the copy is kept for next time but stays silent.
      if (me->Source && me->btnStopSong && me->btnStopSong->activeSelf()) me->Source->Play();
    });
  }
  gui::setActive(btnPlaySong, false);
  gui::setActive(btnStopSong, true);
}

void uiSongPanel::btnDoStopSong() {
  if (blocked()) return;
  if (Source) Source->Stop();
  // This change of buttons also cancels a preview that is still loading, since the callback looks
  // at the stop button before it plays.
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
}

void uiSongPanel::destroy() {
  if (AudioObject) eng::destroy(AudioObject.get());
  AudioObject = {};
  Source = {};
}

// ---- the lock-reason panel ----

void uiSongPanelLocked::init(int _songId) {
  Song = GameSongs::getMusicData(_songId);
  songTitle = getText("txtSongTitle");
  gui::setText(songTitle, Song ? Song->MusicTitle : "");
  lockObjs = getObj("lockObjects");
  // With every need met there is nothing to explain, so the lock part is neither looked up nor
  // filled.
  if (!Song || legacy::needsMet(*Song).all()) return;
  gui::setActive(lockObjs, true);
  findLockPart(*this, *this, "lockObjects/");
  fillLockPart(*this, *Song);
}

namespace {
// Handler names are plain strings tied to the methods; a renamed method keeps its old string until
// that is changed too.
eng::Class<uiSongCard> regCard("uiSongCard", [](eng::Class<uiSongCard>& c) {
  c.base<uiWidget>();
  c.handler("btnSetEasy", &uiSongCard::btnSetEasy);
  c.handler("btnSetNormal", &uiSongCard::btnSetNormal);
  c.handler("btnSetHard", &uiSongCard::btnSetHard);
  c.handler("btnSetExpert", &uiSongCard::btnSetExpert);
  c.handler("btnPlay", &uiSongCard::btnPlay);
  c.handler("btnDoPlaySong", &uiSongCard::btnDoPlaySong);
  c.handler("btnDoStopSong", &uiSongCard::btnDoStopSong);
});
eng::Class<uiSongPanel> regPanel("uiSongPanel", [](eng::Class<uiSongPanel>& c) {
  c.base<uiWidget>();
  c.handler("btnChangeDifficulty", &uiSongPanel::btnChangeDifficulty);
  c.handler("btnPlay", &uiSongPanel::btnPlay);
  c.handler("btnDoPlaySong", &uiSongPanel::btnDoPlaySong);
  c.handler("btnDoStopSong", &uiSongPanel::btnDoStopSong);
});
// No handlers are registered, as the lock-reason panel is filled once by init and takes no taps of
// its own here.
eng::Class<uiSongPanelLocked> regLocked("uiSongPanelLocked",
                                        [](eng::Class<uiSongPanelLocked>& c) { c.base<uiWidget>(); });
}  // namespace
