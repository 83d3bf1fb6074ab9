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

// The interface-text table: groups of seven rows ("en", "fr", "pt", "es", "de", "ru", "cn") under one key,
// read by boot from the translators' file. The game never boots it, so its lookups yield the empty text; once
// booted they yield the text of the key in Locale.
class Lang {
 public:
  // The file boot reads, as a resource path (assets/Text/lang.tsv).
  static constexpr const char* kTablePath = "Text/lang";

  // Absent until the first boot; tr files its rows under the current Key.
  static inline std::optional<std::vector<LangEntry>> TR;
  static inline std::optional<std::string> Key;
  // The locale the lookups answer in.
  static inline std::string Locale = "en";

  // Replaces the table with the rows of the file. A file that is missing or does not read leaves the table as
  // it was and logs why.
  static void boot();
  // Appends a row under the current Key. Without a started table there is nowhere to file it: logs and drops.
  static void tr(const std::string& locale, const std::string& translation);

  // The text of the first row with this key in Locale; "" without a table or such a row.
  static std::string fetch(const std::string& key);
  static std::string fetchXXX(const std::string& key, int xxx);
  static std::string fetchXXXYYY(const std::string& key, int xxx, int yyy);
  static std::string fetchSTR(const std::string& key, const std::string& str);

  static void reset();
};
