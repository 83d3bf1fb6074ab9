#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Sounds.h"

using namespace eng;

namespace {

class SongAudioFifteenToTwentyThree : public rdtest::EngineTest {
 protected:
  std::shared_ptr<AudioClip> clipOf(const std::string& templatePath) {
    auto src = rdtest::soundOf(templatePath);
    return src ? src->clip : nullptr;
  }
};

using rdtest::power;

}  // namespace

// The audio the build makes for songs 15 to 23 follows their charts: each note that sounds alone starts its
// lane's pitch at its hit time, through the whole song (not only its opening), and the audio outlasts the song.
TEST_F(SongAudioFifteenToTwentyThree, EachNoteSoundsAtItsHitTimeAtItsLanesPitch) {
  const double laneHz[5] = {0, 523.25, 659.25, 783.99, 1046.5};
  GameSongs::init();
  for (int id = 15; id <= 23; ++id) {
    auto song = GameSongs::getMusicData(id);
    ASSERT_TRUE(song) << id;
    SCOPED_TRACE(song->MusicFileEmplacement);
    auto clip = clipOf(song->MusicFileEmplacement);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), song->musicTotalTime);
    struct Heard {
      int lane;
      float time, end;
    };
    std::vector<Heard> notes;
    for (int d = 1; d <= 4; ++d) {
      song->DifficultyLevel = d;
      song->init();
      for (const auto& n : song->Notes) notes.push_back({n->index, n->hittime, n->hittime + n->holdtime});
    }
    song->clearNotes();
    ASSERT_FALSE(notes.empty());
    int checked = 0, alone = 0;
    float last = 0;
    for (const Heard& n : notes) {
      bool quiet = n.time > 0.1f;
      for (const Heard& o : notes)
        if (o.time < n.time - 0.001f && n.time - o.end < 0.5f) quiet = false;
      if (!quiet) continue;
      ++alone;
      double before = power(*clip, n.time - 0.05, 0.04, laneHz[n.lane]);
      double after = power(*clip, n.time + 0.005, 0.04, laneHz[n.lane]);
      EXPECT_GT(after, 10 * before) << "note at " << n.time << " on lane " << n.lane;
      ++checked;
      last = std::max(last, n.time);
    }
    EXPECT_GT(checked, 0) << "some note stands alone";
    // Where other lanes sound: a note on lane 2 or 3 (pitches no other lane's overtones reach) after a
    // quiet half second on its own lane and no other note starting just before it.
    int amid = 0;
    for (const Heard& n : notes) {
      if (n.lane != 2 && n.lane != 3) continue;
      bool quiet = n.time > 0.1f;
      for (const Heard& o : notes) {
        if (o.time >= n.time - 0.001f) continue;
        if (o.lane == n.lane && n.time - o.end < 0.5f) quiet = false;
        if (n.time - o.time < 0.06f) quiet = false;
      }
      if (!quiet) continue;
      double before = power(*clip, n.time - 0.05, 0.04, laneHz[n.lane]);
      double after = power(*clip, n.time + 0.005, 0.04, laneHz[n.lane]);
      EXPECT_GT(after, 10 * before) << "note at " << n.time << " on lane " << n.lane << " among others";
      ++amid;
    }
    RecordProperty("song" + std::to_string(id), std::to_string(alone) + " notes alone, the last at " +
                                                    std::to_string(last) + " s; " + std::to_string(amid) +
                                                    " among others");
  }
}
