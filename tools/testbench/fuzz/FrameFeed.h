#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "testbench/TcpManager.h"
#include "testbench/TestClient.h"

namespace benchfuzz {

// Feeds a byte stream to a client's frame reader as its read thread would, in reads of the sizes asked for
// (never more than the reader wants), and hands every complete message to the client. False when the
// reader refused a frame: the transport closes the connection there. Aborts if the reader's state breaks.
inline bool feedFrames(TestClient& c, std::string_view stream, const std::function<size_t()>& readSize) {
  TcpManager& m = *c.tcpm;
  size_t at = 0;
  while (at < stream.size()) {
    size_t n = std::min({std::max<size_t>(1, readSize()), static_cast<size_t>(m.mleft), stream.size() - at});
    std::memcpy(m.buffer.data() + m.ri, stream.data() + at, n);
    at += n;
    std::string err;
    if (!m.received(static_cast<int>(n), err)) return false;
    while (!m.Incoming.empty()) {
      MessageIn msg = std::move(m.Incoming.front());
      m.Incoming.pop_front();
      if (msg.len < 5 || msg.len > static_cast<uint32_t>(TcpManager::MaxBuffer) || msg.buffer.size() != msg.len)
        std::abort();
      c.onMessage(std::move(msg));
    }
    bool header = m.mlen == 0;
    if (m.mleft <= 0 || (header && m.ri + m.mleft != 4) ||
        (!header &&
         (m.ri + m.mleft != static_cast<int>(m.mlen) || m.mlen > static_cast<uint32_t>(TcpManager::MaxBuffer))))
      std::abort();
  }
  return true;
}

}  // namespace benchfuzz
