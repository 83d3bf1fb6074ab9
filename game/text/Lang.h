#pragma once
#include <optional>
#include <string>
#include <vector>

// One row of the interface-text table: a key, a locale code and the text in that locale.
class LangEntry {
 public:
  LangEntry(std::string key, std::string locale, std::string translation)
      : Key(std::move(key)), Loc(std::move(locale)), Tr(std::move(translation)) {}
  const std::string Key;
  const std::string Loc;
  const std::string Tr;
};

// The interface-text table. Nothing fills it while the game runs, so every lookup yields the empty text; the
// placeholder forms still do their replacement so a filled table would work unchanged.
class Lang {
 public:
  // Absent until a table is started; tr files its rows under the current Key.
  static inline std::optional<std::vector<LangEntry>> TR;
  static inline std::optional<std::string> Key;

  // Appends a row under the current Key. Without a started table there is nowhere to file it: logs and drops.
  static void tr(const std::string& locale, const std::string& translation);

  static std::string fetch(const std::string& key);
  static std::string fetchXXX(const std::string& key, int xxx);
  static std::string fetchXXXYYY(const std::string& key, int xxx, int yyy);
  static std::string fetchSTR(const std::string& key, const std::string& str);
};
