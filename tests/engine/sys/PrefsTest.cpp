#include "engine/sys/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/sys/DateTime.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/SmallDisk.h"

using eng::Prefs;

TEST(Prefs, SurvivesARestartAndKeepsTheFilePrivate) {
  std::string file = rdtest::tempDir("prefs-restart") + "/prefs.sqlite";
  Prefs::open(file);
  Prefs::setString("api-cash", "150");
  Prefs::setString("api-name", "x;y|z");
  EXPECT_EQ(Prefs::getString("api-cash"), "150");  // readable before the flush
  Prefs::flush();
  Prefs::close();
  Prefs::open(file);
  EXPECT_EQ(Prefs::getString("api-cash"), "150");
  EXPECT_EQ(Prefs::getString("api-name"), "x;y|z");
  EXPECT_EQ(Prefs::getString("missing", "dflt"), "dflt");
  struct stat sb {};
  ASSERT_EQ(stat(file.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600);
  Prefs::close();
}

TEST(Prefs, ACrashBetweenTwoFlushesKeepsTheFirstWholeAndLosesTheSecond) {
  std::string file = rdtest::tempDir("prefs-crash") + "/prefs.sqlite";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Prefs::open(file);
    Prefs::setString("a", "1");
    Prefs::setString("b", "1");
    Prefs::flush();
    Prefs::setString("a", "2");
    Prefs::setString("b", "2");
    _exit(0);  // dies before the second flush
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Prefs::open(file);
  EXPECT_EQ(Prefs::getString("a"), "1");
  EXPECT_EQ(Prefs::getString("b"), "1");
  Prefs::deleteKey("a");
  Prefs::flush();
  Prefs::close();
  Prefs::open(file);
  EXPECT_FALSE(Prefs::hasKey("a"));
  EXPECT_TRUE(Prefs::hasKey("b"));
  Prefs::close();
}

namespace {
using eng::PrefsFault;

// A store as the game leaves it when it closes: an account, some cash and the welcome shown, all in the
// file itself (three pages: the schema, the table, its index).
void makeStore(const std::string& file) {
  Prefs::open(file);
  Prefs::setString("api-unid", "4711");
  Prefs::setString("api-ccc", "300");
  Prefs::setString("api-showed-welcome", "1");
  Prefs::flush();
  Prefs::close();
}
std::string cutTo(const std::string& file, size_t size) { return rdtest::readAll(file).substr(0, size); }
void writeBytes(const std::string& file, const std::string& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
bool isFolder(const std::string& path) {
  struct stat sb {};
  return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

class PrefsFile : public ::testing::Test {
 protected:
  static inline const eng::DateTime kToday = eng::DateTime::fromCivil(2026, 6, 1, 9, 30, 0);
  void SetUp() override { eng::UtcClock::setFixed(kToday); }
  void TearDown() override {
    Prefs::close();
    eng::UtcClock::useSystem();
  }
};
}  // namespace

// A file whose contents are not the store's is never written to: it is moved aside under a name that says so,
// byte for byte with the log beside it, what could still be read of it is kept, and a new store takes its
// place and saves. A second one the same day gets a name of its own. An empty file is no damage but a first
// start.
TEST_F(PrefsFile, ADamagedFileIsSetAsideWholeAndANewStoreSavesInItsPlace) {
  const std::string empty = rdtest::tempDir("prefs-empty") + "/prefs.sqlite";
  writeBytes(empty, "");
  Prefs::open(empty);
  EXPECT_FALSE(Prefs::opened().troubled()) << Prefs::opened().detail;
  EXPECT_FALSE(Prefs::hasKey("api-unid"));
  Prefs::setString("api-unid", "4711");
  Prefs::flush();
  EXPECT_FALSE(Prefs::pending());
  EXPECT_EQ(rdtest::OtherConnection(empty).value("api-unid"), "4711");
  Prefs::close();

  const std::string store = rdtest::tempDir("prefs-damaged-made") + "/prefs.sqlite";
  makeStore(store);
  ASSERT_EQ(rdtest::readAll(store).size(), 12288u);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    PrefsFault damage;
    bool keepsRows;  // the account and the rest could still be read
  } cases[] = {
      {"other bytes, with a log beside them",
       [](const std::string& f) {
         writeBytes(f, std::string(12288, 'R'));
         writeBytes(f + "-wal", "not a log either");
       },
       PrefsFault::NotADatabase, false},
      {"cut to 50 bytes", [&](const std::string& f) { writeBytes(f, cutTo(store, 50)); }, PrefsFault::Malformed, false},
      {"cut to 100 bytes", [&](const std::string& f) { writeBytes(f, cutTo(store, 100)); }, PrefsFault::Malformed,
       false},
      {"cut to 4096 bytes", [&](const std::string& f) { writeBytes(f, cutTo(store, 4096)); }, PrefsFault::Malformed,
       false},
      {"cut to 8192 bytes", [&](const std::string& f) { writeBytes(f, cutTo(store, 8192)); }, PrefsFault::Malformed,
       false},
      {"its index page zeroed",
       [&](const std::string& f) { writeBytes(f, cutTo(store, 8192) + std::string(4096, '\0')); },
       PrefsFault::Malformed, true},
      {"a folder in its place",
       [](const std::string& f) {
         std::filesystem::create_directory(f);
         writeBytes(f + "/inside", "kept");
       },
       PrefsFault::NotAFile, false},
      {"a table of another shape",
       [](const std::string& f) {
         rdtest::OtherConnection other(f);
         ASSERT_TRUE(other.run("CREATE TABLE prefs (k TEXT, v TEXT); INSERT INTO prefs VALUES ('api-unid', '4711')"));
       },
       PrefsFault::OtherShape, false},
      {"a table without its key",
       [](const std::string& f) {
         rdtest::OtherConnection other(f);
         ASSERT_TRUE(other.run(
             "CREATE TABLE prefs (key TEXT, value TEXT); INSERT INTO prefs VALUES ('api-unid', '4711'), ('api-ccc', "
             "'300'), ('api-showed-welcome', '1')"));
       },
       PrefsFault::OtherShape, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = rdtest::tempDir("prefs-damaged") + "/prefs.sqlite";
    c.make(file);
    const bool folder = isFolder(file);
    const std::string bytes = rdtest::readAll(folder ? file + "/inside" : file);
    const std::string wal = rdtest::readAll(file + "-wal");

    Prefs::open(file);
    const eng::PrefsReport& r = Prefs::opened();
    EXPECT_EQ(r.damage, c.damage) << r.detail;
    EXPECT_EQ(r.unusable, PrefsFault::None) << r.detail;
    EXPECT_TRUE(r.read);
    const std::string aside = file + ".damaged-2026-06-01";
    EXPECT_EQ(r.setAside, aside);
    EXPECT_EQ(r.kept, c.keepsRows ? 3u : 0u);
    EXPECT_EQ(rdtest::readAll(folder ? aside + "/inside" : aside), bytes);
    EXPECT_EQ(rdtest::readAll(aside + "-wal"), wal);
    EXPECT_EQ(Prefs::getString("api-unid"), c.keepsRows ? "4711" : "");
    EXPECT_EQ(Prefs::getString("api-ccc"), c.keepsRows ? "300" : "");

    Prefs::setString("api-fff", "12");
    Prefs::flush();
    EXPECT_FALSE(Prefs::lastFlush().troubled()) << Prefs::lastFlush().detail;
    EXPECT_FALSE(Prefs::pending());
    Prefs::close();
    Prefs::open(file);
    EXPECT_FALSE(Prefs::opened().troubled()) << Prefs::opened().detail;
    EXPECT_EQ(Prefs::getString("api-fff"), "12");
    EXPECT_EQ(Prefs::getString("api-unid"), c.keepsRows ? "4711" : "");
    Prefs::close();

    writeBytes(file, "damaged again");
    Prefs::open(file);
    EXPECT_EQ(Prefs::opened().setAside, aside + "-2");
    EXPECT_EQ(rdtest::readAll(aside + "-2"), "damaged again");
    EXPECT_EQ(rdtest::readAll(folder ? aside + "/inside" : aside), bytes);
    Prefs::close();
  }
}

// A sound store on a disk that cannot be written is read as it is and never set aside; every change waits in
// memory, each flush tries again, and once the disk can be written all of them land together.
TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsReadAndItsChangesLandOnceItCanBe) {
  struct Case {
    const char* name;
    bool withStore;
    std::function<bool(rdtest::SmallDisk&)> spoil, mend;
    PrefsFault fault;
  } cases[] = {
      {"a read-only disk", true, [](auto& d) { return d.readOnly(true); }, [](auto& d) { return d.readOnly(false); },
       PrefsFault::ReadOnly},
      {"a full disk", true, [](auto& d) { return d.fill(); },
       [](auto& d) {
         d.empty();
         return true;
       },
       PrefsFault::Full},
      {"a read-only folder with no store yet", false, [](auto& d) { return d.readOnly(true); },
       [](auto& d) { return d.readOnly(false); }, PrefsFault::ReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rdtest::SmallDisk disk("prefs-disk");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string file = disk.file("prefs.sqlite");
    if (c.withStore) makeStore(file);
    const std::string bytes = rdtest::readAll(file);
    ASSERT_TRUE(c.spoil(disk));

    Prefs::open(file);
    const eng::PrefsReport& r = Prefs::opened();
    EXPECT_EQ(r.damage, PrefsFault::None) << r.detail;
    EXPECT_TRUE(r.setAside.empty());
    EXPECT_TRUE(r.read);
    EXPECT_EQ(r.unusable, c.fault) << r.detail;
    EXPECT_EQ(Prefs::getString("api-unid"), c.withStore ? "4711" : "");
    Prefs::setString("api-ccc", "2300");
    Prefs::flush();
    EXPECT_TRUE(Prefs::pending());
    EXPECT_EQ(Prefs::lastFlush().unusable, c.fault) << Prefs::lastFlush().detail;
    Prefs::deleteKey("api-showed-welcome");
    Prefs::setString("api-fff", "40");
    Prefs::flush();
    EXPECT_TRUE(Prefs::pending());
    EXPECT_EQ(rdtest::readAll(file), bytes);

    ASSERT_TRUE(c.mend(disk));
    Prefs::flush();
    EXPECT_FALSE(Prefs::pending());
    EXPECT_FALSE(Prefs::lastFlush().troubled()) << Prefs::lastFlush().detail;
    Prefs::close();
    Prefs::open(file);
    EXPECT_EQ(Prefs::getString("api-ccc"), "2300");
    EXPECT_EQ(Prefs::getString("api-fff"), "40");
    EXPECT_FALSE(Prefs::hasKey("api-showed-welcome"));
    EXPECT_EQ(Prefs::getString("api-unid"), c.withStore ? "4711" : "");
    Prefs::close();
  }
}

// Another program holding the store neither keeps it from being read nor loses a save: the change waits, and
// the first flush after the other lets go writes it.
TEST_F(PrefsFile, AStoreHeldByAnotherProgramGetsTheChangeOnceItIsLetGo) {
  const std::string file = rdtest::tempDir("prefs-held") + "/prefs.sqlite";
  makeStore(file);
  rdtest::OtherConnection other(file);
  ASSERT_TRUE(other.run("BEGIN IMMEDIATE"));
  Prefs::open(file);
  EXPECT_FALSE(Prefs::opened().troubled()) << Prefs::opened().detail;
  EXPECT_EQ(Prefs::getString("api-ccc"), "300");
  Prefs::setString("api-ccc", "2300");
  Prefs::flush();
  EXPECT_TRUE(Prefs::pending());
  EXPECT_EQ(Prefs::lastFlush().unusable, PrefsFault::Locked);
  Prefs::setString("api-fff", "40");
  Prefs::flush();
  EXPECT_TRUE(Prefs::pending());
  EXPECT_EQ(other.value("api-ccc"), "300");

  ASSERT_TRUE(other.run("ROLLBACK"));
  Prefs::flush();
  EXPECT_FALSE(Prefs::pending());
  EXPECT_FALSE(Prefs::lastFlush().troubled());
  EXPECT_EQ(other.value("api-ccc"), "2300");
  EXPECT_EQ(other.value("api-fff"), "40");
}

// A flush that fails, here because another program gave the table another shape, keeps every change; the
// first flush that succeeds writes them all.
TEST_F(PrefsFile, AFailedFlushKeepsItsChangesForTheNextThatSucceeds) {
  const std::string file = rdtest::tempDir("prefs-reshaped") + "/prefs.sqlite";
  makeStore(file);
  Prefs::open(file);
  rdtest::OtherConnection other(file);
  ASSERT_TRUE(other.run("ALTER TABLE prefs RENAME TO kept; CREATE TABLE prefs (k TEXT, v TEXT)"));
  Prefs::setString("api-ccc", "2300");
  Prefs::flush();
  EXPECT_TRUE(Prefs::pending());
  EXPECT_EQ(Prefs::lastFlush().unusable, PrefsFault::OtherShape) << Prefs::lastFlush().detail;
  Prefs::deleteKey("api-showed-welcome");
  Prefs::flush();
  EXPECT_TRUE(Prefs::pending());

  ASSERT_TRUE(other.run("DROP TABLE prefs; ALTER TABLE kept RENAME TO prefs"));
  Prefs::flush();
  EXPECT_FALSE(Prefs::pending());
  EXPECT_EQ(other.value("api-ccc"), "2300");
  EXPECT_EQ(other.value("api-showed-welcome"), std::nullopt);
  EXPECT_EQ(other.value("api-unid"), "4711");
}

// A file that cannot be read at all (another program holds it whole) is left as it is for the run: what the
// game does then, as on a new device, is never written over what it holds.
TEST_F(PrefsFile, AFileThatCannotBeReadIsLeftAsItIsForTheRun) {
  const std::string file = rdtest::tempDir("prefs-unread") + "/prefs.sqlite";
  makeStore(file);
  {
    rdtest::OtherConnection other(file);
    ASSERT_TRUE(other.run("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value"));
    Prefs::open(file);
    EXPECT_FALSE(Prefs::opened().read);
    EXPECT_EQ(Prefs::opened().unusable, PrefsFault::Locked) << Prefs::opened().detail;
    EXPECT_TRUE(Prefs::opened().setAside.empty());
    EXPECT_FALSE(Prefs::hasKey("api-unid"));
    Prefs::setString("api-unid", "9999");
    Prefs::flush();
    ASSERT_TRUE(other.run("ROLLBACK"));
  }
  Prefs::flush();
  EXPECT_TRUE(Prefs::pending());
  EXPECT_FALSE(Prefs::lastFlush().read);
  Prefs::close();
  Prefs::open(file);
  EXPECT_FALSE(Prefs::opened().troubled()) << Prefs::opened().detail;
  EXPECT_EQ(Prefs::getString("api-unid"), "4711");
}
