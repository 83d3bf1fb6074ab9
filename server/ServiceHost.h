#pragma once
#include <memory>
#include <string>

#include "server/AccountService.h"
#include "server/HttpsServer.h"

namespace rdserver {

struct ServiceConfig {
  std::string dataDir;   // the account database and the e-mail outbox
  std::string packsDir;  // the music packs; "" serves none
  std::string certFile;  // PEM server certificate and key
  std::string keyFile;
  std::string host = "127.0.0.1";
  int accountPort = 48443;  // 0 picks a free port
  int packPort = 48445;     // 0 picks a free port; -1 serves no packs
  HttpLimits http;          // per port; the body limit is always the account service's own (rules.maxBodyBytes)
  AccountRules rules;
};

// The local services over HTTPS: the account service (POST "/<path>" with a form) and the music-pack
// storage, each on its own port with its own event threads.
class ServiceHost {
 public:
  explicit ServiceHost(ServiceConfig cfg);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Binds and starts listening; throws std::runtime_error when a port cannot be bound or the certificate
  // does not load.
  void start();
  void stop();
  int accountPort() const;
  int packPort() const;
  AccountService& accounts();
  const ServiceConfig& config() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rdserver
