#include "server/RateLimits.h"

#include <algorithm>

namespace rdserver {

void RateLimits::expire(int64_t now) {
  while (!order_.empty() && order_.front().first <= now - window_) {
    auto it = hits_.find(*order_.front().second);
    order_.pop_front();
    // A key's events are in time order too: the oldest of its events is the one leaving.
    it->second.pop_front();
    if (it->second.empty()) hits_.erase(it);
  }
}

int RateLimits::count(const std::string& key, int64_t now) {
  expire(now);
  auto it = hits_.find(key);
  return it == hits_.end() ? 0 : static_cast<int>(it->second.size());
}

void RateLimits::note(const std::string& key, int64_t now) {
  expire(now);
  last_ = std::max(last_, now);
  auto it = hits_.try_emplace(key).first;
  it->second.push_back(last_);
  order_.emplace_back(last_, &it->first);
}

}  // namespace rdserver
