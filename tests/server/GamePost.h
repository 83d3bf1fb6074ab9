#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "services/wwwRequest.h"
#include "tests/support/Services.h"

namespace rdtest {

// The outcome of one web request to the local service through the game's own transport.
struct PostResult {
  bool done = false;
  std::vector<std::string> reply;
  std::string code, msg;
};

inline PostResult post(const std::string& url, const eng::Http::Form& fields) {
  PostResult r;
  auto req = std::make_shared<wwwRequest>(
      url,
      [&r](const std::vector<std::string>* reply) {
        r.reply = *reply;
        r.done = true;
      },
      [&r](const std::string& code, const std::string& msg) {
        r.code = code;
        r.msg = msg;
        r.done = true;
      });
  for (auto& [k, v] : fields) req->addFieldChk(k, v);
  req->run();
  EXPECT_TRUE(stepUntilReal([&] { return r.done; }));
  return r;
}

}  // namespace rdtest
