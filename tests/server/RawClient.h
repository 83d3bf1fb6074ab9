#pragma once
#include <string>

// A bare client socket on loopback for the hostile-client tests: it connects from a chosen loopback
// address, may or may not start TLS, and sends exactly the bytes it is given.
namespace rdtest {

class RawClient {
 public:
  RawClient(int port, const std::string& from = "127.0.0.1");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // The TLS handshake, trusting the test CA; false when it fails or the server closes.
  bool handshake();
  bool send(const std::string& bytes);
  // One HTTP reply (headers and a Content-Length body), or what came before the server closed or
  // `seconds` passed.
  std::string readReply(double seconds);
  // Everything until the server closes or `seconds` pass; closed() then tells which.
  std::string readUntilClosed(double seconds);
  bool closed() const { return closed_; }

 private:
  // Reads what is there within `ms`; false on time-out or close.
  bool readSome(std::string& into, int ms);
  int fd_ = -1;
  void* ssl_ = nullptr;
  bool closed_ = false;
  std::string pending_;
};

// The status code of an HTTP reply text; 0 when there is none.
int statusOf(const std::string& reply);

}  // namespace rdtest
