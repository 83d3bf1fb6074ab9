/*
 * Keeps a set of simulated clients running from the frame loop. Start prepares the message codecs,
 * ConnectMulti makes and connects the clients, and only then does Update pulse them and count down
 * to the next replacement of dead ones. Quitting closes the clients and stops the updates.
 */
#include "testbench/Multi.h"

#include <string>

#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "testbench/BenchStats.h"
#include "testbench/MessageIn.h"
#include "testbench/MessageOut.h"

namespace {
eng::Class<Multi> reg("Multi", [](eng::Class<Multi>& c) {
  c.field("NumClient", &Multi::NumClient);
  c.handler("ConnectMulti", &Multi::ConnectMulti);
});
}  // namespace

void Multi::Start() {
  CleanIn = 500;
  Initialized = false;
  MessageOut::boot();
  MessageIn::boot();
}

void Multi::ConnectMulti() {
  eng::Log::write("Multi-Client Testbench");
  eng::Log::write(std::to_string(NumClient) + " clients");
  Clients.clear();
  for (int i = 0; i < NumClient; ++i) Clients.push_back(std::make_unique<TestClient>());
  for (auto& c : Clients) c->connect();
  Initialized = true;
}

void Multi::Update() {
  if (!Initialized) return;
  for (auto& c : Clients) c->pulse();
  CleanIn -= 1;
  if (CleanIn <= 0) {
    // CleanIn falls by one per update, so from 500 this is reached on the 500th.
    cleanUp();
    CleanIn = 500;
  }
}

void Multi::cleanUp() {
  for (auto& c : Clients) {
    if (c->Alive) continue;
    eng::Log::write("Replace client #" + std::to_string(c->Id));
    // Replaced in its own slot: the vector keeps its size, so the loop's iterators stay valid.
    c = std::make_unique<TestClient>();
    ++BenchStats::replaced;
    c->connect();
  }
}

void Multi::PollClients() {}

void Multi::OnApplicationQuit() {
  eng::Log::write("Testbench closing " + std::to_string(Clients.size()) + " clients");
  for (auto& c : Clients) c->quit();
  Clients.clear();
  Initialized = false;
}

void Multi::OnDestroy() {
  // After a quit the list is already empty, so the clients are not closed twice.
  if (!Clients.empty()) OnApplicationQuit();
}
