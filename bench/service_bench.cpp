// The local services as a hostile crowd meets them: the real `riffduel-server` in its own process, keep-alive
// writers beside idle and never-TLS connections, and many simultaneous pack downloads, with the service's
// own resident memory read from /proc.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/Percentile.h"

#ifdef RD_SERVER_EXE

// Each benchmark here starts its own server process, learns the ports and CA path from what the
// server prints, and builds one TLS client context from that CA. Client connections then run
// blocking request and reply exchanges over that context, keeping bytes already read for the next
// reply. A background thread can hold a crowd of idle or slow connections open meanwhile, from
// loopback addresses other than those of the measured clients. Iteration times are set by hand, so
// setup, pauses and teardown stay out of them, and the server's memory is read while its process
// still runs.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// riffduel-server started on free ports with a fresh data folder; stopped with SIGTERM.
struct ServerProcess {
  std::string dir, ca;
  pid_t pid = -1;
  int accountPort = 0, packPort = 0;

  explicit ServerProcess(bool withPacks = false, uint64_t packBytes = 0) {
    char tmpl[] = "/tmp/riffduel-servicebench-XXXXXX";
    dir = mkdtemp(tmpl);
    // Port 0 lets the system choose, so the real numbers have to be read back from the server's
    // output below.
    std::vector<std::string> args = {RD_SERVER_EXE, "--data", dir + "/data", "--account-port", "0", "--pack-port", "0",
                                     "--matchmaking-port", "-1"};
    if (withPacks) {
      std::filesystem::create_directories(dir + "/packs");
      writePack(dir + "/packs/musicpack_1_android", packBytes);
      args.insert(args.end(), {"--packs", dir + "/packs"});
    }
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe's write end, and its copy of the read end is
    // closed, so the parent alone reads.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change or go away before the
    // spawn. The list has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, RD_SERVER_EXE, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // With the parent's own write end closed just above, a server that exits early gives end of
    // file here instead of leaving the loop blocked for good.
    FILE* f = ::fdopen(out[0], "r");
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) {
      std::string l = line;
      // The prefix is 16 characters long and the line ends in a newline, hence 17 off the length:
      // what stays is the path alone.
      if (l.rfind("CA certificate: ", 0) == 0) ca = l.substr(16, l.size() - 17);
      // The port is whatever follows the last colon, so a line ending in "localhost:4433" gives
      // 4433 and the colons before it do not matter.
      if (l.rfind("account service: ", 0) == 0) accountPort = std::atoi(l.c_str() + l.rfind(':') + 1);
      if (l.rfind("pack storage: ", 0) == 0) packPort = std::atoi(l.c_str() + l.rfind(':') + 1);
      // Reading stops once the awaited ports are known, so the CA line must come before the last
      // of them; otherwise `ca` stays empty and ok() is false.
      if (accountPort && (packPort || !withPacks)) break;
    }
    if (f) std::fclose(f);
  }
  ~ServerProcess() {
    // The guard matters: kill() with a pid of -1 would signal every process this user may signal.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    // Removed only after the wait above, when the server has exited and can no longer write into
    // the folder.
    std::filesystem::remove_all(dir);
  }
  // The pack port is not part of this test; a caller that asked for packs checks it as well.
  bool ok() const { return pid > 0 && accountPort > 0 && !ca.empty(); }
  // "VmRSS" now, "VmHWM" the peak; in MiB.
  double memoryMiB(const char* field) const {
    // Reads the first word of each line and skips the rest until the field matches. The kernel
    // gives kB, so "VmRSS: 51200 kB" returns 50. A process that is gone, or a missing field, gives
    // 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
      if (key == std::string(field) + ":") {
        double kb = 0;
        in >> kb;
        return kb / 1024.0;
      }
      in.ignore(1 << 20, '\n');
    }
    return 0;
  }
  static void writePack(const std::string& path, uint64_t bytes) {
    std::ofstream o(path, std::ios::binary);
    // The fixed seed gives the same pack bytes in each run.
    std::mt19937_64 rng(7);
    std::vector<uint64_t> block(1 << 16);
    for (uint64_t done = 0; done < bytes;) {
      for (auto& w : block) w = rng();
      // A block is 65,536 words of 8 bytes, 524,288 bytes. A pack of 41,600,000 bytes takes 79
      // full blocks, and the last write is cut to the 181,248 bytes left.
      uint64_t n = std::min<uint64_t>(bytes - done, block.size() * 8);
      o.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
      done += n;
    }
  }
};

// The handshake fails unless the server's certificate chains to this CA. The caller owns the
// result and releases it with SSL_CTX_free.
SSL_CTX* contextFor(const std::string& ca) {
  SSL_CTX* c = SSL_CTX_new(TLS_client_method());
  SSL_CTX_load_verify_locations(c, ca.c_str(), nullptr);
  SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
  return c;
}

// One client connection from a chosen loopback address, TLS or bare.
class Conn {
 public:
  // Binding the local end before connecting makes the service see `from` as the client's address,
  // so one machine can play many clients. On any failure the object still exists, with ok() false,
  // and the destructor closes the socket.
  Conn(SSL_CTX* ctx, int port, const std::string& from, bool tls) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, to{};
    local.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
      return;
    // A bare connection counts as ok but has no TLS object, so write() and exchange() must not be
    // called on it; only its descriptor is of use.
    if (!tls) {
      ok_ = true;
      return;
    }
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
    SSL_set_tlsext_host_name(ssl_, "localhost");
    ok_ = SSL_connect(ssl_) == 1;
    // OpenSSL keeps errors in a queue per thread. It is emptied so that a failed handshake leaves
    // nothing behind for the next connection on this thread.
    ERR_clear_error();
  }
  ~Conn() {
    // SSL_set_fd does not hand over the socket, so it is closed separately. No TLS shutdown is
    // sent first: the peer just sees the connection end.
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  int fd() const { return fd_; }
  bool write(const std::string& bytes) {
    return ok_ && SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
  }

  // One request; the reply's body into `body` (or only counted when `discard`). False when the connection
  // failed; `closing` tells that the server will close it after this reply.
  bool exchange(const std::string& request, std::string& body, bool& closing, bool discard = false,
                uint64_t* counted = nullptr) {
    // Connections are used for one request at a time: the reply is read to its end before the next
    // request goes out.
    if (!ok_ || SSL_write(ssl_, request.data(), static_cast<int>(request.size())) <= 0) return fail();
    size_t head;
    // A read may bring part of the headers, or the headers with some of the body, so it reads on
    // until the blank line is in the buffer.
    while ((head = buf_.find("\r\n\r\n")) == std::string::npos)
      if (!more()) return fail();
    std::string headers = buf_.substr(0, head);
    // After the headers and their blank line are dropped, the buffer starts with whatever part of
    // the body came along.
    buf_.erase(0, head + 4);
    // A status outside 2xx counts as a failed connection: its body is left unread, so the stream
    // could not be used for another reply.
    if (headers.rfind("HTTP/1.1 2", 0) != 0) return fail();
    closing = headers.find("Connection: close") != std::string::npos;
    size_t cl = headers.find("Content-Length: ");
    // Without this header the body is taken as empty. The number starts 16 characters on, after
    // the name, colon and space, and parsing stops at the line's end.
    uint64_t len = cl == std::string::npos ? 0 : std::strtoull(headers.c_str() + cl + 16, nullptr, 10);
    uint64_t got = 0;
    body.clear();
    while (got < len) {
      if (buf_.empty() && !more()) return fail();
      // Takes no more than this reply still needs; surplus bytes stay in the buffer for the next
      // exchange. With `discard` the bytes are counted and dropped, so a large pack is not held in
      // memory.
      size_t take = static_cast<size_t>(std::min<uint64_t>(len - got, buf_.size()));
      if (!discard) body.append(buf_, 0, take);
      buf_.erase(0, take);
      got += take;
    }
    // Set only on success; after a failure the caller's variable keeps the value it had.
    if (counted) *counted = got;
    return true;
  }

 private:
  bool more() {
    char tmp[65536];
    int n = SSL_read(ssl_, tmp, sizeof tmp);
    // Zero or less covers both a closed connection and an error; the callers treat them alike.
    if (n <= 0) return false;
    buf_.append(tmp, static_cast<size_t>(n));
    return true;
  }
  bool fail() {
    // There is no way back to ok: callers replace the whole connection instead of repairing it.
    ok_ = false;
    return false;
  }
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool ok_ = false;
  std::string buf_;
};

// `path` comes without its leading slash. No Connection header is sent, so HTTP/1.1's default
// applies and the connection stays open unless the server says otherwise.
std::string post(const std::string& path, const std::string& body) {
  return "POST /" + path + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Connections that hold a place and never finish a request: some never start TLS, some stop after the
// handshake, some after one answered request, some send a header byte every half second. The service closes
// them by its time-outs; they come straight back, as a hostile client would.
class HostileCrowd {
 public:
  enum Kind { Silent, Handshaken, Answered, Dribbling };
  // `perAddress` connections come from each loopback address 127.0.<subnet>.1, .2, ...
  HostileCrowd(SSL_CTX* ctx, int port, std::vector<std::pair<Kind, int>> mix, int subnet, int perAddress = 20)
      : ctx_(ctx), port_(port), perAddress_(perAddress) {
    for (auto [kind, n] : mix)
      for (int i = 0; i < n; ++i) kinds_.push_back(kind);
    conns_.resize(kinds_.size());
    from_ = "127.0." + std::to_string(subnet) + ".";
    // The whole crowd is opened before the thread starts, so it is in place when the constructor
    // returns. From then on only the keeper thread touches the connections, which is why they need
    // no lock.
    for (size_t i = 0; i < conns_.size(); ++i) reopen(i);
    keeper_ = std::thread([this] {
      std::vector<pollfd> p(conns_.size());
      auto nextByte = Clock::now();
      while (!stop_) {
        // The list is rebuilt each round because a reopened slot has a new descriptor. The 20 ms
        // limit on the poll lets the thread notice the stop flag and the next byte's time even
        // when nothing happens.
        for (size_t i = 0; i < conns_.size(); ++i) p[i] = {conns_[i]->fd(), POLLIN, 0};
        ::poll(p.data(), p.size(), 20);
        bool drip = Clock::now() >= nextByte;
        if (drip) nextByte = Clock::now() + std::chrono::milliseconds(500);
        for (size_t i = 0; i < conns_.size() && !stop_; ++i) {
          if (drip && kinds_[i] == Dribbling && !conns_[i]->write("a")) reopen(i);
          if (!p[i].revents) continue;
          // TLS session tickets are read and dropped (the session is never read again); a close reopens.
          char sink[4096];
          if ((p[i].revents & (POLLHUP | POLLERR)) || ::recv(p[i].fd, sink, sizeof sink, MSG_DONTWAIT) == 0) reopen(i);
        }
      }
    });
  }
  ~HostileCrowd() {
    // The thread must have ended before the members it uses are destroyed, and destroying a thread
    // not yet joined would end the program.
    stop_ = true;
    keeper_.join();
  }
  int reopened() const { return reopened_; }

 private:
  void reopen(size_t i) {
    // The slot is empty on its first opening, so only later openings are counted.
    if (conns_[i]) ++reopened_;
    // Slots fill the addresses in order: with 20 per address, slots 0 to 19 come from .1 and slot
    // 20 is the first from .2. The last part must stay within one byte.
    auto c = std::make_unique<Conn>(ctx_, port_, from_ + std::to_string(1 + i / static_cast<size_t>(perAddress_)),
                                    kinds_[i] != Silent);
    std::string body;
    bool closing = false;
    if (kinds_[i] == Answered) c->exchange(post("connect/", ""), body, closing);
    // The header block is left open, without its blank line. Each "a" sent later only lengthens
    // the X-Slow value, so the request stays unfinished.
    if (kinds_[i] == Dribbling) c->write("POST /connect/ HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
    // The old connection is closed here, after its successor was set up, so for a moment both are
    // open.
    conns_[i] = std::move(c);
  }
  SSL_CTX* ctx_;
  int port_, perAddress_;
  std::string from_;
  std::vector<Kind> kinds_;
  std::vector<std::unique_ptr<Conn>> conns_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread keeper_;
};

using rdbench::percentile;

// 64 keep-alive writers, each its own account, post "set_cash/" as fast as the replies come, while 200 idle
// connections hold places. Every "ok" is a committed write; each account must then hold its writer's last value.
void BM_ServiceWritesBesideIdleConnections(benchmark::State& state) {
  constexpr int kWriters = 64, kIdle = 200;
  const int perWriter = static_cast<int>(state.range(0));
  ServerProcess srv;
  if (!srv.ok()) return state.SkipWithError("riffduel-server did not start");
  SSL_CTX* ctx = contextFor(srv.ca);
  std::vector<std::string> ids(kWriters);
  {
    auto c = std::make_unique<Conn>(ctx, srv.accountPort, "127.0.0.1", true);
    std::string body;
    bool closing = false;
    for (auto& id : ids) {
      if (closing) c = std::make_unique<Conn>(ctx, srv.accountPort, "127.0.0.1", true);
      if (!c->exchange(post("create_account/", "gameversion=122"), body, closing)) return state.SkipWithError("setup");
      // The account id is the 32 characters from offset 6 of the reply; a reply shorter than 6
      // characters would throw.
      id = body.substr(6, 32);
    }
  }
  double lost = 0, failed = 0, p50 = 0, p99 = 0, worst = 0, reopened = 0;
  for (auto _ : state) {
    // Built before the clock starts and destroyed at the end of the iteration, so neither opening
    // nor closing the crowd counts towards the time.
    HostileCrowd crowd(ctx, srv.accountPort, {{HostileCrowd::Silent, kIdle / 2}, {HostileCrowd::Handshaken, kIdle / 2}},
                       1);
    // Each writer appends only to its own list, so the threads share no lock; the lists are merged
    // after the joins.
    std::vector<std::vector<double>> lat(kWriters);
    std::atomic<int> errors{0};
    auto start = Clock::now();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        std::string from = "127.0.0." + std::to_string(2 + w / 8), body;
        auto conn = std::make_unique<Conn>(ctx, srv.accountPort, from, true);
        lat[static_cast<size_t>(w)].reserve(static_cast<size_t>(perWriter));
        // Values rise from 1 to `perWriter` in each iteration, so the last one sent is the same
        // whichever iteration ran last, and the check after the loop can rely on it.
        for (int k = 1; k <= perWriter; ++k) {
          auto t0 = Clock::now();
          bool closing = false;
          // A connection that failed is replaced inside the timed span, so the new handshake
          // counts in this request's latency. The failed request itself is not sent again.
          if (!conn->ok()) conn = std::make_unique<Conn>(ctx, srv.accountPort, from, true);
          std::string req = post("set_cash/", "unid=" + ids[static_cast<size_t>(w)] + "&cash=" + std::to_string(k));
          if (!conn->exchange(req, body, closing) || body != "ok") errors++;
          lat[static_cast<size_t>(w)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          // When the server announced the close, the reconnect falls after the latency was taken;
          // it still counts in the iteration's total time.
          if (closing) conn = std::make_unique<Conn>(ctx, srv.accountPort, from, true);
        }
      });
    for (auto& t : writers) t.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // These figures are overwritten each time round, so the counters report the last iteration.
    reopened = crowd.reopened();
    failed = errors;
    std::vector<double> all;
    for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
    p50 = percentile(all, 0.50);
    p99 = percentile(all, 0.99);
    worst = *std::max_element(all.begin(), all.end());
  }
  {
    auto c = std::make_unique<Conn>(ctx, srv.accountPort, "127.0.0.1", true);
    std::string body;
    bool closing = false;
    for (auto& id : ids) {
      if (closing || !c->ok()) c = std::make_unique<Conn>(ctx, srv.accountPort, "127.0.0.1", true);
      c->exchange(post("login/", "unid=" + id + "&platform=android"), body, closing);
      // Field 7 of the login reply is the cash.
      size_t at = 0;
      // Seven finds stop at the seventh semicolon: in "a;b;c;d;e;f;g;1500;" that is index 13, and
      // the cash starts at 14. A reply with fewer semicolons ends in npos and counts as lost.
      for (int f = 0; f < 7 && at != std::string::npos; ++f) at = body.find(';', at + 1);
      if (at == std::string::npos ||
          body.compare(at + 1, std::to_string(perWriter).size() + 1, std::to_string(perWriter) + ";") != 0)
        ++lost;
    }
  }
  // Two iterations of 64 writers with 1,500 writes each make 192,000 items.
  state.SetItemsProcessed(state.iterations() * kWriters * perWriter);
  state.counters["lost_writes"] = lost;
  state.counters["failed_requests"] = failed;
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = worst;
  state.counters["idle_reopened"] = reopened;
  state.counters["service_rss_MiB"] = srv.memoryMiB("VmHWM");
  SSL_CTX_free(ctx);
}
BENCHMARK(BM_ServiceWritesBesideIdleConnections)
    ->Arg(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Normal requests on fresh connections (connect, TLS handshake, "connect/" and its reply), one per iteration,
// spread over the crowd's comings and goings: the latency a newly started game meets.
void freshRequests(benchmark::State& state, SSL_CTX* ctx, int port, const HostileCrowd& crowd) {
  std::vector<double> lat;
  int failed = 0;
  for (auto _ : state) {
    // The clock starts before the connection is made, so TCP connect and TLS handshake are part of
    // the latency. Failed attempts are kept in the list too.
    auto t0 = Clock::now();
    Conn c(ctx, port, "127.0.0.1", true);
    std::string body;
    bool closing = false;
    if (!c.exchange(post("connect/", ""), body, closing) || body != "ok") ++failed;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    lat.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    // The pause comes after the time was taken, so it spaces the requests out without adding to
    // the figures.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  state.counters["failed_requests"] = failed;
  state.counters["p50_ms"] = percentile(lat, 0.50);
  state.counters["p99_ms"] = percentile(lat, 0.99);
  state.counters["max_ms"] = *std::max_element(lat.begin(), lat.end());
  state.counters["crowd_reopened"] = crowd.reopened();
}

// Beside 64 idle keep-alive, 64 slow and 200 never-TLS connections.
void BM_FreshRequestBesideHostileClients(benchmark::State& state) {
  ServerProcess srv;
  if (!srv.ok()) return state.SkipWithError("riffduel-server did not start");
  SSL_CTX* ctx = contextFor(srv.ca);
  HostileCrowd crowd(ctx, srv.accountPort,
                     {{HostileCrowd::Answered, 64}, {HostileCrowd::Dribbling, 64}, {HostileCrowd::Silent, 200}}, 3);
  freshRequests(state, ctx, srv.accountPort, crowd);
  SSL_CTX_free(ctx);
}
BENCHMARK(BM_FreshRequestBesideHostileClients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Beside 1,100 idle holders spread over 40 addresses (28 each, under the cap of an address) that come
// straight back when closed: more than the service once took in all.
void BM_FreshRequestBeside1100IdleHolders(benchmark::State& state) {
  rlimit files{};  // the holders' sockets: more than the usual soft limit of 1,024
  // Raised before the server is started, because a child inherits the limits of its parent and the
  // service needs as many sockets as the crowd. The new limit stays for the rest of this process.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  ServerProcess srv;
  if (!srv.ok()) return state.SkipWithError("riffduel-server did not start");
  SSL_CTX* ctx = contextFor(srv.ca);
  HostileCrowd crowd(ctx, srv.accountPort,
                     {{HostileCrowd::Silent, 400}, {HostileCrowd::Handshaken, 400}, {HostileCrowd::Answered, 300}}, 4,
                     28);
  freshRequests(state, ctx, srv.accountPort, crowd);
  state.counters["service_rss_MiB"] = srv.memoryMiB("VmHWM");
  SSL_CTX_free(ctx);
}
BENCHMARK(BM_FreshRequestBeside1100IdleHolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// 32 clients download one 41.6 MB pack at once, each on its own connection, reading and dropping the bytes.
void BM_PackDownloads32(benchmark::State& state) {
  constexpr int kClients = 32;
  constexpr uint64_t kPack = 41'600'000;
  ServerProcess srv(true, kPack);
  if (!srv.ok() || !srv.packPort) return state.SkipWithError("riffduel-server did not start");
  SSL_CTX* ctx = contextFor(srv.ca);
  double peak = 0, after = 0;
  std::atomic<int> bad{0};
  for (auto _ : state) {
    std::atomic<bool> done{false};
    // A plain double is enough: the sampler alone writes it, and it is read only after the join.
    double sampled = 0;
    std::thread sampler([&] {
      while (!done) {
        sampled = std::max(sampled, srv.memoryMiB("VmRSS"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        Conn conn(ctx, srv.packPort, "127.0.2." + std::to_string(1 + c / 8), true);
        std::string body;
        bool closing = false;
        uint64_t got = 0;
        // The body is only counted, and a download passes only if the count equals the pack's
        // size; `got` is still 0 after a failed exchange.
        if (!conn.exchange("GET /android/musicpack_1_android HTTP/1.1\r\nHost: localhost\r\n\r\n", body, closing, true,
                           &got) ||
            got != kPack)
          bad++;
      });
    for (auto& t : clients) t.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // Set after the time was recorded, so waiting for the sampler's last 5 ms sleep is not
    // measured.
    done = true;
    sampler.join();
    peak = std::max(peak, sampled);
    // The client connections are closed by now; the pause gives the service time to let go of
    // their memory before it is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    after = srv.memoryMiB("VmRSS");
  }
  // Two iterations come to 2,662,400,000 bytes, more than a signed 32-bit number holds; the 64-bit
  // pack size keeps the product wide.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kClients * kPack));
  state.counters["failed_downloads"] = static_cast<double>(bad.load());
  state.counters["service_rss_peak_MiB"] = peak;
  state.counters["service_rss_after_MiB"] = after;
  // The kernel's own peak since the process started, which also catches a rise between two
  // samples.
  state.counters["service_hwm_MiB"] = srv.memoryMiB("VmHWM");
  SSL_CTX_free(ctx);
}
BENCHMARK(BM_PackDownloads32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

#endif  // RD_SERVER_EXE
