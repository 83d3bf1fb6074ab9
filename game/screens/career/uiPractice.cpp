/*
 * Lists the songs in pages for practice, open ones before locked ones, and starts the chosen one.
 * init() loads the row template and builds the rows through setSongsList(); the rows are given a
 * reference to this screen and their taps come back through its public methods. MsgActive is
 * raised when the difficulty picker or the locked-song box opens and lowered when either reports
 * back. CurrentPlayingSong and StoppedMainLoop keep track of the preview and the menu music, so
 * that btnClose() can stop the one and restart the other.
 */
#include "screens/career/uiPractice.h"

#include "catalogues/GameLocations.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "screens/career/uiChangeSongDifficulty.h"
#include "screens/career/uiSongListElement.h"
#include "screens/msgbox/uiMsgSongLocked.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
const char* const kList = "songsList";
}  // namespace

void uiPractice::init() {
  // Has to be loaded before setSongsList(), which adds no row without the template or the grid.
  SongElementAsset = eng::Resources::load("GUI/uiSongListElement");
  GridWithInstruments = getObj(std::string(kList) + "/gridWithElements");
  txtPlayerFame = getText("playerStatus/txtTotalFame");
  if (const PlayerData* p = GameAPI::player()) gui::setText(txtPlayerFame, eng::num::formatInt(p->FameLevel));
  StoppedMainLoop = false;
  MsgActive = false;
  // Set before setSongsList(), which ends by showing Pages.Page.
  Pages.Page = 0;
  setSongsList();
  setFullScreen();
  show();
  popIn();
}

// Rows can already be gone, hence the test. Clearing the list afterwards keeps later paging from
// touching destroyed rows.
void uiPractice::destroyRows() {
  for (auto& row : SongItems)
    if (row) row->destroy();
  SongItems.clear();
}

// Rebuilds all rows from the catalogue and stays on the current page, so it can be called again
// after the profile changes.
void uiPractice::setSongsList() {
  destroyRows();
  const PlayerData* p = GameAPI::player();
  // Two lists keep the location order inside each part: with A locked, B open, C locked and D open
  // the rows come out as B, D, A, C. Without a player every song counts as open.
  std::vector<std::shared_ptr<MusicData>> unlocked, locked;
  for (const auto& s : GameLocations::getAllSongsOrderedByLoc()) {
    if (!s) continue;
    (p && p->isSongLocked(*s) ? locked : unlocked).push_back(s);
  }
  // A row that cannot be created, or has no uiSongListElement, is left out of SongItems, so the
  // other songs still appear.
  auto add = [&](const std::shared_ptr<MusicData>& s, bool isLocked) {
    if (!SongElementAsset || !GridWithInstruments) return;
    auto o = eng::Resources::instantiate(*SongElementAsset, GridWithInstruments.get());
    if (!o) return;
    o->name = "song" + eng::num::formatInt(s->Id);
    o->transform.localScale = {1, 1, 1};
    auto row = o->getComponent<uiSongListElement>();
    if (!row) return;
    row->init(s, self<uiPractice>(), isLocked);
    SongItems.push_back(row);
  };
  for (const auto& s : unlocked) add(s, false);
  for (const auto& s : locked) add(s, true);
  ListSet = true;
  showPage(Pages.Page);
}

// Pages.show() gets the rows that still exist and the page number as asked for; the buttons pass
// Page - 1 or Page + 1 without checking the ends, so the first page asks for -1.
void uiPractice::showPage(int page) {
  std::vector<eng::Object*> rows;
  for (const auto& r : SongItems)
    if (r) rows.push_back(&r->gameObject());
  Pages.show(page, rows, *this, kList);
}

void uiPractice::btnPrevPage() {
  if (MsgActive) return;
  gui::click();
  showPage(Pages.Page - 1);
}

void uiPractice::btnNextPage() {
  if (MsgActive) return;
  gui::click();
  showPage(Pages.Page + 1);
}

void uiPractice::show() { gameObject().setActive(true); }
void uiPractice::hide() { gameObject().setActive(false); }

// Before the very first practice song the how-to-play comes in between; it plays the song when it closes.
void uiPractice::goPlayPractice(std::shared_ptr<MusicData> _data) {
  if (MsgActive) return;
  destroyRows();
  PlayerData* p = GameAPI::player();
  if (!p || p->ShowedTutorial) {
    if (ui::Main) ui::Main->playPractice(std::move(_data));
    return;
  }
  showTutorial(std::move(_data));
  hide();
}

// The flag is saved as the popup opens, so it never shows again even if the game stops while it is up.
void uiPractice::showTutorial(std::shared_ptr<MusicData> _data) {
  auto tutorial = uiTutorial::activate();
  Tutorial = tutorial;
  if (PlayerData* p = GameAPI::player()) p->showed_tutorial();
  // The early return matters: _data is moved into the tutorial here and must not be moved again
  // below. If the popup cannot be opened, the song starts directly instead of leaving the player
  // stuck.
  if (tutorial) {
    tutorial->init(std::move(_data), self<uiPractice>(), {});
    return;
  }
  eng::Log::write("no screen uiTutorial");
  if (ui::Main) ui::Main->playPractice(std::move(_data));
}

// The row is remembered because the picker answers later with just a number, which
// songDifficulty() passes on to that row. MsgActive is raised after the picker is known to exist;
// raised earlier, a missing picker would leave the screen deaf to taps.
void uiPractice::shoxMsgChangeSongDiff(eng::Ref<uiSongListElement> _sle) {
  if (MsgActive || !_sle) return;
  if (!UIChangeSongDiff) UIChangeSongDiff = uiChangeSongDifficulty::activate();
  if (!UIChangeSongDiff) return;
  CurSongListElementChangeDiff = _sle;
  UIChangeSongDiff->init(self<uiPractice>(), _sle->Data);
  MsgActive = true;
  hide();
}

void uiPractice::songDifficulty(int _diff) {
  MsgActive = false;
  if (CurSongListElementChangeDiff) CurSongListElementChangeDiff->songDifficulty(_diff);
}

// The box is created on first use and kept for the next locked song. As with the picker, MsgActive
// goes up only once there is a box that can lower it through doneLockedMsg().
void uiPractice::showLockedMsg(int _songId) {
  if (MsgActive) return;
  if (!MsgSongLocked) MsgSongLocked = uiMsgSongLocked::activate();
  if (!MsgSongLocked) return;
  MsgActive = true;
  MsgSongLocked->init(_songId, self<uiPractice>(), {});
}

void uiPractice::doneLockedMsg() { MsgActive = false; }

// Keeps one preview at a time: another row that is still active is stopped before _cps takes its
// place. The same row is not stopped, so it may report itself again.
void uiPractice::isCurrentPlaying(eng::Ref<uiSongListElement> _cps) {
  if (CurrentPlayingSong && CurrentPlayingSong->active && !(CurrentPlayingSong == _cps)) stopCurrentPlaying();
  CurrentPlayingSong = _cps;
}

void uiPractice::stopCurrentPlaying() {
  if (CurrentPlayingSong) CurrentPlayingSong->btnDoStopSong();
}

// The flag makes repeated calls harmless until playMainLoop() clears it, and tells btnClose() that
// the loop must be brought back.
void uiPractice::stopMainLoop() {
  if (StoppedMainLoop) return;
  StoppedMainLoop = true;
  if (ui::Main) ui::Main->stopLoop();
}

void uiPractice::playMainLoop() {
  StoppedMainLoop = false;
  if (!ui::Main) return;
  ui::Main->playLoop();
}

void uiPractice::btnClose() {
  if (MsgActive) return;
  gui::click();
  // Must come before destroyRows(), since the preview is stopped through its row.
  stopCurrentPlaying();
  destroyRows();
  if (StoppedMainLoop) playMainLoop();
  if (ui::Main) ui::Main->refreshMainMenu();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiPractice> reg("uiPractice", [](eng::Class<uiPractice>& c) {
  c.base<uiWidget>();
  // RowsPerPage sits inside Pages and not on the screen itself, so it is set through a function
  // instead of a plain field. The cast to a reference throws if the component is of another class.
  c.custom("RowsPerPage", [](eng::Component& p, const eng::Json& j, eng::Instantiation&) {
    dynamic_cast<uiPractice&>(p).Pages.RowsPerPage = j.get<int>();
  });
  c.handler("btnClose", &uiPractice::btnClose);
  c.handler("btnPrevPage", &uiPractice::btnPrevPage);
  c.handler("btnNextPage", &uiPractice::btnNextPage);
});
}  // namespace
