#include <gtest/gtest.h>

#include <numeric>

#include "engine/sys/Prefs.h"
#include "tests/game/screens/song/InSongFixture.h"

using namespace eng;

namespace {

// Two players on two devices against one account service: the first plays a song and uploads it, the
// second meets that run as the opponent of the same song.
class RecordedRun : public rdtest::InSongTest {
 protected:
  // The song of both duels; the second plays a little longer than the run it meets.
  static std::shared_ptr<rdtest::TestSong> theSong(float seconds) {
    return song(seconds,
                {{1, 1, 0}, {2, 1.5f, 0}, {3, 2, 0}, {1, 3, 0}, {2, 3.2f, 0}, {4, 4.5f, 0}, {3, 6, 0}, {1, 6.5f, 0}}, 2,
                11);
  }
  // The second device: a fresh install with an account of its own, booted to its main menu.
  void secondPlayer() {
    Headless::boot();
    Prefs::deleteAll();
    storeAccount();
    m = boot();
    ASSERT_TRUE(m);
    ASSERT_TRUE(welcomeBackToMenu(hireStartingBand));
  }
};

TEST_F(RecordedRun, AnUploadedRunIsTheNextPlayersOpponentAndItsTotalFollowsTheSamplesOneByOne) {
  // The first player hits most notes and misses one against a computer band.
  auto first = theSong(9);
  start(first, band(0, 0));
  for (size_t i = 0; i < first->chart.size(); ++i)
    if (i != 3) tapAt(first->chart[i].lane, 4 + first->chart[i].at);
  ASSERT_TRUE(playToEnd());
  std::vector<int> samples = screen().playerPts;
  int total = screen().totalPoints;
  std::string title = GameAPI::NameDecode(player().BandTitle);
  ASSERT_GT(total, 0);
  ASSERT_EQ(std::accumulate(samples.begin(), samples.end(), 0), total);
  ASSERT_TRUE(waitFor([] { return logged("okRegisterBattle ----------------------------") == 1; }));

  // The second player looks for an opponent for the same song, as the road to the versus screen does.
  secondPlayer();
  m->Battle = standIn("uiBattle");
  auto second = theSong(11);
  Opponents::getOpponent(*second);
  ASSERT_TRUE(waitFor([&] { return static_cast<bool>(m->BattleOpponent); }));
  auto opp = m->BattleOpponent;
  ASSERT_TRUE(opp->OppInfo && opp->OppInfo->FromDB);
  EXPECT_EQ(opp->OppInfo->PlayerPts, samples);
  EXPECT_EQ(opp->OppInfo->TotalPts, total);

  // The duel: the recorded total on screen, advanced at each of this song's own samples, and the stored
  // total once the run has no more.
  start(second, opp);
  EXPECT_EQ(label("opponentPanel/txtOpponentBandTitle"), title);
  int shownSamples = 0;
  for (size_t k = 1; k <= samples.size() + 2; ++k) {
    ASSERT_TRUE(Headless::stepUntil([&] { return screen().playerPts.size() >= k; }, kDt, 40)) << k;
    int expected =
        k <= samples.size() ? std::accumulate(samples.begin(), samples.begin() + static_cast<long>(k), 0) : total;
    EXPECT_EQ(label("opponentPanel/txtOpponentPoints"), std::to_string(expected)) << "sample " << k;
    ++shownSamples;
  }
  EXPECT_EQ(shownSamples, static_cast<int>(samples.size()) + 2);
  // The second player touches nothing: the run's stored total wins.
  EXPECT_FALSE(exists("uiDefeat"));
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(screen().oppPoints, total);
  EXPECT_TRUE(opened("uiDefeat"));
}

}  // namespace
