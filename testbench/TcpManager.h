#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/Tcp.h"
#include "engine/sys/ThreadGroup.h"
#include "testbench/MessageIn.h"
#include "testbench/MessageOut.h"

class TestClient;

// One test client's connection to the test game server. It connects on a thread, reads on one thread per
// read and writes each message on a thread of its own (TcpWriter); complete incoming frames wait in Incoming
// until the frame loop takes them, one per frame. Incoming frames carry a 4-byte length, outgoing ones a
// 2-byte length.
//
// Make it with std::make_shared: its threads hold it by shared ownership, so it outlives every one of them.
// The owner closes it and then joins its threads (join), on the main thread.
class TcpManager : public std::enable_shared_from_this<TcpManager> {
 public:
  using connCallback = std::function<void(int rcode)>;
  using msgCallback = std::function<void(MessageIn msg)>;
  using closeCallback = std::function<void()>;

  // The receive buffer of each manager, and so the largest incoming frame.
  static constexpr int MaxBuffer = 262144;
  // How long a connection attempt may take before it counts as failed.
  static inline float ConnectTimeout = 10;

  TcpManager(msgCallback mcallback, closeCallback ccallback);
  ~TcpManager();
  TcpManager(const TcpManager&) = delete;
  TcpManager& operator=(const TcpManager&) = delete;

  void connect(const std::string& host, int port, connCallback cb);
  // The frame step, on the main thread.
  void pulse();
  void read();
  // Drops the message unless the manager is active and connected.
  void send(MessageOut msg);
  void writeError(int rcode, const std::string& e);
  void close();
  // Waits for every thread the manager started; after close, on the main thread.
  void join();

  // The connection, once the connect thread has stored it.
  std::shared_ptr<eng::TcpSocket> connection() const;

  std::vector<uint8_t> buffer;
  std::string Host;
  int Port = 0;
  std::atomic<bool> active{false};      // connected or connecting, and not closed
  std::atomic<bool> closed{false};      // closed by its owner
  std::atomic<bool> reading{false};     // a read thread runs
  std::atomic<bool> connecting{false};  // set by connect, cleared once the connection is reported
  // Receive state, touched only by the one read thread that runs at a time.
  int ri = 0;         // bytes of the current frame in the buffer
  uint32_t mlen = 0;  // the current frame's total length; 0 while its header is read
  int mleft = 4;      // bytes still to read of the header or of the body
  std::deque<MessageIn> Incoming;
  connCallback ConnCallback;
  msgCallback MsgCallback;
  closeCallback CloseCallback;
  std::atomic<uint16_t> Id{0};  // the id the server gave the client, for the logs
  TestClient* TC = nullptr;     // the owner, whose Alive flag the logs show

  // Takes the `count` bytes just read into the buffer at ri. False with the reason when the frame's length
  // is impossible (below the 5 bytes of header and type, or above MaxBuffer).
  bool received(int count, std::string& error);

 private:
  void tConnect();
  void tRead();
  bool ownerAlive() const;
  void lost();

  mutable std::mutex socketLock_;
  std::shared_ptr<eng::TcpSocket> socket_;
  mutable std::mutex incomingLock_;
  eng::ThreadGroup threads_;
};
