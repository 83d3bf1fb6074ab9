/*
 * Carries messages between a socket and the frame loop, with the connecting and reading done on
 * threads. Once tConnect has stored the socket, pulse reports the connection, then keeps one read
 * going at a time and hands over queued messages. Each tRead passes its bytes to received, which
 * queues a message when its frame is complete. Outgoing messages go straight to a TcpWriter, and
 * failures end in lost, which may run on a transport thread.
 */
#include "testbench/TcpManager.h"

#include <optional>

#include "engine/sys/Log.h"
#include "testbench/BenchStats.h"
#include "testbench/TcpWriter.h"
#include "testbench/TestClient.h"

namespace {
const char* flag(bool v) { return v ? "True" : "False"; }
}  // namespace

TcpManager::TcpManager(msgCallback mcallback, closeCallback ccallback)
    : buffer(MaxBuffer), MsgCallback(std::move(mcallback)), CloseCallback(std::move(ccallback)) {}

TcpManager::~TcpManager() {
  closed = true;
  if (auto s = connection()) s->shutdown();
  threads_.joinAll();
}

std::shared_ptr<eng::TcpSocket> TcpManager::connection() const {
  std::lock_guard<std::mutex> lock(socketLock_);
  return socket_;
}

bool TcpManager::ownerAlive() const { return TC && TC->Alive.load(); }

// The connection is gone: nothing more is sent or delivered, and the owner hears of it on this thread.
void TcpManager::lost() {
  // Cleared before the callback, so pulse and send already refuse work while the owner reacts. A
  // failed read and a failed write can each come here, so the callback may run more than once for
  // one connection.
  active = false;
  if (CloseCallback) CloseCallback();
}

void TcpManager::connect(const std::string& host, int port, connCallback cb) {
  ConnCallback = std::move(cb);
  Host = host;
  Port = port;
  // Set before the thread starts: an attempt that fails at once clears it through lost, and
  // setting it afterwards would undo that.
  active = true;
  connecting = true;
  std::string err;
  if (!threads_.spawn([self = shared_from_this()] { self->tConnect(); }, err)) {
    eng::Log::write("TcpManager.connect exception >> " + err);
    lost();
  }
}

void TcpManager::tConnect() {
  std::string err;
  auto sock = eng::TcpSocket::connect(Host, Port, err, ConnectTimeout, [this] { return closed.load(); });
  if (!sock) {
    if (closed) return;
    eng::Log::write("TcpManager.tConnect exception >> " + err);
    // A connection that never comes up counts as lost, so the bench replaces its client.
    lost();
    return;
  }
  std::lock_guard<std::mutex> lock(socketLock_);
  // Checked under the lock because close may have run while the connection was coming up and found
  // no socket to shut down. As close sets the flag before it asks for the socket, either this
  // check sees the flag or close sees the stored socket.
  if (closed) {
    sock->shutdown();
    return;
  }
  socket_ = std::move(sock);
}

void TcpManager::pulse() {
  threads_.reap();
  if (!active || !connection()) return;
  if (connecting) {
    connecting = false;
    ++BenchStats::connected;
    if (ConnCallback) ConnCallback(0);
    // Reading starts with the next pulse, so the connection is reported before any message is
    // delivered.
    return;
  }
  if (!reading) read();
  std::optional<MessageIn> oldest;
  {
    // The lock covers only the removal, so a read thread can queue more while the message callback
    // runs.
    std::lock_guard<std::mutex> lock(incomingLock_);
    if (Incoming.empty()) return;
    oldest.emplace(std::move(Incoming.front()));
    Incoming.pop_front();
  }
  ++BenchStats::messagesIn;
  if (MsgCallback) MsgCallback(std::move(*oldest));
}

void TcpManager::read() {
  // Set here and not in the thread, so a pulse that comes before the thread has begun starts no
  // second read.
  reading = true;
  std::string err;
  if (!threads_.spawn([self = shared_from_this()] { self->tRead(); }, err))
    eng::Log::write("TcpManager.read exception >> " + err);
}

// Works in two phases, told apart by mlen. If 3 header bytes arrive, ri is 3 and mleft 1; the
// fourth gives, say, length 20, so ri becomes 4 and mleft 16. Ten body bytes leave mleft at 6, and
// the next 6 complete the frame. A read asks for at most mleft bytes, so it never runs into the
// following frame.
bool TcpManager::received(int count, std::string& error) {
  if (mlen == 0) {
    ri += count;
    mleft -= count;
    if (mleft == 0) {
      mlen = static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
             static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24;
      // The lower bound leaves at least one body byte to read; the upper one keeps the body inside
      // the buffer.
      if (mlen < 5 || mlen > static_cast<uint32_t>(MaxBuffer)) {
        error = "frame length " + std::to_string(mlen) + " is out of range";
        ri = 0;
        mlen = 0;
        mleft = 4;
        return false;
      }
      ri = 4;
      mleft = static_cast<int>(mlen) - 4;
    }
  } else if (count < mleft) {
    ri += count;
    mleft -= count;
  } else {
    // Copies the frame, header included, so the buffer is free for the next one.
    MessageIn m(buffer.data(), mlen);
    {
      std::lock_guard<std::mutex> lock(incomingLock_);
      Incoming.push_back(std::move(m));
    }
    ri = 0;
    mlen = 0;
    mleft = 4;
  }
  return true;
}

void TcpManager::tRead() {
  auto stream = connection();
  if (!stream) {
    eng::Log::write("tRead >> null stream");
    reading = false;
    return;
  }
  std::string err;
  const char* kind = "an input or output error";
  long n = stream->read(buffer.data() + ri, static_cast<size_t>(mleft), err);
  if (n > 0) {
    if (received(static_cast<int>(n), err)) {
      // Cleared last: once it is false, pulse may start another read, which goes on from the ri,
      // mlen and mleft left here.
      reading = false;
      return;
    }
    // A frame that cannot be taken into the buffer: the stream cannot be followed past it.
    ++BenchStats::framesRefused;
    kind = "an invalid operation";
    stream->shutdown();
  } else if (n == 0) {
    err = "the connection was closed by the server";
  }
  // After close a failed read is expected, so it is neither logged nor reported as a loss.
  if (closed) {
    reading = false;
    return;
  }
  eng::Log::write("TcpManager.tRead exception >> " + err + " (" + kind + "), Connected = " + flag(stream->isOpen()) +
                  ", closed = " + flag(closed) + ", #" + std::to_string(Id.load()) + ", Alive = " + flag(ownerAlive()));
  // Cleared before `reading`, so the frame loop starts no further read on a dead connection.
  if (!stream->isOpen()) lost();
  reading = false;
}

void TcpManager::send(MessageOut msg) {
  auto conn = connection();
  if (!active || !conn) {
    ++BenchStats::sendsDropped;
    return;
  }
  // The callback shares ownership of the manager, so a write that fails late still finds it.
  auto onError = [self = shared_from_this()](int rcode, const std::string& e) { self->writeError(rcode, e); };
  TcpWriter writer(std::move(conn), std::move(msg), std::move(onError), threads_);
}

void TcpManager::writeError(int rcode, const std::string& e) {
  eng::Log::write("TcpManager.writeError : " + std::to_string(rcode) + ", #" + std::to_string(Id.load()) +
                  ", Alive = " + flag(ownerAlive()) + " >> " + e);
  lost();
}

void TcpManager::close() {
  active = false;
  // Set before the shutdown, so a read that ends because of it sees the flag and does not call
  // lost.
  closed = true;
  if (auto s = connection()) {
    std::string err;
    if (!s->shutdown(err)) eng::Log::write("TcpManager.close :: " + err);
  }
}

void TcpManager::join() { threads_.joinAll(); }
