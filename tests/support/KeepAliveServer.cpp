/*
 * A small HTTPS server on loopback that keeps connections open, answers "ok" and counts
 * connections and requests, so a test can see reuse and choose when a connection ends. The
 * acceptor thread starts one thread per connection, which runs serve(). They share the flags and
 * counters of Impl under mu, and cv reports when a connection turns idle or closed. closeAll()
 * ends waiting connections through their wake pipes, while the destructor shuts the sockets down.
 */
#include "tests/support/KeepAliveServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/Services.h"

namespace rdtest {

namespace {
// One request read whole from a TLS connection: its path, or "" when the connection ended first.
std::string readRequest(SSL* ssl) {
  std::string in;
  char buf[4096];
  size_t headEnd = std::string::npos, length = 0;
  // Reads until head, blank line and body are in: with the head ending at 100 and a length of 20,
  // until 124 bytes. Without a length header the body counts as empty.
  while (headEnd == std::string::npos || in.size() < headEnd + 4 + length) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return "";
    in.append(buf, static_cast<size_t>(n));
    if (headEnd != std::string::npos) continue;
    headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) continue;
    // Starts at the end of the request line and visits each header line, stopping at the blank
    // line.
    for (size_t line = in.find("\r\n"); line < headEnd; line = in.find("\r\n", line + 2)) {
      constexpr const char* kLength = "Content-Length:";
      if (strncasecmp(in.c_str() + line + 2, kLength, std::strlen(kLength)) == 0)
        length = std::strtoul(in.c_str() + line + 2 + std::strlen(kLength), nullptr, 10);
    }
  }
  // The path lies between the first two spaces: "GET /a HTTP/1.1" has them at 3 and 6, which gives
  // "/a".
  size_t from = in.find(' '), to = in.find(' ', from + 1);
  return from == std::string::npos || to == std::string::npos ? "" : in.substr(from + 1, to - from - 1);
}
}  // namespace

struct KeepAliveServer::Impl {
  struct Conn {
    int fd = -1;
    int wake[2] = {-1, -1};  // written to let the connection go
    bool idle = false, closed = false;
  };
  SSL_CTX* ctx = nullptr;
  int listenFd = -1, port = 0;
  std::thread acceptor;
  mutable std::mutex mu;
  std::condition_variable cv;
  // A list keeps its elements in place as it grows, and the connection threads hold references to
  // them.
  std::list<Conn> conns;
  std::list<std::thread> threads;
  std::map<std::string, int> arrivals;
  int accepted = 0;
  bool dropNext = false, stopping = false;

  void serve(Conn& c) {
    // A write to a client that went away fails instead of ending the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, c.fd);
    bool open = SSL_accept(ssl) == 1;
    while (open) {
      // Bytes that TLS has already decrypted no longer make the socket readable, so waiting in
      // poll() with some pending could hang.
      if (SSL_pending(ssl) == 0) {
        {
          std::lock_guard<std::mutex> lock(mu);
          c.idle = true;
        }
        cv.notify_all();
        pollfd fds[2] = {{c.fd, POLLIN, 0}, {c.wake[0], POLLIN, 0}};
        ::poll(fds, 2, -1);
        std::lock_guard<std::mutex> lock(mu);
        c.idle = false;
        // The wake pipe is looked at before the socket, so a connection told to go does not take a
        // request that arrived at the same moment.
        if (fds[1].revents) {
          SSL_shutdown(ssl);  // close_notify, as the services close an idle connection
          break;
        }
      }
      std::string path = readRequest(ssl);
      if (path.empty()) break;
      bool drop = false;
      {
        std::lock_guard<std::mutex> lock(mu);
        // Counted before the drop is decided, so a dropped request still shows in arrivals(). The
        // flag is used up by the first request on any connection.
        ++arrivals[path];
        drop = dropNext;
        dropNext = false;
      }
      if (drop) break;
      static const std::string kReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok";
      open = SSL_write(ssl, kReply.data(), static_cast<int>(kReply.size())) > 0;
    }
    SSL_free(ssl);
    {
      // Closing and marking happen under one lock, so the destructor cannot shut down a descriptor
      // number that has since been given to something else.
      std::lock_guard<std::mutex> lock(mu);
      ::close(c.fd);
      c.closed = true;
    }
    cv.notify_all();
  }

  void acceptLoop() {
    while (true) {
      int fd = ::accept(listenFd, nullptr, nullptr);
      std::lock_guard<std::mutex> lock(mu);
      // Stopping makes accept() fail, or a last client may slip in; its socket is closed here, as
      // no thread will own it.
      if (fd < 0 || stopping) {
        if (fd >= 0) ::close(fd);
        return;
      }
      ++accepted;
      Conn& c = conns.emplace_back();
      c.fd = fd;
      if (::pipe(c.wake) != 0) throw std::runtime_error("pipe");
      threads.emplace_back([this, &c] { serve(c); });
    }
  }

  // Lets every open connection go once it waits for a request, and waits until they are closed.
  void closeAll() {
    std::unique_lock<std::mutex> lock(mu);
    // Waits out requests in progress, so their answers are sent first. With no connections it
    // passes at once.
    cv.wait(lock, [&] {
      for (const Conn& c : conns)
        if (!c.closed && !c.idle) return false;
      return true;
    });
    // The byte stays in the pipe: a connection whose poll() has just returned for a request
    // answers it, then closes at its next wait.
    for (Conn& c : conns)
      if (!c.closed) (void)!::write(c.wake[1], "x", 1);
    cv.wait(lock, [&] {
      for (const Conn& c : conns)
        if (!c.closed) return false;
      return true;
    });
  }
};

KeepAliveServer::KeepAliveServer() : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.ctx = SSL_CTX_new(TLS_server_method());
  if (!m.ctx || SSL_CTX_use_certificate_chain_file(m.ctx, testCerts().serverCert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(m.ctx, testCerts().serverKey.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("test certificate not loaded");
  m.listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Port 0 lets the system choose a free port, and getsockname() reads back which. The acceptor
  // starts only after that, with the certificate loaded.
  if (::bind(m.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m.listenFd, 64) != 0 ||
      ::getsockname(m.listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no loopback port");
  m.port = ntohs(a.sin_port);
  m.acceptor = std::thread([&m] { m.acceptLoop(); });
  trustTestCa();
}

// The order matters: once the acceptor is joined, no connection or thread can be added, so the
// lists are complete when they are walked. Pipes and context are released last, after the threads
// using them have ended.
KeepAliveServer::~KeepAliveServer() {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    m.stopping = true;
  }
  ::shutdown(m.listenFd, SHUT_RDWR);  // wakes the acceptor
  m.acceptor.join();
  {
    std::lock_guard<std::mutex> lock(m.mu);
    for (Impl::Conn& c : m.conns)
      if (!c.closed) ::shutdown(c.fd, SHUT_RDWR);  // wakes a connection wherever it waits
  }
  // Joined without holding mu, which serve() needs to mark its connection closed; holding it would
  // deadlock.
  for (std::thread& t : m.threads) t.join();
  for (Impl::Conn& c : m.conns) {
    ::close(c.wake[0]);
    ::close(c.wake[1]);
  }
  ::close(m.listenFd);
  SSL_CTX_free(m.ctx);
}

std::string KeepAliveServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

void KeepAliveServer::closeIdle() { impl_->closeAll(); }

void KeepAliveServer::dropAfterNextRequest() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->dropNext = true;
}

int KeepAliveServer::arrivals(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  auto it = impl_->arrivals.find(path);
  return it == impl_->arrivals.end() ? 0 : it->second;
}

// Counts every connection accepted so far, closed ones included: two requests over one kept
// connection give 1 here.
int KeepAliveServer::connections() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->accepted;
}

}  // namespace rdtest
