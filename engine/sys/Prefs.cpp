#include "engine/sys/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <stdexcept>

#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"

namespace eng {
namespace {
struct Store {
  sqlite3* db = nullptr;
  std::string path;
  std::map<std::string, std::string> values;
  std::set<std::string> dirty;
  std::set<std::string> deleted;
  bool clearAll = false;
  long flushes = 0;
};
Store& st() {
  static Store s;
  return s;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown";
    sqlite3_free(err);
    throw std::runtime_error("prefs: " + msg);
  }
}

void ensureOpen() {
  if (!st().db) Prefs::open(Paths::userDataDir() + "/prefs.sqlite");
}
}  // namespace

void Prefs::open(const std::string& file) {
  close();
  Store& s = st();
  // The file is made private before anything is written to it.
  mode_t old = umask(077);
  int rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  umask(old);
  if (rc != SQLITE_OK) {
    std::string msg = s.db ? sqlite3_errmsg(s.db) : "cannot open";
    sqlite3_close(s.db);
    s.db = nullptr;
    throw std::runtime_error("prefs: " + msg);
  }
  chmod(file.c_str(), 0600);
  s.path = file;
  exec(s.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  exec(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(s.db, "SELECT key, value FROM prefs", -1, &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW) {
    auto k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    auto v = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    s.values[k ? k : ""] = v ? v : "";
  }
  sqlite3_finalize(q);
}

void Prefs::close() {
  Store& s = st();
  if (s.db) sqlite3_close(s.db);
  s = Store{};
}

std::string Prefs::path() {
  ensureOpen();
  return st().path;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) {
  ensureOpen();
  auto it = st().values.find(key);
  return it == st().values.end() ? fallback : it->second;
}

void Prefs::setString(const std::string& key, const std::string& value) {
  ensureOpen();
  st().values[key] = value;
  st().dirty.insert(key);
  st().deleted.erase(key);
}

bool Prefs::hasKey(const std::string& key) {
  ensureOpen();
  return st().values.count(key) > 0;
}

void Prefs::deleteKey(const std::string& key) {
  ensureOpen();
  st().values.erase(key);
  st().dirty.erase(key);
  st().deleted.insert(key);
}

void Prefs::deleteAll() {
  ensureOpen();
  st().values.clear();
  st().dirty.clear();
  st().deleted.clear();
  st().clearAll = true;
}

void Prefs::flush() {
  ensureOpen();
  Store& s = st();
  exec(s.db, "BEGIN IMMEDIATE");
  try {
    if (s.clearAll) exec(s.db, "DELETE FROM prefs");
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr);
    for (const auto& k : s.deleted) {
      sqlite3_bind_text(del, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_step(del);
      sqlite3_reset(del);
    }
    sqlite3_finalize(del);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put, nullptr);
    for (const auto& k : s.dirty) {
      const std::string& v = s.values[k];
      sqlite3_bind_text(put, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(put, 2, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(put) != SQLITE_DONE) {
        sqlite3_finalize(put);
        throw std::runtime_error(sqlite3_errmsg(s.db));
      }
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    exec(s.db, "COMMIT");
  } catch (const std::exception& e) {
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    Log::write(std::string("Prefs flush failed: ") + e.what());
    return;
  }
  s.dirty.clear();
  s.deleted.clear();
  s.clearAll = false;
  ++s.flushes;
}

long Prefs::flushCount() { return st().flushes; }

}  // namespace eng
