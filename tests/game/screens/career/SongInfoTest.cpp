#include <gtest/gtest.h>

#include <cmath>

#include "catalogues/GameLocations.h"
#include "screens/career/uiLocSong.h"
#include "screens/career/uiLocationDuelTour.h"
#include "screens/career/uiSongInfo.h"
#include "tests/game/screens/career/RoadFixture.h"

using namespace eng;

namespace {
class SongInfo : public rdtest::RoadTest {
 protected:
  Ref<uiLocSong> songRow(int id) {
    auto o = findObject("Canvas GUI/" + row(id));
    return o ? o->getComponent<uiLocSong>() : Ref<uiLocSong>();
  }
  // The difficulty button of a level, or its mark when it is the chosen one.
  static std::string diffButton(int level) {
    const char* names[] = {"btnEasy", "btnMedium", "btnHard", "btnExpert"};
    return std::string("uiSongInfo/") + names[level - 1];
  }
};

// The reward of a won duel by difficulty, from the song's catalogue reward C and F: the share in single
// precision, rounded half to even.
std::pair<int, int> expected(int c, int f, int level) {
  const float cash[] = {0, 0.1f, 0.2f, 0.35f}, fame[] = {0, 0.2f, 0.5f, 1.0f};
  auto r = [](int v, float k) { return static_cast<int>(std::nearbyint(static_cast<float>(v) * k)); };
  return {c + r(c, cash[level - 1]), f + r(f, fame[level - 1])};
}
}  // namespace

TEST_F(SongInfo, TheRewardOfEachDifficultyComesFromTheCatalogueForEverySong) {
  // The cases the rounding decides, by hand.
  struct Case {
    int c, f, level, cash, fame;
  } byHand[] = {{200, 10, 1, 200, 10}, {200, 10, 2, 220, 12}, {200, 10, 3, 240, 15}, {200, 10, 4, 270, 20},
                {150, 5, 3, 180, 7},   {150, 5, 4, 202, 10},  {250, 15, 4, 338, 30}, {250, 15, 3, 300, 23}};
  for (const auto& k : byHand)
    EXPECT_EQ(expected(k.c, k.f, k.level), std::make_pair(k.cash, k.fame)) << k.c << " " << k.f << " " << k.level;
  int checked = 0;
  for (const auto& s : GameSongs::getAllSongs()) {
    auto [c, f] = GameSongs::getBaseReward(s->Id);
    EXPECT_EQ(std::make_pair(c, f), std::make_pair(s->RewardCash, s->RewardFame)) << s->Id;
    for (int level = 1; level <= 4; ++level) {
      auto r = uiSongInfo::rewardFor(s->Id, level);
      EXPECT_EQ(std::make_pair(r.cash, r.fame), expected(c, f, level)) << s->Id << " at " << level;
    }
    ++checked;
  }
  EXPECT_EQ(checked, GameSongs::getAllSongsCount());
}

// Go-play at each difficulty, twice in a row, short of cash: the box writes the reward into the song and the
// next box shows the same, at that difficulty and at every other.
TEST_F(SongInfo, AGoPlayWritesTheShownRewardAndTheNextBoxShowsTheSame) {
  p->Cash = 0;
  auto song = GameSongs::getMusicData(10);
  ASSERT_EQ(GameSongs::getBaseReward(10), std::make_pair(150, 5));
  toDuelList();
  struct Case {
    int level;
    const char *word, *cash, *fame;
  } cases[] = {{2, "Medium", "165", "6"},
               {3, "Hard", "180", "7"},
               {4, "Expert", "202", "10"},
               {1, "Easy", "150", "5"},
               {2, "Medium", "165", "6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    for (int press_ = 0; press_ < 2; ++press_) {
      ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
      if (song->DifficultyLevel != c.level) {
        ASSERT_TRUE(press(diffButton(c.level)));
      }
      EXPECT_EQ(song->DifficultyLevel, c.level);
      EXPECT_EQ(shown("uiSongInfo/txtDiffSelected"), c.word);
      EXPECT_EQ(shown("uiSongInfo/reward/txtRewardCash"), c.cash);
      EXPECT_EQ(shown("uiSongInfo/reward/txtRewardFame"), c.fame);
      EXPECT_FALSE(opened(diffButton(c.level)));
      EXPECT_TRUE(tidy());
      ASSERT_TRUE(press("uiSongInfo/btnGoPlay"));
      settle();
      EXPECT_EQ(std::to_string(song->RewardCash), c.cash);
      EXPECT_EQ(std::to_string(song->RewardFame), c.fame);
      ASSERT_TRUE(opened("uiMsgBoxNotEnoughMoney"));
      ASSERT_TRUE(press("uiMsgBoxNotEnoughMoney/btnClose"));
    }
  }
  EXPECT_EQ(p->Cash, 0);
}

TEST_F(SongInfo, ADifficultyChosenAndClosedStaysOnTheSongButWritesNoReward) {
  auto song = GameSongs::getMusicData(10);
  toDuelList();
  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
  ASSERT_TRUE(press("uiSongInfo/btnHard"));
  EXPECT_EQ(shown("uiSongInfo/reward/txtRewardCash"), "180");
  ASSERT_TRUE(press("uiSongInfo/btnClose"));
  settle();
  EXPECT_FALSE(exists("uiSongInfo"));
  EXPECT_TRUE(opened("uiLocationDuelTour"));
  EXPECT_EQ(song->DifficultyLevel, 3);
  EXPECT_EQ(song->RewardCash, 150);
  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnSelect"));
  EXPECT_EQ(shown("uiSongInfo/txtDiffSelected"), "Hard");
  EXPECT_TRUE(opened("uiSongInfo/hardSelected"));
}

TEST_F(SongInfo, APreviewStopsTheMenuMusicAndTheNextPreviewOrTheStopBringsItBack) {
  toDuelList();
  auto loc = uiLocationDuelTour::Instance;
  auto a = songRow(10), b = songRow(8);
  ASSERT_TRUE(a && b && m->OnMenu);
  ASSERT_TRUE(press(row(10) + "/unlockObjs/btnPlaySong"));
  EXPECT_TRUE(opened(row(10) + "/txtLoading"));
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(a->Source); }));
  EXPECT_TRUE(a->Source->isPlaying());
  EXPECT_EQ(a->AudioObject->parent(), &a->gameObject());
  EXPECT_TRUE(loc->StoppedMainLoop);
  EXPECT_FALSE(m->OnMenu);
  EXPECT_EQ(logged("stopMainLoop"), 1);
  // The stop control shows three seconds after the tap.
  EXPECT_FALSE(opened(row(10) + "/unlockObjs/btnStopSong"));
  settle(3.0f);
  EXPECT_TRUE(opened(row(10) + "/unlockObjs/btnStopSong"));
  EXPECT_FALSE(opened(row(10) + "/txtLoading"));

  // Another row's preview frees this one's audio, brings a menu loop back and stops it again at once.
  ASSERT_TRUE(press(row(8) + "/unlockObjs/btnPlaySong"));
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(b->Source); }));
  EXPECT_FALSE(a->Source);
  EXPECT_FALSE(a->AudioObject);
  EXPECT_TRUE(opened(row(10) + "/unlockObjs/btnPlaySong"));
  EXPECT_EQ(logged("playMainLoop"), 1);
  EXPECT_EQ(logged("stopMainLoop"), 2);
  EXPECT_FALSE(m->OnMenu);

  settle(3.0f);
  ASSERT_TRUE(press(row(8) + "/unlockObjs/btnStopSong"));
  EXPECT_FALSE(b->Source);
  EXPECT_FALSE(b->AudioObject);
  EXPECT_TRUE(m->OnMenu);
  EXPECT_FALSE(loc->StoppedMainLoop);
  EXPECT_TRUE(tidy());
}

// The preview's timers and its load find the row gone: they do nothing, and the menu music is back.
TEST_F(SongInfo, APreviewLeftBehindDoesNothingOnceItsRowIsGone) {
  for (float leaveAfter : {0.0f, 0.5f}) {
    SCOPED_TRACE(leaveAfter);
    toDuelList();
    auto a = songRow(10);
    ASSERT_TRUE(press(row(10) + "/unlockObjs/btnPlaySong"));
    // Left at once, before the load (a tap without waiting), or once the preview plays.
    settle(leaveAfter);
    Ref<Object> audio = a->AudioObject;
    EXPECT_EQ(static_cast<bool>(audio), leaveAfter > 0);
    ASSERT_TRUE(rdtest::tap("Canvas GUI/uiLocationDuelTour/btnClose"));
    EXPECT_FALSE(a);
    EXPECT_FALSE(audio);
    settle(4.0f);
    EXPECT_FALSE(exists("uiLocationDuelTour"));
    EXPECT_TRUE(opened("uiWorldMap"));
    EXPECT_TRUE(m->OnMenu);
    ASSERT_TRUE(press("uiWorldMap/btnClose"));
    ASSERT_TRUE(opened("uiMainMenu"));
  }
}

// London's songs come with a music pack: until it is here a row offers neither a preview nor the song, locked
// or not, and says so.
TEST_F(SongInfo, ASongOfAPackNotYetHereOffersOnlyItsLoadingNote) {
  p->FameLevel = GameLocations::getLocation(1)->FameLvlNeeded;
  ASSERT_FALSE(m->isDoneLoading(GameSongs::getMusicData(2)->AssetBundleId));
  toDuelList(1);
  for (int id : GameLocations::getLocation(1)->MusicIds) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(opened(row(id) + "/unlockObjs"));
    EXPECT_EQ(shown(row(id) + "/txtLoading"), "Downloading...");
    EXPECT_EQ(opened(row(id) + "/lockObjs"), !GameSongs::isSongUnlocked(id));
  }
  EXPECT_TRUE(tidy());
}
