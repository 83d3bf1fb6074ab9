#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "core/BackgroundLoader.h"
#include "engine/sys/Prefs.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "screens/career/uiPractice.h"
#include "screens/career/uiSongListElement.h"
#include "screens/menus/uiMainMenu.h"
#include "tests/game/screens/career/CareerFixture.h"

using namespace eng;

namespace {

const std::string kList = "uiPractice/songsList";

std::string row(int songId) { return kList + "/gridWithElements/song" + std::to_string(songId); }

class Practice : public rdtest::CareerTest {
 protected:
  void openPractice() {
    ASSERT_TRUE(press("uiMainMenu/btnPractice"));
    settle();
    ASSERT_TRUE(opened("uiPractice"));
    EXPECT_TRUE(tidy());
  }
  // The song engine has the song running, for practice: no opponent.
  static void expectPracticeRunning(const std::shared_ptr<MusicData>& song) {
    ASSERT_TRUE(Headless::stepUntil([] { return Game::songManager->Active; }, 1.0f / 60, 600));
    auto& e = *Game::songManager;
    EXPECT_EQ(e.Data, song);
    EXPECT_TRUE(e.IsPractice);
    EXPECT_FALSE(e.Opponent);
    ASSERT_TRUE(e.Source && e.Source->clip);
    EXPECT_FALSE(opened("uiPractice"));
    EXPECT_FALSE(opened("uiMainMenu"));
  }
  // Out of the song the way its pause box leaves it.
  void leaveSong() {
    uiInGame::Instance->quitGame();  // as the pause box's yes does
    settle();
    ASSERT_TRUE(opened("uiMainMenu"));
  }
  static std::vector<int> rowIds() {
    std::vector<int> ids;
    for (const auto& r : uiPractice::Instance->SongItems) ids.push_back(r->Data->Id);
    return ids;
  }
};

// While the menu waits for the pack of the farthest location reached, practice waits with the other buttons;
// once the packs are stored it plays a song of a pack at each level of the picker; nothing is paid, no play
// of a contract is spent, and the level stays on the song for the practice button.
TEST_F(Practice, OnceThePacksAreStoredASongPlaysAtEachLevelForNothing) {
  hireStartingBand();
  p->FameLevel = GameLocations::getLocation(2)->FameLvlNeeded;
  for (int n : {1, 2}) Game::setMusicBundle(n, nullptr);
  m->showMainMenu(false);
  settle();
  ASSERT_FALSE(uiMainMenu::Instance->doneDownload);
  ASSERT_TRUE(opened("uiMainMenu/downloadingMusic"));
  ASSERT_FALSE(opened("uiMainMenu/btnPlay"));
  EXPECT_FALSE(press("uiMainMenu/btnPractice"));
  storePack(1);
  storePack(2);
  settle();
  ASSERT_TRUE(uiMainMenu::Instance->doneDownload);
  std::shared_ptr<MusicData> song;
  for (int id : GameLocations::getLocation(1)->MusicIds)
    if (auto s = GameSongs::getMusicData(id); s && !p->isSongLocked(*s)) {
      song = s;
      break;
    }
  ASSERT_TRUE(song);
  ASSERT_EQ(song->AssetBundleId, 1);
  const int cash = p->Cash;
  const auto plays = playsLeft();

  const char* levels[] = {"btnEasy", "btnMedium", "btnHard", "btnExpert"};
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE(levels[d - 1]);
    openPractice();
    ASSERT_TRUE(pageTo(kList, "song" + std::to_string(song->Id)));
    ASSERT_TRUE(press(row(song->Id) + "/btnChangeDiff"));
    settle();
    ASSERT_TRUE(opened("uiChangeSongDifficulty"));
    EXPECT_EQ(shown("uiChangeSongDifficulty/txtSongTitle"), song->MusicTitle);
    EXPECT_TRUE(tidy());
    ASSERT_TRUE(press(std::string("uiChangeSongDifficulty/") + levels[d - 1]));
    expectPracticeRunning(song);
    EXPECT_EQ(song->DifficultyLevel, d);
    leaveSong();
  }
  openPractice();
  ASSERT_TRUE(pageTo(kList, "song" + std::to_string(song->Id)));
  ASSERT_TRUE(press(row(song->Id) + "/btnPlay"));
  expectPracticeRunning(song);
  EXPECT_EQ(song->DifficultyLevel, 4);
  leaveSong();

  EXPECT_EQ(p->Cash, cash);
  EXPECT_EQ(playsLeft(), plays);
}

// Playable songs first, then the locked ones, each group in location order; a locked row shows the lock and
// the why-locked buttons, and keeps a preview only for a song built into the game.
TEST_F(Practice, PlayableSongsComeFirstAndALockedRowPreviewsOnlyABuiltInSong) {
  p->FameLevel = GameLocations::getLocation(1)->FameLvlNeeded;
  openPractice();
  std::vector<int> unlocked, locked;
  for (const auto& s : GameLocations::getAllSongsOrderedByLoc())
    (p->isSongLocked(*s) ? locked : unlocked).push_back(s->Id);
  ASSERT_FALSE(locked.empty());
  std::vector<int> expected = unlocked;
  expected.insert(expected.end(), locked.begin(), locked.end());
  EXPECT_EQ(rowIds(), expected);
  EXPECT_EQ(expected.size(), 50u);

  // Rows off the page on show are inactive: their parts are read by their own flags.
  auto on = [](const Ref<Object>& o) { return o && o->activeSelf(); };
  for (const auto& r : uiPractice::Instance->SongItems) {
    int id = r->Data->Id;
    SCOPED_TRACE(id);
    bool isLocked = std::find(locked.begin(), locked.end(), id) != locked.end();
    EXPECT_EQ(on(r->btnPlay), !isLocked);
    EXPECT_EQ(on(r->btn_ChangeDiff), !isLocked);
    EXPECT_EQ(on(r->txtLocked), isLocked);
    EXPECT_EQ(on(r->btn_QuestionMark) && on(r->btn_QuestionMark2), isLocked);
    EXPECT_EQ(on(r->btnPlaySong), !isLocked || SongManager::isBuiltInSong(id));
    EXPECT_FALSE(on(r->btnStopSong));
    EXPECT_FALSE(on(r->txtLoading));
  }
  // The list goes page by page; every page stays tidy.
  for (int page = 1; opened(kList + "/btnNextPage"); ++page) {
    ASSERT_TRUE(press(kList + "/btnNextPage"));
    EXPECT_TRUE(tidy()) << "page " << page;
  }
  EXPECT_EQ(uiPractice::Instance->Pages.Page + 1, uiPractice::Instance->Pages.pageCount(50));
}

// One preview at a time: the stop button comes 3 s after the tap although the music starts at once; a second
// tap on a loading row only clicks; another row's preview stops the first; stopping brings the menu music
// back, and so does closing the list while a preview plays.
TEST_F(Practice, APreviewPlaysOneAtATimeAndTheMenuMusicComesBackAfterIt) {
  openPractice();
  std::vector<int> builtIn;
  for (int id : rowIds())
    if (SongManager::isBuiltInSong(id) && opened(row(id) + "/btnPlaySong")) builtIn.push_back(id);
  ASSERT_GE(builtIn.size(), 2u);
  const int a = builtIn[0], b = builtIn[1];
  auto rowOf = [](int id) {
    for (const auto& r : uiPractice::Instance->SongItems)
      if (r->Data->Id == id) return r;
    return Ref<uiSongListElement>();
  };
  ASSERT_TRUE(m->CurLoop && m->CurLoop->isPlaying());

  ASSERT_TRUE(press(row(a) + "/btnPlaySong"));
  EXPECT_TRUE(opened(row(a) + "/txtLoading"));
  settle(0.5f);
  auto ra = rowOf(a);
  ASSERT_TRUE(ra->Source && ra->Source->isPlaying());
  EXPECT_FALSE(m->CurLoop->isPlaying());
  EXPECT_FALSE(opened(row(a) + "/btnStopSong"));
  settle(2.6f);
  EXPECT_TRUE(opened(row(a) + "/btnStopSong"));
  EXPECT_FALSE(opened(row(a) + "/txtLoading"));

  ASSERT_TRUE(press(row(b) + "/btnPlaySong"));
  settle(0.5f);
  auto rb = rowOf(b);
  ASSERT_TRUE(rb->Source && rb->Source->isPlaying());
  EXPECT_FALSE(ra->Source);
  EXPECT_TRUE(opened(row(a) + "/btnPlaySong"));
  EXPECT_FALSE(m->CurLoop && m->CurLoop->isPlaying());
  settle(3);
  ASSERT_TRUE(press(row(b) + "/btnStopSong"));
  EXPECT_FALSE(rb->Source);
  EXPECT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
  EXPECT_TRUE(opened(row(b) + "/btnPlaySong"));

  // Closing in the middle of a preview stops it and a menu loop plays; the menu comes back.
  ASSERT_TRUE(press(row(a) + "/btnPlaySong"));
  settle(0.5f);
  ASSERT_TRUE(rowOf(a)->Source);
  auto source = rowOf(a)->Source.pin();
  ASSERT_TRUE(press("uiPractice/btnClose"));
  settle();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(m->CurLoop && m->CurLoop->isPlaying());
  EXPECT_TRUE(opened("uiMainMenu"));
  EXPECT_FALSE(exists("uiPractice"));
  // The closed screen is gone; the next opening makes a new one.
  auto closed = m->Practice;
  openPractice();
  EXPECT_TRUE(m->Practice && !(m->Practice == closed));
}

// A song whose music pack has not arrived asks the downloader for it and waits, showing that it loads.
TEST_F(Practice, APreviewOfASongWhosePackHasNotArrivedAsksForThePack) {
  p->FameLevel = GameLocations::getLocation(1)->FameLvlNeeded;
  home();
  for (int n = 1; n <= 9; ++n) Game::setMusicBundle(n, nullptr);
  openPractice();
  int id = -1;
  for (int s : rowIds())
    if (!SongManager::isBuiltInSong(s) && opened(row(s) + "/btnPlaySong")) {
      id = s;
      break;
    }
  ASSERT_GE(id, 0);
  ASSERT_TRUE(press(row(id) + "/btnPlaySong"));
  settle(0.5f);
  EXPECT_TRUE(opened(row(id) + "/txtLoading"));
  EXPECT_FALSE(opened(row(id) + "/btnPlay"));
  EXPECT_FALSE(opened(row(id) + "/btnPlaySong"));
  EXPECT_EQ(m->BG_MusicLoader->curBundlePathLoad_id, GameSongs::getMusicData(id)->AssetBundleId - 1);
}

// The why-locked box covers the list, which takes no tap until the box closes; Back in the picker returns to
// the list with its buttons working.
TEST_F(Practice, TheWhyLockedBoxAndThePickersBackReturnToAWorkingList) {
  openPractice();
  int lockedId = -1, openId = -1;
  for (int id : rowIds()) {
    if (lockedId < 0 && opened(row(id) + "/btnQuestionMark")) lockedId = id;
    if (openId < 0 && opened(row(id) + "/btnPlay")) openId = id;
  }
  ASSERT_GE(openId, 0);
  if (lockedId < 0) {
    ASSERT_TRUE(pageTo(kList, "song" + std::to_string(rowIds().back())));
    lockedId = rowIds().back();
  }
  ASSERT_TRUE(press(row(lockedId) + "/btnQuestionMark2"));
  settle();
  ASSERT_TRUE(opened("uiMsgSongLocked"));
  EXPECT_EQ(shown("uiMsgSongLocked/txtSongTitle"), GameSongs::getMusicData(lockedId)->MusicTitle);
  EXPECT_TRUE(uiPractice::Instance->MsgActive);
  ASSERT_TRUE(press("uiMsgSongLocked/btnClose"));
  settle();
  EXPECT_FALSE(uiPractice::Instance->MsgActive);

  while (opened(kList + "/btnPrevPage")) ASSERT_TRUE(press(kList + "/btnPrevPage"));
  ASSERT_TRUE(press(row(openId) + "/btnChangeDiff"));
  settle();
  EXPECT_FALSE(opened("uiPractice"));
  ASSERT_TRUE(press("uiChangeSongDifficulty/btnBack"));
  settle();
  EXPECT_TRUE(opened("uiPractice"));
  EXPECT_FALSE(exists("uiChangeSongDifficulty"));
  EXPECT_FALSE(uiPractice::Instance->MsgActive);
  ASSERT_TRUE(press(row(openId) + "/btnPlaySong"));
  EXPECT_TRUE(opened(row(openId) + "/txtLoading"));
}

// Before the first practice song of a profile the how-to-play comes in between, marked as shown and saved as
// it opens; closing it starts the song, and the next practice song starts at once.
TEST_F(Practice, TheFirstPracticeSongComesAfterTheHowToPlay) {
  p->ShowedTutorial = 0;
  openPractice();
  int id = rowIds().front();
  ASSERT_TRUE(press(row(id) + "/btnPlay"));
  settle();
  ASSERT_TRUE(opened("uiTutorial"));
  EXPECT_FALSE(opened("uiPractice"));
  EXPECT_FALSE(Game::songManager->Active);
  EXPECT_EQ(p->ShowedTutorial, 1);
  EXPECT_EQ(Prefs::getString("api-showed-tutorial"), "1");
  ASSERT_TRUE(press("uiTutorial/btnClose"));
  expectPracticeRunning(GameSongs::getMusicData(id));
  leaveSong();
  openPractice();
  ASSERT_TRUE(press(row(id) + "/btnPlay"));
  EXPECT_FALSE(exists("uiTutorial"));
  expectPracticeRunning(GameSongs::getMusicData(id));
  leaveSong();
}

}  // namespace
