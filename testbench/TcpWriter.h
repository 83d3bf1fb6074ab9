#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/net/Tcp.h"
#include "engine/sys/ThreadGroup.h"
#include "testbench/MessageOut.h"

// Writes one message on a thread of its own. The thread keeps its own copy of the writer, and the connection
// by shared ownership; it is one of the threads of `group`, which joins it.
class TcpWriter {
 public:
  // rcode 1: the connection is closed; 2: it is still open. e: the error text.
  using errCallback = std::function<void(int rcode, const std::string& e)>;

  TcpWriter(std::shared_ptr<eng::TcpSocket> conn, MessageOut msg, errCallback cb, eng::ThreadGroup& group);

  std::shared_ptr<eng::TcpSocket> Conn;
  MessageOut Msg;
  errCallback ErrCallback;

  void tWrite();
};
