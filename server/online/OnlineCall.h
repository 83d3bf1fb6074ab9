#pragma once
#include <charconv>
#include <cstdint>
#include <string>

#include "server/online/OnlinePlay.h"

namespace rdserver {

// The fields of one call, read with their checks; a bad field throws the "e02" failure.
class OnlinePlay::Call {
 public:
  explicit Call(const Form& f) : form(f) {}
  const Form& form;

  const std::string& text(const char* name, size_t maxLen = 256) const {
    for (auto& [k, v] : form)
      if (k == name) {
        if (v.size() > maxLen) break;
        return v;
      }
    throw Fail{"e02", std::string("invalid field ") + name};
  }
  int64_t integer(const char* name, int64_t lo, int64_t hi) const {
    const std::string& v = text(name, 12);
    int64_t out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || out < lo || out > hi)
      throw Fail{"e02", std::string("invalid field ") + name};
    return out;
  }
};

}  // namespace rdserver
