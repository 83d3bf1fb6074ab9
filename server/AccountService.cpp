/*
 * Answers a game client's account calls, chosen by path, and keeps profiles, battles, e-mailed
 * codes and first-install progress in an SQLite database. handle() parses a raw body into fields;
 * call() takes the lock, and dispatch() looks the path up in one table of handlers, partly filled
 * from the tables mirrors() and counters(). Handlers read their fields through Call, throw Fail to
 * refuse, and return text fields joined by semicolons. The connection, the cached statements and
 * the rate limits are shared and rely on that lock. Linking or recovering by e-mail takes two
 * calls: one sends a code, the next checks it.
 */
#include "server/AccountService.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>

#include "server/DbCheck.h"
#include "server/Sql.h"

namespace rdserver {

namespace {

// Run on each start. IF NOT EXISTS leaves a table that is already there as it is, so a changed
// column or key needs a migration step in the constructor. createAccount() names only a few
// columns and relies on the defaults for the rest. A NULL e-mail may repeat under UNIQUE, so many
// accounts can have none. email_codes compares addresses byte by byte, unlike accounts, which is
// why they are lowercased before they are stored or looked up there.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY,
  unid TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL UNIQUE,
  band_title TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT UNIQUE COLLATE NOCASE,
  cash INTEGER NOT NULL DEFAULT 200,
  fame INTEGER NOT NULL DEFAULT 0,
  guitars TEXT NOT NULL DEFAULT '',
  basses TEXT NOT NULL DEFAULT '',
  drums TEXT NOT NULL DEFAULT '',
  band_members TEXT NOT NULL DEFAULT '',
  lucky_charms TEXT NOT NULL DEFAULT '',
  quests TEXT NOT NULL DEFAULT '',
  date_daily_gift TEXT NOT NULL DEFAULT '2018|9|24|0|0|0',
  won_battles INTEGER NOT NULL DEFAULT 0,
  won_tours TEXT NOT NULL DEFAULT '0|0|0|0',
  wins_on_mode TEXT NOT NULL DEFAULT '0|0|0|0',
  precision TEXT NOT NULL DEFAULT '75|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0',
  total_points INTEGER NOT NULL DEFAULT 0,
  game_version INTEGER NOT NULL DEFAULT 0,
  visits INTEGER NOT NULL DEFAULT 0,
  rated INTEGER NOT NULL DEFAULT 0,
  offers_refused INTEGER NOT NULL DEFAULT 0,
  offers_accepted INTEGER NOT NULL DEFAULT 0,
  ad_success INTEGER NOT NULL DEFAULT 0,
  ad_failure INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS accounts_rank ON accounts(fame DESC, total_points DESC, id);
CREATE TABLE IF NOT EXISTS battles(
  id INTEGER PRIMARY KEY,
  battle_id TEXT NOT NULL UNIQUE,
  account INTEGER NOT NULL REFERENCES accounts(id),
  fame INTEGER NOT NULL,
  song_id INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  precision INTEGER NOT NULL,
  lucky_charm INTEGER NOT NULL,
  band_members TEXT NOT NULL,
  equipment TEXT NOT NULL,
  player_pts TEXT NOT NULL,
  total_points INTEGER NOT NULL,
  win INTEGER NOT NULL,
  tour INTEGER NOT NULL,
  tour_round INTEGER NOT NULL,
  opponent_battle_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS battles_song ON battles(song_id, difficulty, version);
CREATE TABLE IF NOT EXISTS email_codes(
  email TEXT NOT NULL,
  purpose TEXT NOT NULL,
  account INTEGER NOT NULL,
  code_hash TEXT NOT NULL,
  expires INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(email, purpose, account));
CREATE TABLE IF NOT EXISTS first_installs(
  id INTEGER PRIMARY KEY,
  fiunid TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL,
  new_band TEXT,
  screen INTEGER NOT NULL DEFAULT 0,
  song_stage INTEGER NOT NULL DEFAULT -1,
  battle_over INTEGER NOT NULL DEFAULT 0,
  win INTEGER NOT NULL DEFAULT 0);
)";

// Characters a value of each profile text form can hold.
const char* kDigitList = "0123456789|-";
const char* kItemList = "0123456789|,-";
const char* kMemberList = "0123456789|?-";
// Admits exponent forms such as 1.2E-05. These sets limit the characters alone, not the number or
// order of the items.
const char* kFloatList = "0123456789|.-eE+";
const char* kAnyText = nullptr;  // printable, no ";" (checked for every value)

// Limits here count bytes, not characters; this one applies to a text field whose reader names no
// limit of its own.
constexpr size_t kMaxText = 16 * 1024;
constexpr int kCodeAttempts = 5;
constexpr size_t kMaxExclusions = 50;

// Well-formed UTF-8: no stray continuation byte, overlong form, surrogate or code point past U+10FFFF.
bool validUtf8(std::string_view s) {
  // The smallest code point that needs 0, 1, 2 or 3 continuation bytes; a lower result means an
  // overlong form, such as C0 80 for zero.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // For E2 82 AC, n is 2 and the lead byte gives 2; the loop then makes 130 and 8364, which is
    // U+20AC. A stray continuation byte falls below 0xC0 and gets n = 0, which the next line
    // rejects.
    size_t n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;  // continuation bytes that follow
    // The last byte needed sits at i + n, so reaching the size means that the text ends inside a
    // character. This must come before the loop reads ahead.
    if (n == 0 || b > 0xF4 || i + n >= s.size()) return false;
    uint32_t cp = b & (0x3Fu >> n);
    for (size_t k = 1; k <= n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Only lowercase digits pass, the form newId() writes, so an id has a single spelling.
bool isHex(const std::string& s, size_t len) {
  return s.size() == len &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Reads an optional minus and one to ten digits, then requires the 32-bit range. The digit limit
// comes first so that the sum cannot overflow: ten nines still fit in 64 bits. "-" alone fails,
// and "007" gives 7. On a range failure `out` has already been written, so callers must look at
// the result first.
bool parseInt(const std::string& s, int64_t& out) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (s.size() == i || s.size() - i > 10) return false;
  int64_t v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  out = i ? -v : v;
  return out >= INT32_MIN && out <= INT32_MAX;
}

// Empty items are kept: "1||2" gives three items, and an empty text gives one empty item, not
// none. Callers that take an empty text as an empty list must test for it before the call.
std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// n decimal integers joined by "|" (n < 0: any count, including none).
bool isIntList(const std::string& s, int n, size_t maxItems) {
  if (s.empty()) return n <= 0;
  auto items = splitOn(s, '|');
  if (n >= 0 && static_cast<int>(items.size()) != n) return false;
  if (items.size() > maxItems) return false;
  int64_t v;
  return std::all_of(items.begin(), items.end(), [&](const std::string& it) { return parseInt(it, v); });
}

// Changes ASCII letters alone and leaves the bytes of UTF-8 characters as they are. SQLite's
// NOCASE folds the same letters, so keys made here agree with the e-mail comparison in accounts.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Returns 64 lowercase hex digits, two per byte of the digest; email_codes stores this form, and
// checkCode() compares against it.
std::string sha256(const std::string& s) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(s.data(), s.size(), md, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

// A check of shape: one "@" that is not first, and a domain with a dot that is at neither end. The
// allowed characters leave out tabs and line breaks, which separate the fields and records of the
// outbox, and "|", which sendLimits() uses to build keys.
bool validEmail(const std::string& e) {
  if (e.size() < 3 || e.size() > 254) return false;
  size_t at = e.find('@');
  if (at == 0 || at == std::string::npos || e.find('@', at + 1) != std::string::npos) return false;
  std::string domain = e.substr(at + 1);
  if (domain.empty() || domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.')
    return false;
  return std::all_of(e.begin(), e.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._%+-@").find(c) != std::string_view::npos;
  });
}

// A band title as the client sends it: encoded, so none of the characters that the encoding replaces. The
// client takes 24 characters; encoded, each is at most five bytes ("{124}", or four of UTF-8).
constexpr size_t kMaxEncodedBandName = 128;
// The length is in bytes. The refused characters include the comma and colon with which
// topPlayers() joins its rows, and the comma of the getBattle() record, so a title cannot shift
// the fields after it.
bool validBandName(const std::string& n) {
  if (n.empty() || n.size() > kMaxEncodedBandName) return false;
  return n.find_first_of("&|/\\:,_'\"") == std::string::npos;
}

// Removes spaces at both ends and no other white space; a text of spaces alone becomes empty,
// which validBandName() then refuses.
std::string trimBlanks(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// One line added to the end of a file whole, or not at all: a line cut short by a full disk is taken back,
// so that the next one starts a line of its own. Created readable by its owner only. Throws on failure.
void appendLine(const std::string& path, const std::string& line) {
  auto failed = [&](int err) { return std::runtime_error(path + ": cannot be written (" + std::strerror(err) + ")"); };
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw failed(errno);
  struct stat st {};
  // The size to cut back to if the line fails halfway; -1 means it is unknown, and then nothing is
  // cut.
  off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  size_t done = 0;
  while (done < line.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`. An interrupted
    // call is repeated and is not a failure.
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The error number is saved first, because the truncation and the close below may replace
      // errno. A write that takes no bytes sets none and is reported as a full disk.
      int err = n < 0 ? errno : ENOSPC;
      [[maybe_unused]] int cut = done > 0 && before >= 0 ? ::ftruncate(fd, before) : 0;
      ::close(fd);
      throw failed(err);
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only when the file is closed, so this result counts as
  // well.
  if (::close(fd) != 0) throw failed(errno);
}

// One field of a mirrored call. `charset` is read for text fields only; null there leaves just the
// length and UTF-8 checks of Call::text().
struct MirrorField {
  const char* name;
  bool integer;
  const char* charset;
};
// A profile write described as data: mirror() checks the fields, binds them and runs the
// statement.
struct Mirror {
  const char* sql;  // the fields bound in order, then the account id
  std::vector<MirrorField> fields;
};

// The order of `fields` must follow the numbering ?1, ?2 and so on, with the unid as the next
// number after them. In set_won_battles/ the number is ?1, the text ?2 and the unid ?3. A path
// added here gets its handler by itself but must also be listed in paths().
const std::unordered_map<std::string, Mirror>& mirrors() {
  static const std::unordered_map<std::string, Mirror> m = {
      {"set_date_daily_gift/",
       {"UPDATE accounts SET date_daily_gift=?1 WHERE unid=?2", {{"datelastgift", false, kDigitList}}}},
      {"set_cash/", {"UPDATE accounts SET cash=?1 WHERE unid=?2", {{"cash", true, nullptr}}}},
      {"set_fame/", {"UPDATE accounts SET fame=?1 WHERE unid=?2", {{"fame", true, nullptr}}}},
      {"set_total_points/", {"UPDATE accounts SET total_points=?1 WHERE unid=?2", {{"totalpoints", true, nullptr}}}},
      {"set_equipment/",
       {"UPDATE accounts SET guitars=?1, basses=?2, drums=?3 WHERE unid=?4",
        {{"guitars", false, kItemList}, {"basses", false, kItemList}, {"drums", false, kItemList}}}},
      {"set_band_member/",
       {"UPDATE accounts SET band_members=?1 WHERE unid=?2", {{"bandmembers", false, kMemberList}}}},
      {"set_lucky_charms/",
       {"UPDATE accounts SET lucky_charms=?1 WHERE unid=?2", {{"luckycharms", false, kDigitList}}}},
      {"set_quests/", {"UPDATE accounts SET quests=?1 WHERE unid=?2", {{"quests", false, kAnyText}}}},
      {"set_won_battles/",
       {"UPDATE accounts SET won_battles=?1, wins_on_mode=?2 WHERE unid=?3",
        {{"nbwonbattles", true, nullptr}, {"nbwinsonmode", false, kDigitList}}}},
      {"set_nb_won_tours/", {"UPDATE accounts SET won_tours=?1 WHERE unid=?2", {{"nbwontour", false, kDigitList}}}},
      {"set_precision/", {"UPDATE accounts SET precision=?1 WHERE unid=?2", {{"precision", false, kFloatList}}}},
  };
  return m;
}

// Statements whose only parameter is the unid. Repeating a call adds one each time, except for
// set_rated_game/, which sets a flag and so gives the same result when repeated.
const std::unordered_map<std::string, const char*>& counters() {
  static const std::unordered_map<std::string, const char*> m = {
      {"increase_visits/", "UPDATE accounts SET visits=visits+1 WHERE unid=?1"},
      {"set_rated_game/", "UPDATE accounts SET rated=1 WHERE unid=?1"},
      {"set_total_offers_refused/", "UPDATE accounts SET offers_refused=offers_refused+1 WHERE unid=?1"},
      {"set_total_offers_accepted/", "UPDATE accounts SET offers_accepted=offers_accepted+1 WHERE unid=?1"},
      {"set_total_adsuccess/", "UPDATE accounts SET ad_success=ad_success+1 WHERE unid=?1"},
      {"set_total_adfailure/", "UPDATE accounts SET ad_failure=ad_failure+1 WHERE unid=?1"},
  };
  return m;
}

}  // namespace

// The fields of one call, read with checks.
class AccountService::Call {
 public:
  // Keeps references and copies nothing, so the path, form and client name must outlive this
  // object.
  Call(const std::string& p, const Form& f, const std::string& who) : path(p), form(f), client(who) {}
  const std::string& path;
  const Form& form;
  const std::string& client;

  // Null means that the field was not sent; a field sent empty gives a pointer to an empty text.
  // The scan stops at the first match, and parseForm() lets no name through twice.
  const std::string* find(const char* name) const {
    for (auto& [k, v] : form)
      if (k == name) return &v;
    return nullptr;
  }
  // A missing, overlong or malformed field throws e02, while an empty one passes, so callers that
  // need content test for it themselves. The reference points into the form and lasts as long as
  // it does.
  const std::string& text(const char* name, size_t maxLen = kMaxText) const {
    const std::string* v = find(name);
    if (!v || v->size() > maxLen || !validUtf8(*v)) throw Fail{"e02", std::string("invalid field ") + name};
    return *v;
  }
  int64_t integer(const char* name, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) const {
    int64_t v;
    // Eleven characters hold the longest value, "-2147483648". The bounds are inclusive.
    if (!parseInt(text(name, 11), v) || v < lo || v > hi) throw Fail{"e02", std::string("invalid field ") + name};
    return v;
  }
  // An empty text passes whatever the charset, so a list in the profile can be cleared.
  const std::string& list(const char* name, const char* charset) const {
    const std::string& v = text(name);
    if (charset && v.find_first_not_of(charset) != std::string::npos)
      throw Fail{"e02", std::string("invalid field ") + name};
    return v;
  }
};

// limits_ reads its window from rules_ because the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so rules_ has to be declared ahead of
// limits_. The body needs rules_ too, since now() and tell() use its hooks while the database is
// opened.
AccountService::AccountService(const std::string& dataDir, AccountRules rules)
    : rules_(std::move(rules)), limits_(rules_.rateWindowSeconds) {
  // Does nothing if the directory exists. The mode is set on each start, so an existing directory
  // is covered too; it holds addresses and, in the outbox, codes in plain text.
  std::filesystem::create_directories(dataDir);
  ::chmod(dataDir.c_str(), 0700);
  dbPath_ = dataDir + "/accounts.sqlite";
  outbox_ = dataDir + "/outbox.txt";
  db_ = openChecked(dbPath_, now(), [this](const std::string& line) { tell(line); });
  db_->exec(kSchema);
  // Pending codes were once one per address and purpose, so a second account's request replaced the
  // first's; each account now keeps its own. The rows carry over as they are.
  Stmt pk(db_->handle(), "SELECT pk FROM pragma_table_info('email_codes') WHERE name='account'");
  if (pk.step() && pk.integer(0) == 0) {
    // The read must end before the table is changed: SQLite refuses to drop a table while a
    // statement is still reading.
    pk.reset();
    // Rename, copy and drop take effect together, so a stop halfway leaves the old table and the
    // next start tries again.
    Transaction t(*db_);
    db_->exec(
        "ALTER TABLE email_codes RENAME TO email_codes_old;"
        "CREATE TABLE email_codes(email TEXT NOT NULL, purpose TEXT NOT NULL, account INTEGER NOT NULL,"
        " code_hash TEXT NOT NULL, expires INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,"
        " PRIMARY KEY(email, purpose, account));"
        "INSERT INTO email_codes SELECT email, purpose, account, code_hash, expires, attempts FROM email_codes_old;"
        "DROP TABLE email_codes_old;");
    t.commit();
  }
}

AccountService::~AccountService() {
  // Prepared statements belong to the connection and must be finalised before it closes.
  stmts_.clear();
  db_.reset();
}

// The paths that handlers() answers, written out by hand. dispatch() does not read this list, so a
// new call has to be added in both places.
const std::vector<std::string>& AccountService::paths() {
  static const std::vector<std::string> p = {"login/",
                                             "set_game_version/",
                                             "connect/",
                                             "create_account/",
                                             "set_date_daily_gift/",
                                             "set_cash/",
                                             "set_fame/",
                                             "set_total_points/",
                                             "set_equipment/",
                                             "set_band_member/",
                                             "set_lucky_charms/",
                                             "set_quests/",
                                             "set_won_battles/",
                                             "set_nb_won_tours/",
                                             "set_precision/",
                                             "set_band_name/",
                                             "set_email/",
                                             "sendcode/",
                                             "verify_emailcode/",
                                             "verify_emailcode_saveEmail/",
                                             "get_top_players/",
                                             "get_player_ranking/",
                                             "register_battle/",
                                             "get_battle/",
                                             "set_first_install_launch/",
                                             "set_first_install_new/",
                                             "set_first_install_screen_x/",
                                             "set_first_install_song_stage/",
                                             "set_first_install_battle_over/",
                                             "increase_visits/",
                                             "set_rated_game/",
                                             "set_total_offers_refused/",
                                             "set_total_offers_accepted/",
                                             "set_total_adsuccess/",
                                             "set_total_adfailure/"};
  return p;
}

// Built once, on first use. emplace() keeps an entry that is already there, so a path named in the
// list would win over the same path in mirrors() or counters().
const std::unordered_map<std::string, AccountService::Handler>& AccountService::handlers() {
  static const std::unordered_map<std::string, Handler> h = [] {
    std::unordered_map<std::string, Handler> m = {
        {"login/", &AccountService::login},
        {"set_game_version/", &AccountService::setGameVersion},
        {"connect/", &AccountService::connect},
        {"create_account/", &AccountService::createAccount},
        {"set_band_name/", &AccountService::setBandName},
        {"set_email/", &AccountService::setEmail},
        {"sendcode/", &AccountService::sendcode},
        {"verify_emailcode/", &AccountService::verifyEmailcode},
        {"verify_emailcode_saveEmail/", &AccountService::verifyEmailcodeSaveEmail},
        {"get_top_players/", &AccountService::topPlayers},
        {"get_player_ranking/", &AccountService::playerRanking},
        {"register_battle/", &AccountService::registerBattle},
        {"get_battle/", &AccountService::getBattle},
        {"set_first_install_launch/", &AccountService::firstInstallLaunch},
        {"set_first_install_new/", &AccountService::firstInstallStep},
        {"set_first_install_screen_x/", &AccountService::firstInstallStep},
        {"set_first_install_song_stage/", &AccountService::firstInstallStep},
        {"set_first_install_battle_over/", &AccountService::firstInstallStep},
    };
    for (auto& [p, _] : mirrors()) m.emplace(p, &AccountService::mirror);
    for (auto& [p, _] : counters()) m.emplace(p, &AccountService::counter);
    return m;
  }();
  return h;
}

// Splits a URL-encoded body into names and values, in the order sent. Returning false refuses the
// whole request, and `out` may then hold the fields read so far, so it must not be used.
bool AccountService::parseForm(const std::string& body, Form& out) {
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto decode = [&](std::string_view s, std::string& dst) {
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '+') {
        c = ' ';
      } else if (c == '%') {
        // An escape needs two more characters: in "%41" the last one is at i + 2, and the result
        // is 4 * 16 + 1 = 65, an "A". A body that ends in "%4" is refused.
        if (i + 2 >= s.size()) return false;
        int h = hexval(s[i + 1]), l = hexval(s[i + 2]);
        if (h < 0 || l < 0) return false;
        c = static_cast<char>(h * 16 + l);
        i += 2;
      }
      unsigned char u = static_cast<unsigned char>(c);
      // Nothing the client sends holds a control character or the reply separator.
      if (u < 0x20 || u == 0x7f || c == ';') return false;
      dst += c;
    }
    return true;
  };
  out.clear();
  std::unordered_set<std::string> seen;
  std::string_view rest(body);
  // The text is cut at "&" and "=" before it is decoded, so an encoded "%26" stays part of its
  // value and does not start a new field.
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // Doubled or trailing "&" signs leave empty pairs, which are skipped.
    if (pair.empty()) continue;
    // The first "=" ends the name and later ones belong to the value; a name without any gets an
    // empty value.
    size_t eq = pair.find('=');
    std::string name, value;
    if (!decode(pair.substr(0, eq), name)) return false;
    if (eq != std::string_view::npos && !decode(pair.substr(eq + 1), value)) return false;
    if (name.empty()) return false;
    if (!seen.insert(name).second) return false;  // a field given twice is ambiguous
    out.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

// The size is checked before any parsing work, and both happen outside the lock, so a large or
// malformed body does not hold up other calls.
std::string AccountService::handle(const std::string& path, const std::string& body, const std::string& client) {
  if (body.size() > rules_.maxBodyBytes) return "err;e02;request too large";
  Form f;
  if (!parseForm(body, f)) return "err;e02;invalid request";
  return call(path, f, client);
}

// The single lock makes calls run one after another. Handlers depend on this, as they often check
// with one statement and write with the next.
std::string AccountService::call(const std::string& path, const Form& fields, const std::string& client) {
  Call c(path, fields, client);
  std::lock_guard<std::mutex> lock(mu_);
  return dispatch(c);
}

// Takes the lock itself, so it must not be called from a handler: the mutex is not recursive. An
// unknown unid gives no value.
std::optional<std::string> AccountService::bandTitleOf(const std::string& unid) {
  std::lock_guard<std::mutex> lock(mu_);
  Stmt& q = sql("SELECT band_title FROM accounts WHERE unid=?1");
  q.bind(1, unid);
  std::optional<std::string> title;
  if (q.step()) title = q.text(0);
  q.reset();
  return title;
}

std::string AccountService::dispatch(Call& c) {
  auto it = handlers().find(c.path);
  if (it == handlers().end()) return "err;e02;unknown call";
  // A Fail is a refusal whose code and message go to the client as they are. For other exceptions
  // the details go to the log and the client gets a fixed text.
  try {
    return (this->*(it->second))(c);
  } catch (const Fail& f) {
    return "err;" + f.code + ";" + f.msg;
  } catch (const std::exception& e) {
    // A storage failure: nothing half-done stays (every write is one statement or one transaction).
    if (sqlite3_get_autocommit(db_->handle()) == 0) sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    tell(c.path + ": " + e.what());
    return "err;e09;service error";
  }
}

// May run while the lock is held, and during construction, so a log hook must not call back into
// the service.
void AccountService::tell(const std::string& line) const {
  if (rules_.log)
    rules_.log(line);
  else
    std::fprintf(stderr, "riffduel-server: %s\n", line.c_str());
}

// Seconds since 1970, or whatever the rules' clock returns. Code expiry, rate limits and creation
// times all read this one clock, so they move together when it is replaced.
int64_t AccountService::now() const {
  if (rules_.now) return rules_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Compiles a statement on first use and hands out the same object afterwards, reset. The reference
// stays valid as the cache grows because the map holds pointers. Only one use of a given text can
// be under way at a time, and callers bind all of its parameters anew.
Stmt& AccountService::sql(const char* text) {
  auto& slot = stmts_[text];
  if (!slot)
    slot = std::make_unique<Stmt>(db_->handle(), text);
  else
    slot->reset();
  return *slot;
}

// Turns the client's unid into the row id that other tables refer to. A missing, malformed or
// unknown unid gets the same e01, and the shape is tested before the database is asked.
int64_t AccountService::accountOf(Call& c) {
  const std::string* unid = c.find("unid");
  if (!unid || !isHex(*unid, 32)) throw Fail{"e01", "unknown account"};
  Stmt& s = sql("SELECT id FROM accounts WHERE unid=?1");
  s.bind(1, *unid);
  if (!s.step()) throw Fail{"e01", "unknown account"};
  int64_t id = s.integer(0);
  s.reset();
  return id;
}

// Gives two hex digits per byte: newId(16) makes the 32 digits accountOf() expects, newId(12) the
// 24 that getBattle() accepts in its exclusion lists.
std::string AccountService::newId(int bytes) {
  std::vector<unsigned char> b(static_cast<size_t>(bytes));
  if (RAND_bytes(b.data(), bytes) != 1) throw std::runtime_error("no randomness");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char x : b) {
    out += hex[x >> 4];
    out += hex[x & 15];
  }
  return out;
}

std::string AccountService::newCode() {
  for (;;) {
    uint32_t v;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) throw std::runtime_error("no randomness");
    // 4294000000 is the largest multiple of a million that fits in 32 bits. Below it, each
    // remainder occurs 4294 times; the values above would favour the low codes, so they are drawn
    // again. A draw of 1000042 gives "000042".
    if (v >= 4294000000u) continue;  // keeps the six digits uniform
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06u", static_cast<unsigned>(v % 1000000u));
    return buf;
  }
}

// All limits are checked before any is counted, so a refused request uses up none of them. With a
// maximum of 3, the fourth request within the window is refused.
void AccountService::take(const std::vector<Limit>& limits) {
  int64_t t = now();
  for (const Limit& l : limits)
    if (limits_.count(l.key, t) >= l.max) throw Fail{"e05", "too many requests"};
  for (const Limit& l : limits) limits_.note(l.key, t);
}

std::vector<AccountService::Limit> AccountService::sendLimits(const std::string& email,
                                                              const std::string& client) const {
  // No mailbox flooded and no client mailing the world; what one client asks for one address is counted
  // apart, so that a stranger cannot use up the address's own sends.
  std::string mail = lower(email);
  // Lowercased, so that changing the case of letters does not start a new count. An address that
  // passed validEmail() has no "|", so the second key cannot equal another address's first key.
  return {{"send:" + mail, rules_.codeSendsPerAddress},
          {"send:" + mail + "|" + client, rules_.codeSendsPerWindow},
          {"send-from:" + client, rules_.codeSendsPerClient}};
}

void AccountService::issueCode(const std::string& email, const char* purpose, int64_t account) {
  std::string code = newCode();
  // The code is kept only once it is mailed: one that cannot be written to the outbox leaves the last code
  // mailed to the address valid.
  Transaction t(*db_);
  // One pending code per address, purpose and account: another account's request never replaces it.
  Stmt& s =
      sql("INSERT OR REPLACE INTO email_codes(email, purpose, account, code_hash, expires, attempts) "
          "VALUES(?1, ?2, ?3, ?4, ?5, 0)");
  // Only the hash is stored. A new code for the same key replaces the old one and starts again
  // with no attempts used and a fresh lifetime.
  s.bind(1, lower(email))
      .bind(2, purpose)
      .bind(3, account)
      .bind(4, sha256(code))
      .bind(5, now() + rules_.codeTtlSeconds);
  s.run();
  // appendLine() throws if the line cannot be written, so the commit below is not reached. The
  // plain code exists only in this line, whose tab-separated fields are time, address, purpose and
  // code.
  appendLine(outbox_, std::to_string(now()) + "\t" + email + "\t" + purpose + "\t" + code + "\n");
  t.commit();
}

// The code of `email` for `purpose` and `account` (-1: the account the address belongs to, for a recovery).
// Wrong guesses are limited per code, which five of them burn, and per client and account that guess; never
// per address, so that a stranger's guesses cannot lock the owner out of a code they were sent.
int64_t AccountService::checkCode(Call& c, const char* purpose, int64_t account) {
  const std::string& email = c.text("email", 254);
  const std::string& code = c.text("emailcode", 32);
  std::string byClient = "check-from:" + c.client, byAccount = "check-by:" + std::to_string(account);
  int64_t t = now();
  // The limits are read here but counted only in fail(), so correct codes use up nothing. For a
  // recovery, account is -1 and no account limit applies, since the caller has not yet shown which
  // account is theirs.
  if (limits_.count(byClient, t) >= rules_.codeChecksPerClient ||
      (account >= 0 && limits_.count(byAccount, t) >= rules_.codeChecksPerWindow))
    throw Fail{"e05", "too many requests"};
  // Counts the failure and builds the refusal. An unknown address, a missing code, an expired one
  // and a wrong one all end here, so the answer does not tell them apart.
  auto fail = [&] {
    limits_.note(byClient, t);
    if (account >= 0) limits_.note(byAccount, t);
    return Fail{"e03", "code not valid"};
  };
  int64_t owner = account;
  if (owner < 0) {  // a recovery: the code of the address's account, as it is now
    // The e-mail column ignores the case of letters, so the address is compared as typed; the code
    // table below needs it lowercased.
    Stmt& q = sql("SELECT id FROM accounts WHERE email=?1");
    q.bind(1, email);
    bool found = q.step();
    owner = found ? q.integer(0) : -1;
    q.reset();
    if (!found) throw fail();
  }
  Stmt& s = sql("SELECT code_hash, expires, attempts FROM email_codes WHERE email=?1 AND purpose=?2 AND account=?3");
  s.bind(1, lower(email)).bind(2, purpose).bind(3, owner);
  if (!s.step()) throw fail();
  std::string hash = s.text(0);
  int64_t expires = s.integer(1), attempts = s.integer(2);
  s.reset();
  std::string given = sha256(code);
  // The sizes are compared first because CRYPTO_memcmp() reads the given length from both texts.
  // Its running time does not depend on where they differ.
  bool match =
      code.size() == 6 && given.size() == hash.size() && CRYPTO_memcmp(given.data(), hash.data(), hash.size()) == 0;
  auto drop = [&] {
    Stmt& d = sql("DELETE FROM email_codes WHERE email=?1 AND purpose=?2 AND account=?3");
    d.bind(1, lower(email)).bind(2, purpose).bind(3, owner);
    d.run();
  };
  // `attempts` holds the earlier wrong guesses. The first four raise it to 4; the fifth finds 4 +
  // 1 >= 5 and deletes the code. A correct fifth guess still succeeds, but an expired code fails
  // even if it matches.
  if (expires <= now() || (!match && attempts + 1 >= kCodeAttempts)) {
    drop();
    throw fail();
  }
  if (!match) {
    Stmt& u = sql("UPDATE email_codes SET attempts=attempts+1 WHERE email=?1 AND purpose=?2 AND account=?3");
    u.bind(1, lower(email)).bind(2, purpose).bind(3, owner);
    u.run();
    throw fail();
  }
  // A code works once, so it goes as soon as it has matched.
  drop();
  return owner;
}

// Fields 6 to 21 of the login reply (band title to e-mail), with the account id in front when asked.
std::string AccountService::accountFields(int64_t account, bool withUnid) {
  Stmt& s =
      sql("SELECT unid, band_title, cash, fame, guitars, basses, drums, band_members, lucky_charms, quests, "
          "date_daily_gift, won_battles, won_tours, wins_on_mode, precision, total_points, COALESCE(email, '') "
          "FROM accounts WHERE id=?1");
  s.bind(1, account);
  if (!s.step()) throw Fail{"e01", "unknown account"};
  std::string out;
  // Column 0 is the unid, so starting at 1 leaves it out. The columns form the reply by position:
  // their order in the SELECT is part of the protocol, and a new one in the middle would shift
  // those after it.
  for (int col = withUnid ? 0 : 1; col <= 16; ++col) {
    if (col > (withUnid ? 0 : 1)) out += ';';
    out += s.text(col);
  }
  s.reset();
  return out;
}

std::string AccountService::login(Call& c) {
  int64_t id = accountOf(c);
  // The field must be present and well formed, though its value is not kept.
  c.text("platform", 32);
  std::string fields = accountFields(id, false);
  Stmt& s = sql("SELECT game_version FROM accounts WHERE id=?1");
  s.bind(1, id);
  s.step();
  int64_t gv = s.integer(0);
  s.reset();
  // Counting "ok" as field 0, the versions are fields 2 and 3 and the profile starts at 6. Its 16
  // values end at 21, so the game version is 22 and the store link 23.
  return "ok;;" + rules_.latestVersion + ";" + rules_.requiredVersion + ";;;" + fields + ";" + std::to_string(gv) +
         ";" + rules_.storeUrl;
}

std::string AccountService::setGameVersion(Call& c) {
  int64_t id = accountOf(c);
  int64_t gv = c.integer("gameversion", 0, 1000000);
  Stmt& s = sql("UPDATE accounts SET game_version=?1 WHERE id=?2");
  s.bind(1, gv).bind(2, id);
  s.run();
  return "ok";
}

std::string AccountService::connect(Call&) { return "ok"; }

std::string AccountService::createAccount(Call& c) {
  int64_t gv = c.integer("gameversion", 0, 1000000);
  std::string unid = newId(16), publicId = newId(12);
  // The title is random and may be taken. INSERT OR IGNORE then adds no row, changes() is 0, and
  // the next round tries another title under the same ids. After twenty clashes the call gives up.
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::string digits = newCode();
    std::string title = "Band" + digits;
    Stmt& s =
        sql("INSERT OR IGNORE INTO accounts(unid, public_id, band_title, game_version, created) VALUES(?1, ?2, ?3, ?4, "
            "?5)");
    s.bind(1, unid).bind(2, publicId).bind(3, title).bind(4, gv).bind(5, now());
    s.run();
    if (db_->changes() == 1) return "ok;;;;" + unid + ";" + title;
  }
  throw Fail{"e09", "service error"};
}

// One handler for all paths in mirrors(), which also registers them, so at() finds the entry.
std::string AccountService::mirror(Call& c) {
  const Mirror& m = mirrors().at(c.path);
  // Read and check every field before anything is written.
  std::vector<std::string> texts;
  std::vector<int64_t> ints;
  for (auto& f : m.fields) {
    if (f.integer)
      ints.push_back(c.integer(f.name));
    else
      texts.push_back(c.list(f.name, f.charset));
  }
  const std::string* unid = c.find("unid");
  if (!unid || !isHex(*unid, 32)) throw Fail{"e01", "unknown account"};
  Stmt& s = sql(m.sql);
  int i = 1;
  // Numbers and texts wait in separate lists, each with its own index, while i counts the SQL
  // parameters across both. After the loop i is the number of the unid's parameter.
  size_t ti = 0, ii = 0;
  for (auto& f : m.fields) {
    if (f.integer)
      s.bind(i++, ints[ii++]);
    else
      s.bind(i++, texts[ti++]);
  }
  s.bind(i, *unid);
  s.run();
  // No earlier lookup is needed: an unknown unid matches no row. SQLite counts matched rows even
  // if the value stays the same, so sending the same value again still succeeds.
  if (db_->changes() == 0) throw Fail{"e01", "unknown account"};
  return "ok";
}

std::string AccountService::setBandName(Call& c) {
  int64_t id = accountOf(c);
  std::string name = trimBlanks(c.text("bname", 256));
  if (!validBandName(name)) throw Fail{"e02", "invalid band name"};
  // Titles compare without regard to case. Leaving out the account's own row lets it change just
  // the case of its title. Without this check a clash would hit the UNIQUE constraint and be
  // answered as a service error instead of e03.
  Stmt& q = sql("SELECT id FROM accounts WHERE band_title=?1 AND id<>?2");
  q.bind(1, name).bind(2, id);
  bool taken = q.step();
  q.reset();
  if (taken) throw Fail{"e03", "band name already in use"};
  Stmt& s = sql("UPDATE accounts SET band_title=?1 WHERE id=?2");
  s.bind(1, name).bind(2, id);
  s.run();
  return "ok;" + name;
}

// Starts the linking of an address: it sends a code and leaves the account's own e-mail unchanged
// until verifyEmailcodeSaveEmail() gets that code back.
std::string AccountService::setEmail(Call& c) {
  int64_t id = accountOf(c);
  const std::string& email = c.text("email", 254);
  if (!validEmail(email)) throw Fail{"e02", "invalid email"};
  // The answer tells whether an address has an account, so asking is limited like sending.
  take({{"link:" + lower(email), rules_.emailRequestsPerWindow},
        {"link-by:" + std::to_string(id), rules_.emailRequestsPerWindow}});
  Stmt& q = sql("SELECT id FROM accounts WHERE email=?1 AND id<>?2");
  q.bind(1, email).bind(2, id);
  bool taken = q.step();
  q.reset();
  if (taken) throw Fail{"e03", "email already in use"};
  // The sending limits are taken only now, so a request for an address already in use does not
  // count as a send.
  std::vector<Limit> limits = sendLimits(email, c.client);
  limits.push_back({"send-by:" + std::to_string(id), rules_.codeSendsPerWindow});  // no account mails the world
  take(limits);
  issueCode(email, "link", id);
  return "ok";
}

std::string AccountService::sendcode(Call& c) {
  const std::string& email = c.text("email", 254);
  if (!validEmail(email)) throw Fail{"e02", "invalid email"};
  take(sendLimits(email, c.client));  // probing addresses costs the same as asking for a code
  Stmt& q = sql("SELECT id FROM accounts WHERE email=?1");
  q.bind(1, email);
  if (!q.step()) {
    q.reset();
    throw Fail{"e03", "email not found"};
  }
  int64_t id = q.integer(0);
  q.reset();
  // The code is stored for the account that has the address now. checkCode() looks the owner up
  // again, so if the address has moved to another account since, this code is not found.
  issueCode(email, "recover", id);
  return "ok";
}

// The code stands in for the unid, which the caller does not have. The reply gives it as field 6,
// so the band title is field 7 here, one place later than in login().
std::string AccountService::verifyEmailcode(Call& c) {
  int64_t id = checkCode(c, "recover", -1);
  return "ok;;" + rules_.latestVersion + ";" + rules_.requiredVersion + ";;;" + accountFields(id, true);
}

std::string AccountService::verifyEmailcodeSaveEmail(Call& c) {
  int64_t id = accountOf(c);
  const std::string& email = c.text("email", 254);
  checkCode(c, "link", id);
  // Asked again because another account may have linked the address since the code was sent.
  Stmt& q = sql("SELECT id FROM accounts WHERE email=?1 AND id<>?2");
  q.bind(1, email).bind(2, id);
  bool taken = q.step();
  q.reset();
  if (taken) throw Fail{"e03", "email already in use"};
  Stmt& s = sql("UPDATE accounts SET email=?1 WHERE id=?2");
  s.bind(1, email).bind(2, id);
  s.run();
  return "ok";
}

std::string AccountService::topPlayers(Call& c) {
  accountOf(c);
  // playerRanking() spells out the same order as a condition, and the accounts_rank index follows
  // it too; a change here has to be made in all three.
  Stmt& s =
      sql("SELECT band_title, fame, total_points FROM accounts ORDER BY fame DESC, total_points DESC, id LIMIT 50");
  std::string rows;
  while (s.step()) {
    if (!rows.empty()) rows += ':';
    rows += s.text(0) + "," + std::to_string(s.integer(1)) + "," + std::to_string(s.integer(2));
  }
  s.reset();
  return "ok;" + rows;
}

std::string AccountService::playerRanking(Call& c) {
  int64_t id = accountOf(c);
  Stmt& me = sql("SELECT fame, total_points FROM accounts WHERE id=?1");
  me.bind(1, id);
  me.step();
  int64_t fame = me.integer(0), pts = me.integer(1);
  me.reset();
  // Counts the accounts that sort ahead. For fame 10, 500 points and id 7, accounts with fame 12,
  // or with fame 10 and 600 points, are ahead, while one with equal values and id 8 is not: the
  // rank is 3. The id settles ties, so no two accounts share a rank.
  Stmt& s = sql(
      "SELECT COUNT(*) FROM accounts WHERE fame>?1 OR (fame=?1 AND (total_points>?2 OR (total_points=?2 AND id<?3)))");
  s.bind(1, fame).bind(2, pts).bind(3, id);
  s.step();
  int64_t ahead = s.integer(0);
  s.reset();
  return "ok;" + std::to_string(ahead + 1) + ";" + std::to_string(pts);
}

std::string AccountService::registerBattle(Call& c) {
  int64_t id = accountOf(c);
  int64_t fame = c.integer("fame");
  int64_t song = c.integer("songid", 0, 1000);
  int64_t diff = c.integer("difficulty", 1, 4);
  int64_t prec = c.integer("precision", -1000, 1000);
  c.text("bandName", 256);  // the record shows the account's own title, whatever was sent
  int64_t charm = c.integer("luckyCharmId", -1, 1000);
  const std::string& members = c.text("bandMembers", 256);
  const std::string& equipment = c.text("equipment", 256);
  const std::string& pts = c.text("playerPts");
  // Four band members and three pieces of equipment are required; the list of points may be empty.
  // As these lists hold only digits, "-" and "|", they cannot break the comma-separated record
  // that getBattle() returns.
  if (!isIntList(members, 4, 4) || !isIntList(equipment, 3, 3) || !isIntList(pts, -1, 5000))
    throw Fail{"e02", "invalid line-up or points"};
  int64_t total = c.integer("totalPoints");
  int64_t win = c.integer("win", 0, 1);
  int64_t tour = c.integer("tour", 0, 1);
  int64_t round = c.integer("tourRound", 0, 100);
  // May be empty, but the field has to be sent.
  const std::string& opp = c.text("battleIdOpponent", 64);
  if (!opp.empty() && opp.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw Fail{"e02", "invalid field battleIdOpponent"};
  int64_t version = c.integer("version");
  std::string battleId = newId(12);
  Stmt& s =
      sql("INSERT INTO battles(battle_id, account, fame, song_id, difficulty, precision, lucky_charm, band_members, "
          "equipment, player_pts, total_points, win, tour, tour_round, opponent_battle_id, version, created) "
          "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
  s.bind(1, battleId).bind(2, id).bind(3, fame).bind(4, song).bind(5, diff).bind(6, prec).bind(7, charm);
  s.bind(8, members).bind(9, equipment).bind(10, pts).bind(11, total).bind(12, win).bind(13, tour).bind(14, round);
  s.bind(15, opp).bind(16, version).bind(17, now());
  s.run();
  return "ok;" + battleId;
}

std::string AccountService::getBattle(Call& c) {
  int64_t id = accountOf(c);
  int64_t fame = c.integer("fame");
  int64_t song = c.integer("songid", 0, 1000);
  int64_t diff = c.integer("difficulty", 0, 100);
  int64_t prec = c.integer("precision", -1000, 1000);
  c.integer("tour", 0, 1);
  c.integer("tourRound", 0, 100);
  // Turns a comma-separated list into JSON text, which json_each() unpacks inside the query. A
  // list of any length thus fits one parameter of one cached statement. An empty list becomes "[]"
  // and excludes nothing.
  auto ids = [&](const char* name, size_t len) {
    nlohmann::json arr = nlohmann::json::array();
    const std::string& v = c.text(name, 4096);
    if (v.empty()) return arr.dump();
    auto items = splitOn(v, ',');
    // Counts all items, malformed ones included. Fifty ids of 24 digits with their commas take
    // 1249 characters, well within the 4096 allowed.
    if (items.size() > kMaxExclusions) throw Fail{"e02", std::string("invalid field ") + name};
    // An id this service never made cannot match anything; it is left out.
    for (auto& it : items)
      if (isHex(it, len)) arr.push_back(it);
    return arr.dump();
  };
  std::string battles = ids("battleIdsExclu", 24), players = ids("playerIdsExclu", 24);
  int64_t version = c.integer("version");
  // Song, difficulty and version must match exactly, and the caller's own battles are left out.
  // The nearest precision wins, then the nearest fame, then the newest battle: for precision 80, a
  // battle at 78 comes before one at 85, whatever their fame.
  Stmt& s =
      sql("SELECT b.battle_id, a.public_id, b.fame, a.band_title, b.lucky_charm, b.band_members, b.equipment, "
          "b.player_pts, b.total_points FROM battles b JOIN accounts a ON a.id=b.account "
          "WHERE b.song_id=?1 AND b.difficulty=?2 AND b.version=?3 AND b.account<>?4 "
          "AND b.battle_id NOT IN (SELECT value FROM json_each(?5)) "
          "AND a.public_id NOT IN (SELECT value FROM json_each(?6)) "
          "ORDER BY ABS(b.precision-?7), ABS(b.fame-?8), b.id DESC LIMIT 1");
  s.bind(1, song).bind(2, diff).bind(3, version).bind(4, id).bind(5, battles).bind(6, players).bind(7, prec);
  s.bind(8, fame);
  if (!s.step()) throw Fail{"e06", "no match"};
  std::string rec = s.text(0) + "," + s.text(1) + "," + std::to_string(s.integer(2)) + "," + s.text(3) + "," +
                    std::to_string(s.integer(4)) + "," + s.text(5) + "," + s.text(6) + "," + s.text(7) + "," +
                    std::to_string(s.integer(8));
  s.reset();
  return "ok;" + rec;
}

// Needs no account. The returned id is what firstInstallStep() expects back as `fiunid`, and the
// row starts with the defaults of the table.
std::string AccountService::firstInstallLaunch(Call&) {
  std::string fiunid = newId(16);
  Stmt& s = sql("INSERT INTO first_installs(fiunid, created) VALUES(?1, ?2)");
  s.bind(1, fiunid).bind(2, now());
  s.run();
  return "ok;" + fiunid;
}

std::string AccountService::firstInstallStep(Call& c) {
  const std::string* fiunid = c.find("fiunid");
  if (!fiunid || !isHex(*fiunid, 32)) throw Fail{"e01", "unknown first install"};
  std::string reply = "ok";
  // Each branch picks its statement and binds ?1; the id is ?2 in all of them and is bound once
  // after the branches. A new branch must keep to that numbering.
  Stmt* s = nullptr;
  if (c.path == "set_first_install_new/") {
    std::string name = c.text("bname", 256);
    s = &sql("UPDATE first_installs SET new_band=?1 WHERE fiunid=?2");
    s->bind(1, name);
  } else if (c.path == "set_first_install_screen_x/") {
    int64_t screen = c.integer("screen", 0, 100);
    // With two arguments MAX picks the larger, so progress never goes back. If 7 is stored and 4
    // arrives, 7 stays, while the reply repeats the 4 that was sent.
    s = &sql("UPDATE first_installs SET screen=MAX(screen, ?1) WHERE fiunid=?2");
    s->bind(1, screen);
    reply += ";" + std::to_string(screen);
  } else if (c.path == "set_first_install_song_stage/") {
    int64_t stage = c.integer("stage", 0, 100);
    // The column starts at -1, so stage 0 already counts as progress.
    s = &sql("UPDATE first_installs SET song_stage=MAX(song_stage, ?1) WHERE fiunid=?2");
    s->bind(1, stage);
    reply += ";" + std::to_string(stage);
  } else {
    int64_t win = c.integer("win", 0, 1);
    s = &sql("UPDATE first_installs SET battle_over=1, win=?1 WHERE fiunid=?2");
    s->bind(1, win);
  }
  s->bind(2, *fiunid);
  s->run();
  if (db_->changes() == 0) throw Fail{"e01", "unknown first install"};
  return reply;
}

// The one handler for all paths in counters(). Like mirror(), it finds out from the number of
// changed rows whether the account exists.
std::string AccountService::counter(Call& c) {
  const std::string* unid = c.find("unid");
  if (!unid || !isHex(*unid, 32)) throw Fail{"e01", "unknown account"};
  Stmt& s = sql(counters().at(c.path));
  s.bind(1, *unid);
  s.run();
  if (db_->changes() == 0) throw Fail{"e01", "unknown account"};
  return "ok";
}

}  // namespace rdserver
