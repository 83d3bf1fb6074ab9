#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/sys/Time.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

using eng::Http;
using eng::HttpResponse;

namespace {

// A loopback port with nothing listening on it.
int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class HttpTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    rdtest::trustTestCa();
  }
  void TearDown() override {
    Http::setTimeout(10);
    EngineTest::TearDown();
  }
  rdtest::ScriptedServer server;
};

}  // namespace

TEST(HttpForm, EncodesEveryFieldInTheGivenOrder) {
  EXPECT_EQ(Http::encodeForm({{"unid", "a b&c"}, {"bname", "x=y;z/\xC3\xA9"}, {"n", "-3"}, {"e", ""}}),
            "unid=a%20b%26c&bname=x%3Dy%3Bz%2F%C3%A9&n=-3&e=");
  EXPECT_EQ(Http::encodeForm({}), "");
  EXPECT_EQ(Http::encodeForm({{"k", "AZaz09-._~+%"}}), "k=AZaz09-._~%2B%25");
}

TEST_F(HttpTest, PostCompletesExactlyOnceInsideAFrame) {
  server.on("/call", 200, "ok;1");
  int calls = 0;
  long frameOfCall = -1;
  auto req = Http::post(server.url("/call"), {{"b", "2"}, {"a", "1"}}, [&](const HttpResponse& r) {
    ++calls;
    frameOfCall = eng::Time::frameCount();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok;1");
  });
  // Nothing is delivered outside the frame loop, however long the reply has been waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(req->isDone());
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return calls > 0; }));
  EXPECT_EQ(frameOfCall, eng::Time::frameCount());
  EXPECT_TRUE(req->isDone());
  eng::Headless::step(1.0f / 60, 30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.lastBody("/call"), "b=2&a=1");
  EXPECT_EQ(server.hits("/call"), 1);
  EXPECT_EQ(Http::inFlight(), 0u);
}

TEST_F(HttpTest, FailuresAreReportedAsNetworkOrHttpErrors) {
  server.on("/boom", 500, "ok");
  struct Case {
    std::string url;
    bool network, http;
    long status;
  };
  std::vector<Case> cases = {
      {server.url("/boom"), false, true, 500},
      {server.url("/missing"), false, true, 404},
      {"https://127.0.0.1:" + std::to_string(closedPort()) + "/x", true, false, 0},
      {"http://127.0.0.1:1/plain", true, false, 0},  // only https is spoken
  };
  std::vector<int> calls(cases.size(), 0);
  std::vector<HttpResponse> got(cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    Http::post(cases[i].url, {{"a", "1"}}, [&, i](const HttpResponse& r) {
      ++calls[i];
      got[i] = r;
    });
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return Http::inFlight() == 0; }));
  eng::Headless::step(1.0f / 60, 5);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].url + " " + got[i].error);
    EXPECT_EQ(calls[i], 1);
    EXPECT_EQ(got[i].networkError, cases[i].network);
    EXPECT_EQ(got[i].httpError, cases[i].http);
    EXPECT_EQ(got[i].status, cases[i].status);
    EXPECT_FALSE(got[i].error.empty());
    EXPECT_TRUE(got[i].body.empty());  // an error's body is never read
  }
}

TEST_F(HttpTest, ARequestWithoutAnAnswerTimesOutAsANetworkError) {
  server.on("/slow", 200, "ok", 20000);
  Http::setTimeout(1.5f);
  HttpResponse got;
  int calls = 0;
  auto start = std::chrono::steady_clock::now();
  Http::post(server.url("/slow"), {}, [&](const HttpResponse& r) {
    got = r;
    ++calls;
  });
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return calls > 0; }, 15));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_TRUE(got.networkError);
  EXPECT_NE(got.error.find("timed out"), std::string::npos) << got.error;
  rdtest::stepUntilReal([] { return false; }, 0.2);
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, APeerWithACertificateOfAnotherAuthorityIsRefused) {
  rdserver::CertFiles other = rdserver::makeCertificates(rdtest::tempDir("other-ca"));
  rdtest::ScriptedServer stranger(other);
  stranger.on("/call", 200, "ok");
  HttpResponse got;
  int calls = 0;
  Http::post(stranger.url("/call"), {}, [&](const HttpResponse& r) {
    got = r;
    ++calls;
  });
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return calls > 0; }));
  EXPECT_TRUE(got.networkError);
  EXPECT_EQ(stranger.hits("/call"), 0);
}

TEST_F(HttpTest, GetReportsProgressUpToTheWholeBody) {
  std::string big(3 * 1024 * 1024, 'p');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  server.on("/pack", 200, big);
  auto req = Http::get(server.url("/pack"));
  float last = 0;
  bool monotonic = true;
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    float p = req->downloadProgress();
    if (p < last || p < 0 || p > 1) monotonic = false;
    last = p;
    return req->isDone();
  }));
  EXPECT_TRUE(monotonic);
  EXPECT_FLOAT_EQ(req->downloadProgress(), 1.0f);
  EXPECT_FALSE(req->response().failed());
  EXPECT_EQ(req->response().body, big);
}

TEST_F(HttpTest, ConcurrentRequestsEachCompleteOnce) {
  constexpr int n = 24;
  for (int i = 0; i < n; ++i) server.on("/r" + std::to_string(i), 200, "ok;" + std::to_string(i));
  std::vector<int> calls(n, 0);
  std::vector<std::string> bodies(n);
  for (int i = 0; i < n; ++i)
    Http::post(server.url("/r" + std::to_string(i)), {{"i", std::to_string(i)}}, [&, i](const HttpResponse& r) {
      ++calls[i];
      bodies[i] = r.body;
    });
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return Http::inFlight() == 0; }));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(calls[i], 1);
    EXPECT_EQ(bodies[i], "ok;" + std::to_string(i));
  }
}

TEST_F(HttpTest, AnEngineResetDropsRequestsInFlightWithoutACall) {
  server.on("/slow", 200, "ok", 300);
  int calls = 0;
  auto req = Http::post(server.url("/slow"), {}, [&](const HttpResponse&) { ++calls; });
  eng::Headless::step();
  eng::Headless::boot();
  EXPECT_EQ(Http::inFlight(), 0u);
  rdtest::stepUntilReal([] { return false; }, 0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(req->isDone());
}
