#pragma once
#include <string>

namespace eng {

// What keeps the store's file from being used as it should: its contents, or the disk and folder it is on.
enum class PrefsFault {
  None,
  NotAFile,      // something other than a file stands at its path, such as a folder
  NotADatabase,  // its bytes are not a database
  Malformed,     // a database whose pages are damaged
  OtherShape,    // its table of keys and values has another shape
  ReadOnly,      // the file, its folder or its disk cannot be written
  Full,          // the disk is full
  IoError,       // the disk failed a read or a write
  Locked,        // another program holds it
  CannotOpen,    // it cannot be opened, for another reason
};

// What the store found when it opened its file, or met at a flush. All empty for a sound store.
struct PrefsReport {
  // What was wrong with the file's contents. A damaged file is never written to: it is moved aside to
  // `setAside`, what could still be read of it kept, and a new file made in its place.
  PrefsFault damage = PrefsFault::None;
  std::string setAside;  // empty while a damaged file stays where it was
  size_t kept = 0;       // the rows of a damaged file that could still be read
  // Why changes cannot be written now; they stay pending, and every flush tries again.
  PrefsFault unusable = PrefsFault::None;
  // False when the file could not be read: it is left as it is, and nothing is written to it until the
  // store is opened again.
  bool read = true;
  std::string detail;  // SQLite's or the system's own words, for the log
  bool troubled() const { return damage != PrefsFault::None || unusable != PrefsFault::None || !read; }
};

// The key-value preferences store: strings by key, kept in memory and written to an SQLite file in the
// user's data folder by flush(), one transaction per flush, so a crash never leaves half a save. Nothing
// throws: a file it cannot use is reported, and what was not written stays pending for the next flush.
class Prefs {
 public:
  static std::string getString(const std::string& key, const std::string& fallback = "");
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();
  // Writes every pending change. Waits about a second for a file another program holds, unless the last
  // flush already found it held.
  static void flush();
  // Opens a store file (default: <user data>/prefs.sqlite on first use). Closing forgets unflushed values.
  static void open(const std::string& path);
  static void close();
  static std::string path();
  // Successful flushes since the store was opened.
  static long flushCount();
  // Changes not yet in the file.
  static bool pending();
  // What the open found.
  static const PrefsReport& opened();
  // What the last flush met: nothing once a flush has written everything.
  static const PrefsReport& lastFlush();
};

}  // namespace eng
