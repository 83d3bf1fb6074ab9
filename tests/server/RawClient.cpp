/*
 * Blocking client over one TCP connection, in plain text until handshake() puts OpenSSL on top.
 * Both public readers draw on readSome(), which polls for at most the time left and sets closed_
 * once the stream ends or fails; from then on nothing more is sent or received. Bytes that arrive
 * behind a complete reply wait in pending_ for the next reader, so replies sent back to back come
 * out one at a time.
 */
#include "tests/server/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/Services.h"

namespace rdtest {

namespace {
SSL_CTX* clientContext() {
  static SSL_CTX* ctx = [] {
    SSL_CTX* c = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(c, testCerts().caCert.c_str(), nullptr);
    SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
    return c;
  }();
  return ctx;
}

// Clamped at 0 because poll() takes a negative time-out as waiting forever; at 0 it still picks up
// data that has already arrived.
int msLeft(std::chrono::steady_clock::time_point end) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

std::chrono::steady_clock::time_point after(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

RawClient::RawClient(int port, const std::string& from) {
  // OpenSSL writes without MSG_NOSIGNAL; a server that closes first must not end the test program.
  static const bool quiet = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)quiet;
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The local port stays 0, so the kernel picks one and only the source address is fixed. On
  // failure fd_ stays -1, which the other methods check.
  if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(s);
    return;
  }
  fd_ = s;
}

RawClient::~RawClient() {
  // SSL_set_fd() leaves the descriptor with the caller, so SSL_free() does not close it.
  if (ssl_) SSL_free(static_cast<SSL*>(ssl_));
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::handshake() {
  if (fd_ < 0) return false;
  SSL* ssl = SSL_new(clientContext());
  SSL_set_fd(ssl, fd_);
  SSL_set_tlsext_host_name(ssl, "localhost");
  // Stored before connecting, so that the destructor frees it after a failed handshake too.
  ssl_ = ssl;
  if (SSL_connect(ssl) == 1) return true;
  ERR_clear_error();
  closed_ = true;
  return false;
}

bool RawClient::send(const std::string& bytes) {
  if (fd_ < 0 || closed_) return false;
  if (ssl_) return SSL_write(static_cast<SSL*>(ssl_), bytes.data(), static_cast<int>(bytes.size())) > 0;
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RawClient::readSome(std::string& into, int ms) {
  if (fd_ < 0 || closed_) return false;
  SSL* ssl = static_cast<SSL*>(ssl_);
  char buf[16384];
  for (;;) {
    // Bytes OpenSSL has already decrypted are invisible to poll(), which could time out with data
    // at hand. A time-out leaves closed_ unset.
    if (!ssl || SSL_pending(ssl) == 0) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
    }
    int n = ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::recv(fd_, buf, sizeof buf, 0));
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      return true;
    }
    // TLS records that carry no data (session tickets) leave nothing to read yet.
    if (ssl && SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) continue;
    ERR_clear_error();
    closed_ = true;
    return false;
  }
}

std::string RawClient::readReply(double seconds) {
  auto end = after(seconds);
  std::string& got = pending_;
  for (;;) {
    size_t head = got.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t len = 0;
      size_t cl = got.find("Content-Length: ");
      // The name and its space take 16 characters; a match past the headers is ignored. With head
      // at 60 and a length of 5, the reply is 69 bytes.
      if (cl != std::string::npos && cl < head) len = std::strtoul(got.c_str() + cl + 16, nullptr, 10);
      if (got.size() >= head + 4 + len) {
        std::string reply = got.substr(0, head + 4 + len);
        got.erase(0, head + 4 + len);
        return reply;
      }
    }
    if (!readSome(got, msLeft(end))) {
      std::string partial = got;
      got.clear();
      return partial;
    }
  }
}

std::string RawClient::readUntilClosed(double seconds) {
  auto end = after(seconds);
  std::string got = pending_;
  pending_.clear();
  while (readSome(got, msLeft(end))) {
  }
  return got;
}

int statusOf(const std::string& reply) {
  // "HTTP/1.1 200" is 12 characters, with the code at offset 9.
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
  return std::atoi(reply.c_str() + 9);
}

}  // namespace rdtest
