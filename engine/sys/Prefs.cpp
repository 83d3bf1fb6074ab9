#include "engine/sys/Prefs.h"

#include <sys/stat.h>

#include <map>
#include <set>

#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "engine/sys/PrefsFile.h"

namespace eng {
namespace {
using namespace prefsfile;

// Long enough for another program's save to finish, short enough not to be felt as a frozen frame.
constexpr int kLockWaitMs = 1000;

struct Store {
  sqlite3* db = nullptr;  // only ever a handle that can write
  std::string path;
  std::map<std::string, std::string> values;
  std::set<std::string> dirty;
  std::set<std::string> deleted;
  bool clearAll = false;
  long flushes = 0;
  bool read = false;        // the file's rows have been read once
  bool leftAlone = false;   // the file could not be read at the open: it is not written to
  bool waitForLock = true;  // false after a flush found the file held, until one gets through
  PrefsReport opened, flushed;
};
Store& st() {
  static Store s;
  return s;
}

// Takes the rows read from the file into memory, under what the game has changed since.
void take(Store& s, const Rows& rows) {
  if (s.clearAll) return;
  for (const auto& [k, v] : rows)
    if (!s.dirty.count(k) && !s.deleted.count(k) && !s.values.count(k)) s.values[k] = v;
}

// Brings the store to a handle that can write: opens the file, reads it, sets a damaged one aside and makes a
// new one in its place. What it found goes into the report; on any trouble the store stays without a handle,
// and the next flush comes here again.
PrefsReport connect(Store& s) {
  PrefsReport r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Inspection in;
    sqlite3* db = nullptr;
    bool regular = true;
    bool exists = fileExists(s.path, regular);
    Failure failed;
    if (exists && !regular) {
      in.damage = PrefsFault::NotAFile;
      in.detail = "it is not a regular file";
    } else {
      db = openHandle(uriOf(s.path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kLockWaitMs, failed);
      if (db) {
        in = inspect(db);
        // A file on a read-only or full disk may be readable only as a file nobody changes.
        if (in.unreadable && exists && in.unreadable.fault != PrefsFault::Locked) {
          sqlite3_close(db);
          Failure first = onDisk(in.unreadable, s.path);
          db = openHandle(uriOf(s.path, "?immutable=1"), SQLITE_OPEN_READONLY, kLockWaitMs, failed);
          if (db) in = inspect(db);
          if (db && !in.unreadable && in.damage == PrefsFault::None) {
            take(s, in.rows);
            s.read = true;
            sqlite3_close(db);
            r.unusable = first.fault;
            r.detail = first.detail;
            return r;
          }
          if (!db || in.unreadable) in.unreadable = first;
        }
      } else {
        in.unreadable = onDisk(failed, s.path);
      }
    }
    if (in.damage != PrefsFault::None) {
      sqlite3_close(db);
      take(s, in.rows);
      r.kept = in.rows.size();
      r.damage = in.damage;
      r.detail = in.detail;
      if (Failure moved = setAside(s.path, r.setAside)) {
        r.unusable = moved.fault;
        r.detail += "; " + moved.detail;
        // Half moved: a new file would take up the log left behind.
        if (!r.setAside.empty()) s.leftAlone = true;
        return r;
      }
      // All the new file will hold is what memory holds.
      for (const auto& kv : s.values) s.dirty.insert(kv.first);
      continue;
    }
    if (in.unreadable) {
      sqlite3_close(db);
      in.unreadable = onDisk(in.unreadable, s.path);
      r.unusable = in.unreadable.fault;
      r.detail = in.unreadable.detail;
      // Nothing was there to read when the file does not exist.
      if (!exists) s.read = true;
      if (!s.read) {
        r.read = false;
        s.leftAlone = true;
      }
      return r;
    }
    take(s, in.rows);
    s.read = true;
    if (Failure f = onDisk(ready(db, in.hasTable), s.path)) {
      sqlite3_close(db);
      r.unusable = f.fault;
      if (!r.detail.empty()) r.detail += "; ";
      r.detail += f.detail;
      return r;
    }
    chmod(s.path.c_str(), 0600);
    s.db = db;
    return r;
  }
  return r;
}

Failure writePending(Store& s) {
  sqlite3_busy_timeout(s.db, s.waitForLock ? kLockWaitMs : 0);
  Failure f = exec(s.db, "BEGIN IMMEDIATE");
  auto step = [&](sqlite3_stmt* q) {
    int rc = sqlite3_step(q);
    if (rc != SQLITE_DONE && !f) f = failure(s.db, rc);
    sqlite3_reset(q);
  };
  if (!f && s.clearAll) f = exec(s.db, "DELETE FROM prefs");
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* put = nullptr;
  if (!f) {
    int rc = sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr);
    if (rc != SQLITE_OK) f = failure(s.db, rc);
  }
  for (auto it = s.deleted.begin(); !f && it != s.deleted.end(); ++it) {
    sqlite3_bind_text(del, 1, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
    step(del);
  }
  if (!f) {
    int rc = sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put, nullptr);
    if (rc != SQLITE_OK) f = failure(s.db, rc);
  }
  for (auto it = s.dirty.begin(); !f && it != s.dirty.end(); ++it) {
    const std::string& v = s.values[*it];
    sqlite3_bind_text(put, 1, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put, 2, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    step(put);
  }
  sqlite3_finalize(del);
  sqlite3_finalize(put);
  if (!f) f = exec(s.db, "COMMIT");
  sqlite3_busy_timeout(s.db, kLockWaitMs);
  if (f) {
    if (!sqlite3_get_autocommit(s.db)) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    s.waitForLock = f.fault != PrefsFault::Locked;
    return f;
  }
  s.dirty.clear();
  s.deleted.clear();
  s.clearAll = false;
  s.waitForLock = true;
  ++s.flushes;
  return {};
}

const char* faultName(PrefsFault f) {
  static const char* const kNames[] = {"none",      "not a file", "not a database", "malformed", "another shape",
                                       "read-only", "full",       "an I/O error",   "locked",    "cannot open"};
  return kNames[static_cast<int>(f)];
}

std::string describe(const PrefsReport& r) {
  std::string d;
  if (r.damage != PrefsFault::None) d += std::string("damaged (") + faultName(r.damage) + ")";
  if (!r.setAside.empty()) d += ", set aside as " + r.setAside + " (" + std::to_string(r.kept) + " rows kept)";
  if (!r.read) d += std::string(d.empty() ? "" : ", ") + "left unread";
  if (r.unusable != PrefsFault::None)
    d += std::string(d.empty() ? "" : ", ") + "not written (" + faultName(r.unusable) + ")";
  return d + ": " + r.detail;
}

void ensureOpen() {
  if (st().path.empty()) Prefs::open(Paths::userDataDir() + "/prefs.sqlite");
}
}  // namespace

void Prefs::open(const std::string& file) {
  close();
  Store& s = st();
  s.path = file;
  s.opened = connect(s);
  // What a damaged file still held goes into the new one at once.
  if (s.db && !s.opened.setAside.empty())
    if (Failure f = writePending(s)) {
      s.opened.unusable = f.fault;
      s.opened.detail += "; " + f.detail;
    }
  if (s.opened.troubled()) Log::write("Prefs " + file + " " + describe(s.opened));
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
  if (s.leftAlone) {
    s.flushed = s.opened;
  } else {
    if (!s.db) s.flushed = connect(s);
    if (s.db) {
      Failure f = onDisk(writePending(s), s.path);
      s.flushed = {};
      s.flushed.unusable = f.fault;
      s.flushed.detail = f.detail;
    }
  }
  if (s.flushed.unusable != PrefsFault::None || !s.flushed.read) Log::write("Prefs flush failed: " + s.flushed.detail);
}

long Prefs::flushCount() { return st().flushes; }

bool Prefs::pending() {
  const Store& s = st();
  return !s.dirty.empty() || !s.deleted.empty() || s.clearAll;
}

const PrefsReport& Prefs::opened() { return st().opened; }
const PrefsReport& Prefs::lastFlush() { return st().flushed; }

}  // namespace eng
