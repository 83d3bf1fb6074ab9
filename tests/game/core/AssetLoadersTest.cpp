/*
 * Checks that one loader can fetch assets from a song pack and from the game's own resources in
 * the same batch. The tests build packs in memory by encoding and parsing them, queue the loads,
 * ask for the completion and step headless frames before looking at the results. They then compare
 * what each callback received with the single verdict given for the batch.
 */
#include <gtest/gtest.h>

#include "core/AssetLoaders.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/AssetBundle.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Songs.h"

using namespace eng;

namespace {

class Batch : public rdtest::EngineTest {
 protected:
  // Runs one batch of pack loads and of a sound template; what each callback got and the completion.
  struct Outcome {
    std::vector<Ref<Object>> got;
    int completions = 0;
    bool success = false;
  };
  // The sound template is queued first, so got[0] is its object and got[1] belongs to the first
  // name from the pack. A batch has three frames to finish, and only what has arrived by then is
  // counted.
  static Outcome run(const std::shared_ptr<AssetBundle>& pack, std::vector<std::string> names) {
    Outcome out;
    auto loader = BatchLoader::create();
    loader->LoadAsset("Sounds/DrumStick", [&](Ref<Object> o) { out.got.push_back(o); });
    for (const auto& n : names) loader->LoadAsset(pack, n, [&](Ref<Object> o) { out.got.push_back(o); });
    loader->WaitForCompletion([&](bool ok) {
      ++out.completions;
      out.success = ok;
    });
    Headless::step(1.0f / 60, 3);
    return out;
  }
};

TEST_F(Batch, APacksAudioArrivesAsAnObjectThatPlaysItsClip) {
  auto pack =
      AssetBundle::parse(AssetBundle::encode(2, {{"assets/resources/Songs/a.prefab", rdtest::silentWav(1.5f)}}));
  ASSERT_TRUE(pack);
  auto out = run(pack, {"assets/resources/Songs/a.prefab"});
  EXPECT_EQ(out.completions, 1);
  EXPECT_TRUE(out.success);
  ASSERT_EQ(out.got.size(), 2u);
  ASSERT_TRUE(out.got[1]);
  auto src = out.got[1]->getComponent<AudioSource>();
  ASSERT_TRUE(src && src->clip);
  EXPECT_FLOAT_EQ(src->clip->length(), 1.5f);
  EXPECT_EQ(src->clip->name, "assets/resources/Songs/a.prefab");
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  Headless::step(0.5f);
  EXPECT_NEAR(src->time(), 0.5f, 0.02f);
}

TEST_F(Batch, AMissingOrDamagedPackAssetFailsTheBatchAndIsNoFaultOfTheGame) {
  // The RIFF and WAVE tags are in place but only filler follows, so the pack itself still parses
  // and the damage shows when the asset is loaded.
  std::string damaged = "RIFF" + std::string(4, '\x10') + "WAVE" + std::string(64, '\x7f');
  auto pack = AssetBundle::parse(AssetBundle::encode(2, {{"bad", damaged}}));
  ASSERT_TRUE(pack);
  struct Case {
    const char* what;
    std::shared_ptr<AssetBundle> pack;
    const char* name;
  } cases[] = {{"no such asset", pack, "none"}, {"no pack at all", nullptr, "bad"}, {"damaged audio", pack, "bad"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = run(c.pack, {c.name});
    EXPECT_EQ(out.completions, 1);
    EXPECT_FALSE(out.success);
    // A load that fails still calls back, with an empty reference, so both entries exist.
    ASSERT_EQ(out.got.size(), 2u);
    EXPECT_TRUE(out.got[0]);   // the count-in arrived
    EXPECT_FALSE(out.got[1]);  // the song did not
  }
  EXPECT_TRUE(LookupLog::misses().empty());  // a pack not stored is no drift of the game's own paths
  // A resource path that does not exist is one.
  auto loader = BatchLoader::create();
  // Starts as true so that the false expected below can only come from the completion callback.
  bool result = true;
  loader->LoadAsset("Prefabs/NoSuchThing", [](Ref<Object>) {});
  loader->WaitForCompletion([&](bool ok) { result = ok; });
  Headless::step(1.0f / 60, 3);
  EXPECT_FALSE(result);
  EXPECT_EQ(LookupLog::misses().size(), 1u);
  forgiveMisses();
}

}  // namespace
