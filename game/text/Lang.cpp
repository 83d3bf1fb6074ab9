#include "text/Lang.h"

#include "engine/sys/Log.h"

namespace {

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

void Lang::tr(const std::string& locale, const std::string& translation) {
  if (!TR || !Key) {
    eng::Log::write("Lang.tr: no table");
    return;
  }
  TR->emplace_back(*Key, locale, translation);
}

// The game never fills the table with its own texts, whatever key is asked.
std::string Lang::fetch(const std::string&) { return ""; }

std::string Lang::fetchXXX(const std::string& key, int xxx) {
  return replaceAll(fetch(key), "XXX", std::to_string(xxx));
}

std::string Lang::fetchXXXYYY(const std::string& key, int xxx, int yyy) {
  return replaceAll(fetchXXX(key, xxx), "YYY", std::to_string(yyy));
}

std::string Lang::fetchSTR(const std::string& key, const std::string& str) {
  return replaceAll(fetch(key), "XXX", str);
}
