#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "services/PlayerData.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/Signs.h"
#include "tests/support/SmallDisk.h"

using namespace eng;

namespace {
constexpr const char* kBox = "Canvas Warning/uiWarning";

void writeBytes(const std::string& file, const std::string& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A returning player's device whose store file fails them: the game starts on it as it would on the player's
// machine, and must neither abort nor lose what the file holds.
class DamagedStore : public rdtest::ScreensTest {
 protected:
  static inline const DateTime kToday = DateTime::fromCivil(2026, 6, 1, 12, 0, 0);
  void SetUp() override {
    ScreensTest::SetUp();
    UtcClock::setFixed(kToday);
  }
  void TearDown() override {
    Prefs::close();
    ScreensTest::TearDown();
  }
  // A store file holding the player's account, closed as the game leaves it.
  void storeAccountIn(const std::string& file) {
    Prefs::open(file);
    storeAccount();
    Prefs::close();
  }
  // A line of the log naming the store, as it went to stderr.
  static std::string printed() {
    for (const auto& line : Log::capturedCopy())
      if (line.rfind("riffduel: ", 0) == 0 && line.find("prefs.sqlite") != std::string::npos) return line;
    return "";
  }
  // The game started on the file: the box names the file and says what is wrong, under the error sign, in
  // words also printed; once it is closed the start goes on to the screen it leads to. What the box said.
  std::string startsTellingAndGoesOn(const std::string& file, const std::string& wrong, const char* next) {
    Prefs::open(file);
    EXPECT_TRUE(boot());
    if (!waitFor([] { return Headless::exists(kBox); })) {
      ADD_FAILURE() << "no box";
      return "";
    }
    settle();
    const std::string told = rdtest::read(std::string(kBox) + "/txtWhy");
    EXPECT_NE(told.find("prefs.sqlite"), std::string::npos) << told;
    EXPECT_NE(told.find(wrong), std::string::npos) << told;
    EXPECT_EQ(rdtest::shownSign(*findObject(kBox), "icon"), rdtest::Sign::Error);
    EXPECT_NE(printed().find(told), std::string::npos) << printed();
    EXPECT_TRUE(tidy());
    EXPECT_TRUE(waitFor([&] { return opened(next); })) << next;
    settle();
    EXPECT_TRUE(rdtest::tap(std::string(kBox) + "/btnClose"));
    settle();
    EXPECT_FALSE(Headless::exists(kBox));
    EXPECT_TRUE(opened(next)) << next;
    return told;
  }
};
}  // namespace

// A file whose contents are damaged: the start says so and where the file went, the bytes are still on the
// disk under that name, and the game goes on as a new device, or, where the account could still be read, as
// the same band.
TEST_F(DamagedStore, ADamagedFileIsToldAndSetAsideAndTheGameGoesOn) {
  const std::string made = rdtest::tempDir("store-made") + "/prefs.sqlite";
  storeAccountIn(made);
  const std::string whole = rdtest::readAll(made);
  ASSERT_EQ(whole.size(), 12288u);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* wrong;  // what the box says of the file
    bool bandKept;
  } cases[] = {
      {"other bytes", [](const std::string& f) { writeBytes(f, std::string(12288, 'R')); }, "it is not a database file",
       false},
      {"cut to 50 bytes", [&](const std::string& f) { writeBytes(f, whole.substr(0, 50)); }, "part of it is broken",
       false},
      {"cut to 100 bytes", [&](const std::string& f) { writeBytes(f, whole.substr(0, 100)); }, "part of it is broken",
       false},
      {"cut to 4096 bytes", [&](const std::string& f) { writeBytes(f, whole.substr(0, 4096)); }, "part of it is broken",
       false},
      {"cut to 8192 bytes", [&](const std::string& f) { writeBytes(f, whole.substr(0, 8192)); }, "part of it is broken",
       false},
      {"its index page zeroed",
       [&](const std::string& f) { writeBytes(f, whole.substr(0, 8192) + std::string(4096, '\0')); },
       "part of it is broken", true},
      {"a folder in its place", [](const std::string& f) { std::filesystem::create_directory(f); },
       "a folder stands in its place", false},
      {"a table of another shape",
       [](const std::string& f) { ASSERT_TRUE(rdtest::OtherConnection(f).run("CREATE TABLE prefs (k TEXT, v TEXT)")); },
       "its table is not the game's", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless::boot();
    Log::clearCaptured();
    const std::string file = rdtest::tempDir("store-damaged") + "/prefs.sqlite";
    c.damage(file);
    const bool folder = std::filesystem::is_directory(file);
    const std::string bytes = rdtest::readAll(file);

    const std::string told = startsTellingAndGoesOn(file, c.wrong, c.bandKept ? "uiWelcomeBack" : "uiWelcomeNewPlayer");
    const std::string aside = file + ".damaged-2026-06-01";
    EXPECT_NE(told.find("prefs.sqlite.damaged-2026-06-01"), std::string::npos) << told;
    EXPECT_NE(told.find(c.bandKept ? "what could still be read of it was saved" : "the game starts afresh"),
              std::string::npos)
        << told;
    EXPECT_EQ(std::filesystem::is_directory(aside), folder);
    EXPECT_EQ(rdtest::readAll(aside), bytes);
    EXPECT_EQ(GameAPI::player()->Unid.empty(), !c.bandKept);
    Prefs::close();
  }
}

// A sound file on a disk that cannot be written: the start reads it as it is, says that progress cannot be
// saved on this device and why, and the band comes back from its account; the saves of the way to the menu
// tell nothing twice, and the file is as it was.
TEST_F(DamagedStore, AStoreOnADiskThatCannotBeWrittenIsReadAndToldOnce) {
  struct Case {
    const char* name;
    std::function<bool(rdtest::SmallDisk&)> spoil;
    const char* wrong;
  } cases[] = {
      {"a read-only disk", [](auto& d) { return d.readOnly(true); }, "the disk or folder is read-only"},
      {"a full disk", [](auto& d) { return d.fill(); }, "the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rdtest::SmallDisk disk("store-disk");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string file = disk.file("prefs.sqlite");
    storeAccountIn(file);
    const std::string bytes = rdtest::readAll(file);
    ASSERT_TRUE(c.spoil(disk));
    Headless::boot();
    Log::clearCaptured();

    const std::string told = startsTellingAndGoesOn(file, c.wrong, "uiWelcomeBack");
    EXPECT_NE(told.find("cannot be written"), std::string::npos) << told;
    EXPECT_FALSE(GameAPI::player()->Unid.empty());
    ASSERT_TRUE(press("uiWelcomeBack/btnLetsRock"));
    ASSERT_TRUE(waitFor([] { return opened("uiMainMenu"); }));
    settle();
    EXPECT_TRUE(Prefs::pending());
    EXPECT_FALSE(Headless::exists(kBox));
    EXPECT_EQ(rdtest::readAll(file), bytes);
    Prefs::close();
  }
}
