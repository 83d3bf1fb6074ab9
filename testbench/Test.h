#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/net/Tcp.h"
#include "engine/scene/Component.h"
#include "engine/sys/ThreadGroup.h"

// A single-connection probe that reads raw bytes (the type at offset 0, no length header). It opens no
// connection of its own, so unless one is handed to it, it stays idle.
class Test : public eng::Component {
 public:
  std::shared_ptr<eng::TcpSocket> SocketConn;
  std::shared_ptr<eng::TcpSocket> stream;
  std::vector<uint8_t> Buffer;
  std::atomic<bool> Reading{false};

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The completion of a read, on the thread that made it.
  void onRead(long count);
  void onSync();
  void connectToServer();
  void onFullState();
  void onUpdate();
  void onLeaders();

 private:
  eng::ThreadGroup reads_;
};
