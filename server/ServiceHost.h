#pragma once
#include <memory>
#include <string>

#include "server/AccountService.h"
#include "server/HttpsServer.h"
#include "server/online/OnlinePlay.h"

namespace rdserver {

struct ServiceConfig {
  std::string dataDir;   // the account database and the e-mail outbox
  std::string packsDir;  // the music packs; "" serves none
  std::string certFile;  // PEM server certificate and key
  std::string keyFile;
  std::string host = "127.0.0.1";
  // The defaults are those of server/ports.env.
  int accountPort = RD_ACCOUNT_PORT;          // 0 picks a free port
  int packPort = RD_PACK_PORT;                // 0 picks a free port; -1 serves no packs
  int matchmakingPort = RD_MATCHMAKING_PORT;  // 0 picks a free port; -1 runs no online play (nor battles)
  int battlePort = RD_BATTLE_PORT;            // 0 picks a free port
  HttpLimits http;  // per port; the body limit is always the account service's own (rules.maxBodyBytes)
  AccountRules rules;
  OnlineRules online;  // its account check is the account service's own
};

// The local services over HTTPS: the account service (POST "/<path>" with a form) and the music-pack
// storage, and the matchmaking and battle services of online play (POST "/<path>" with a form), each on its
// own port with its own event threads.
class ServiceHost {
 public:
  explicit ServiceHost(ServiceConfig cfg);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Binds and starts listening; throws std::runtime_error when a port cannot be bound, or when the certificate
  // or key is damaged or not a pair ("<file>: <what is wrong>").
  void start();
  void stop();
  int accountPort() const;
  int packPort() const;
  int matchmakingPort() const;
  int battlePort() const;
  AccountService& accounts();
  OnlinePlay& online();
  const ServiceConfig& config() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rdserver
