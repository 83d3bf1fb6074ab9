// riffduel-server: the local account, matchmaking and battle services and the music-pack storage over HTTPS
// on loopback.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/Certs.h"
#include "server/ServiceHost.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: riffduel-server [--data DIR] [--packs DIR] [--account-port N] [--pack-port N]\n"
               "                       [--matchmaking-port N] [--battle-port N] [--start-delay SECONDS (12)]\n"
               "                       [--match-wait SECONDS (300)]\n"
               "                       [--cert FILE --key FILE] [--latest-version V] [--required-version V]\n"
               "                       [--store-url URL]\n"
               "Without --cert and --key a private CA and a server certificate are kept in DIR/certs;\n"
               "clients trust DIR/certs/ca.pem (the game reads RIFFDUEL_CA_BUNDLE).\n");
}
}  // namespace

int main(int argc, char** argv) {
  rdserver::ServiceConfig cfg;
  cfg.dataDir = "riffduel-server-data";
  // The versus screen counts down the delay less up to 8.5 s of its own lead: players need a few seconds left.
  cfg.online.startDelaySeconds = 12;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value, so that the loop's own step lands on the next option. An option at
    // the end of the line without its value exits with 2. Numbers go through atoi and atof, which
    // turn text that is no number into 0.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data")
      cfg.dataDir = next();
    else if (a == "--packs")
      cfg.packsDir = next();
    else if (a == "--account-port")
      cfg.accountPort = std::atoi(next().c_str());
    else if (a == "--pack-port")
      cfg.packPort = std::atoi(next().c_str());
    else if (a == "--matchmaking-port")
      cfg.matchmakingPort = std::atoi(next().c_str());
    else if (a == "--battle-port")
      cfg.battlePort = std::atoi(next().c_str());
    else if (a == "--start-delay")
      cfg.online.startDelaySeconds = std::atof(next().c_str());
    else if (a == "--match-wait")
      cfg.online.waitSeconds = std::atof(next().c_str());
    else if (a == "--cert")
      cfg.certFile = next();
    else if (a == "--key")
      cfg.keyFile = next();
    else if (a == "--latest-version")
      cfg.rules.latestVersion = next();
    else if (a == "--required-version")
      cfg.rules.requiredVersion = next();
    else if (a == "--store-url")
      cfg.rules.storeUrl = next();
    else {
      // --help has no branch of its own and ends up here with the unknown options; only the exit
      // code differs.
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  // sigwait below needs these signals blocked in every thread, and threads inherit the mask of the
  // one that starts them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts
  // Each port holds up to a few thousand connections; the usual soft limit of 1,024 open files is far below.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // A process may raise its soft limit up to the hard one without privileges. A failure isn't
    // fatal: the services then run with the limit they have.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  try {
    // True when just one of the two was given: a certificate and its key are used as a pair or not
    // at all.
    if (cfg.certFile.empty() != cfg.keyFile.empty()) {
      usage();
      return 2;
    }
    // The paths must be in cfg before the host is built from it. The CA path is printed because
    // clients need that file to trust the server.
    if (cfg.certFile.empty()) {
      auto certs = rdserver::ensureCertificates(cfg.dataDir + "/certs");
      cfg.certFile = certs.serverCert;
      cfg.keyFile = certs.serverKey;
      std::printf("CA certificate: %s\n", certs.caCert.c_str());
    }
    rdserver::ServiceHost host(cfg);
    host.start();
    std::printf("account service: https://%s:%d/\n", cfg.host.c_str(), host.accountPort());
    if (host.packPort() > 0) std::printf("pack storage: https://%s:%d\n", cfg.host.c_str(), host.packPort());
    // The matchmaking port decides for both lines; the battle port isn't checked by itself.
    if (host.matchmakingPort() > 0) {
      std::printf("matchmaking service: https://%s:%d/\n", cfg.host.c_str(), host.matchmakingPort());
      std::printf("battle service: https://%s:%d/\n", cfg.host.c_str(), host.battlePort());
    }
    // The main thread sleeps next, and piped output would otherwise stay in the buffer until exit.
    std::fflush(stdout);
    int sig = 0;
    // The signal is taken as an ordinary return value, so stop() runs in normal code and not in a
    // signal handler, where few functions may be called.
    sigwait(&stopSignals, &sig);
    host.stop();
  } catch (const std::exception& e) {
    // Failures of the certificates, the host's construction or its start all arrive here and exit
    // with 1.
    std::fprintf(stderr, "riffduel-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
