#include "server/ServiceHost.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "server/PackStorage.h"

namespace rdserver {

namespace {
// Enough workers that every keep-alive client of a busy moment has its own.
constexpr size_t kWorkers = 64;

std::unique_ptr<httplib::SSLServer> makeServer(const ServiceConfig& cfg) {
  auto s = std::make_unique<httplib::SSLServer>(cfg.certFile.c_str(), cfg.keyFile.c_str());
  if (!s->is_valid()) throw std::runtime_error("cannot load the certificate " + cfg.certFile);
  s->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  s->set_keep_alive_max_count(100000);
  // Headers and body go out in separate writes; without this each reply waits for a delayed ACK.
  s->set_tcp_nodelay(true);
  s->set_keep_alive_timeout(cfg.keepAliveSeconds);
  s->set_read_timeout(5, 0);
  s->set_write_timeout(5, 0);
  s->set_payload_max_length(cfg.rules.maxBodyBytes);
  return s;
}

int bindPort(httplib::SSLServer& s, const std::string& host, int port) {
  if (port == 0) {
    int p = s.bind_to_any_port(host);
    if (p <= 0) throw std::runtime_error("cannot bind " + host);
    return p;
  }
  if (!s.bind_to_port(host, port)) throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
  return port;
}

// stop() only reaches a server whose accept loop runs, so start() returns once it does.
void waitRunning(const httplib::SSLServer& s) {
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

struct ServiceHost::Impl {
  ServiceConfig cfg;
  std::unique_ptr<AccountService> accounts;
  std::unique_ptr<PackStorage> packs;
  std::unique_ptr<httplib::SSLServer> accountSrv, packSrv;
  std::thread accountThread, packThread;
  int accountPort = 0, packPort = 0;
};

ServiceHost::ServiceHost(ServiceConfig cfg) : impl_(std::make_unique<Impl>()) {
  impl_->cfg = std::move(cfg);
  impl_->accounts = std::make_unique<AccountService>(impl_->cfg.dataDir, impl_->cfg.rules);
  if (impl_->cfg.packPort >= 0 && !impl_->cfg.packsDir.empty())
    impl_->packs = std::make_unique<PackStorage>(impl_->cfg.packsDir);
}

ServiceHost::~ServiceHost() { stop(); }

void ServiceHost::start() {
  Impl& m = *impl_;
  if (m.accountSrv) return;
  m.accountSrv = makeServer(m.cfg);
  AccountService* acc = m.accounts.get();
  m.accountSrv->Post(".*", [acc](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path.size() > 1 ? req.path.substr(1) : "";
    const auto& known = AccountService::paths();
    if (std::find(known.begin(), known.end(), path) == known.end()) {
      res.status = 404;
      return;
    }
    res.set_content(acc->handle(path, req.body), "text/plain");
  });
  m.accountPort = bindPort(*m.accountSrv, m.cfg.host, m.cfg.accountPort);
  m.accountThread = std::thread([s = m.accountSrv.get()] { s->listen_after_bind(); });
  waitRunning(*m.accountSrv);

  if (m.packs) {
    m.packSrv = makeServer(m.cfg);
    PackStorage* packs = m.packs.get();
    m.packSrv->Get(".*", [packs](const httplib::Request& req, httplib::Response& res) {
      std::string file = packs->fileFor(req.path);
      std::ifstream in(file, std::ios::binary);
      if (file.empty() || !in) {
        res.status = 404;
        return;
      }
      std::ostringstream data;
      data << in.rdbuf();
      res.set_content(data.str(), "application/octet-stream");
    });
    m.packPort = bindPort(*m.packSrv, m.cfg.host, m.cfg.packPort);
    m.packThread = std::thread([s = m.packSrv.get()] { s->listen_after_bind(); });
    waitRunning(*m.packSrv);
  }
}

void ServiceHost::stop() {
  Impl& m = *impl_;
  if (m.accountSrv) m.accountSrv->stop();
  if (m.packSrv) m.packSrv->stop();
  if (m.accountThread.joinable()) m.accountThread.join();
  if (m.packThread.joinable()) m.packThread.join();
  m.accountSrv.reset();
  m.packSrv.reset();
}

int ServiceHost::accountPort() const { return impl_->accountPort; }
int ServiceHost::packPort() const { return impl_->packPort; }
AccountService& ServiceHost::accounts() { return *impl_->accounts; }
const ServiceConfig& ServiceHost::config() const { return impl_->cfg; }

}  // namespace rdserver
