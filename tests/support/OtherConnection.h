#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

struct sqlite3;

namespace rdtest {

// Another program's own connection to a store file, as a second copy of the game, a backup or a sync tool
// holds it ("BEGIN IMMEDIATE" keeps the store from being written until "ROLLBACK" or "COMMIT").
class OtherConnection {
 public:
  explicit OtherConnection(const std::string& file);
  ~OtherConnection();
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;

  // Runs the statements; a failure carries SQLite's words.
  ::testing::AssertionResult run(const std::string& sql);
  // What the file holds under the key; nothing when it holds no such key or cannot be read.
  std::optional<std::string> value(const std::string& key);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace rdtest
