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

// A tap where a player taps: at the centre of the button on screen, through the UI raycast. A failure says
// what stood in the way (covered, off screen, inactive, transparent, not interactable).
inline ::testing::AssertionResult tap(const std::string& path) {
  eng::UiCheck r = eng::Headless::pressButton(path);
  if (r) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.why;
}
// Whether a player could see the object at the path (a label: with some text).
inline ::testing::AssertionResult seen(const std::string& path) {
  eng::UiCheck r = eng::Headless::visible(path);
  if (r) return ::testing::AssertionSuccess() << path << " is visible";
  return ::testing::AssertionFailure() << r.why;
}
// The text of a label as a player reads it; the test fails when a player could not see it.
inline std::string read(const std::string& path) {
  eng::UiCheck r = eng::Headless::visible(path);
  if (!r) ADD_FAILURE() << r.why;
  return eng::Headless::label(path);
}

// A folder of its own for the test, removed afterwards.
std::string tempDir(const std::string& tag);
// The whole of a file, byte for byte; empty when it cannot be read.
std::string readAll(const std::string& path);

}  // namespace rdtest
