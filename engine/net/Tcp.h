#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace eng {

// One TCP connection, used with blocking calls from any thread. Reads and writes may run on different
// threads at once; writes take the connection's write lock, so the bytes of two writes never interleave.
// shutdown() wakes a blocked read (it returns 0) and fails a blocked write. The descriptor is closed when
// the last owner lets go, so a thread still holding the connection never meets a reused descriptor.
class TcpSocket {
 public:
  // Connects to host:port (a name or a numeric address). Gives up after `timeoutSeconds`, or as soon as
  // `cancelled` returns true (it is asked about ten times a second). Empty on failure, with the reason in
  // `error`.
  static std::shared_ptr<TcpSocket> connect(const std::string& host, int port, std::string& error,
                                            float timeoutSeconds = 10,
                                            const std::function<bool()>& cancelled = nullptr);
  // Takes over a connected stream descriptor (tests use one end of a socket pair).
  static std::shared_ptr<TcpSocket> adopt(int fd);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Reads up to n bytes, waiting for at least one: the count, 0 when the peer has closed its side (or after
  // shutdown), -1 on an error (its text in `error`).
  long read(uint8_t* buf, size_t n, std::string& error);
  // Writes all n bytes under the write lock; false on an error (its text in `error`).
  bool writeAll(const uint8_t* buf, size_t n, std::string& error);
  // Bytes that a read would return at once.
  size_t available() const;
  // Ends both directions for every thread that uses the connection; false, with the reason, when the system
  // refuses (a connection the peer has already reset is simply ended).
  bool shutdown(std::string& error);
  void shutdown() {
    std::string ignored;
    shutdown(ignored);
  }
  // Connected: no shutdown, end of stream or error seen yet.
  bool isOpen() const { return open_.load(); }

 private:
  explicit TcpSocket(int fd) : fd_(fd) {}
  const int fd_;
  std::atomic<bool> open_{true};
  std::mutex writeLock_;
};

}  // namespace eng
