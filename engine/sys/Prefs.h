#pragma once
#include <string>

namespace eng {

// The key-value preferences store: strings by key, kept in memory and written to an SQLite file in the
// user's data folder by flush(), one transaction per flush, so a crash never leaves half a save.
class Prefs {
 public:
  static std::string getString(const std::string& key, const std::string& fallback = "");
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();
  static void flush();
  // Opens a store file (default: <user data>/prefs.sqlite on first use). Closing forgets unflushed values.
  static void open(const std::string& path);
  static void close();
  static std::string path();
  static long flushCount();
};

}  // namespace eng
