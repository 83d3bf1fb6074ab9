/*
 * Builds audio packs in memory, feeds them to AssetBundle as a byte string or as a file, and
 * compares what comes out with what went in. Good packs come from AssetBundle::encode, while most
 * bad ones are put together by rawPack, so that a manifest encode would not write can be tried.
 * Asynchronous loads are driven by Headless::step, because a request stays open until a frame
 * passes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/AssetBundle.h"
#include "engine/sys/Files.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {
// The length 16 is given because the literal holds NUL bytes; without it the string would end
// after the fifth byte. With "data" added it is 20 bytes long.
const std::string kWav = std::string("RIFF\x10\0\0\0WAVEfmt ", 16) + "data";
// At 24 bytes it differs in length from kWav, so a wrong offset or size shows up when the two are
// packed together.
const std::string kOgg = "OggS" + std::string(20, '\x01');

// A pack with a hand-made manifest, to build the bad ones.
std::string rawPack(const std::string& manifest, const std::string& data) {
  std::string out = "RDPACK1\n";
  uint32_t n = static_cast<uint32_t>(manifest.size());
  // The length goes out low byte first: a manifest of 300 bytes (0x12C) gives 2C 01 00 00. The
  // manifest itself then begins at byte 12, after the 8 bytes of the magic.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return out + manifest + data;
}

class AssetBundleTest : public rdtest::EngineTest {};

TEST_F(AssetBundleTest, EncodedPackReadsBack) {
  // The second asset starts where the first one's 20 bytes end, so reading it back correctly
  // depends on the first one's size.
  std::string bytes = AssetBundle::encode(4, {{"Songs/a", kWav}, {"Songs/b", kOgg}});
  std::string err;
  auto b = AssetBundle::parse(bytes, &err);
  ASSERT_TRUE(b) << err;
  EXPECT_EQ(b->pack(), 4);
  EXPECT_EQ(b->getAllAssetNames(), (std::vector<std::string>{"Songs/a", "Songs/b"}));
  EXPECT_EQ(b->find("Songs/b")->bytes, kOgg);
  EXPECT_FALSE(b->find("Songs/c"));
  EXPECT_EQ(AssetBundle::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(AssetBundleTest, AnythingButAudioAndItsManifestIsRefused) {
  // The true size goes into the entry with the extra "type" field, which leaves that field as the
  // only fault in it.
  std::string wavSize = std::to_string(kWav.size());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"other magic", "PK\x03\x04" + std::string(40, '\0')},
      {"manifest longer than the file", rawPack("{}", "").substr(0, 12) + "{}"},
      {"manifest not JSON", rawPack("{oops", "")},
      {"extra manifest key", rawPack(R"({"pack":1,"assets":[],"code":"x"})", "")},
      {"template kind", rawPack(R"({"pack":1,"assets":[{"name":"a","kind":"template","size":2}]})", "{}")},
      {"component field in an entry",
       rawPack(R"({"pack":1,"assets":[{"name":"a","kind":"audio","size":)" + wavSize + R"(,"type":"uiMain"}]})", kWav)},
      {"bytes that are not audio", rawPack(R"({"pack":1,"assets":[{"name":"a","kind":"audio","size":5}]})", "hello")},
      {"size past the end", rawPack(R"({"pack":1,"assets":[{"name":"a","kind":"audio","size":999}]})", kWav)},
      {"negative size", rawPack(R"({"pack":1,"assets":[{"name":"a","kind":"audio","size":-1}]})", kWav)},
      {"trailing bytes", AssetBundle::encode(1, {{"a", kWav}}) + "x"},
      {"repeated name", AssetBundle::encode(1, {{"a", kWav}, {"a", kOgg}})},
      {"empty name", AssetBundle::encode(1, {{"", kWav}})},
      {"pack not a number", rawPack(R"({"pack":"1","assets":[]})", "")},
  };
  std::string file = rdtest::tempDir("bundle") + "/pack.rdpk";
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(AssetBundle::parse(c.bytes, &err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    // Cleared before each further call, so that a message left by the one before cannot pass for
    // this one's.
    err.clear();
    EXPECT_FALSE(AssetBundle::check(c.bytes, nullptr, &err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    ASSERT_TRUE(writeFileAtomic(file, c.bytes));
    err.clear();
    EXPECT_FALSE(AssetBundle::open(file, &err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
  }
}

// A pack in a file keeps only where its assets lie; an asset is read when asked for and shared while in use.
// The file stays open, so a newer file renamed over it does not change the pack.
TEST_F(AssetBundleTest, APackInAFileReadsItsAssetsWhenAskedFor) {
  std::string dir = rdtest::tempDir("bundle");
  std::string file = dir + "/pack.rdpk";
  ASSERT_TRUE(writeFileAtomic(file, AssetBundle::encode(3, {{"Songs/a", kWav}, {"Songs/b", kOgg}})));
  std::string err;
  auto b = AssetBundle::open(file, &err);
  ASSERT_TRUE(b) << err;
  EXPECT_EQ(b->pack(), 3);
  EXPECT_EQ(b->getAllAssetNames(), (std::vector<std::string>{"Songs/a", "Songs/b"}));
  int pack = 0;
  EXPECT_TRUE(AssetBundle::check(AssetBundle::encode(3, {{"Songs/a", kWav}}), &pack));
  EXPECT_EQ(pack, 3);

  auto a = b->find("Songs/b");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->bytes, kOgg);
  // Compares the handles, not the bytes: while a is held, a second find must give the same asset.
  EXPECT_EQ(b->find("Songs/b"), a);  // shared while in use
  EXPECT_FALSE(b->find("Songs/c"));

  // The new file has the two contents swapped. Songs/a has not been asked for yet, so getting kWav
  // for it shows that the read goes to the file opened earlier.
  ASSERT_TRUE(writeFileAtomic(file, AssetBundle::encode(3, {{"Songs/a", kOgg}, {"Songs/b", kWav}})));
  EXPECT_EQ(b->find("Songs/a")->bytes, kWav);
  auto r = b->loadAssetAsync("Songs/b");
  Headless::step();
  ASSERT_TRUE(r->asset);
  EXPECT_EQ(r->asset->bytes, kOgg);
}

TEST_F(AssetBundleTest, AssetLoadCompletesOnALaterFrame) {
  auto b = AssetBundle::parse(AssetBundle::encode(2, {{"Songs/a", kWav}}));
  ASSERT_TRUE(b);
  int calls = 0;
  auto r = b->loadAssetAsync("Songs/a");
  // Can be set after the call that starts the load, since completion waits for the next step.
  r->completed = [&](AssetBundle::Request& q) {
    ++calls;
    EXPECT_EQ(q.asset->bytes, kWav);
  };
  // An unknown name still gives a request that finishes; its asset is then empty.
  auto missing = b->loadAssetAsync("Songs/none");
  EXPECT_FALSE(r->isDone);
  Headless::step();
  EXPECT_TRUE(r->isDone);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(missing->isDone);
  EXPECT_FALSE(missing->asset);
  Headless::step();
  EXPECT_EQ(calls, 1);
}

}  // namespace
