/*
 * Opens TCP connections by trying a host's resolved addresses in turn against one shared deadline,
 * and wraps the resulting descriptor in a shared object. The connect phase runs non-blocking so it
 * can be timed and cancelled; the descriptor is then switched to blocking for reads and writes. An
 * end of stream, an error or a shutdown clears the open flag, and nothing sets it again.
 */
#include "engine/net/Tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace eng {
namespace {

std::string errorText(int err) { return std::strerror(err); }

// A non-blocking connect, watched in slices so a cancellation is noticed quickly.
int connectOne(const addrinfo& ai, std::chrono::steady_clock::time_point deadline,
               const std::function<bool()>& cancelled, std::string& error) {
  int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
  if (fd < 0) {
    error = errorText(errno);
    return -1;
  }
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = errorText(errno);
      ::close(fd);
      return -1;
    }
    // Cancellation is asked about before the deadline, so it wins when both apply. A wait that
    // ends with nothing ready, or is interrupted by a signal, comes round again.
    for (;;) {
      if (cancelled && cancelled()) {
        error = "connection cancelled";
        ::close(fd);
        return -1;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        error = "connection timed out";
        ::close(fd);
        return -1;
      }
      pollfd p{fd, POLLOUT, 0};
      // Waits for what is left or 100 ms, whichever is shorter: with 30 ms left it waits 30, so
      // the deadline is not overrun by a whole slice.
      int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
      if (r < 0 && errno != EINTR) {
        error = errorText(errno);
        ::close(fd);
        return -1;
      }
      if (r > 0) break;
    }
    // Becoming writable only says that the attempt has ended. SO_ERROR holds its outcome, so a
    // refused connection is found here and not at the first read.
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0) soerr = errno;
    if (soerr != 0) {
      error = errorText(soerr);
      ::close(fd);
      return -1;
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Small messages go out at once rather than waiting to be batched.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The descriptor blocks again from here on, which read() and writeAll() rely on: they would take
  // EAGAIN for a failure.
  return fd;
}

}  // namespace

std::shared_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, std::string& error,
                                              float timeoutSeconds, const std::function<bool()>& cancelled) {
  if (port <= 0 || port > 65535) {
    error = "invalid port " + std::to_string(port);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (rc != 0) {
    error = std::string("cannot resolve ") + host + ": " + ::gai_strerror(rc);
    return nullptr;
  }
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long long>(std::max(0.0f, timeoutSeconds) * 1000));
  // Each address that fails overwrites this text, so the caller sees the reason of the last one
  // tried.
  error = "no address for " + host;
  int fd = -1;
  for (addrinfo* a = list; a && fd < 0; a = a->ai_next) fd = connectOne(*a, deadline, cancelled, error);
  ::freeaddrinfo(list);
  if (fd < 0) return nullptr;
  // An earlier address may have failed before one succeeded; its text must not outlive the
  // success.
  error.clear();
  return std::shared_ptr<TcpSocket>(new TcpSocket(fd));
}

std::shared_ptr<TcpSocket> TcpSocket::adopt(int fd) {
  if (fd < 0) return nullptr;
  return std::shared_ptr<TcpSocket>(new TcpSocket(fd));
}

TcpSocket::~TcpSocket() { ::close(fd_); }

long TcpSocket::read(uint8_t* buf, size_t n, std::string& error) {
  for (;;) {
    ssize_t r = ::recv(fd_, buf, n, 0);
    if (r > 0) return static_cast<long>(r);
    if (r == 0) {
      open_ = false;
      return 0;
    }
    if (errno == EINTR) continue;
    error = errorText(errno);
    open_ = false;
    return -1;
  }
}

// The lock is held over the whole loop because send() may take only part of the buffer, and
// another writer could otherwise slip in between the parts.
bool TcpSocket::writeAll(const uint8_t* buf, size_t n, std::string& error) {
  std::lock_guard<std::mutex> lock(writeLock_);
  size_t done = 0;
  while (done < n) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE,
    // which would by default end the process.
    ssize_t r = ::send(fd_, buf + done, n - done, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      error = errorText(errno);
      open_ = false;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

size_t TcpSocket::available() const {
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

// Does not take the write lock, since a blocked writer may be holding it. The descriptor itself
// stays open until the destructor.
bool TcpSocket::shutdown(std::string& error) {
  open_ = false;
  if (::shutdown(fd_, SHUT_RDWR) == 0 || errno == ENOTCONN) return true;
  error = errorText(errno);
  return false;
}

}  // namespace eng
