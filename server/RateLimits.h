#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

namespace rdserver {

// Recent events counted by key over a sliding window. Events leave in the order they came, so a call costs
// the same however many keys are live. Not thread-safe: callers serialise access.
class RateLimits {
 public:
  explicit RateLimits(int64_t windowSeconds) : window_(windowSeconds) {}

  // Events of `key` within the window that ends at `now` (Unix seconds).
  int count(const std::string& key, int64_t now);
  void note(const std::string& key, int64_t now);
  // Keys with an event in the window, as of the last call.
  size_t keys() const { return hits_.size(); }

 private:
  void expire(int64_t now);

  int64_t window_;
  int64_t last_ = INT64_MIN;  // events are kept in time order even if the clock steps back
  std::unordered_map<std::string, std::deque<int64_t>> hits_;
  // Every event in time order, naming its key; a key's node (and so its text) lives while it has events.
  std::deque<std::pair<int64_t, const std::string*>> order_;
};

}  // namespace rdserver
