#pragma once
#include <functional>
#include <memory>
#include <string>

#include "server/AccountService.h"
#include "server/Certs.h"
#include "server/ServiceHost.h"

namespace rdtest {

// A private CA and a server certificate for 127.0.0.1 and localhost, made once per test program in its
// data folder.
const rdserver::CertFiles& testCerts();
// Makes the engine's Http trust that CA (and nothing else). Http keeps the setting across engine resets.
void trustTestCa();

// The local account service, music-pack storage and matchmaking and battle services, in-process on background threads,
// on free loopback ports, with a fresh data folder. Started by the constructor, stopped by the destructor.
//
//   rdtest::LocalServices svc;                  // or svc(rules, http) to set versions, limits, clock
//   remote.AppUrl = svc.accountUrl();           // "https://127.0.0.1:<port>/"
//   svc.putPack("musicpack_1_android", bytes);  // then GET svc.packUrl() + "/android/musicpack_1_android"
//   std::string code = svc.lastCode("me@example.com");  // the code "mailed" by "sendcode/" or "set_email/"
//
// It calls trustTestCa(), so client requests verify the service's certificate. Replies arrive through the
// frame loop: step frames with rdtest::stepUntilReal until the callback has run.
class LocalServices {
 public:
  explicit LocalServices(rdserver::AccountRules rules = {}, rdserver::HttpLimits http = {},
                         rdserver::OnlineRules online = {});
  ~LocalServices();
  // The services go away, as a crash or a lost network takes them; back() brings them up again from their
  // data folder, at the same addresses.
  void away();
  void back();
  std::string accountUrl() const;
  std::string packUrl() const;
  std::string matchmakingUrl() const;  // "https://127.0.0.1:<port>/"
  std::string battleUrl() const;
  int accountPort() const;
  const std::string& dataDir() const { return dataDir_; }
  const std::string& packsDir() const { return packsDir_; }
  void putPack(const std::string& fileName, const std::string& bytes) const;
  // The latest code written to the outbox for this address; "" when none.
  std::string lastCode(const std::string& email) const;
  // Direct calls, bypassing HTTP (set-up of test data).
  rdserver::AccountService& accounts();
  rdserver::ServiceHost& host() { return *host_; }

 private:
  std::string dataDir_, packsDir_;
  rdserver::ServiceConfig cfg_;
  std::unique_ptr<rdserver::ServiceHost> host_;
};

// The latest code the service wrote to its outbox for this address; "" when none.
std::string lastCode(const rdserver::AccountService& accounts, const std::string& email);

// Steps headless frames (1/60 s each) until done() is true or `seconds` of wall-clock time have passed,
// sleeping briefly between frames so that network replies can arrive. True when done.
bool stepUntilReal(const std::function<bool()>& done, double seconds = 20.0);

}  // namespace rdtest

namespace rdtest {

// A bare HTTPS server on a free loopback port presenting the test certificate, for transport tests. Every
// path answers with the status and body set for it (404 and no body for an unset path), after an optional
// delay; the server remembers the request bodies it received. It calls trustTestCa().
class ScriptedServer {
 public:
  explicit ScriptedServer(const rdserver::CertFiles& certs = testCerts());
  ~ScriptedServer();
  void on(const std::string& path, int status, const std::string& body, int delayMs = 0);
  std::string url(const std::string& path) const;
  std::string lastBody(const std::string& path) const;
  int hits(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rdtest
