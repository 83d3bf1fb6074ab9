/*
 * Polls the connection on each Update and, when bytes are waiting, reads them on a spawned thread
 * that logs what arrived. While Reading is set, Update starts no second read into the shared
 * Buffer.
 */
#include "testbench/Test.h"

#include <charconv>
#include <cstring>
#include <string>

#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"

namespace {
eng::Class<Test> reg("Test");

std::string shortest(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

double doubleAt(const std::vector<uint8_t>& b, size_t at) {
  uint64_t bits = 0;
  // The first byte is the lowest: 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000, which is 1.0.
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
}  // namespace

void Test::Start() {
  eng::Log::write("Begin test");
  SocketConn = nullptr;
  Buffer.assign(1024, 0);
  Reading = false;
}

void Test::Update() {
  reads_.reap();
  if (!SocketConn) return;
  stream = SocketConn;
  if (Reading || stream->available() == 0) return;
  // Set before the spawn, since the thread clears it when done; set afterwards, it could overwrite
  // that and stop all further reads.
  Reading = true;
  std::string err;
  // The thread shares ownership of the component, so Buffer outlives the read.
  bool started = reads_.spawn(
      [self = std::static_pointer_cast<Test>(shared_from_this()), s = stream] {
        std::string e;
        self->onRead(s->read(self->Buffer.data(), self->Buffer.size(), e));
      },
      err);
  if (!started) Reading = false;
}

void Test::onRead(long count) {
  eng::Log::write("On Read >> len = " + std::to_string(count));
  if (count > 0) {
    eng::Log::write("mtype = " + std::to_string(Buffer[0]));
    if (Buffer[0] == 1) onSync();
  }
  Reading = false;
}

void Test::onSync() {
  eng::Log::write("onSync >> stime = " + shortest(doubleAt(Buffer, 1)) + ", offset = " + shortest(doubleAt(Buffer, 9)));
}

void Test::connectToServer() {}
void Test::onFullState() {}
void Test::onUpdate() {}
void Test::onLeaders() {}

void Test::OnDestroy() {
  // The shutdown comes before the join, so that a read still blocked on the socket can end.
  if (stream) stream->shutdown();
  reads_.joinAll();
}
