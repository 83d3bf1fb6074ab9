#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sys/Log.h"
#include "testbench/BenchStats.h"
#include "testbench/MessageIn.h"
#include "testbench/MessageOut.h"
#include "testbench/TestClient.h"
#include "testbench/Threads.h"
#include "tests/support/Fixtures.h"

namespace benchtest {

using ::otherThreads;

// Lines of the log equal to `line`, or starting with `prefix`; safe while transport threads write.
inline int logged(const std::string& line) {
  auto lines = eng::Log::capturedCopy();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}
inline int loggedStarting(const std::string& prefix) {
  auto lines = eng::Log::capturedCopy();
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Calls `step` about every millisecond until `done` holds or `ms` have passed; true when done.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done, int ms = 5000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A fresh headless engine, booted codecs, zeroed counters, and the bench's settings put back afterwards.
class BenchTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MessageOut::boot();
    MessageIn::boot();
    BenchStats::reset();
    host_ = TestClient::ServerHost;
    port_ = TestClient::ServerPort;
    // A sanitizer's runtime may start a thread of its own with the first one the program makes.
    std::thread([] {}).join();
    threadsBefore_ = otherThreads();
  }
  void TearDown() override {
    EngineTest::TearDown();  // the bench's scene goes, and with it every client and thread
    TestClient::ServerHost = host_;
    TestClient::ServerPort = port_;
    // A joined thread can stay listed under /proc for a moment after its join has returned (and one counted
    // before may have gone since): only a thread that stays is left behind.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (otherThreads() > threadsBefore_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(otherThreads(), threadsBefore_) << "a thread was left behind";
  }
  int threadsBefore_ = 0;

 private:
  std::string host_;
  int port_ = 0;
};

}  // namespace benchtest
