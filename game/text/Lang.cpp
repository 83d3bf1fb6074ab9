/*
 * Boot parses the whole file into a local list before it touches the shared table, then files each
 * row through tr, which takes the key from the shared Key. The lookups scan that table in order,
 * and those with arguments fill placeholders in what fetch returns. An engine reset drops the
 * table and the key and puts the locale back to "en".
 */
#include "text/Lang.h"

#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "text/LangFile.h"

namespace {

const bool kHooked = (eng::Engine::onReset([] { Lang::reset(); }, "game.lang"), true);

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that holds the placeholder is not
  // expanded again; `what` must not be empty.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

void Lang::boot() {
  const std::string name = std::string(kTablePath) + ".tsv";
  std::string file = eng::Resources::fileFor(kTablePath, ".tsv");
  auto bytes = file.empty() ? std::nullopt : eng::readFile(file);
  if (!bytes) {
    eng::Log::write("Lang.boot: cannot read " + name);
    return;
  }
  std::vector<LangEntry> rows;
  std::string error;
  if (!LangFile::parse(*bytes, rows, error)) {
    eng::Log::write("Lang.boot: " + name + " " + error);
    return;
  }
  TR.emplace();
  TR->reserve(rows.size());
  Key = "null";
  for (const LangEntry& row : rows) {
    // tr files under this key, so it is set before the call; the last row's key stays current
    // after boot.
    Key = row.Key;
    tr(row.Loc, row.Tr);
  }
}

void Lang::tr(const std::string& locale, const std::string& translation) {
  if (!TR || !Key) {
    eng::Log::write("Lang.tr: no table");
    return;
  }
  TR->emplace_back(*Key, locale, translation);
}

std::string Lang::fetch(const std::string& key) {
  if (!TR) return "";
  for (const LangEntry& row : *TR)
    if (row.Key == key && row.Loc == Locale) return row.Tr;
  return "";
}

std::string Lang::fetchXXX(const std::string& key, int xxx) {
  return replaceAll(fetch(key), "XXX", std::to_string(xxx));
}

std::string Lang::fetchXXXYYY(const std::string& key, int xxx, int yyy) {
  // "XXX of YYY" with 3 and 7 becomes "3 of YYY", then "3 of 7".
  return replaceAll(fetchXXX(key, xxx), "YYY", std::to_string(yyy));
}

std::string Lang::fetchSTR(const std::string& key, const std::string& str) {
  return replaceAll(fetch(key), "XXX", str);
}

void Lang::reset() {
  TR.reset();
  Key.reset();
  Locale = "en";
}
