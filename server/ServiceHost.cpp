#include "server/ServiceHost.h"

#include <algorithm>

#include "server/PackStorage.h"

namespace rdserver {

struct ServiceHost::Impl {
  ServiceConfig cfg;
  std::unique_ptr<AccountService> accounts;
  std::unique_ptr<PackStorage> packs;
  std::unique_ptr<HttpsServer> accountSrv, packSrv;
  int accountPort = 0, packPort = 0;

  HttpLimits limits() const {
    HttpLimits l = cfg.http;
    l.maxBodyBytes = cfg.rules.maxBodyBytes;
    return l;
  }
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
  AccountService* acc = m.accounts.get();
  m.accountSrv =
      std::make_unique<HttpsServer>(m.cfg.certFile, m.cfg.keyFile, m.limits(), [acc](const HttpRequest& req) {
        HttpReply res;
        std::string path = req.path.size() > 1 ? req.path.substr(1) : "";
        const auto& known = AccountService::paths();
        if (req.method != "POST" || std::find(known.begin(), known.end(), path) == known.end()) {
          res.status = 404;
          return res;
        }
        res.contentType = "text/plain";
        res.body = acc->handle(path, req.body);
        return res;
      });
  m.accountPort = m.accountSrv->start(m.cfg.host, m.cfg.accountPort);

  if (m.packs) {
    PackStorage* packs = m.packs.get();
    m.packSrv =
        std::make_unique<HttpsServer>(m.cfg.certFile, m.cfg.keyFile, m.limits(), [packs](const HttpRequest& req) {
          if (req.method != "GET" && req.method != "HEAD") {
            HttpReply res;
            res.status = 404;
            return res;
          }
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
  m.accountSrv.reset();
  m.packSrv.reset();
}

int ServiceHost::accountPort() const { return impl_->accountPort; }
int ServiceHost::packPort() const { return impl_->packPort; }
AccountService& ServiceHost::accounts() { return *impl_->accounts; }
const ServiceConfig& ServiceHost::config() const { return impl_->cfg; }

}  // namespace rdserver
