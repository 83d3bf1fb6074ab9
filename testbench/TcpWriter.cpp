/*
 * Sends one message from a spawned thread and counts it as sent or failed; a failed write is
 * logged and also handed to the callback if there is one.
 */
#include "testbench/TcpWriter.h"

#include "engine/sys/Log.h"
#include "testbench/BenchStats.h"

TcpWriter::TcpWriter(std::shared_ptr<eng::TcpSocket> conn, MessageOut msg, errCallback cb, eng::ThreadGroup& group)
    : Conn(std::move(conn)), Msg(std::move(msg)), ErrCallback(std::move(cb)) {
  std::string err;
  // The copy is taken after the members are set, and mutable lets tWrite finalize the message
  // inside it.
  if (!group.spawn([w = *this]() mutable { w.tWrite(); }, err)) eng::Log::write("TcpWriter exception >> " + err);
}

void TcpWriter::tWrite() {
  if (!Conn) return;
  int n = Msg.finalize();
  std::string err;
  if (Conn->writeAll(Msg.buf.data(), static_cast<size_t>(n), err)) {
    ++BenchStats::messagesOut;
    return;
  }
  ++BenchStats::writesFailed;
  eng::Log::write("tWrite exception : " + err);
  if (ErrCallback) ErrCallback(Conn->isOpen() ? 2 : 1, err);
}
