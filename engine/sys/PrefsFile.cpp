#include "engine/sys/PrefsFile.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/sys/DateTime.h"

namespace eng::prefsfile {
namespace {
// The files SQLite keeps beside a database; a damaged one is moved aside with them.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// The first failure of a look is the one told: damage, or a file that could not be read.
void note(Inspection& in, const Failure& f) {
  if (isDamage(f.fault)) {
    if (in.damage != PrefsFault::None) return;
    in.damage = f.fault;
    in.detail = f.detail;
  } else if (!in.unreadable) {
    in.unreadable = f;
  }
}

// Reads the whole table by its own pages, not by its index, which may be the damaged part.
void readRows(sqlite3* db, Inspection& in) {
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED", -1, &q, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    auto k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    auto v = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    in.rows.emplace_back(k ? k : "", v ? v : "");
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) note(in, failure(db, rc));
  sqlite3_finalize(q);
}

// The table must be the store's own: a key that is the primary key, and a value.
void tableShape(sqlite3* db, Inspection& in) {
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &q, nullptr);
  std::vector<std::pair<std::string, int>> columns;
  while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    auto name = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    columns.emplace_back(name ? name : "", sqlite3_column_int(q, 5));
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) note(in, failure(db, rc));
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) return;
  in.hasTable = !columns.empty();
  const std::vector<std::pair<std::string, int>> own = {{"key", 1}, {"value", 0}};
  if (in.hasTable && columns != own) note(in, {PrefsFault::OtherShape, "the table prefs has another shape"});
}

// A free name beside the file that says what it is: "prefs.sqlite.damaged-2026-06-01", then "-2", "-3".
std::string asideName(const std::string& path) {
  std::string base = path + ".damaged-" + UtcClock::now().toIso().substr(0, 10);
  struct stat sb {};
  std::string name = base;
  for (int n = 2; lstat(name.c_str(), &sb) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}
}  // namespace

PrefsFault faultOf(int rc, int sysErrno) {
  int primary = rc & 0xff;
  if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
    switch (sysErrno) {
      case ENOSPC:
      case EDQUOT:
        return PrefsFault::Full;
      case EROFS:
      case EACCES:
      case EPERM:
        return PrefsFault::ReadOnly;
      default:
        break;
    }
  }
  switch (primary) {
    case SQLITE_NOTADB:
      return PrefsFault::NotADatabase;
    case SQLITE_CORRUPT:
      return PrefsFault::Malformed;
    case SQLITE_FULL:
      return PrefsFault::Full;
    case SQLITE_READONLY:
      return PrefsFault::ReadOnly;
    case SQLITE_IOERR:
      return PrefsFault::IoError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return PrefsFault::Locked;
    case SQLITE_ERROR:
      return PrefsFault::OtherShape;
    default:
      return PrefsFault::CannotOpen;
  }
}
bool isDamage(PrefsFault f) {
  return f == PrefsFault::NotAFile || f == PrefsFault::NotADatabase || f == PrefsFault::Malformed ||
         f == PrefsFault::OtherShape;
}

Failure failure(sqlite3* db, int rc) {
  if (!db) return {faultOf(rc, 0), sqlite3_errstr(rc)};
  return {faultOf(rc, sqlite3_system_errno(db)), sqlite3_errmsg(db)};
}

Failure onDisk(Failure f, const std::string& path) {
  if (f.fault != PrefsFault::CannotOpen && f.fault != PrefsFault::IoError) return f;
  std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (folder.empty()) folder = ".";
  struct statvfs vfs {};
  if (statvfs(folder.c_str(), &vfs) != 0) return f;
  if (vfs.f_flag & ST_RDONLY) {
    f.fault = PrefsFault::ReadOnly;
  } else if (vfs.f_bavail == 0) {
    f.fault = PrefsFault::Full;
  } else if (access(folder.c_str(), W_OK) != 0) {
    f.fault = PrefsFault::ReadOnly;
  }
  return f;
}

Failure exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Failure{} : failure(db, rc);
}

Inspection inspect(sqlite3* db) {
  Inspection in;
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(q);
  if (rc == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    std::string verdict = text ? text : "";
    if (verdict != "ok") {
      in.damage = PrefsFault::Malformed;
      in.detail = verdict;
    }
  }
  if (rc != SQLITE_ROW) note(in, failure(db, rc));
  sqlite3_finalize(q);
  // A file that is no database at all, or cannot be read, has no rows to give.
  if (in.unreadable || in.damage == PrefsFault::NotADatabase) return in;
  tableShape(db, in);
  // A damaged file, or a table of another shape, may still hold some whole rows.
  if (in.hasTable || in.damage != PrefsFault::None) readRows(db, in);
  return in;
}

sqlite3* openHandle(const std::string& uri, int flags, int lockWaitMs, Failure& failed) {
  sqlite3* db = nullptr;
  mode_t old = umask(077);  // the file is made private before anything is written to it
  int rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  umask(old);
  if (rc != SQLITE_OK) {
    failed = failure(db, rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, lockWaitMs);
  return db;
}

std::string uriOf(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + query;
}

Failure setAside(const std::string& path, std::string& to) {
  std::string name = asideName(path);
  if (std::rename(path.c_str(), name.c_str()) != 0) {
    int e = errno;
    return {faultOf(SQLITE_CANTOPEN, e), std::string("cannot move it aside: ") + std::strerror(e)};
  }
  to = name;
  struct stat sb {};
  for (const char* c : kCompanions) {
    std::string from = path + c;
    if (lstat(from.c_str(), &sb) != 0) continue;
    if (std::rename(from.c_str(), (name + c).c_str()) != 0) {
      int e = errno;
      return {faultOf(SQLITE_CANTOPEN, e), "cannot move " + from + " aside: " + std::strerror(e)};
    }
  }
  return {};
}

bool fileExists(const std::string& path, bool& regular) {
  struct stat sb {};
  if (stat(path.c_str(), &sb) != 0) return false;
  regular = S_ISREG(sb.st_mode);
  return true;
}

Failure ready(sqlite3* db, bool hasTable) {
  if (sqlite3_db_readonly(db, "main") == 1) return {PrefsFault::ReadOnly, "attempt to write a readonly database"};
  if (Failure f = exec(db, "PRAGMA journal_mode=WAL")) return f;
  if (Failure f = exec(db, "PRAGMA synchronous=FULL")) return f;
  if (!hasTable)
    if (Failure f = exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL)")) return f;
  // Sound: a clean close may fold the log into the file again.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

}  // namespace eng::prefsfile
