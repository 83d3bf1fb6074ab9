// The account service's own files damaged as a failing machine damages them, each while the service is
// stopped, then the service started again as a maintainer starts it: its database, its certificates and the
// outbox of e-mail codes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "server/AccountService.h"
#include "server/Certs.h"
#include "server/ServiceHost.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

using rdserver::AccountRules;
using rdserver::AccountService;
namespace fs = std::filesystem;

namespace {

// One value of a query on a database file the service does not hold open; "" when there is no row.
std::string valueOf(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// A service on a folder of its own, started and stopped as the test says; what it tells is kept.
class ServiceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = rdtest::tempDir(std::string("service-files-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::unique_ptr<AccountService> start() {
    AccountRules rules;
    rules.now = [this] { return clock; };
    rules.log = [this](const std::string& line) { told.push_back(line); };
    return std::make_unique<AccountService>(dir, rules);
  }
  // Why the service does not start; "" when it does.
  std::string refusal() {
    try {
      start();
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  std::string dbFile() const { return dir + "/accounts.sqlite"; }
  std::vector<std::string> asides() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("accounts.sqlite.damaged-", 0) == 0) out.push_back(e.path().string());
    return out;
  }

  int64_t clock = 1'700'000'000;
  std::string dir;
  std::vector<std::string> told;
};

std::vector<std::string> fieldsOf(const std::string& reply) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = reply.find(';', start);
    out.push_back(reply.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Bands enough that every index of the accounts spans several pages, each with its own cash, fame and
// points; the replies a player's game reads of them.
struct Bands {
  std::vector<std::string> ids;
  std::vector<std::string> replies;  // each band's login, then the hall of fame

  void make(AccountService& svc, int count) {
    for (int i = 0; i < count; ++i) {
      ids.push_back(fieldsOf(svc.call("create_account/", {{"gameversion", "122"}}))[4]);
      svc.call("set_cash/", {{"unid", ids.back()}, {"cash", std::to_string(100 + i * 7)}});
      svc.call("set_fame/", {{"unid", ids.back()}, {"fame", std::to_string(i % 23)}});
      svc.call("set_total_points/", {{"unid", ids.back()}, {"totalpoints", std::to_string(i * 131 % 997)}});
    }
  }
  std::vector<std::string> read(AccountService& svc) const {
    std::vector<std::string> out;
    for (auto& id : ids) out.push_back(svc.call("login/", {{"unid", id}, {"platform", "android"}}));
    out.push_back(svc.call("get_top_players/", {{"unid", ids[0]}}));
    return out;
  }
};

}  // namespace

// A database damaged only in an index is rebuilt from its tables and serves every band as it was, the damaged
// file kept beside it; damage anywhere else stops the service with a message naming the file and the damage,
// and leaves the file as it is.
TEST_F(ServiceFiles, ADatabaseDamagedInAnIndexIsRepairedAndElsewhereRefused) {
  const std::string db = dbFile();
  auto query = [&](const std::string& sql) { return valueOf(db, sql); };
  auto root = [&](const std::string& tree) {
    return std::stoll(query("SELECT rootpage FROM sqlite_master WHERE name='" + tree + "'"));
  };
  auto leaf = [&](const std::string& tree) {
    return std::stoll(query("SELECT max(pageno) FROM dbstat WHERE pagetype='leaf' AND name='" + tree + "'"));
  };
  auto zero = [&](int64_t page) {
    std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * 4096);
    f.write(std::string(4096, '\0').data(), 4096);
  };
  struct Case {
    const char* what;
    std::function<std::string()> damage;  // the tree it hits; "" for the file's header
    bool longQuests = false;              // a band's quest list grown long at the end
  };
  const std::vector<Case> cases = {
      {"the root page of the index of account ids zeroed",
       [&] {
         zero(root("sqlite_autoindex_accounts_1"));
         return "sqlite_autoindex_accounts_1";
       }},
      {"a leaf page of the ranking's index zeroed",
       [&] {
         zero(leaf("accounts_rank"));
         return "accounts_rank";
       }},
      {"the root page of the accounts zeroed",
       [&] {
         zero(root("accounts"));
         return "accounts";
       }},
      {"a leaf page of the accounts zeroed",
       [&] {
         zero(leaf("accounts"));
         return "accounts";
       }},
      // Whichever tree holds the last page: an index is repaired, a table refused.
      {"cut 100 bytes inside its last page",
       [&] {
         std::string tree = query("SELECT name FROM dbstat ORDER BY pageno DESC LIMIT 1");
         fs::resize_file(db, fs::file_size(db) - 100);
         return tree;
       }},
      // A band's quest list grown long enough that the accounts take the file's last pages.
      {"cut 100 bytes inside its last page, a page of the accounts",
       [&] {
         EXPECT_EQ(query("SELECT name FROM dbstat ORDER BY pageno DESC LIMIT 1"), "accounts");
         fs::resize_file(db, fs::file_size(db) - 100);
         return "accounts";
       },
       true},
      {"other bytes over its header",
       [&] {
         std::fstream(db, std::ios::in | std::ios::out | std::ios::binary).write(std::string(100, 'x').data(), 100);
         return "";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    told.clear();
    Bands bands;
    {
      auto svc = start();
      bands.make(*svc, 300);
      if (c.longQuests) svc->call("set_quests/", {{"unid", bands.ids[0]}, {"quests", std::string(12000, 'q')}});
      bands.replies = bands.read(*svc);
    }
    ASSERT_FALSE(fs::exists(db + "-wal")) << "the service left its log unmerged";
    const std::string tree = c.damage();
    const bool index = !tree.empty() && query("SELECT type FROM sqlite_master WHERE name='" + tree + "'") == "index";
    const std::string damaged = rdtest::readAll(db);

    if (!index) {
      std::string why = refusal();
      EXPECT_EQ(why.rfind(db + ": damaged", 0), 0u) << why;
      EXPECT_NE(why.find(tree.empty() ? "file is not a database" : "table " + tree), std::string::npos) << why;
      EXPECT_NE(why.find("does not start"), std::string::npos) << why;
      EXPECT_TRUE(rdtest::readAll(db) == damaged) << "the damaged file was changed";
      EXPECT_TRUE(asides().empty());
      EXPECT_TRUE(told.empty());
      continue;
    }
    {
      std::unique_ptr<AccountService> svc;
      ASSERT_NO_THROW(svc = start());
      EXPECT_EQ(bands.read(*svc), bands.replies);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].rfind(db + ": damaged in index " + tree, 0), 0u) << told[0];
      EXPECT_NE(told[0].find("rebuilt"), std::string::npos) << told[0];
      // The damaged file is kept as it was, under a name that says so and dates it.
      ASSERT_EQ(asides(), std::vector<std::string>{db + ".damaged-20231114-221320"});
      EXPECT_TRUE(rdtest::readAll(asides()[0]) == damaged) << "the copy aside is not the damaged file";
      EXPECT_NE(told[0].find(asides()[0]), std::string::npos) << told[0];
    }
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
    told.clear();
    auto again = start();
    EXPECT_EQ(bands.read(*again), bands.replies);
    EXPECT_TRUE(told.empty());
  }
}

namespace {

// A small file system of its own over a folder, gone when the test ends, whatever its outcome.
struct SmallDisk {
  std::string at;
  bool mounted = false;
  explicit SmallDisk(std::string folder) : at(std::move(folder)) {
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
  // Takes every free block, with a file of its own.
  void fill() const {
    std::ofstream f(at + "/filler", std::ios::binary);
    std::string block(4096, 'f');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
    }
  }
  void makeRoom() const { fs::remove(at + "/filler"); }
};

// Two bands: one links an address (its code mailed and not yet typed), the other has linked one already,
// so that it can ask for a recovery code. Then `breakOutbox` runs: every code asked for is an error reply,
// told by a line naming the outbox and neither the address nor the code, and not kept, so that once the
// fault is mended the code mailed before still links the address and a new code can be asked for.
void expectCodesRefused(AccountService& svc, const std::vector<std::string>& told,
                        const std::function<void()>& breakOutbox, const std::function<void()>& mend) {
  auto unidOf = [&] { return fieldsOf(svc.call("create_account/", {{"gameversion", "122"}}))[4]; };
  const std::string linking = unidOf(), linked = unidOf();
  ASSERT_EQ(svc.call("set_email/", {{"unid", linked}, {"email", "old@example.com"}}), "ok");
  ASSERT_EQ(svc.call("verify_emailcode_saveEmail/", {{"unid", linked},
                                                     {"email", "old@example.com"},
                                                     {"emailcode", rdtest::lastCode(svc, "old@example.com")}}),
            "ok");
  ASSERT_EQ(svc.call("set_email/", {{"unid", linking}, {"email", "new@example.com"}}), "ok");
  const std::string mailed = rdtest::lastCode(svc, "new@example.com");
  ASSERT_EQ(mailed.size(), 6u);

  breakOutbox();
  EXPECT_EQ(svc.call("set_email/", {{"unid", linking}, {"email", "new@example.com"}}), "err;e09;service error");
  EXPECT_EQ(svc.call("sendcode/", {{"email", "old@example.com"}}), "err;e09;service error");
  ASSERT_EQ(told.size(), 2u);
  for (const std::string& line : told) {
    EXPECT_NE(line.find(svc.outboxPath() + ": cannot be written"), std::string::npos) << line;
    EXPECT_EQ(line.find("@example.com"), std::string::npos) << line;
  }
  EXPECT_EQ(told[0].rfind("set_email/: ", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("sendcode/: ", 0), 0u) << told[1];

  mend();
  EXPECT_EQ(rdtest::lastCode(svc, "new@example.com"), mailed);
  EXPECT_EQ(
      svc.call("verify_emailcode_saveEmail/", {{"unid", linking}, {"email", "new@example.com"}, {"emailcode", mailed}}),
      "ok");
  EXPECT_EQ(svc.call("sendcode/", {{"email", "old@example.com"}}), "ok");
  EXPECT_EQ(rdtest::lastCode(svc, "old@example.com").size(), 6u);
}

}  // namespace

TEST_F(ServiceFiles, ACodeIsAnErrorWhenAFolderStandsInTheOutboxsPlace) {
  auto svc = start();
  const std::string outbox = svc->outboxPath();
  std::string lines;
  expectCodesRefused(
      *svc, told,
      [&] {
        lines = rdtest::readAll(outbox);
        fs::remove(outbox);
        fs::create_directory(outbox);
      },
      [&] {
        fs::remove(outbox);
        std::ofstream(outbox, std::ios::binary) << lines;
      });
}

// A line cut short by the full disk is taken back: the outbox holds whole lines only, as before.
TEST_F(ServiceFiles, OnAFullDiskACodeIsAnErrorAndTheOutboxKeepsWholeLines) {
  SmallDisk disk(dir);
  if (!disk.mounted)
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "): a full disk needs root";
  auto svc = start();
  const std::string outbox = svc->outboxPath();
  std::string before;
  expectCodesRefused(
      *svc, told,
      [&] {
        // The outbox ends 10 bytes short of a block, so that a new line begins there and runs out of room.
        long page = ::sysconf(_SC_PAGESIZE);
        auto size = static_cast<long>(fs::file_size(outbox));
        std::ofstream(outbox, std::ios::app | std::ios::binary)
            << std::string(static_cast<size_t>(page - 10 - size % page - 1), '#') << '\n';
        before = rdtest::readAll(outbox);
        disk.fill();
      },
      [&] {
        EXPECT_TRUE(rdtest::readAll(outbox) == before) << "the outbox holds part of a line";
        disk.makeRoom();
      });
}

// The service's own certificates damaged while it is stopped: the file is named with what is wrong, and
// nothing is made again over the files there, since every game trusts the CA it has.
TEST_F(ServiceFiles, ADamagedCertificateOrKeyIsNamedAndNothingIsMadeAgain) {
  const std::string certs = dir + "/certs";
  const rdserver::CertFiles own = rdserver::makeCertificates(certs);
  const rdserver::CertFiles stranger = rdserver::makeCertificates(dir + "/stranger");
  auto bytes = [](const std::string& file) { return rdtest::readAll(file); };
  const std::string garbage =
      "\x7f"
      "ELF garbage where a PEM file should be\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> writes;  // file, bytes
    std::string named;                                        // the file the message names
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a garbage key", {{own.serverKey, garbage}}, own.serverKey, "not a PEM private key"},
      {"an empty key", {{own.serverKey, ""}}, own.serverKey, "empty"},
      {"a server certificate cut short",
       {{own.serverCert, bytes(own.serverCert).substr(0, bytes(own.serverCert).size() / 2)}},
       own.serverCert,
       "not a PEM certificate"},
      {"an empty server certificate", {{own.serverCert, ""}}, own.serverCert, "empty"},
      {"a garbage server certificate", {{own.serverCert, garbage}}, own.serverCert, "not a PEM certificate"},
      {"a garbage CA", {{own.caCert, garbage}}, own.caCert, "not a PEM certificate"},
      {"a CA cut short", {{own.caCert, bytes(own.caCert).substr(0, 300)}}, own.caCert, "not a PEM certificate"},
      {"a server certificate and key that another CA signed",
       {{own.serverCert, bytes(stranger.serverCert)}, {own.serverKey, bytes(stranger.serverKey)}},
       own.serverCert,
       "not signed by " + own.caCert},
      {"the key of another certificate",
       {{own.serverKey, bytes(stranger.serverKey)}},
       own.serverKey,
       "not the key of " + own.serverCert},
  };
  const std::vector<std::string> files = {own.caCert, own.serverCert, own.serverKey};
  std::vector<std::string> sound;
  for (auto& f : files) sound.push_back(bytes(f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < files.size(); ++i) std::ofstream(files[i], std::ios::binary) << sound[i];
    ASSERT_NO_THROW(rdserver::ensureCertificates(certs));
    for (auto& [file, b] : c.writes) std::ofstream(file, std::ios::binary) << b;
    std::vector<std::string> damaged;
    for (auto& f : files) damaged.push_back(bytes(f));

    std::string why;
    try {
      rdserver::ensureCertificates(certs);
    } catch (const std::exception& e) {
      why = e.what();
    }
    EXPECT_EQ(why.rfind(c.named + ": " + c.says, 0), 0u) << why;
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_TRUE(bytes(files[i]) == damaged[i]) << files[i] << " was made again";
  }
}

// With --cert and --key the maintainer's own pair is checked the same way, before any port is taken.
TEST_F(ServiceFiles, AGivenCertificateAndKeyAreNamedWhenDamaged) {
  const rdserver::CertFiles pair = rdserver::makeCertificates(dir + "/mine");
  const rdserver::CertFiles stranger = rdserver::makeCertificates(dir + "/stranger");
  std::ofstream(dir + "/garbage.pem") << "not a key\n";
  struct Case {
    const char* what;
    std::string cert, key;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a garbage key", pair.serverCert, dir + "/garbage.pem", dir + "/garbage.pem: not a PEM private key"},
      {"a garbage certificate", dir + "/garbage.pem", pair.serverKey, dir + "/garbage.pem: not a PEM certificate"},
      {"a missing key", pair.serverCert, dir + "/none.pem", dir + "/none.pem: cannot be read"},
      {"the key of another certificate", pair.serverCert, stranger.serverKey,
       stranger.serverKey + ": not the key of " + pair.serverCert},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rdserver::ServiceConfig cfg;
    cfg.dataDir = dir + "/data";
    cfg.certFile = c.cert;
    cfg.keyFile = c.key;
    cfg.accountPort = cfg.packPort = cfg.matchmakingPort = cfg.battlePort = 0;
    rdserver::ServiceHost host(cfg);
    std::string why;
    try {
      host.start();
    } catch (const std::exception& e) {
      why = e.what();
    }
    EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    EXPECT_FALSE(fs::exists(cfg.dataDir + "/certs"));
  }
}
