/*
 * Tells the player how a quest stands and leads on to its reward. init() decides whether the quest
 * is ready and shows either the collect button or the lock view; for a song quest not yet met,
 * setFields() fills that view from the song's needs and the player's profile. ParentId names the
 * screen that opened the box: btnClose() wakes that screen again, while btnCollect() keeps it
 * hidden and passes ParentId on to the collect box.
 */
#include "screens/career/uiQuestProgress.h"

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameSongs.h"
#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiCollectReward.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "stage/uiSceneBg.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
// In ParentId order, equipment first and band members second; the order decides which screen is
// handed back.
constexpr msgbox::ScreenField kParents[] = {FlowScreen::Equipment, FlowScreen::BandMembers};
// Path prefixes for child lookups; the closing slash is needed because names are appended
// directly.
const char* const kAction = "lockObjects/actionNeededObjs/";
const char* const kFame = "lockObjects/fameNeededObjs/";

// By instrument type 1 to 3: after a rank, and before a level.
const char* const kRankInstrument[] = {" guitar", " bass", " drums"};
// The trailing space separates the words from the number, while kRankInstrument has a leading one
// because its number comes first.
const char* const kInstrumentLevel[] = {"guitar level ", "bass level ", "drums level "};
// By role 1 to 4, before the level.
const char* const kRoleLevel[] = {"Singer level ", "guitarrist Level ", "bassist Level ", "drummer Level "};

// Where the fame need stands in the needs view: alone in the middle, or on the left of the instrument or
// member need (the template raises the view, so this is the lower part of the box).
constexpr float kFameAloneX = 0, kFameBesideX = -250, kNeedsY = -250;

// An object with a rect also carries an anchored position, so both are set to the same point.
void place(const eng::Ref<eng::Object>& o, float x, float y) {
  if (!o) return;
  o->transform.localPosition = {x, y, 0};
  if (o->transform.isRect) o->transform.anchoredPosition = {x, y};
}
}  // namespace

// Must run before anything is shown or hidden, because the rest of the box works on these
// references.
void uiQuestProgress::findChildren() {
  const std::string a = kAction, f = kFame;
  txtQuestDescription = getText("txtQuestDescription");
  txtQuestState = getText("txtQuestState");
  txtActionTitle = getText(a + "txtActionTitle");
  txtAction = getText(a + "txtAction");
  txtBandMemberName = getText(a + "txtBandMemberName");
  bandMemberNeededImg = getImage(a + "bandMemberNeededImg");
  txtFameNeeded = getText(f + "txtFameNeeded");
  lockObjs = getObj("lockObjects");
  fameNeededObjs = getObj("lockObjects/fameNeededObjs");
  actionNeededObjs = getObj("lockObjects/actionNeededObjs");
  checkFame = getObj(f + "checkFame");
  checkAction = getObj(a + "checkAction");
  collectBtn = getObj("btnCollect");
}

// A null quest is accepted: the description is empty, nothing is ready and the lock view is shown.
void uiQuestProgress::init(std::shared_ptr<QuestData> _quest, int _parentId) {
  ParentId = _parentId;
  Quest = std::move(_quest);
  findChildren();
  gui::setActive(collectBtn, false);
  gui::setActive(lockObjs, false);
  gui::setText(txtQuestDescription, Quest ? Quest->Description : std::string());
  bool ready = false;
  if (Quest) {
    switch (Quest->Type) {
      // A song quest asks the catalogue at this moment instead of using ReadyToCollect, so it
      // reflects what the player has just bought or hired.
      case 5:
        ready = GameSongs::isSongUnlocked(Quest->SongId);
        if (!ready) {
          setFields(Quest->SongId);
          gui::setText(txtQuestState, "Almost completed !!");
        }
        break;
      // These kinds rely on the flag already stored on the quest. Any type not listed stays not
      // ready.
      case 7:
      case 8:
      case 9:
      case 10:
        ready = Quest->ReadyToCollect;
        break;
      default:
        break;
    }
  }
  if (ready) {
    gui::setActive(collectBtn, true);
    gui::setText(txtQuestState, "Completed !!");
  } else {
    gui::setActive(lockObjs, true);
  }
  gameObject().setActive(true);
  popIn();
}

// The fame need has its own texts, while the instrument and member needs share one set. Everything
// shared is hidden first, then each block turns on what it uses, so nothing is left over from the
// template.
void uiQuestProgress::setFields(int _songId) {
  auto song = GameSongs::getMusicData(_songId);
  if (!song) return;
  const MusicData& s = *song;
  const PlayerData* p = GameAPI::player();
  gui::setActive(txtActionTitle, false);
  gui::setActive(txtAction, false);
  gui::setActive(txtBandMemberName, false);
  gui::setActive(bandMemberNeededImg, false);
  gui::setActive(checkAction, false);

  // A type below 1 means no instrument is needed, which counts as met. A rank of 1 or more takes
  // precedence over the level, and without a player any need is unmet. For type 2, rank 0 and
  // level 4 the test is hasEquipmentLevel(2, 4).
  bool instrumentMet =
      s.EquipmentTypeNeeded < 1 ||
      (p && (s.EquipmentRankNeeded >= 1 ? p->hasEquipmentRank(s.EquipmentTypeNeeded, s.EquipmentRankNeeded)
                                        : p->hasEquipmentLevel(s.EquipmentTypeNeeded, s.EquipementLevelNeeded)));
  // Same pattern for members: a level of 1 or more asks for that level in the role, otherwise one
  // particular member must be in the band.
  bool memberMet =
      s.BandMemberTypeNeeded < 1 ||
      (p && (s.BandMemberLvlNeeded >= 1 ? p->hasBandMemberLevel(s.BandMemberTypeNeeded, s.BandMemberLvlNeeded)
                                        : p->hasBandMember(s.BandMemberIdNeeded)));
  // With no instrument or member outstanding, fame moves to the middle and the whole action group
  // is hidden, whatever the blocks below write into it.
  if (instrumentMet && memberMet) {
    place(fameNeededObjs, kFameAloneX, kNeedsY);
    gui::setActive(actionNeededObjs, false);
  } else {
    place(fameNeededObjs, kFameBesideX, kNeedsY);
    gui::setActive(actionNeededObjs, true);
  }
  gui::setText(txtFameNeeded, eng::num::formatInt(s.FameLvlNeeded));
  // Without a player fame counts as 0. Reaching the needed level exactly is enough.
  gui::setActive(checkFame, (p ? p->FameLevel : 0) >= s.FameLvlNeeded);

  // Follows the same rank-before-level choice as instrumentMet, so text and check mark agree. Type
  // 2 with rank 3 gives "Buy" and "Rank 3 bass"; with rank 0 and level 4 it gives "Upgrade" and
  // "bass level 4".
  if (int type = s.EquipmentTypeNeeded; type >= 1 && type <= 3) {
    if (s.EquipmentRankNeeded >= 1) {
      gui::setText(txtAction, "Rank " + eng::num::formatInt(s.EquipmentRankNeeded) + kRankInstrument[type - 1]);
      gui::setText(txtActionTitle, "Buy");
    } else {
      gui::setText(txtAction, kInstrumentLevel[type - 1] + eng::num::formatInt(s.EquipementLevelNeeded));
      gui::setText(txtActionTitle, "Upgrade");
    }
    gui::setActive(txtAction, true);
    gui::setActive(txtActionTitle, true);
    gui::setActive(checkAction, instrumentMet);
  }

  // Runs after the instrument block and writes to the same texts, so for a song with both needs
  // the member's title and check mark are the ones that remain.
  if (int role = s.BandMemberTypeNeeded; role >= 1 && role <= 4) {
    if (s.BandMemberLvlNeeded < 1) {
      if (auto m = GameBandMembers::getMember(s.BandMemberIdNeeded)) {
        gui::setText(txtBandMemberName, m->Name);
        if (bandMemberNeededImg) bandMemberNeededImg->sprite = "Sprites/Members/" + eng::num::formatInt(m->Id);
      }
      // A hire shows the member's name and picture in place of the action line, which the
      // instrument block may have turned on.
      gui::setActive(txtAction, false);
      gui::setActive(txtBandMemberName, true);
      gui::setActive(bandMemberNeededImg, true);
      gui::setText(txtActionTitle, "Hire");
    } else {
      gui::setText(txtAction, kRoleLevel[role - 1] + eng::num::formatInt(s.BandMemberLvlNeeded));
      gui::setText(txtActionTitle, "Upgrade");
      gui::setActive(txtAction, true);
    }
    gui::setActive(txtActionTitle, true);
    gui::setActive(checkAction, memberMet);
  }
}

void uiQuestProgress::btnClose() {
  gui::click();
  // The opening screen is released and shown before this box goes. A ParentId with no matching
  // screen just closes the box.
  if (uiMsgCaller* screen = msgbox::mainScreenByParent(ParentId, kParents)) {
    screen->deactivateMsg();
    screen->show();
  }
  popOut(false, nullptr);
}

// The collect box takes over: it pays and hands back to the opening screen when it closes.
void uiQuestProgress::btnCollect() {
  if (!CollectReward) CollectReward = uiCollectReward::activate();
  // The screen is hidden but not released with deactivateMsg(), since it still has to wait for the
  // collect box.
  if (uiMsgCaller* screen = msgbox::mainScreenByParent(ParentId, kParents)) screen->hide();
  sceneBg::setBackdrop(sceneBg::kScreenBg);
  if (CollectReward) CollectReward->init2(Quest, ParentId);
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiQuestProgress> reg("uiQuestProgress", [](eng::Class<uiQuestProgress>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiQuestProgress::btnClose);
  c.handler("btnCollect", &uiQuestProgress::btnCollect);
});
}  // namespace
