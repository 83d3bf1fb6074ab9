#include <gtest/gtest.h>

#include <set>

#include "catalogues/GameSongs.h"
#include "core/BackgroundLoader.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Paths.h"
#include "gameplay/SongManager.h"
#include "server/PackStorage.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {
class BuiltPacks : public rdtest::EngineTest {};

// The build's packs are the ones whose hashes it recorded, each holds the audio of its location's songs
// under the names the song engine asks for, and nothing but audio.
TEST_F(BuiltPacks, EveryPackMatchesItsRecordedHashAndItsSongs) {
  auto hashes = Resources::load(BackgroundLoader::kHashesResource);
  ASSERT_TRUE(hashes);
  GameSongs::init();
  for (int n = 1; n <= 9; ++n) {
    const std::string& path = rdserver::PackStorage::paths()[n - 1];
    std::string bytes = rdtest::readAll(Paths::generatedDir() + "/packs/" + path.substr(path.rfind('/') + 1));
    EXPECT_EQ(AssetBundle::sha256Hex(bytes), hashes->root.value(std::to_string(n), "")) << n;
    auto b = AssetBundle::parse(bytes);
    ASSERT_TRUE(b) << n;
    EXPECT_EQ(b->pack(), n);
    std::set<std::string> want, got;
    for (const auto& s : GameSongs::getAllSongs())
      if (s->AssetBundleId == n) want.insert(SongManager::packAssetName(*s));
    for (const auto& a : b->getAllAssetNames()) got.insert(a);
    EXPECT_EQ(got, want) << n;
    EXPECT_FALSE(want.empty()) << n;
  }
}
}  // namespace
