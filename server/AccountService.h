#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/RateLimits.h"

namespace rdserver {

class Db;
class Stmt;

// What the account service is told at start-up.
struct AccountRules {
  std::string latestVersion = "1.22";                     // login field 2
  std::string requiredVersion = "1.22";                   // login field 3
  std::string storeUrl = "market://details?id=riffduel";  // login field 23, the update message
  int64_t codeTtlSeconds = 600;                           // an e-mail code expires after this
  // Per window: codes sent to one address that one client asks for, and codes one account asks for.
  int codeSendsPerWindow = 3;
  int codeSendsPerAddress = 10;    // codes sent to one address, whoever asks: far more than one client's share
  int codeSendsPerClient = 20;     // codes one client asks for, to any addresses
  int codeChecksPerWindow = 5;     // failed code checks by one account
  int codeChecksPerClient = 10;    // failed code checks by one client; a code itself takes five wrong guesses
  int emailRequestsPerWindow = 5;  // "set_email/" calls for one address, and by one account, per window
  int64_t rateWindowSeconds = 600;
  size_t maxBodyBytes = 64 * 1024;
  std::function<int64_t()> now;  // Unix seconds; the system clock when empty
  // Told what went wrong with the service's files (a storage failure answered "e09", a repaired database);
  // stderr when empty.
  std::function<void(const std::string&)> log;
};

// The account service: one call is a path ("login/") and a form body, answered with one reply line
// ("ok;..." or "err;code;message"). Thread-safe; calls are serialised on one SQLite connection. The client
// of a call is the network address it came from ("" for calls made in-process); the code sends and checks
// of the e-mail recovery are limited by it, since they carry no account.
//
// Service error codes: "e01" unknown or missing account (or first-install) id, "e02" a missing or
// malformed field, "e03" taken (band name, e-mail), not found (e-mail) or code not valid, "e05" too many
// requests, "e06" no recorded run matches, "e09" a storage failure (a code that could not be mailed).
//
// The database is checked when the service is made: one that is damaged beyond its indexes throws
// std::runtime_error naming the file and the damage (see openChecked).
class AccountService {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;

  AccountService(const std::string& dataDir, AccountRules rules = {});
  ~AccountService();

  std::string handle(const std::string& path, const std::string& body, const std::string& client = "");
  // The same with the fields already split (tests, benchmarks).
  std::string call(const std::string& path, const Form& fields, const std::string& client = "");
  // The band title of the account with this id; nullopt for an unknown id (the online services' check).
  std::optional<std::string> bandTitleOf(const std::string& unid);

  // The 35 paths the service answers, without a leading "/".
  static const std::vector<std::string>& paths();
  // Where e-mail codes go: one line per code, "<unix time>\t<address>\t<purpose>\t<code>".
  const std::string& outboxPath() const { return outbox_; }
  const std::string& databasePath() const { return dbPath_; }

  // Decodes an application/x-www-form-urlencoded body; false when it is malformed.
  static bool parseForm(const std::string& body, Form& out);

 private:
  struct Fail {
    std::string code, msg;
  };
  class Call;
  using Handler = std::string (AccountService::*)(Call&);

  struct Limit {
    std::string key;
    int max;
  };
  std::string dispatch(Call& c);
  int64_t now() const;
  void tell(const std::string& line) const;
  Stmt& sql(const char* text);
  int64_t accountOf(Call& c);
  std::string newId(int bytes);
  std::string newCode();
  // Every key within its limit, or "e05"; then each counted.
  void take(const std::vector<Limit>& limits);
  // The limits of one code sent to `email` at the request of `client`.
  std::vector<Limit> sendLimits(const std::string& email, const std::string& client) const;
  // A new code for `email`: stored by its hash in place of the last one, and mailed (the outbox).
  void issueCode(const std::string& email, const char* purpose, int64_t account);
  int64_t checkCode(Call& c, const char* purpose, int64_t account);
  std::string accountFields(int64_t account, bool withUnid);

  std::string login(Call& c);
  std::string setGameVersion(Call& c);
  std::string connect(Call& c);
  std::string createAccount(Call& c);
  std::string mirror(Call& c);
  std::string setBandName(Call& c);
  std::string setEmail(Call& c);
  std::string sendcode(Call& c);
  std::string verifyEmailcode(Call& c);
  std::string verifyEmailcodeSaveEmail(Call& c);
  std::string topPlayers(Call& c);
  std::string playerRanking(Call& c);
  std::string registerBattle(Call& c);
  std::string getBattle(Call& c);
  std::string firstInstallLaunch(Call& c);
  std::string firstInstallStep(Call& c);
  std::string counter(Call& c);

  static const std::unordered_map<std::string, Handler>& handlers();

  AccountRules rules_;
  std::string dbPath_, outbox_;
  std::mutex mu_;
  std::unique_ptr<Db> db_;
  std::unordered_map<const char*, std::unique_ptr<Stmt>> stmts_;
  RateLimits limits_;
};

}  // namespace rdserver
