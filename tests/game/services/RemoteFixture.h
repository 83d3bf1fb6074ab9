#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "core/Clock.h"
#include "engine/backend/headless/Headless.h"
#include "services/GameAPI.h"
#include "services/RemoteAPI.h"
#include "tests/game/catalogues/CatalogueFixture.h"
#include "tests/support/Services.h"

namespace rdtest {

struct Outcome {
  std::optional<std::string> code, msg;
  WebCallbacks::apiCallback cb() {
    return [this](const std::string& c, const std::string& m) {
      code = c;
      msg = m;
    };
  }
};

class RemoteTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    eng::Headless::boot();
    Clock::boot();
    GameSongs::init();
    withProfile();
    api = Game::API;
    remote = api->Remote;
  }
  void start(rdserver::AccountRules rules = {}) {
    svc.emplace(rules);
    remote->AppUrl = svc->accountUrl();
  }
  void TearDown() override {
    remote.reset();
    api.reset();
    svc.reset();
    CatalogueTest::TearDown();
  }
  // Runs the frame loop until the outcome has arrived.
  static void await(const Outcome& o) {
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return o.code.has_value(); }));
  }
  void newAccount() {
    Outcome o;
    remote->registerAccount(o.cb());
    await(o);
    ASSERT_EQ(*o.code, "ok");
  }
  // Runs the frame loop until the requests sent so far are done.
  void settle() {
    ASSERT_TRUE(rdtest::stepUntilReal([&] {
      for (auto* list : {&remote->Pending, &remote->Requests})
        for (auto& r : *list)
          if (!r->Done) return false;
      return true;
    }));
  }
  // The account as the service keeps it: its login reply (the band title at 6).
  std::vector<std::string> onService(const std::string& unid) {
    return wwwRequest::split(svc->accounts().call("login/", {{"unid", unid}, {"platform", "android"}}));
  }
  std::optional<rdtest::LocalServices> svc;
  std::shared_ptr<GameAPI> api;
  std::shared_ptr<RemoteAPI> remote;
};

}  // namespace rdtest
