/*
 * Compares a song's requirements with the player's progress and shows what is needed. The init
 * variants store the opening screen, let setFields look up the song and fill the box, then pop it
 * in. setFields finds the children first, hides the optional ones, and switches on those that the
 * song's instrument or member requirement uses. btnClose hands back to one stored screen and
 * destroys the box.
 */
#include "screens/msgbox/uiMsgSongLocked.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameSongs.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
// Both paths end in a slash, so findChildren can append a child's name directly.
const char* const kAction = "lockObjects/actionNeededObjs/";
const char* const kFame = "lockObjects/fameNeededObjs/";

// By instrument type 1 to 3: the name after a named instrument, the words after a rank.
const char* const kNamedInstrument[] = {" guitar", " bass", " drum set"};
const char* const kRankInstrument[] = {" guitar", " bass", " drums set"};
// By role 1 to 4, before the level.
const char* const kRoleLevel[] = {"Singer level ", "guitarrist Level ", "bassist Level ", "drummer Level "};

using gui::setText;

// An id outside the list yields an empty name instead of reading past the end. That string is
// static because the function returns a reference, which must outlive the call.
const std::string& spriteAt(const std::vector<std::string>& list, int id) {
  static const std::string none;
  return id >= 0 && id < static_cast<int>(list.size()) ? list[id] : none;
}

// The fame group is placed by its local position; a group with a rectangle layout is placed by its anchor.
void place(const eng::Ref<eng::Object>& o, float x, float y) {
  // A missing group is skipped, so callers need not test for it.
  if (!o) return;
  o->transform.localPosition = {x, y, 0};
  if (o->transform.isRect) o->transform.anchoredPosition = {x, y};
}
}  // namespace

// Serves two openers at once; btnClose looks at the practice screen before the tournament
// location.
void uiMsgSongLocked::init(int _songId, eng::Ref<uiWidget> _uiPractice, eng::Ref<uiWidget> _uiTourLoc) {
  UIPractice = _uiPractice;
  UITourLoc = _uiTourLoc;
  setFields(_songId);
  popIn();
}

void uiMsgSongLocked::init2(int _songId, eng::Ref<uiWidget> _uiLocAllSongs) {
  UILocAllSongs = _uiLocAllSongs;
  setFields(_songId);
  popIn();
}

void uiMsgSongLocked::init3(int _songId, eng::Ref<uiWidget> _uiLocDuelTour) {
  UILocDuelTour = _uiLocDuelTour;
  setFields(_songId);
  popIn();
}

void uiMsgSongLocked::findChildren() {
  const std::string a = kAction, f = kFame;
  songTitle = getText("txtSongTitle");
  txtFameNeeded = getText(f + "txtFameNeeded");
  txtActionTitle = getText(a + "txtActionTitle");
  txtAction = getText(a + "txtAction");
  txtBandMemberEquipName = getText(a + "txtBandMemberName");
  bandMemberNeededImg = getImage(a + "bandMemberNeededImg");
  guitarNeededImg = getImage(a + "guitarNeededImg");
  bassNeededImg = getImage(a + "bassNeededImg");
  drumNeededImg = getImage(a + "drumNeededImg");
  lockObjs = getObj("lockObjects");
  fameNeededObjs = getObj("lockObjects/fameNeededObjs");
  actionNeededObjs = getObj("lockObjects/actionNeededObjs");
  checkFame = getObj(f + "checkFame");
  checkAction = getObj(a + "checkAction");
}

void uiMsgSongLocked::setFields(int _songId) {
  Song = GameSongs::getMusicData(_songId);
  findChildren();
  // For an unknown song the children are left as they were, and the init variants still pop the
  // box in.
  if (!Song) return;
  const MusicData& s = *Song;
  const PlayerData* p = GameAPI::player();
  setText(songTitle, s.MusicTitle);
  // Everything optional starts hidden, so the blocks below only have to show what this song needs,
  // and nothing remains from an earlier call.
  gui::setActive(txtActionTitle, false);
  gui::setActive(txtAction, false);
  gui::setActive(checkAction, false);
  gui::setActive(txtBandMemberEquipName, false);
  for (const auto* img : {&bandMemberNeededImg, &guitarNeededImg, &bassNeededImg, &drumNeededImg})
    gui::setActive(*img, false);

  // A type below 1 means no instrument is needed. Otherwise a rank below 1 asks for one particular
  // instrument by id, and a higher rank asks by type and rank: type 2 with rank 3 checks
  // hasEquipmentRank(2, 3). Without player data a requirement counts as unmet.
  bool instrumentMet =
      s.EquipmentTypeNeeded < 1 ||
      (p && (s.EquipmentRankNeeded < 1 ? p->hasEquipment(s.EquipmentTypeNeeded, s.EquipementIdNeeded)
                                       : p->hasEquipmentRank(s.EquipmentTypeNeeded, s.EquipmentRankNeeded)));
  // The same scheme for members: a level below 1 asks for one member by id alone, a higher one for
  // the role at that level.
  bool memberMet =
      s.BandMemberTypeNeeded < 1 ||
      (p && (s.BandMemberLvlNeeded < 1 ? p->hasBandMember(s.BandMemberIdNeeded)
                                       : p->hasBandMemberLevel(s.BandMemberTypeNeeded, s.BandMemberLvlNeeded)));
  // With nothing left to rent, hire or upgrade, the fame group stands alone at x 0; otherwise it
  // moves to -250 beside the action group.
  if (instrumentMet && memberMet) {
    place(fameNeededObjs, 0, -145);
    gui::setActive(actionNeededObjs, false);
  } else {
    place(fameNeededObjs, -250, -145);
    gui::setActive(actionNeededObjs, true);
  }

  setText(txtFameNeeded, eng::num::formatInt(s.FameLvlNeeded));
  // Missing player data counts as fame 0, so the tick then shows only for a song that needs no
  // fame.
  gui::setActive(checkFame, (p ? p->FameLevel : 0) >= s.FameLvlNeeded);

  if (s.EquipmentTypeNeeded > 0) {
    int type = s.EquipmentTypeNeeded;
    // kRankInstrument has three entries; a type above 3 shows the rank without an instrument name.
    bool known = type <= 3;
    if (s.EquipmentRankNeeded < 1) {
      // Without a catalogue row the name and icon stay hidden, while the title and tick below are
      // still set.
      if (EquipmentRow e = GameEquipment::getEquipment(type, s.EquipementIdNeeded)) {
        // Both arrays follow the type order, so type - 1 picks a matching pair: type 2 gives the
        // bass icons and the bass image.
        const std::vector<std::string>* lists[] = {&GuitarsIconSpriteList, &BassesIconSpriteList, &DrumsIconSpriteList};
        const eng::Ref<eng::Image>* images[] = {&guitarNeededImg, &bassNeededImg, &drumNeededImg};
        setText(txtBandMemberEquipName, e->Name + kNamedInstrument[type - 1]);
        if (const eng::Ref<eng::Image>& img = *images[type - 1]) img->sprite = spriteAt(*lists[type - 1], e->Id);
        gui::setActive(*images[type - 1], true);
        gui::setActive(txtBandMemberEquipName, true);
      }
    } else {
      // Rank 2 of type 2 reads "Rank 2 bass".
      setText(txtAction,
              "Rank " + eng::num::formatInt(s.EquipmentRankNeeded) + (known ? kRankInstrument[type - 1] : ""));
      gui::setActive(txtAction, true);
    }
    setText(txtActionTitle, "Rent");
    gui::setActive(txtActionTitle, true);
    // The tick follows the instrument alone, so it can show while the member is still missing.
    gui::setActive(checkAction, instrumentMet);
  }

  // This block runs second and writes the same title and tick as the instrument block, so for a
  // song that asks for both, the member's title and tick are the ones that remain.
  if (s.BandMemberTypeNeeded >= 1) {
    if (s.BandMemberLvlNeeded < 1) {
      if (BandMemberRow m = GameBandMembers::getMember(s.BandMemberIdNeeded)) {
        setText(txtBandMemberEquipName, m->Name);
        gui::setActive(txtBandMemberEquipName, true);
        if (bandMemberNeededImg) bandMemberNeededImg->sprite = spriteAt(BandMembersIconSpriteList, m->Id);
        gui::setActive(bandMemberNeededImg, true);
      }
      setText(txtActionTitle, "Hire");
    } else {
      int role = s.BandMemberTypeNeeded;
      // Role 4 at level 3 reads "drummer Level 3"; a role above 4 has no entry in kRoleLevel and
      // shows the number alone.
      setText(txtAction,
              std::string(role <= 4 ? kRoleLevel[role - 1] : "") + eng::num::formatInt(s.BandMemberLvlNeeded));
      setText(txtActionTitle, "Upgrade");
      gui::setActive(txtAction, true);
    }
    gui::setActive(txtActionTitle, true);
    gui::setActive(checkAction, memberMet);
  }
}

void uiMsgSongLocked::btnClose() {
  eng::Log::write("tryClose");
  gui::click();
  // The first set reference decides, even if no caller is found behind it. The practice screen
  // just has its flag cleared; the others get doneLockedMsg.
  if (UILocAllSongs) {
    if (uiMsgCaller* c = msgbox::caller(UILocAllSongs)) c->doneLockedMsg();
  } else if (UIPractice) {
    if (uiMsgCaller* c = msgbox::caller(UIPractice)) c->MsgActive = false;
  } else if (UILocDuelTour) {
    if (uiMsgCaller* c = msgbox::caller(UILocDuelTour)) c->doneLockedMsg();
  } else if (uiMsgCaller* c = msgbox::caller(UITourLoc)) {
    c->doneLockedMsg();
  }
  eng::destroy(&gameObject());
}

void uiMsgSongLocked::hide() { gameObject().setActive(false); }

namespace {
eng::Class<uiMsgSongLocked> reg("uiMsgSongLocked", [](eng::Class<uiMsgSongLocked>& c) {
  c.base<uiWidget>();
  c.field("BandMembersIconSpriteList", &uiMsgSongLocked::BandMembersIconSpriteList);
  c.field("GuitarsIconSpriteList", &uiMsgSongLocked::GuitarsIconSpriteList);
  c.field("BassesIconSpriteList", &uiMsgSongLocked::BassesIconSpriteList);
  c.field("DrumsIconSpriteList", &uiMsgSongLocked::DrumsIconSpriteList);
  c.handler("btnClose", &uiMsgSongLocked::btnClose);
});
}  // namespace
