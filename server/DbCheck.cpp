#include "server/DbCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "server/Sql.h"

namespace rdserver {
namespace {

constexpr int kMaxProblems = 1000;  // a longer list is not read to its end

// A connection of its own, closed when left.
class Conn {
 public:
  Conn(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error(msg);
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Conn() { sqlite3_close(db_); }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  sqlite3* get() const { return db_; }

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw std::runtime_error(msg);
    }
  }
  // The rows of a query, each its columns as text (NULL as ""); `arg` is bound to ?1.
  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::string& arg = "") {
    Stmt st(db_, sql.c_str());
    if (!arg.empty()) st.bind(1, arg);
    std::vector<std::vector<std::string>> out;
    while (st.step()) {
      out.emplace_back();
      for (int i = 0; i < st.columns(); ++i) out.back().push_back(st.text(i));
    }
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string ident(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A file name as an SQLite URI, so that it can be attached read-only.
std::string uriOf(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?mode=ro";
}

// What PRAGMA integrity_check finds, one problem an entry. A check that cannot go on ends the list with the
// reason: the tables and indexes it did not compare yet are judged by the rebuild.
struct Check {
  std::vector<std::string> problems;
  bool stopped = false;
  bool sound() const { return problems.empty(); }
};

Check checkOf(sqlite3* db) {
  Check out;
  sqlite3_stmt* st = nullptr;
  std::string sql = "PRAGMA main.integrity_check(" + std::to_string(kMaxProblems) + ")";
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const unsigned char* t = sqlite3_column_text(st, 0);
    std::string text = t ? reinterpret_cast<const char*>(t) : "";
    size_t start = 0;
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!line.empty() && line != "ok" && line.rfind("*** in database ", 0) != 0) out.problems.push_back(line);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  if (rc != SQLITE_DONE) {
    out.problems.push_back(sqlite3_errmsg(db));
    out.stopped = true;
  }
  sqlite3_finalize(st);
  return out;
}

// Where the problems lie: the damaged trees by name, and whether something lies outside every tree.
struct Findings {
  std::set<std::string> tables;                   // tables (and the schema) with damage
  std::set<std::string> indexes;                  // indexes whose pages are damaged
  std::map<std::string, std::string> mismatched;  // indexes said to disagree with their table, and the table
  bool elsewhere = false;                         // damage no tree accounts for: the header, the free pages
};

Findings locate(Conn& c, const Check& check) {
  static const std::regex orphan(R"(Page \d+ is never used)");
  static const std::regex named(
      R"((?:row -?\d+ missing from|wrong # of entries in|non-unique entry in UNIQUE) index (.+))");
  // A problem within a tree names its page first ("Page 7: ...", "On tree page 7 cell 2: ...", "... on page 7").
  static const std::regex onPage(R"([Pp]age (\d+))");
  Findings f;
  std::vector<std::string> problems = check.problems;
  if (check.stopped) problems.pop_back();
  if (problems.empty() || problems.size() >= static_cast<size_t>(kMaxProblems)) {
    f.elsewhere = true;
    return f;
  }
  std::map<std::string, std::string> tableOf;  // of each index
  std::map<int64_t, std::string> treeOf;
  try {
    for (auto& r : c.rows("SELECT name, tbl_name FROM sqlite_schema WHERE type='index'")) tableOf[r[0]] = r[1];
    // dbstat walks every tree from its root and lists a page it cannot read as "corrupted", under its tree.
    for (auto& r : c.rows("SELECT pageno, name FROM dbstat")) treeOf[std::stoll(r[0])] = r[1];
  } catch (const std::exception&) {
    f.elsewhere = true;  // not even the schema reads
    return f;
  }
  std::smatch m;
  for (const std::string& p : problems) {
    if (std::regex_match(p, orphan)) continue;  // the pages of a tree that no longer reaches them
    if (std::regex_match(p, m, named)) {
      f.mismatched[m[1]] = tableOf[m[1]];
    } else if (std::regex_search(p, m, onPage)) {
      auto it = treeOf.find(std::stoll(m[1]));
      if (it == treeOf.end())
        f.elsewhere = true;
      else
        (tableOf.count(it->second) ? f.indexes : f.tables).insert(it->second);
    } else {
      f.elsewhere = true;
    }
  }
  // Pages no tree reaches are the leftovers of a damaged index; alone they are damage of the file itself.
  if (f.indexes.empty() && f.mismatched.empty()) f.elsewhere = true;
  return f;
}

// "table accounts", "indexes a, b".
std::string joined(const char* one, const char* many, const std::set<std::string>& names) {
  std::string out = std::string(names.size() > 1 ? many : one) + " ";
  bool first = true;
  for (const std::string& n : names) {
    out += (first ? "" : ", ") + n;
    first = false;
  }
  return out;
}

// The first few problems, then how many more.
std::string listed(const std::vector<std::string>& problems) {
  std::string out;
  size_t shown = std::min<size_t>(problems.size(), 3);
  for (size_t i = 0; i < shown; ++i) out += (i ? "; " : "") + problems[i];
  if (problems.size() > shown) out += "; " + std::to_string(problems.size() - shown) + " more";
  return out;
}

// The tables of the damaged file read whole, row by row from each table's own tree, into a private temporary
// database with the same schema, whose indexes are then built from those rows. An index of the damaged file
// that can still be read must hold exactly what its rebuilt twin holds; one that cannot be read is added to
// `unreadable`. Throws with the reason otherwise.
std::unique_ptr<Conn> rebuild(const std::string& path, std::set<std::string>& unreadable) {
  auto fresh = std::make_unique<Conn>("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
  Conn& c = *fresh;
  c.rows("ATTACH ?1 AS damaged", uriOf(path));
  c.exec("PRAGMA main.page_size=" + c.rows("PRAGMA damaged.page_size")[0][0]);
  c.exec("PRAGMA main.user_version=" + c.rows("PRAGMA damaged.user_version")[0][0]);
  auto tables = c.rows(
      "SELECT name, sql FROM damaged.sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY rowid");
  for (auto& t : tables) c.exec(t[1]);
  for (auto& t : tables) {
    std::string cols;
    for (auto& col : c.rows("SELECT name FROM pragma_table_info(?1, 'damaged')", t[0]))
      cols += (cols.empty() ? "" : ", ") + ident(col[0]);
    // A column list, not "*": an INSERT ... SELECT * would copy the indexes' trees as they are.
    try {
      c.exec("INSERT INTO main." + ident(t[0]) + "(" + cols + ") SELECT " + cols + " FROM damaged." + ident(t[0]) +
             " NOT INDEXED");
    } catch (const std::exception& e) {
      throw std::runtime_error("table " + t[0] + " cannot be read whole (" + e.what() + ")");
    }
  }
  for (auto& o : c.rows("SELECT sql FROM damaged.sqlite_schema WHERE type<>'table' AND sql IS NOT NULL ORDER BY rowid"))
    c.exec(o[0]);
  for (auto& idx : c.rows("SELECT name, tbl_name FROM damaged.sqlite_schema WHERE type='index'")) {
    std::string key;
    for (auto& col : c.rows("SELECT name FROM pragma_index_info(?1, 'damaged') ORDER BY seqno", idx[0])) {
      if (col[0].empty()) throw std::runtime_error("index " + idx[0] + " cannot be compared with its table");
      key += ident(col[0]) + " COLLATE BINARY, ";
    }
    key += "rowid";
    auto from = [&](const char* db) {
      return "SELECT " + key + " FROM " + db + "." + ident(idx[1]) + " INDEXED BY " + ident(idx[0]);
    };
    int64_t apart = 0;
    try {
      apart =
          std::stoll(c.rows("SELECT (SELECT count(*) FROM (" + from("damaged") + " EXCEPT " + from("main") +
                            ")) + (SELECT count(*) FROM (" + from("main") + " EXCEPT " + from("damaged") + "))")[0][0]);
    } catch (const std::exception&) {
      unreadable.insert(idx[0]);
      continue;
    }
    if (apart > 0)
      throw std::runtime_error("index " + idx[0] + " disagrees with table " + idx[1] + " on " + std::to_string(apart) +
                               " entries");
  }
  Check check = checkOf(c.get());
  if (!check.sound()) throw std::runtime_error("the rebuilt copy is not sound (" + listed(check.problems) + ")");
  c.exec("DETACH damaged");
  return fresh;
}

// 0 when not even the header reads.
int64_t pageSizeOf(Conn& c) {
  try {
    return std::stoll(c.rows("PRAGMA page_size")[0][0]);
  } catch (const std::exception&) {
    return 0;
  }
}

std::string asideName(const std::string& path, int64_t now) {
  std::time_t t = static_cast<std::time_t>(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string name = path + ".damaged-" + stamp;
  for (int n = 2; std::filesystem::exists(name); ++n) name = path + ".damaged-" + stamp + "-" + std::to_string(n);
  return name;
}

}  // namespace

std::unique_ptr<Db> openChecked(const std::string& path, int64_t now,
                                const std::function<void(const std::string&)>& tell) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& what) { return std::runtime_error(path + ": " + what); };
  Check check;
  Findings found;
  if (fs::exists(path)) {
    try {
      Conn c(path, SQLITE_OPEN_READONLY);
      check = checkOf(c.get());
      // A file cut short inside a page reads as zeros there, which the check does not always see (an
      // overflow page of a long text); the tree of that page answers for it like any other.
      if (int64_t page = pageSizeOf(c); page > 0) {
        uintmax_t size = fs::file_size(path);
        if (size % page)
          check.problems.insert(check.problems.begin(), "Page " + std::to_string(size / page + 1) + " is cut short (" +
                                                            std::to_string(size % page) + " of " +
                                                            std::to_string(page) + " bytes)");
      }
      if (!check.sound()) found = locate(c, check);
    } catch (const std::exception& e) {
      throw fail(e.what());
    }
  }
  const std::vector<std::string>& problems = check.problems;
  if (check.sound()) {
    try {
      return std::make_unique<Db>(path);
    } catch (const std::exception& e) {
      throw fail(e.what());
    }
  }
  const std::string notServed = "; the service does not start on it and leaves it as it is";
  if (found.elsewhere || !found.tables.empty())
    throw fail("damaged" + (found.tables.empty() ? std::string() : " in " + joined("table", "tables", found.tables)) +
               " (" + listed(problems) + ")" + notServed);

  std::set<std::string> unreadable;
  std::unique_ptr<Conn> fresh;
  try {
    fresh = rebuild(path, unreadable);
  } catch (const std::exception& e) {
    throw fail("damaged (" + listed(problems) + "), and " + e.what() + notServed);
  }
  for (auto& [index, table] : found.mismatched)
    if (!unreadable.count(index))
      throw fail("damaged: index " + index + " disagrees with table " + table + " (" + listed(problems) + ")" +
                 notServed);
  found.indexes.insert(unreadable.begin(), unreadable.end());

  std::string aside = asideName(path, now);
  std::error_code ec;
  fs::copy_file(path, aside, ec);
  // Its log goes with it, as SQLite names it: the commits not yet merged into the file.
  if (!ec && fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0)
    fs::copy_file(path + "-wal", aside + "-wal", ec);
  if (ec)
    throw fail("damaged (" + listed(problems) + "), and it cannot be copied aside to " + aside + " (" + ec.message() +
               ")" + notServed);

  std::unique_ptr<Db> db;
  try {
    db = std::make_unique<Db>(path);
  } catch (const std::exception& e) {
    throw fail(e.what());
  }
  // One write transaction: the file holds either the damaged pages or the repaired ones.
  sqlite3_backup* b = sqlite3_backup_init(db->handle(), "main", fresh->get(), "main");
  int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE)
    throw fail("damaged (" + listed(problems) + "), and its repair cannot be written (" + sqlite3_errmsg(db->handle()) +
               ")" + notServed);
  // Into the file itself, so that no part of the damage outlives the log.
  sqlite3_exec(db->handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  Check after = checkOf(db->handle());
  if (!after.sound()) throw fail("still damaged after its indexes were rebuilt (" + listed(after.problems) + ")");
  for (auto& [index, table] : found.mismatched) found.indexes.insert(index);
  tell(path + ": damaged in " + joined("index", "indexes", found.indexes) + " (" + listed(problems) +
       "); the indexes were rebuilt from the tables, every row kept; the damaged file is kept as " + aside);
  return db;
}

}  // namespace rdserver
