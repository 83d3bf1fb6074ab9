#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "testbench/TestClient.h"

// The test bench: runs NumClient simulated players against the test server, pulses them every frame and
// replaces the dead ones every 500 frames. Nothing in the game refers to it; its own scene starts it.
class Multi : public eng::Component {
 public:
  int NumClient = 10;
  std::vector<std::unique_ptr<TestClient>> Clients;
  bool Initialized = false;
  int CleanIn = 0;  // frames until the next replacement round

  void Start() override;
  void Update() override;
  // The bench goes with its scene, as when the application quits.
  void OnDestroy() override;

  void ConnectMulti();
  void cleanUp();
  void PollClients();
  // Closes every client and waits for all of their threads.
  void OnApplicationQuit();
};
