#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rdserver {

// What one client may hold of the server. Idle and slow clients cost a connection slot, never a worker.
struct HttpLimits {
  unsigned idleSeconds = 2;     // no byte either way for this long while a request is awaited (TLS handshake,
                                // keep-alive, mid-request): closed
  unsigned requestSeconds = 5;  // a whole request must arrive within this of the connection's start or last reply
  unsigned stallSeconds = 30;   // a reply the client takes no byte of for this long is cut; its length is free
  unsigned requestsPerConnection = 100;
  // Connections of one address that have not sent a whole request yet. Players behind one address each send
  // theirs at once, so only connections that hold a place without asking count. A newcomer over the count
  // takes the place of the oldest that has waited `graceMs`; when none has, it is refused. 0: no cap.
  unsigned waitingPerAddress = 32;
  // Connections in all; over it a newcomer takes the place of the longest idle (waiting for a request for
  // `graceMs` or more), or is refused.
  unsigned connections = 2048;
  unsigned graceMs = 1000;
  unsigned threads = 0;  // event threads; 0 is one per core
  size_t maxBodyBytes = 64 * 1024;
};

// One request as the handler sees it, its body complete and within the limit.
class HttpRequest {
 public:
  std::string method, path, body;
  // The network address the request came from: an IPv4 address, or the /64 prefix of an IPv6 one (one
  // subscriber's share), as "2001:db8:1:2::/64".
  std::string client;
  // A request header's value; "" when absent.
  std::string header(const char* name) const;

 private:
  friend class HttpsServer;
  void* conn_ = nullptr;
};

struct HttpReply {
  int status = 200;
  std::string contentType;
  std::string body;
  // A part of an open file sent instead of `body`, read as it goes out; the reply owns `fd`.
  int fd = -1;
  uint64_t offset = 0, length = 0;
  std::vector<std::pair<std::string, std::string>> headers;
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

// An HTTPS server driven by a few event threads (libmicrohttpd over GnuTLS). Handlers run on those
// threads, concurrently. A reply of 400 or above closes its connection.
class HttpsServer {
 public:
  HttpsServer(const std::string& certFile, const std::string& keyFile, HttpLimits limits, HttpHandler handler);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Listens on host:port (0 picks a free port) and returns the port; throws std::runtime_error.
  int start(const std::string& host, int port);
  // Closes every connection and waits for the threads.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rdserver
