#pragma once
#include <memory>
#include <string>

namespace rdtest {

// A bare HTTPS server on a free loopback port presenting the test certificate, for transport tests, that
// keeps every connection open between requests until the test lets it go, as the services do with idle
// ones. It reads GET and POST requests with a Content-Length body, answers each with 200 and "ok", and
// counts the requests that arrived whole, by path, and the connections it accepted. It calls trustTestCa().
class KeepAliveServer {
 public:
  KeepAliveServer();
  ~KeepAliveServer();
  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  std::string url(const std::string& path) const;
  // Closes every connection as the services close an idle one (TLS close_notify, then the socket), once each
  // waits for its next request, and returns when all are closed. Call it with no request under way.
  void closeIdle();
  // The next request to arrive is read whole and counted, and its connection closed with no reply: the
  // service took it and the connection was lost.
  void dropAfterNextRequest();
  int arrivals(const std::string& path) const;
  int connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rdtest
