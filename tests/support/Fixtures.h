#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Object.h"
#include "engine/sys/Log.h"

namespace rdtest {

// A fresh headless engine per test; the test fails when a child lookup or a template binding missed.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Headless::boot();
    eng::Log::clearCaptured();
  }
  void TearDown() override {
    for (const auto& m : eng::LookupLog::misses()) ADD_FAILURE() << "lookup missed: " << m;
    eng::Headless::boot();
  }
  // Clears recorded misses that the test provoked on purpose.
  static void forgiveMisses() { eng::LookupLog::clear(); }
};

// A folder of its own for the test, removed afterwards.
std::string tempDir(const std::string& tag);

}  // namespace rdtest
