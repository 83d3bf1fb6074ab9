/*
 * Runs up to four HTTPS listeners in front of service objects that share one configuration. The
 * constructor builds the services that the configuration enables; start() checks the certificate
 * pair, then opens accounts, battles, matchmaking and packs in that order. A handler filters each
 * request by method or path and calls its service through a raw pointer, so the services must
 * outlive the listeners. stop() takes down the listeners but keeps the services.
 */
#include "server/ServiceHost.h"

#include <algorithm>

#include "server/Certs.h"
#include "server/PackStorage.h"

namespace rdserver {

// Members are destroyed in reverse order: listeners first, then online, whose bandTitle callback
// points into accounts, and accounts after it. Keep the services declared above the listeners.
struct ServiceHost::Impl {
  ServiceConfig cfg;
  std::unique_ptr<AccountService> accounts;
  std::unique_ptr<PackStorage> packs;
  std::unique_ptr<OnlinePlay> online;
  std::unique_ptr<HttpsServer> accountSrv, packSrv, mmSrv, battleSrv;
  int accountPort = 0, packPort = 0, mmPort = 0, battlePort = 0;

  HttpLimits limits() const {
    HttpLimits l = cfg.http;
    l.maxBodyBytes = cfg.rules.maxBodyBytes;
    return l;
  }
};

ServiceHost::ServiceHost(ServiceConfig cfg) : impl_(std::make_unique<Impl>()) {
  impl_->cfg = std::move(cfg);
  impl_->accounts = std::make_unique<AccountService>(impl_->cfg.dataDir, impl_->cfg.rules);
  // packs stays null with a negative port or an empty directory, and start() then opens no pack
  // listener.
  if (impl_->cfg.packPort >= 0 && !impl_->cfg.packsDir.empty())
    impl_->packs = std::make_unique<PackStorage>(impl_->cfg.packsDir);
  if (impl_->cfg.matchmakingPort >= 0) {
    OnlineRules rules = impl_->cfg.online;
    rules.maxBodyBytes = impl_->cfg.rules.maxBodyBytes;
    AccountService* acc = impl_->accounts.get();
    rules.bandTitle = [acc](const std::string& unid) { return acc->bandTitleOf(unid); };
    impl_->online = std::make_unique<OnlinePlay>(std::move(rules));
  }
}

namespace {
// A form service: POST "/<path>" for one of its paths, answered with its reply line.
HttpHandler formService(const std::vector<std::string>& known,
                        std::function<std::string(const std::string&, const HttpRequest&)> handle) {
  return [&known, handle = std::move(handle)](const HttpRequest& req) {
    HttpReply res;
    // Drops the leading slash, so "/abc" is looked up as "abc"; "/" and an empty path both become
    // "".
    std::string path = req.path.size() > 1 ? req.path.substr(1) : "";
    if (req.method != "POST" || std::find(known.begin(), known.end(), path) == known.end()) {
      res.status = 404;
      return res;
    }
    res.contentType = "text/plain";
    res.body = handle(path, req);
    return res;
  };
}
}  // namespace

ServiceHost::~ServiceHost() { stop(); }

void ServiceHost::start() {
  Impl& m = *impl_;
  // accountSrv doubles as the started flag, so a second start() does nothing until stop() has
  // reset it.
  if (m.accountSrv) return;
  // A damaged certificate or key is named here; the listener would only say that it cannot listen.
  checkServerPair(m.cfg.certFile, m.cfg.keyFile);
  AccountService* acc = m.accounts.get();
  m.accountSrv = std::make_unique<HttpsServer>(
      m.cfg.certFile, m.cfg.keyFile, m.limits(),
      formService(AccountService::paths(),
                  [acc](const std::string& p, const HttpRequest& r) { return acc->handle(p, r.body, r.client); }));
  m.accountPort = m.accountSrv->start(m.cfg.host, m.cfg.accountPort);

  if (m.online) {
    OnlinePlay* online = m.online.get();
    try {
      m.battleSrv = std::make_unique<HttpsServer>(
          m.cfg.certFile, m.cfg.keyFile, m.limits(),
          formService(OnlinePlay::battlePaths(),
                      [online](const std::string& p, const HttpRequest& r) { return online->battle(p, r.body); }));
      m.battlePort = m.battleSrv->start(m.cfg.host, m.cfg.battlePort);
      online->setBattleServer(m.cfg.host + ":" + std::to_string(m.battlePort));
      m.mmSrv = std::make_unique<HttpsServer>(
          m.cfg.certFile, m.cfg.keyFile, m.limits(),
          formService(OnlinePlay::matchmakingPaths(),
                      [online](const std::string& p, const HttpRequest& r) { return online->matchmaking(p, r.body); }));
      m.mmPort = m.mmSrv->start(m.cfg.host, m.cfg.matchmakingPort);
    } catch (...) {
      // Takes down the listeners already running, so a failed start leaves no half of the host
      // serving and can be tried again.
      stop();
      throw;
    }
  }

  if (m.packs) {
    PackStorage* packs = m.packs.get();
    m.packSrv =
        std::make_unique<HttpsServer>(m.cfg.certFile, m.cfg.keyFile, m.limits(), [packs](const HttpRequest& req) {
          if (req.method != "GET" && req.method != "HEAD") {
            HttpReply res;
            res.status = 404;
            return res;
          }
          // GET and HEAD take the same call; only the path and the Range header reach the storage.
          return packs->serve(req.path, req.header("Range"));
        });
    try {
      m.packPort = m.packSrv->start(m.cfg.host, m.cfg.packPort);
    } catch (...) {
      stop();
      throw;
    }
  }
}

void ServiceHost::stop() {
  Impl& m = *impl_;
  if (m.accountSrv) m.accountSrv->stop();
  if (m.packSrv) m.packSrv->stop();
  if (m.mmSrv) m.mmSrv->stop();
  if (m.battleSrv) m.battleSrv->stop();
  // Reset only after all four have stopped; clearing accountSrv is what lets start() run again.
  m.accountSrv.reset();
  m.packSrv.reset();
  m.mmSrv.reset();
  m.battleSrv.reset();
}

// The port getters give 0 before the listener has started and keep the last value after stop().
int ServiceHost::accountPort() const { return impl_->accountPort; }
int ServiceHost::packPort() const { return impl_->packPort; }
int ServiceHost::matchmakingPort() const { return impl_->mmPort; }
int ServiceHost::battlePort() const { return impl_->battlePort; }
AccountService& ServiceHost::accounts() { return *impl_->accounts; }
// Valid only when matchmakingPort is 0 or more; otherwise online is null.
OnlinePlay& ServiceHost::online() { return *impl_->online; }
const ServiceConfig& ServiceHost::config() const { return impl_->cfg; }

}  // namespace rdserver
