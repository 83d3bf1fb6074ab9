/*
 * Runs real threads through a group to check how it collects finished ones, releases what they
 * captured and contains their exceptions. joinAll is the point after which the results can be
 * checked.
 */
#include "engine/sys/ThreadGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using eng::ThreadGroup;

TEST(ThreadGroup, ReapJoinsOnlyFinishedThreadsAndJoinAllTheRest) {
  ThreadGroup g;
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  std::string err;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(g.spawn([&] { ++ran; }, err)) << err;
  ASSERT_TRUE(g.spawn(
      [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ran;
      },
      err));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Threads finish at their own pace, so reap is polled; the deadline turns a hang here into a
  // failed size check.
  while (g.size() > 1 && std::chrono::steady_clock::now() < until) {
    g.reap();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(g.size(), 1u);  // the one still waiting
  release = true;
  g.joinAll();
  EXPECT_EQ(g.size(), 0u);
  EXPECT_EQ(ran.load(), 6);
}

TEST(ThreadGroup, WhatAThreadHoldsGoesBeforeItCountsAsFinished) {
  ThreadGroup g;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  std::string err;
  // The move leaves the closure as sole owner, so the weak pointer expires only once the closure
  // is destroyed.
  ASSERT_TRUE(g.spawn([h = std::move(held)] { EXPECT_EQ(*h, 7); }, err));
  g.joinAll();
  EXPECT_TRUE(watch.expired());
}

TEST(ThreadGroup, AnExceptionEndsOnlyItsThread) {
  ThreadGroup g;
  std::string err;
  // An exception leaving a std::thread's function would terminate the whole process, so merely
  // reaching the end is the proof.
  ASSERT_TRUE(g.spawn([] { throw std::runtime_error("boom"); }, err));
  g.joinAll();
  SUCCEED();
}
