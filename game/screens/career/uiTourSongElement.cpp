/*
 * Shows the songs of a tournament location, with a lock state and an audio preview for each.
 * uiTourSongsCard::init hands one song id to each row, and the row looks the song up, sets its
 * marks and works out SongIsLocked, which getNbSongsLocked counts afterwards. A row loads its
 * preview on the first play and reuses it until destroy. While the location shows a message, the
 * row's buttons do nothing.
 */
#include "screens/career/uiTourSongElement.h"

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "screens/career/legacy/LegacyParts.h"
#include "screens/career/uiTournamentLocation.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/Widgets.h"

// Each need must be met, and the first unmet one locks the song. Without player data the song
// counts as locked.
bool uiTourSongElement::isLocked(const MusicData& s) {
  const PlayerData* p = GameAPI::player();
  if (!p) return true;
  if (p->FameLevel < s.FameLvlNeeded) return true;
  if (s.EquipmentTypeNeeded >= 1) {
    // A needed rank below 1 means no rank is asked for, and the equipment level is tested instead.
    // A type below 1 skips the equipment need altogether.
    bool met = s.EquipmentRankNeeded < 1 ? p->hasEquipmentLevel(s.EquipmentTypeNeeded, s.EquipementLevelNeeded)
                                         : p->hasEquipmentRank(s.EquipmentTypeNeeded, s.EquipmentRankNeeded);
    if (!met) return true;
  }
  if (s.BandMemberTypeNeeded >= 1) {
    // With no level asked for, the player must have the member with the given id; otherwise the
    // test goes by member type and level.
    bool met = s.BandMemberLvlNeeded < 1 ? p->hasBandMember(s.BandMemberIdNeeded)
                                         : p->hasBandMemberLevel(s.BandMemberTypeNeeded, s.BandMemberLvlNeeded);
    if (!met) return true;
  }
  return false;
}

void uiTourSongElement::init(int _songId, eng::Ref<uiTournamentLocation> _tourLocationUI) {
  Song = GameSongs::getMusicData(_songId);
  TourLocationUI = _tourLocationUI;
  eng::Object& o = gameObject();
  if (auto t = o.find("txtSongTitle")) songTitle = t->getComponent<eng::Text>();
  txtSongDiffEasy = o.find("txtSongDiffEasy");
  txtSongDiffMedium = o.find("txtSongDiffMedium");
  txtSongDiffHard = o.find("txtSongDiffHard");
  txtSongDiffExpert = o.find("txtSongDiffExpert");
  checkImg = o.find("check");
  lockImg = o.find("lock");
  btnPlaySong = o.find("btnPlaySong");
  btnStopSong = o.find("btnStopSong");
  btn_QuestionMark = o.find("btnQuestionMark");
  const eng::Ref<eng::Object> marks[4] = {txtSongDiffEasy, txtSongDiffMedium, txtSongDiffHard, txtSongDiffExpert};
  // Difficulty levels count from 1: level 2 lights only marks[1], the medium one. A missing song
  // lights none.
  for (int i = 0; i < 4; ++i) gui::setActive(marks[i], Song && Song->DifficultyLevel == i + 1);
  gui::setText(songTitle, Song ? Song->MusicTitle : "");
  // A song id that finds no song gives a locked row with an empty title.
  SongIsLocked = !Song || isLocked(*Song);
  gui::setActive(checkImg, !SongIsLocked);
  gui::setActive(lockImg, SongIsLocked);
  gui::setActive(btn_QuestionMark, SongIsLocked);
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
}

bool uiTourSongElement::blocked() const { return TourLocationUI && TourLocationUI->MessageActive; }

// The copy of the song's audio is made on the first play (from its music pack for a song that is not built
// in) and kept with the row.
void uiTourSongElement::btnDoPlaySong() {
  if (blocked() || !Song) return;
  if (TourLocationUI) TourLocationUI->isCurrentPlaying(self<uiTourSongElement>());
  if (Source) {
    Source->Play();
  } else {
    eng::Ref<uiTourSongElement> me = self<uiTourSongElement>();
    legacy::loadPreview(*Song, &gameObject(), [me](eng::Ref<eng::Object> copy) {
      // Until the first load ends, Source is empty, so play, stop and play again can start two
      // loads. The first copy to arrive is kept and a later one is destroyed, as is a copy that
      // arrives after the row is gone.
      if (!me || me->AudioObject || !copy) {
        if (copy && (!me || me->AudioObject)) eng::destroy(copy.get());
        return;
      }
      me->AudioObject = copy;
      me->Source = copy->getComponent<eng::AudioSource>();
      // A visible stop button means the player still wants the song. If it was stopped during the
      // load, the copy is kept but stays silent.
      if (me->Source && me->btnStopSong && me->btnStopSong->activeSelf()) me->Source->Play();
    });
  }
  gui::setActive(btnPlaySong, false);
  gui::setActive(btnStopSong, true);
  gui::click();
}

void uiTourSongElement::btnDoStopSong() {
  if (blocked()) return;
  // Before the preview has loaded there is nothing to stop; swapping the buttons below is what
  // keeps it from starting.
  if (Source) Source->Stop();
  gui::setActive(btnPlaySong, true);
  gui::setActive(btnStopSong, false);
  gui::click();
}

void uiTourSongElement::btnQuestionMark() {
  if (blocked() || !Song) return;
  if (TourLocationUI) TourLocationUI->showLockedMsg(Song->Id);
  gui::click();
}

void uiTourSongElement::destroy() {
  if (AudioObject) eng::destroy(AudioObject.get());
  // The refs are cleared along with the copy, so nothing here goes on pointing at a destroyed
  // object.
  AudioObject = {};
  Source = {};
  eng::destroy(&gameObject());
}

void uiTourSongsCard::init(std::shared_ptr<GameLocationData> _locData, eng::Ref<uiTournamentLocation> _uITourLoc) {
  LocationData = std::move(_locData);
  if (!LocationData) return;
  // Stops at the shorter list: five rows and three song ids set up three rows and leave the other
  // two untouched.
  for (size_t i = 0; i < Songs.size() && i < LocationData->MusicIds.size(); ++i)
    if (Songs[i]) Songs[i]->init(LocationData->MusicIds[i], _uITourLoc);
}

// Call it after init, which sets SongIsLocked. A row that never got a song keeps the default false
// and is not counted.
int uiTourSongsCard::getNbSongsLocked() const {
  int n = 0;
  for (const auto& s : Songs)
    if (s && s->SongIsLocked) ++n;
  return n;
}

void uiTourSongsCard::destroy() {
  for (auto& s : Songs)
    if (s) s->destroy();
}

namespace {
eng::Class<uiTourSongElement> reg("uiTourSongElement", [](eng::Class<uiTourSongElement>& c) {
  c.handler("btnDoPlaySong", &uiTourSongElement::btnDoPlaySong);
  c.handler("btnDoStopSong", &uiTourSongElement::btnDoStopSong);
  c.handler("btnQuestionMark", &uiTourSongElement::btnQuestionMark);
});
// Registers Songs by name as a field; the code here reads the list but never fills it.
eng::Class<uiTourSongsCard> regCard("uiTourSongsCard",
                                    [](eng::Class<uiTourSongsCard>& c) { c.field("Songs", &uiTourSongsCard::Songs); });
}  // namespace
