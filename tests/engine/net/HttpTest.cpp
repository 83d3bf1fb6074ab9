#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/sys/Files.h"
#include "engine/sys/Time.h"
#include "server/PackStorage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/KeepAliveServer.h"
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

namespace {

// An HTTPS server that sends its one body in small pieces a while apart, whole (200) whatever range is
// asked for.
class TrickleServer {
 public:
  TrickleServer(std::string body, size_t piece, int gapMs) : body_(std::move(body)), piece_(piece), gapMs_(gapMs) {
    srv_ = std::make_unique<httplib::SSLServer>(rdtest::testCerts().serverCert.c_str(),
                                                rdtest::testCerts().serverKey.c_str());
    srv_->Get("/body", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= body_.size()) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs_));
        return sink.write(body_.data() + offset, std::min(piece_, body_.size() - offset));
      });
    });
    port_ = srv_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { srv_->listen_after_bind(); });
    while (!srv_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TrickleServer() {
    srv_->stop();
    thread_.join();
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/body"; }

 private:
  std::string body_;
  size_t piece_;
  int gapMs_;
  std::unique_ptr<httplib::SSLServer> srv_;
  int port_ = 0;
  std::thread thread_;
};

std::string noise(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

std::string fileText(const std::string& path) { return eng::readFile(path).value_or("<none>"); }

}  // namespace

TEST_F(HttpTest, ATransferIsTimedOutByItsSilenceNotByItsLength) {
  // 2.5 s in all, never more than 0.1 s without a byte, against a time-out of 1 s.
  std::string body = noise(25 * 1000, 1);
  TrickleServer slow(body, 1000, 100);
  Http::setTimeout(1.0f);
  auto start = std::chrono::steady_clock::now();
  auto req = Http::get(slow.url());
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); }, 15));
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_FALSE(req->response().failed()) << req->response().error;
  EXPECT_EQ(req->response().body, body);
}

// What a download's file holds before, what the server does with the range asked for, and what the file
// holds after.
TEST_F(HttpTest, ADownloadGoesOnFromTheBytesItsFileHolds) {
  rdtest::LocalServices svc;
  const std::string pack = noise(300000, 2);
  svc.putPack("musicpack_3_android", pack);
  TrickleServer whole(pack, 100000, 0);
  const std::string storage = svc.packUrl() + "/android/musicpack_3_android";
  const std::string junk(1000, 'j');
  struct Case {
    const char* what;
    std::string url;
    std::optional<std::string> before;  // nullopt: no file
    bool failed;
    std::string after;
  };
  const Case cases[] = {
      {"no file: the whole body", storage, std::nullopt, false, pack},
      // Junk in front shows that only the rest was fetched.
      {"a part: the rest is added", storage, junk, false, junk + pack.substr(junk.size())},
      {"already whole: nothing more", storage, pack, false, pack},
      {"longer than the body: emptied and failed", storage, pack + "x", true, "<none>"},
      {"an error reply: left as it was", svc.packUrl() + "/android/musicpack_4_android", junk, true, junk},
      {"a server that sends the whole body anyway: afresh", whole.url(), junk, false, pack},
  };
  const std::string file = rdtest::tempDir("http-download") + "/sub/pack.part";
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (c.before) {
      ASSERT_TRUE(eng::writeFileAtomic(file, *c.before)) << c.what;
    }
    int calls = 0;
    auto req = Http::download(c.url, file, [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); })) << c.what;
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_EQ(req->response().failed(), c.failed) << c.what << ": " << req->response().error;
    EXPECT_TRUE(req->response().body.empty()) << c.what;
    EXPECT_EQ(fileText(file), c.after) << c.what;
  }
}

TEST_F(HttpTest, ADownloadCutByTheServerGoesOnWhereItStopped) {
  // The storage cuts a reply that the client takes nothing of for 1 s.
  rdserver::HttpLimits limits;
  limits.stallSeconds = 1;
  rdtest::LocalServices svc({}, limits);
  const std::string pack = noise(24 * 1024 * 1024, 3);
  svc.putPack("musicpack_5_android", pack);
  const std::string url = svc.packUrl() + "/android/musicpack_5_android";
  const std::string file = rdtest::tempDir("http-cut") + "/pack.part";
  std::filesystem::remove(file);

  auto first = Http::download(url, file);
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return first->downloadProgress() > 0 || first->isDone(); }));
  std::this_thread::sleep_for(std::chrono::seconds(4));  // no frame, so nothing is read
  ASSERT_TRUE(rdtest::stepUntilReal([&] { return first->isDone(); }));
  EXPECT_TRUE(first->response().networkError) << first->response().error;
  auto held = std::filesystem::file_size(file);
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, pack.size());

  auto second = Http::download(url, file);
  float progress = -1;
  ASSERT_TRUE(rdtest::stepUntilReal([&] {
    if (progress < 0 && second->downloadProgress() > 0) progress = second->downloadProgress();
    return second->isDone();
  }));
  EXPECT_FALSE(second->response().failed()) << second->response().error;
  EXPECT_EQ(second->response().status, 206);
  // Its progress counts the bytes already held.
  EXPECT_GE(progress, static_cast<float>(held) / static_cast<float>(pack.size()));
  EXPECT_TRUE(fileText(file) == pack);
}

namespace {

// What each of a set of requests sent at once came back with, and how often.
struct Sent {
  std::vector<int> calls;
  std::vector<HttpResponse> got;
};

// Sends a form (or a GET) to each url at once and steps frames until every one has completed.
Sent sendAtOnce(const std::vector<std::string>& urls, bool get = false) {
  Sent s{std::vector<int>(urls.size(), 0), std::vector<HttpResponse>(urls.size())};
  for (size_t i = 0; i < urls.size(); ++i) {
    auto done = [&s, i](const HttpResponse& r) {
      ++s.calls[i];
      s.got[i] = r;
    };
    if (get)
      Http::get(urls[i], done);
    else
      Http::post(urls[i], {{"i", std::to_string(i)}}, done);
  }
  EXPECT_TRUE(rdtest::stepUntilReal([] { return Http::inFlight() == 0; }));
  eng::Headless::step(1.0f / 60, 3);
  return s;
}

std::vector<std::string> urlsOf(const rdtest::KeepAliveServer& svc, const std::string& stem, int n) {
  std::vector<std::string> urls;
  for (int i = 0; i < n; ++i) urls.push_back(svc.url(stem + std::to_string(i)));
  return urls;
}

}  // namespace

// Each row keeps `kept` connections from as many requests sent at once, lets the service close them as idle
// or not, then sends `next` requests at once: every one is answered, and reaches the service, exactly once.
// curl takes a kept connection whose close waits unread for a live one, and re-sends on the next kept one,
// as dead, giving up after five ("Send failure: Broken pipe").
TEST_F(HttpTest, EveryRequestReachesAServiceThatClosedTheConnectionsKeptForIt) {
  struct Case {
    const char* what;
    int kept;
    bool closed;
    int next;
    bool get;
  };
  const Case cases[] = {
      {"a new connection", 0, false, 1, false},
      {"a kept connection the service holds", 1, false, 1, false},
      {"a kept connection the service closed", 1, true, 1, false},
      {"eight kept connections the service closed, one form", 8, true, 1, false},
      {"eight kept connections the service closed, eight forms", 8, true, 8, false},
      {"eight kept connections the service closed, a GET", 8, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rdtest::KeepAliveServer svc;
    Sent warm = sendAtOnce(urlsOf(svc, "/warm", c.kept));
    for (const HttpResponse& r : warm.got) ASSERT_FALSE(r.failed()) << r.error;
    if (c.closed) svc.closeIdle();
    const std::vector<std::string> urls = urlsOf(svc, "/next", c.next);
    Sent next = sendAtOnce(urls, c.get);
    for (int i = 0; i < c.next; ++i) {
      EXPECT_EQ(next.calls[i], 1);
      EXPECT_FALSE(next.got[i].failed()) << next.got[i].error;
      EXPECT_EQ(next.got[i].body, "ok");
      EXPECT_EQ(svc.arrivals("/next" + std::to_string(i)), 1);
    }
    // After the close, each went on a connection of its own.
    if (c.closed) {
      EXPECT_EQ(svc.connections(), c.kept + c.next);
    }
  }
}

// The service reads a form whole and loses the connection before it replies. It may have acted on the
// form, so the form is not sent again: it fails, on a kept connection as on a new one.
TEST_F(HttpTest, AFormTheServiceMayHaveTakenIsNeverSentAgain) {
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "a kept connection" : "a new connection");
    rdtest::KeepAliveServer svc;
    if (kept) {
      ASSERT_FALSE(sendAtOnce({svc.url("/warm")}).got[0].failed());
    }
    svc.dropAfterNextRequest();
    Sent s = sendAtOnce({svc.url("/form")});
    EXPECT_EQ(s.calls[0], 1);
    EXPECT_TRUE(s.got[0].networkError);
    EXPECT_FALSE(s.got[0].error.empty());
    EXPECT_TRUE(s.got[0].body.empty());
    EXPECT_EQ(svc.arrivals("/form"), 1);
  }
}

// The services' own server closes a connection idle for its idle time (2 s). Eight connections are kept from
// as many forms sent at once; after an idle gap shorter than that, at it and past it, a form and a download
// that goes on from its file's bytes each reach the service once.
TEST_F(HttpTest, AfterAnyIdleGapARequestReachesTheServicesOwnServer) {
  const std::string dir = rdtest::tempDir("http-idle");
  const std::string pack = noise(200000, 4);
  ASSERT_TRUE(eng::writeFileAtomic(dir + "/musicpack_3_android", pack));
  rdserver::PackStorage packs(dir);
  std::mutex mu;
  std::map<std::string, int> arrivals;
  rdserver::HttpsServer srv(rdtest::testCerts().serverCert, rdtest::testCerts().serverKey, rdserver::HttpLimits{},
                            [&](const rdserver::HttpRequest& r) {
                              {
                                std::lock_guard<std::mutex> lock(mu);
                                ++arrivals[r.path];
                              }
                              if (r.method == "GET") return packs.serve(r.path, r.header("Range"));
                              rdserver::HttpReply reply;
                              reply.body = "ok";
                              return reply;
                            });
  const std::string base = "https://127.0.0.1:" + std::to_string(srv.start("127.0.0.1", 0));
  auto arrived = [&](const std::string& path) {
    std::lock_guard<std::mutex> lock(mu);
    return arrivals[path];
  };
  const int idleMs = static_cast<int>(rdserver::HttpLimits{}.idleSeconds) * 1000;
  struct Case {
    int gapMs;
    bool download;
  };
  const Case cases[] = {{idleMs / 4, false}, {idleMs, false}, {idleMs + 500, false}, {idleMs + 500, true}};
  const std::string file = dir + "/part/pack.part";
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gapMs) + " ms idle, then a " + (c.download ? "download" : "form"));
    std::vector<std::string> warm;
    for (int i = 0; i < 8; ++i) warm.push_back(base + "/warm");
    for (const HttpResponse& r : sendAtOnce(warm).got) ASSERT_FALSE(r.failed()) << r.error;
    std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));  // the idle time itself
    if (!c.download) {
      const std::string path = "/form" + std::to_string(row++);
      Sent s = sendAtOnce({base + path});
      EXPECT_EQ(s.calls[0], 1);
      EXPECT_FALSE(s.got[0].failed()) << s.got[0].error;
      EXPECT_EQ(s.got[0].body, "ok");
      EXPECT_EQ(arrived(path), 1);
      continue;
    }
    std::filesystem::remove(file);
    ASSERT_TRUE(eng::writeFileAtomic(file, pack.substr(0, 1000)));
    const std::string path = "/android/musicpack_3_android";
    auto req = Http::download(base + path, file);
    ASSERT_TRUE(rdtest::stepUntilReal([&] { return req->isDone(); }));
    EXPECT_FALSE(req->response().failed()) << req->response().error;
    EXPECT_EQ(req->response().status, 206);
    EXPECT_TRUE(fileText(file) == pack);
    EXPECT_EQ(arrived(path), 1);
  }
}
