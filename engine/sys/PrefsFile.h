#pragma once
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/sys/Prefs.h"

// The store's file as SQLite meets it, for Prefs alone: a look that leaves the file as it was, what is wrong
// with it, and a damaged one moved aside.
namespace eng::prefsfile {

using Rows = std::vector<std::pair<std::string, std::string>>;

// A failed call on a handle: what it means, in SQLite's words.
struct Failure {
  PrefsFault fault = PrefsFault::None;
  std::string detail;
  explicit operator bool() const { return fault != PrefsFault::None; }
};

// What a look at an open file found: damage, a file that could not be read, or its rows.
struct Inspection {
  PrefsFault damage = PrefsFault::None;
  Failure unreadable;
  std::string detail;
  bool hasTable = false;
  Rows rows;  // every row read whole, of a damaged file too
};

// What an SQLite result code (and the system's error behind it) says of the file.
PrefsFault faultOf(int rc, int sysErrno);
bool isDamage(PrefsFault f);
Failure failure(sqlite3* db, int rc);
// SQLite says only that it could not open or use a file: the disk or the folder it is on may say why.
Failure onDisk(Failure f, const std::string& path);
Failure exec(sqlite3* db, const char* sql);
// Checks the pages and the table's shape, and reads every row it can.
Inspection inspect(sqlite3* db);
// Opens a handle that leaves the file as it is when closed: no checkpoint writes the log into a file that
// may turn out damaged, until ready() has found it sound.
sqlite3* openHandle(const std::string& uri, int flags, int lockWaitMs, Failure& failed);
// The path as an SQLite URI, with a query such as "?immutable=1".
std::string uriOf(const std::string& path, const char* query = "");
// Moves a damaged file and the files SQLite keeps beside it out of the way, renamed, never deleted; `to` is
// the file's new name once it has moved.
Failure setAside(const std::string& path, std::string& to);
bool fileExists(const std::string& path, bool& regular);
// Makes a sound, open file ready for writing; the failure that keeps it from being written, if any.
Failure ready(sqlite3* db, bool hasTable);

}  // namespace eng::prefsfile
