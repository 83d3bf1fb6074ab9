#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/BackgroundLoader.h"
#include "core/BundleLoader.h"
#include "core/Game.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/net/Http.h"
#include "engine/scene/AssetBundle.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "server/PackStorage.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/Services.h"

using namespace eng;

namespace {
std::string audio(int n, size_t size) {
  std::string b = std::string("RIFF\x10\0\0\0WAVE", 12);
  b.resize(size, static_cast<char>('a' + n));
  return b;
}

// The local pack storage with packs 1 to 9 on it, their hashes recorded as the build records them. One
// storage serves the whole suite (starting and stopping it costs seconds); each test puts its packs afresh.
class DownloaderTest : public rdtest::EngineTest {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<rdtest::LocalServices>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::remove_all(std::filesystem::path(BackgroundLoader::cacheFile(1)).parent_path());
    saved_ = BackgroundLoader::StorageUrl;
    BackgroundLoader::StorageUrl = svc.packUrl();
    for (int n = 1; n <= 9; ++n) put(n, pack(n));
    record();
  }
  void TearDown() override {
    BackgroundLoader::StorageUrl = saved_;
    EngineTest::TearDown();
  }
  static std::string pack(int n) {
    return AssetBundle::encode(n, {{"Songs/song" + std::to_string(n), audio(n, 200000)}});
  }
  static std::string fileOf(int n) {
    const std::string& p = rdserver::PackStorage::paths()[n - 1];
    return p.substr(p.rfind('/') + 1);
  }
  void put(int n, const std::string& bytes) {
    svc.putPack(fileOf(n), bytes);
    hashes[std::to_string(n)] = AssetBundle::sha256Hex(bytes);
  }
  void record() { assets.put(BackgroundLoader::kHashesResource, nlohmann::json(hashes).dump()); }
  static bool waitStored(int n) {
    return rdtest::stepUntilReal([n] { return Game::getMusicBundle(n) != nullptr; });
  }

  static inline std::unique_ptr<rdtest::LocalServices> server;
  rdtest::LocalServices& svc = *server;
  rdtest::ExtraAssets assets;
  std::map<std::string, std::string> hashes;
  std::string saved_;
};

TEST_F(DownloaderTest, PacksComeOneAtATimeInQueueOrder) {
  BackgroundLoader l;
  EXPECT_TRUE(l.Done);
  EXPECT_EQ(l.bundle_paths[3], svc.packUrl() + "/android/musicpack_4_2_android");
  l.loadBundle(2);
  EXPECT_FALSE(l.Done);
  EXPECT_TRUE(Log::contains("loadBundle loc Id: 2"));
  EXPECT_TRUE(Log::contains("loadBundle doLoad"));
  l.loadBundle(3);
  l.loadBundle(5);
  EXPECT_TRUE(Log::contains("AllBundlesToLoad.count 2"));
  EXPECT_EQ(l.AllBundlesToLoad, (std::vector<int>{3, 5}));
  std::vector<int> order;
  float lastProgress = 0;
  bool progressOk = true;
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    l.pulse();
    float p = l.getProgress();
    progressOk = progressOk && p >= 0 && p <= 1;
    lastProgress = p;
    for (int n : {2, 3, 5})
      if (Game::getMusicBundle(n) && std::find(order.begin(), order.end(), n) == order.end()) {
        order.push_back(n);
        // Stored: the next number of the queue has started in the same frame.
        EXPECT_TRUE(l.AllBundlesToLoad.empty() || l.curBundlePathLoad_id + 1 == (n == 2 ? 3 : 5));
      }
    return l.Done;
  }));
  EXPECT_TRUE(progressOk);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(Log::contains("AllBundlesToLoad[0] locId - > 3"));
  EXPECT_EQ(Game::getMusicBundle(2)->getAllAssetNames(), (std::vector<std::string>{"Songs/song2"}));
  EXPECT_TRUE(l.isLoaded(5));
  EXPECT_FALSE(l.isLoaded(4));
  EXPECT_TRUE(l.isDoneLoading(0));  // a built-in song: whether the downloader is idle
  EXPECT_FALSE(Game::getMusicBundle(0));
  EXPECT_FALSE(Game::getMusicBundle(10));
}

TEST_F(DownloaderTest, StoredPackIsNotAskedForAgain) {
  BackgroundLoader l;
  l.loadBundle(9);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.Done; }));
  EXPECT_TRUE(l.isLoaded(9));
  Log::clearCaptured();
  l.loadBundle(9);
  EXPECT_TRUE(l.Done);
  EXPECT_EQ(Log::captured(), (std::vector<std::string>{"loadBundle loc Id: 9"}));
  // Numbers that name no pack are refused the same way.
  l.loadBundle(0);
  l.loadBundle(10);
  EXPECT_TRUE(l.Done);
}

TEST_F(DownloaderTest, StoredPacksAtTheHeadOfTheQueueDoNotStallIt) {
  BackgroundLoader l;
  l.loadBundle(1);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.Done; }));
  l.loadBundle(2);
  l.loadBundle(2);
  l.loadBundle(1);
  l.loadBundle(6);
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    l.pulse();
    return Game::getMusicBundle(2) != nullptr;
  }));
  // 2 and 1 are dropped at once, and 6 is under way in the same frame.
  EXPECT_FALSE(l.Done);
  EXPECT_EQ(l.curBundlePathLoad_id, 5);
  EXPECT_TRUE(l.AllBundlesToLoad.empty());
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.Done; }));
  EXPECT_TRUE(l.isLoaded(6));
}

TEST_F(DownloaderTest, CorruptedOrForeignPackIsAFailedDownload) {
  struct Case {
    const char* what;
    std::string served;
    bool rehash;  // the build's hash matches what is served (a pack that lies about its number)
  } cases[] = {
      {"a byte changed",
       [] {
         std::string b = pack(3);
         b[b.size() - 10] ^= 0x20;
         return b;
       }(),
       false},
      {"cut short", pack(3).substr(0, 1000), false},
      {"another pack's number", pack(4), true},
  };
  for (const auto& c : cases) {
    Game::MusicBundle3.reset();
    svc.putPack(fileOf(3), c.served);
    hashes["3"] = AssetBundle::sha256Hex(c.rehash ? c.served : pack(3));
    record();
    Log::clearCaptured();
    BackgroundLoader l;
    l.loadBundle(3);
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.retryIn() > 0; })) << c.what;
    EXPECT_TRUE(Log::contains("Loading error")) << c.what;
    EXPECT_FALSE(Game::getMusicBundle(3)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(BackgroundLoader::cacheFile(3))) << c.what;
    EXPECT_FALSE(l.Done) << c.what;
  }
}

TEST_F(DownloaderTest, FailedDownloadIsRetriedWithBackOff) {
  std::filesystem::remove(svc.packsDir() + "/" + fileOf(7));  // the storage answers 404
  BackgroundLoader l;
  l.loadBundle(7);
  std::vector<float> waits;
  for (int attempt = 0; attempt < 8; ++attempt) {
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.retryIn() > 0; }));
    waits.push_back(l.retryIn());
    // Nothing is sent while it waits.
    Headless::step(l.retryIn() * 0.5f);
    l.pulse();
    EXPECT_GT(l.retryIn(), 0);
    Headless::step(l.retryIn() + 0.01f);
    l.pulse();
    EXPECT_EQ(l.retryIn(), 0);
  }
  EXPECT_EQ(waits, (std::vector<float>{1, 2, 4, 8, 16, 32, 60, 60}));
  // Back on the storage: the next retry gets it, and a later failure waits 1 s again.
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.retryIn() > 0; }));
  put(7, pack(7));
  record();
  Headless::step(l.retryIn() + 0.01f);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.Done; }));
  EXPECT_TRUE(l.isLoaded(7));
  std::filesystem::remove(svc.packsDir() + "/" + fileOf(6));
  l.loadBundle(6);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.retryIn() > 0; }));
  EXPECT_EQ(l.retryIn(), 1);
}

TEST_F(DownloaderTest, VerifiedPackIsCachedUnderItsNumber) {
  {
    BackgroundLoader l;
    l.loadBundle(8);
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.Done; }));
  }
  std::string file = BackgroundLoader::cacheFile(8);
  EXPECT_EQ(std::filesystem::path(file).filename(), "musicpack_8.rdpk");
  ASSERT_TRUE(std::filesystem::exists(file));
  // Next run: from the cache, without the storage.
  Game::MusicBundle8.reset();
  std::filesystem::remove(svc.packsDir() + "/" + fileOf(8));
  BackgroundLoader again;
  again.loadBundle(8);
  Headless::step();
  again.pulse();
  EXPECT_TRUE(again.isLoaded(8));
  EXPECT_FALSE(again.uwr);
  // A damaged cache file is dropped and the pack fetched again.
  Game::MusicBundle8.reset();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "junk";
  put(8, pack(8));
  record();
  BackgroundLoader third;
  third.loadBundle(8);
  EXPECT_TRUE(third.uwr);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return third.pulse(), third.Done; }));
  EXPECT_TRUE(third.isLoaded(8));
}

// A download that was cut left its first bytes beside the cache. The next attempt asks only for the rest:
// the storage's copy differs in those first bytes, so only a resumed download verifies. A resumed download
// that does not verify is thrown away whole, and the retry fetches the pack from its first byte.
TEST_F(DownloaderTest, ACutDownloadGoesOnFromWhereItStopped) {
  const std::string good = pack(5);
  const size_t held = good.size() / 2;
  std::string differentHead = good;
  for (size_t i = 0; i < held; ++i) differentHead[i] = static_cast<char>(~differentHead[i]);
  struct Case {
    const char* what;
    std::string part, served;
    bool firstTry;  // verified without a retry
  };
  const Case cases[] = {
      {"the first half held", good.substr(0, held), differentHead, true},
      {"junk held", std::string(held, 'j'), good, false},
  };
  for (const Case& c : cases) {
    Game::MusicBundle5.reset();
    std::filesystem::remove(BackgroundLoader::cacheFile(5));
    ASSERT_TRUE(writeFileAtomic(BackgroundLoader::partFile(5), c.part)) << c.what;
    svc.putPack(fileOf(5), c.served);
    Log::clearCaptured();
    BackgroundLoader l;
    l.loadBundle(5);
    bool retried = false;
    ASSERT_TRUE(rdtest::stepUntilReal([&] {
      l.pulse();
      if (l.retryIn() > 0) {
        retried = true;
        svc.putPack(fileOf(5), good);
        Headless::step(l.retryIn() + 0.01f);
      }
      return l.Done;
    })) << c.what;
    EXPECT_EQ(retried, !c.firstTry) << c.what;
    EXPECT_TRUE(l.isLoaded(5)) << c.what;
    EXPECT_EQ(readFile(BackgroundLoader::cacheFile(5)).value_or(""), good) << c.what;
    EXPECT_FALSE(std::filesystem::exists(BackgroundLoader::partFile(5))) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(DownloaderTest, TryAgainFetchesTheAwaitedPackNextAndKeepsABackOff) {
  BackgroundLoader l;
  l.loadBundle(2);
  l.loadBundle(4);
  l.loadBundle(3);
  auto first = l.uwr;
  // A song list waits for pack 3: it comes right after the pack in flight, which is not restarted.
  l.tryAgain(3);
  EXPECT_EQ(l.AllBundlesToLoad, (std::vector<int>{3, 4}));
  l.tryAgain(2);
  EXPECT_EQ(l.uwr, first);
  std::vector<int> order;
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    l.pulse();
    for (int n : {2, 3, 4})
      if (Game::getMusicBundle(n) && std::find(order.begin(), order.end(), n) == order.end()) order.push_back(n);
    return l.Done;
  }));
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
  l.tryAgain(3);  // stored: nothing to fetch
  EXPECT_TRUE(l.Done);

  // A failed pack waits out its back-off, however often a screen asks for it.
  std::filesystem::remove(svc.packsDir() + "/" + fileOf(7));
  l.loadBundle(7);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return l.pulse(), l.retryIn() > 0; }));
  float wait = l.retryIn();
  auto failed = l.uwr;
  l.tryAgain(7);
  l.tryAgain();
  EXPECT_EQ(l.retryIn(), wait);
  EXPECT_EQ(l.uwr, failed);
  // The menu's own question goes through the controller with the pack it waits for.
  l.tryAgain(9);
  EXPECT_EQ(l.AllBundlesToLoad, (std::vector<int>{9}));
}

// The stand-alone download check fetches the test bucket's pack, logs its progress and its assets, and
// copies the test asset.
TEST_F(DownloaderTest, TheTestComponentFetchesTheTestBucketPack) {
  struct Case {
    const char* what;
    bool onStorage;
    std::vector<std::string> lines;
  } cases[] = {{"pack there", true, {"Start", "Loaded OK", "Songs/test", "Songs/other"}},
               {"pack missing", false, {"Start", "Loading error"}}};
  std::string saved = BundleLoader::TestBucketUrl;
  BundleLoader::TestBucketUrl = svc.packUrl();
  for (const auto& c : cases) {
    Log::clearCaptured();
    std::string path = svc.packsDir() + BundleLoader::kPackPath;
    std::filesystem::remove(path);
    if (c.onStorage) {
      auto tone = AudioClip::fromSamples(std::vector<float>(441, 0.25f), 44100, 1);
      svc.putPack(std::string(BundleLoader::kPackPath).substr(1),
                  AssetBundle::encode(1, {{"Songs/test", wav::encode16(*tone)}, {"Songs/other", audio(1, 64)}}));
    }
    auto o = Object::create("bundleLoader");
    auto b = o->addComponent<BundleLoader>();
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return b->Loaded; })) << c.what;
    for (const auto& line : c.lines) EXPECT_TRUE(Log::contains(line)) << c.what << ": " << line;
    EXPECT_TRUE(Log::contains("uwr.isDone   = False") || Log::contains("uwr.isDone   = True")) << c.what;
    auto copy = o->tryFind("testAsset");
    EXPECT_EQ(static_cast<bool>(copy), c.onStorage) << c.what;
    if (copy) {
      EXPECT_EQ(copy->getComponent<AudioSource>()->clip->frames(), 441);
    }
    // Once loaded it logs nothing more.
    size_t lines = Log::captured().size();
    Headless::step();
    EXPECT_EQ(Log::captured().size(), lines) << c.what;
    destroy(o);
  }
  BundleLoader::TestBucketUrl = saved;
}

}  // namespace
