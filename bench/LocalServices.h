#pragma once
// The local services on free loopback ports, with a certificate authority of their own, in a folder of their
// own that goes with them.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/Certs.h"
#include "server/ServiceHost.h"

struct LocalServices {
  std::string dir;
  rdserver::CertFiles certs;
  std::unique_ptr<rdserver::ServiceHost> host;
  // `tune` chooses the services that run and their rules; the account service always runs, packs never.
  explicit LocalServices(const std::function<void(rdserver::ServiceConfig&)>& tune = {}) {
    char tmpl[] = "/tmp/riffduel-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    certs = rdserver::makeCertificates(dir + "/certs");
    rdserver::ServiceConfig cfg;
    cfg.dataDir = dir + "/data";
    cfg.certFile = certs.serverCert;
    cfg.keyFile = certs.serverKey;
    cfg.accountPort = 0;
    cfg.packPort = -1;
    cfg.matchmakingPort = -1;
    if (tune) tune(cfg);
    host = std::make_unique<rdserver::ServiceHost>(cfg);
    host->start();
  }
  ~LocalServices() {
    host->stop();
    host.reset();
    std::filesystem::remove_all(dir);
  }
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;
};
