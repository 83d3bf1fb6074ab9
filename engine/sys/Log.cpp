/*
 * Sends each line to the sink or stderr and, while capturing, also to a list in memory. One mutex
 * guards the sink, the capture flag and the list; captured() alone goes without it, as it returns
 * a reference to the live list.
 */
#include "engine/sys/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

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
// Lines may come from background threads (the test bench's transport).
std::mutex& lock() {
  static std::mutex m;
  return m;
}
}  // namespace

void Log::write(std::string_view line) {
  std::string one(line);
  std::replace(one.begin(), one.end(), '\n', ' ');
  std::replace(one.begin(), one.end(), '\r', ' ');
  std::lock_guard<std::mutex> guard(lock());
  if (capturing()) lines().push_back(one);
  if (sink()) {
    // The sink runs with the mutex held, so it must not call Log itself, or it would wait on its
    // own lock.
    sink()(one);
  } else {
    std::fprintf(stderr, "%s\n", one.c_str());
  }
}

void Log::setSink(Sink s) {
  std::lock_guard<std::mutex> guard(lock());
  sink() = std::move(s);
}
void Log::startCapture() {
  std::lock_guard<std::mutex> guard(lock());
  capturing() = true;
}
// Lines captured so far are kept until clearCaptured.
void Log::stopCapture() {
  std::lock_guard<std::mutex> guard(lock());
  capturing() = false;
}
const std::vector<std::string>& Log::captured() { return lines(); }
std::vector<std::string> Log::capturedCopy() {
  std::lock_guard<std::mutex> guard(lock());
  return lines();
}
bool Log::contains(std::string_view line) {
  std::lock_guard<std::mutex> guard(lock());
  // Matches a whole line, not a part, and a text with line breaks is never found since write
  // replaced them.
  return std::find(lines().begin(), lines().end(), line) != lines().end();
}
void Log::clearCaptured() {
  std::lock_guard<std::mutex> guard(lock());
  lines().clear();
}

}  // namespace eng
