#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "catalogues/GameSongs.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Resources.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Sounds.h"

using namespace eng;

namespace {

// The sounds the build made (tools/synth), read as the game reads them: a template, its source, its clip.
class GeneratedSounds : public rdtest::EngineTest {
 protected:
  std::shared_ptr<AudioClip> clipOf(const std::string& templatePath) {
    auto src = rdtest::soundOf(templatePath);
    if (!src) return nullptr;
    EXPECT_FALSE(src->loop) << templatePath << " plays once through";
    return src->clip;
  }
};

using rdtest::power;

TEST_F(GeneratedSounds, FixedSoundsAndMenuLoopsExist) {
  struct Case {
    const char* path;
    float minSeconds;
  } cases[] = {{"Sounds/Click", 0.01f},       {"Sounds/DrumStick", 4.0f},          {"Sounds/Error", 0.1f},
               {"Sounds/CrowdCheer", 1.0f},   {"Sounds/CrowdCheerInBattle", 1.0f}, {"Sounds/BigCrowdBooing", 1.0f},
               {"Songs/finger-loop01", 5.0f}, {"Songs/finger-loop02", 5.0f},       {"Songs/finger-loop03", 5.0f},
               {"Songs/finger-loop04", 5.0f}};
  for (const auto& c : cases) {
    auto clip = clipOf(c.path);
    ASSERT_TRUE(clip) << c.path;
    EXPECT_GE(clip->length(), c.minSeconds) << c.path;
    float peak = 0;
    for (size_t i = 0; i < clip->sampleCount(); ++i) peak = std::max(peak, std::fabs(clip->sample(i)));
    EXPECT_GT(peak, 0.3f) << c.path << " is audible";
    EXPECT_LT(peak, 1.0f) << c.path << " does not clip";
  }
}

// Every song's audio outlasts its length (the song ends on its length, not on the audio running out); in
// the audio of the five songs that ship with the game, each note sounds at its hit time at its lane's pitch.
TEST_F(GeneratedSounds, SongAudioFollowsTheChart) {
  const double laneHz[5] = {0, 523.25, 659.25, 783.99, 1046.5};
  GameSongs::init();
  ASSERT_EQ(GameSongs::getAllSongsCount(), 50);
  for (const auto& song : GameSongs::getAllSongs()) {
    SCOPED_TRACE(song->MusicFileEmplacement);
    auto t = Resources::load(song->MusicFileEmplacement);
    ASSERT_TRUE(t);
    auto file = Resources::fileFor("Audio/" + song->MusicFileEmplacement, ".wav");
    ASSERT_FALSE(file.empty());
    double seconds = static_cast<double>(std::filesystem::file_size(file) - 44) / 2 / 22050;
    EXPECT_GT(seconds, song->musicTotalTime);
    bool builtIn = song->Id == 4 || song->Id == 5 || song->Id == 8 || song->Id == 10 || song->Id == 12;
    if (!builtIn) continue;
    auto clip = clipOf(song->MusicFileEmplacement);
    ASSERT_TRUE(clip);
    // The audio carries the notes of every difficulty.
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
    int checked = 0;
    for (const Heard& n : notes) {
      if (checked == 20) break;
      // A note with nothing sounding just before it (lane pitches share overtones): its pitch starts then.
      bool alone = n.time > 0.1f;
      for (const Heard& o : notes)
        if (o.time < n.time - 0.001f && n.time - o.end < 0.5f) alone = false;
      if (!alone) continue;
      double before = power(*clip, n.time - 0.05, 0.04, laneHz[n.lane]);
      double after = power(*clip, n.time + 0.005, 0.04, laneHz[n.lane]);
      EXPECT_GT(after, 10 * before) << "note at " << n.time << " on lane " << n.lane;
      ++checked;
    }
    if (!notes.empty()) {
      EXPECT_GT(checked, 0) << "some note stands alone";
    }
    song->clearNotes();
  }
}

}  // namespace
