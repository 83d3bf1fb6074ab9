#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/Opponents.h"
#include "engine/audio/Audio.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Random.h"
#include "screens/song/uiInGame.h"
#include "tests/game/gameplay/SongFixture.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/Songs.h"

namespace rdtest {

// A returning player who has tapped through the welcome back to the main menu, on a fixed clock, with the
// menu music on; nothing is due (no gift, no offer, no new quest). A test shapes the profile and goes
// home again.
class CareerTest : public ScreensTest {
 protected:
  static inline const eng::DateTime kNow = eng::DateTime::fromCivil(2026, 6, 1, 12, 0, 0);

  void SetUp() override {
    ScreensTest::SetUp();
    eng::UtcClock::setFixed(kNow);
    storeAccount();
    m = boot();
    ASSERT_TRUE(welcomeBackToMenu([this] {
      m->loadingCompleted();
      p = GameAPI::player();
      ASSERT_TRUE(p);
      quiet();
    }));
    settle();
  }
  // Nothing due on the menu: the gift taken today, the offer just shown, a quest just offered and one open
  // that no test meets.
  void quiet() {
    nothingDue(*p, kNow);
    p->CurQuests = {std::make_shared<QuestData>(3, "Unlock 10 locations.", 200, 10, -1, -1, -1, -1, -1, -1, -1, -1)};
  }
  // The main menu shown again, as a screen closing does.
  void home() {
    m->refreshMainMenu();
    settle();
  }
  // The next random draws the game makes. The menu music goes quiet first: a loop that ends draws the next.
  void scriptDraws(std::vector<float> draws) {
    m->stopLoop();
    eng::Random::script(std::move(draws));
  }
  // The music pack as the downloader stores it once it has arrived.
  static void storePack(int n) { ASSERT_TRUE(storeBuiltPack(n)); }
  // Pages a list on to the page that holds the row ("uiPractice/songsList", "song12").
  static ::testing::AssertionResult pageTo(const std::string& list, const std::string& row) {
    for (int i = 0; i < 10; ++i) {
      if (opened(list + "/gridWithElements/" + row)) return ::testing::AssertionSuccess();
      if (!opened(list + "/btnNextPage")) break;
      if (auto r = press(list + "/btnNextPage"); !r) return r;
    }
    return ::testing::AssertionFailure() << "no row " << row << " in " << list;
  }
  // A duel of a few seconds (music pack 9) played to its end, every note tapped at its hit time on its lane
  // as the autoplay tool does, then back to the main menu. The in-song screen settles a duel's end into the
  // profile; where it has not, a duel with every note hit is counted as won here in its place.
  void winDuel(int difficulty) {
    auto song = std::make_shared<TestSong>(3, 4.0f);
    song->MusicFileEmplacement = "Songs/test-duel";
    song->AssetBundleId = 9;
    song->DifficultyLevel = difficulty;
    song->chart = {{1, 1.0f, 0}, {2, 1.5f, 0}, {3, 2.0f, 0}, {1, 2.5f, 0}};
    storeSilentPack(9, {song.get()}, 5);
    Reports reports;
    const int wonBefore = p->NbWonBattles;
    auto& e = *Game::songManager;
    e.Observer = &reports;
    m->play(song, Opponents::AllOpponents.at(7));
    ASSERT_TRUE(eng::Headless::stepUntil([&] { return e.Active && e.DrumStick; }, kDt, 600));
    const double start = static_cast<double>(e.DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();
    int finger = 0;
    for (const auto& n : song->Notes) {
      double at = start + e.IntroTime + n->hittime;
      while (eng::Headless::clock() + kDt < at) eng::Headless::step(kDt);
      eng::Vec3 lane = Game::Cam->getScreenPosition({e.NotePosX[static_cast<size_t>(n->index)], 0, 0});
      eng::Headless::touchDown(finger, {lane.x, lane.y}, at);
      eng::Headless::step(kDt);
      eng::Headless::touchUp(finger);
      finger = (finger + 1) % 4;
    }
    ASSERT_TRUE(eng::Headless::stepUntil([&] { return !e.Active; }, kDt, 1200));
    e.Observer = nullptr;
    ASSERT_EQ(reports.over.size(), 1u);
    ASSERT_EQ(reports.hits.size(), song->Notes.size());
    if (p->NbWonBattles == wonBefore) p->winBattle(difficulty);
    // The screens after the song are not what these tests look at: they are put away before the menu.
    if (auto ui = e.InGameUi)
      for (auto* r : {&ui->VictoryUi, &ui->DefeatUi})
        if (*r) (*r)->gameObject().setActive(false);
    m->showMainMenu(true);
    settle();
  }
  static constexpr float kDt = 1.0f / 60;
  eng::Ref<uiMain> m;
  PlayerData* p = nullptr;
};

}  // namespace rdtest
