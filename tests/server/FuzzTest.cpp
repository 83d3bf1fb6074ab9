/*
 * Generates malformed requests and feeds them to a local account service in two stages, first by
 * calling its handler directly, then through a TLS client and raw sockets on its port. Both stages
 * draw from one generator, so the second continues the first one's random sequence. An account is
 * created and its login reply saved before the fuzzing. The same login, sent over the wire at the
 * end, must give the same text.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "tests/support/Fixtures.h"
#include "tests/support/Services.h"

// Malformed requests, bounded in count and time, on loopback. Afterwards the service still answers and a
// stored account is as it was.

namespace {

using Clock = std::chrono::steady_clock;

struct Gen {
  // A fixed seed makes the draws repeatable with the same compiler and library, though the time
  // limits can cut the sequence off at different points.
  std::mt19937 rng{20261218};
  // Gives 0 to n - 1, so n must be at least 1; tables passed through here must not be empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::string bytes(size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  }
  std::string value() {
    static const std::vector<std::string> v = {"",
                                               "0",
                                               "-1",
                                               "2147483648",
                                               "99999999999999999999",
                                               "1e5",
                                               "%",
                                               "%4",
                                               "%zz",
                                               "%3B",
                                               "%00",
                                               "a;b",
                                               "x' OR '1'='1",
                                               "'); DROP TABLE accounts; --",
                                               "1|2|3",
                                               "1,2,3",
                                               "?",
                                               "\xC3\xA9",
                                               std::string(5000, 'a'),
                                               "ffffffffffffffffffffffffffffffff"};
    // One value in four is 0 to 39 random bytes, which can include zero bytes, '&' or '='.
    return pick(4) == 0 ? bytes(static_cast<size_t>(pick(40)))
                        : v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
  }
  std::string field() {
    static const std::vector<std::string> f = {"unid",        "cash",   "email",  "emailcode",  "bname",
                                               "gameversion", "quests", "songid", "difficulty", "playerPts",
                                               "fiunid",      "",       "=",      "&&"};
    return f[static_cast<size_t>(pick(static_cast<int>(f.size())))];
  }
  // Zero to seven fields, nothing escaped, so a value holding '&' changes how the body splits. One
  // field in five lacks its '=': "cash" with "0", then "unid" with "%zz", can give
  // "cash=0&unid%zz".
  std::string form() {
    std::string body;
    int n = pick(8);
    for (int i = 0; i < n; ++i) body += (i ? "&" : "") + field() + (pick(5) ? "=" : "") + value();
    return body;
  }
  // Four in five are real endpoints, so that most inputs get past path lookup. They carry no
  // leading slash; the wire requests add it.
  std::string path() {
    const auto& p = rdserver::AccountService::paths();
    if (pick(5) == 0) {
      static const std::vector<std::string> odd = {"",        "/",       "../../etc/passwd",     "login",
                                                   "login//", "%2e%2e/", std::string(3000, 'p'), "set_cash/?unid=1"};
      return odd[static_cast<size_t>(pick(static_cast<int>(odd.size())))];
    }
    return p[static_cast<size_t>(pick(static_cast<int>(p.size())))];
  }
};

void rawGarbage(int port, const std::string& bytes) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // MSG_NOSIGNAL matters because the server may close early, and a SIGPIPE would end the whole
  // test process. Nothing is read back.
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) [[maybe_unused]]
    auto n = ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ::close(s);
}

}  // namespace

TEST(ServiceFuzz, MalformedRequestsLeaveTheServiceRunningAndAccountsIntact) {
  rdtest::LocalServices svc;
  auto& acc = svc.accounts();
  std::string created = acc.call("create_account/", {{"gameversion", "122"}});
  // The prefix is 6 characters, so the id fills positions 6 to 37. A reply shorter than 6 makes
  // substr throw.
  std::string unid = created.substr(6, 32);  // "ok;;;;" + unid + ";" + title
  ASSERT_EQ(acc.call("set_cash/", {{"unid", unid}, {"cash", "777"}}), "ok");
  // Taken after set_cash, since the whole reply is compared at the end.
  const std::string before = acc.call("login/", {{"unid", unid}, {"platform", "android"}});
  ASSERT_EQ(before.substr(0, 3), "ok;");

  Gen g;
  // In-process first: many inputs straight into the request handler.
  auto end = Clock::now() + std::chrono::seconds(8);
  for (int i = 0; i < 20000 && Clock::now() < end; ++i) {
    std::string reply = acc.handle(g.path(), g.pick(3) == 0 ? g.bytes(static_cast<size_t>(g.pick(300))) : g.form());
    // "ok" must stand alone or be followed by ';', so "okay" would fail.
    ASSERT_TRUE(reply == "ok" || reply.rfind("ok;", 0) == 0 || reply.rfind("err;", 0) == 0) << reply;
  }

  // Then over the wire: bad TLS, plain HTTP on the TLS port, odd methods, paths, headers and bodies.
  httplib::SSLClient cli("127.0.0.1", svc.accountPort());
  // Without this CA the client would reject the service's certificate, and the loop, which ignores
  // results, would not show it.
  cli.set_ca_cert_path(rdtest::testCerts().caCert.c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_connection_timeout(2, 0);
  cli.set_read_timeout(2, 0);
  // The clock is checked between requests, so one in progress can overrun the limit.
  end = Clock::now() + std::chrono::seconds(15);
  for (int i = 0; i < 300 && Clock::now() < end; ++i) {
    // Draws 4 and 5 both reach the default, making a third of the requests form posts.
    switch (g.pick(6)) {
      case 0:
        rawGarbage(svc.accountPort(),
                   g.pick(2) ? g.bytes(static_cast<size_t>(g.pick(2000))) : "POST /login/ HTTP/1.1\r\n\r\n");
        break;
      case 1:
        cli.Get(("/" + g.path()).c_str());
        break;
      case 2:
        cli.Put(("/" + g.path()).c_str(), g.form(), "application/x-www-form-urlencoded");
        break;
      case 3:
        cli.Post(("/" + g.path()).c_str(), std::string(70000 + static_cast<size_t>(g.pick(1000)), 'x'), "text/plain");
        break;
      default:
        cli.Post(("/" + g.path()).c_str(), g.form(), g.pick(2) ? "application/x-www-form-urlencoded" : "text/plain");
    }
  }

  // Earlier failures were ignored; from here a missing response fails the test before its body is
  // read.
  auto res = cli.Post("/connect/", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "ok");
  res = cli.Post("/login/", "unid=" + unid + "&platform=android", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, before);
}
