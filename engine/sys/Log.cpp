#include "engine/sys/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
Log::Sink& sink() {
  static Log::Sink s;
  return s;
}
bool& capturing() {
  static bool c = false;
  return c;
}
std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
}  // namespace

void Log::write(std::string_view line) {
  std::string one(line);
  std::replace(one.begin(), one.end(), '\n', ' ');
  std::replace(one.begin(), one.end(), '\r', ' ');
  if (capturing()) lines().push_back(one);
  if (sink()) {
    sink()(one);
  } else {
    std::fprintf(stderr, "%s\n", one.c_str());
  }
}

void Log::setSink(Sink s) { sink() = std::move(s); }
void Log::startCapture() { capturing() = true; }
void Log::stopCapture() { capturing() = false; }
const std::vector<std::string>& Log::captured() { return lines(); }
bool Log::contains(std::string_view line) {
  return std::find(lines().begin(), lines().end(), line) != lines().end();
}
void Log::clearCaptured() { lines().clear(); }

}  // namespace eng
