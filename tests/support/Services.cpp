/*
 * Runs HTTPS servers inside the test process on loopback ports: LocalServices wraps the real
 * service host, while ScriptedServer gives canned replies. Both present the certificate from
 * testCerts() and make the engine trust its CA. Their replies come from background threads, so a
 * test calls stepUntilReal() to keep frames running while it waits.
 */
#include "tests/support/Services.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/backend/headless/Headless.h"
#include "engine/net/Http.h"
#include "engine/sys/Paths.h"
#include "tests/support/Fixtures.h"

namespace rdtest {

const rdserver::CertFiles& testCerts() {
  // The data folder is read at the first call only; later calls return the same files even if the
  // path has changed since.
  static const rdserver::CertFiles certs = rdserver::makeCertificates(eng::Paths::userDataDir() + "/test-certs");
  return certs;
}

void trustTestCa() { eng::Http::setCaBundle(testCerts().caCert); }

LocalServices::LocalServices(rdserver::AccountRules rules, rdserver::HttpLimits http, rdserver::OnlineRules online) {
  // Gives each instance a folder name of its own within the process: services-0, then services-1.
  static std::atomic<int> counter{0};
  dataDir_ = tempDir("services-" + std::to_string(counter++));
  packsDir_ = dataDir_ + "/packs";
  std::filesystem::create_directories(packsDir_);
  rdserver::ServiceConfig cfg;
  cfg.dataDir = dataDir_;
  cfg.packsDir = packsDir_;
  cfg.certFile = testCerts().serverCert;
  cfg.keyFile = testCerts().serverKey;
  // Port 0 lets the system pick a free port; the URL methods ask the host for the number it got.
  cfg.accountPort = 0;
  cfg.packPort = 0;
  cfg.matchmakingPort = 0;
  cfg.battlePort = 0;
  cfg.online = std::move(online);
  cfg.rules = std::move(rules);
  cfg.http = http;
  cfg_ = cfg;
  host_ = std::make_unique<rdserver::ServiceHost>(cfg);
  host_->start();
  trustTestCa();
}

LocalServices::~LocalServices() { host_->stop(); }

// The ports in use are copied into cfg_ before the stop. If account port 0 had become 50123,
// back() asks for 50123 again, so URLs a client already holds still work.
void LocalServices::away() {
  cfg_.accountPort = host_->accountPort();
  cfg_.packPort = host_->packPort();
  cfg_.matchmakingPort = host_->matchmakingPort();
  cfg_.battlePort = host_->battlePort();
  host_->stop();
}

void LocalServices::back() {
  host_->stop();
  host_ = std::make_unique<rdserver::ServiceHost>(cfg_);
  host_->start();
}

std::string LocalServices::accountUrl() const {
  return "https://127.0.0.1:" + std::to_string(host_->accountPort()) + "/";
}
std::string LocalServices::packUrl() const { return "https://127.0.0.1:" + std::to_string(host_->packPort()); }
std::string LocalServices::matchmakingUrl() const {
  return "https://127.0.0.1:" + std::to_string(host_->matchmakingPort()) + "/";
}
std::string LocalServices::battleUrl() const {
  return "https://127.0.0.1:" + std::to_string(host_->battlePort()) + "/";
}
int LocalServices::accountPort() const { return host_->accountPort(); }
rdserver::AccountService& LocalServices::accounts() { return host_->accounts(); }

void LocalServices::putPack(const std::string& fileName, const std::string& bytes) const {
  std::ofstream(packsDir_ + "/" + fileName, std::ios::binary) << bytes;
}

std::string LocalServices::lastCode(const std::string& email) const {
  return rdtest::lastCode(host_->accounts(), email);
}

// Each outbox line has four tab-separated fields: a first one not used here, the address, the
// purpose and the code. The file is read to its end and a later match replaces an earlier one, so
// the last wins. A file that can't be opened gives "".
std::string lastCode(const rdserver::AccountService& accounts, const std::string& email) {
  std::ifstream in(accounts.outboxPath());
  std::string line, code;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string t, to, purpose, c;
    std::getline(f, t, '\t');
    std::getline(f, to, '\t');
    std::getline(f, purpose, '\t');
    std::getline(f, c);
    if (to == email) code = c;
  }
  return code;
}

// A frame is stepped before done() is asked, so even a condition that already holds costs one
// frame. With zero seconds nothing is stepped and the result is false.
bool stepUntilReal(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    eng::Headless::step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

}  // namespace rdtest

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace rdtest {

// Handlers run on server threads while the test calls on(), hits() and lastBody(), so mu guards
// routes and stopping.
struct ScriptedServer::Impl {
  struct Route {
    int status = 404;
    std::string body;
    int delayMs = 0;
    std::string lastBody;
    int hits = 0;
  };
  std::unique_ptr<httplib::SSLServer> srv;
  std::thread thread;
  int port = 0;
  mutable std::mutex mu;
  std::condition_variable cv;
  bool stopping = false;
  std::map<std::string, Route> routes;

  void serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mu);
    // An unset path gets a default Route here, so it answers 404 and its hits are counted too.
    Route& r = routes[req.path];
    r.hits++;
    r.lastBody = req.body;
    // The reply is copied before the wait, which releases mu. If on() changes the route during a
    // 500 ms delay, this request still gets the old reply and the next one the new.
    int status = r.status, delay = r.delayMs;
    std::string body = r.body;
    if (delay > 0) cv.wait_for(lock, std::chrono::milliseconds(delay), [&] { return stopping; });
    res.status = status;
    if (!body.empty()) res.set_content(body, "text/plain");
  }
};

ScriptedServer::ScriptedServer(const rdserver::CertFiles& certs) : impl_(std::make_unique<Impl>()) {
  impl_->srv = std::make_unique<httplib::SSLServer>(certs.serverCert.c_str(), certs.serverKey.c_str());
  // A delayed reply holds its worker thread for the whole wait, so the pool leaves room for other
  // requests meanwhile.
  impl_->srv->new_task_queue = [] { return new httplib::ThreadPool(32); };
  impl_->srv->set_keep_alive_timeout(1);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->serve(req, res); };
  impl_->srv->Get(".*", handler);
  impl_->srv->Post(".*", handler);
  impl_->port = impl_->srv->bind_to_any_port("127.0.0.1");
  impl_->thread = std::thread([s = impl_->srv.get()] { s->listen_after_bind(); });
  while (!impl_->srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  trustTestCa();
}

// stopping is set and the waiting handlers are woken before the server stops; otherwise join()
// could last until the longest delay ran out.
ScriptedServer::~ScriptedServer() {
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  impl_->srv->stop();
  impl_->thread.join();
}

// Only the reply is replaced; the hit count and last body carry on from earlier requests.
void ScriptedServer::on(const std::string& path, int status, const std::string& body, int delayMs) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto& r = impl_->routes[path];
  r.status = status;
  r.body = body;
  r.delayMs = delayMs;
}

std::string ScriptedServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::string ScriptedServer::lastBody(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->routes.find(path);
  return it == impl_->routes.end() ? "" : it->second.lastBody;
}

int ScriptedServer::hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->routes.find(path);
  return it == impl_->routes.end() ? 0 : it->second.hits;
}

}  // namespace rdtest
