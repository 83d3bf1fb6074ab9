/*
 * Opens a second SQLite connection to a store file, through which a test runs SQL of its own or
 * reads one value from the prefs table. A failed open is recorded as a test failure and leaves db_
 * null, which run() and value() check before they use the connection.
 */
#include "tests/support/OtherConnection.h"

#include <sqlite3.h>

namespace rdtest {

OtherConnection::OtherConnection(const std::string& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite normally hands back a handle even when opening fails; it carries the error text, so
    // it is read before being closed.
    ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

OtherConnection::~OtherConnection() { sqlite3_close(db_); }

::testing::AssertionResult OtherConnection::run(const std::string& sql) {
  if (!db_) return ::testing::AssertionFailure() << "no connection";
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << sql << ": " << (err ? err : "failed");
  sqlite3_free(err);
  return r;
}

std::optional<std::string> OtherConnection::value(const std::string& key) {
  if (!db_) return std::nullopt;
  sqlite3_stmt* q = nullptr;
  std::optional<std::string> v;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(q, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  }
  sqlite3_finalize(q);
  return v;
}

}  // namespace rdtest
