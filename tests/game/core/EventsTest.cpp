/*
 * Checks the event registry: listeners are registered under an integer id and fire() calls those
 * of one id in order. Most cases change the registry while a fire is running, where a plain walk
 * over the list could skip or repeat a listener. Each listener made by note() appends its label to
 * calls, and the tests compare that sequence.
 */
#include "core/Events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Fixtures.h"

namespace {

class EventsTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Events::boot();
  }
  std::vector<std::string> calls;
  // The label is captured by value, so it outlives the argument it came from.
  Events::EventCallback note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
};

TEST_F(EventsTest, FireCallsTheListenersOfItsIdInRegistrationOrder) {
  Events::fire(Events::SCORES_LOADED_MINI);  // nobody listens yet
  Events::register_(Events::SCORES_LOADED_MINI, note("mini1"));
  Events::register_(Events::SCORES_LOADED_ALL, note("all"));
  Events::register_(Events::SCORES_LOADED_MINI, note("mini2"));
  Events::fire(Events::SCORES_LOADED_MINI);
  EXPECT_EQ(calls, (std::vector<std::string>{"mini1", "mini2"}));
  Events::fire(7);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventsTest, DestroyedOrUnregisteredListenerIsNoLongerCalled) {
  auto a = Events::register_(1, note("a"));
  auto b = Events::register_(1, note("b"));
  a->destroy();
  Events::fire(1);
  Events::unregister(b);
  Events::unregister(b);  // not there any more: nothing happens
  Events::fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  // Listener a was destroyed but not unregistered, and still it has left the list.
  EXPECT_TRUE(Events::Listeners.empty());
}

TEST_F(EventsTest, ListenerRegisteredDuringAFireWaitsForTheNextFire) {
  Events::register_(1, [this] {
    calls.push_back("first");
    Events::register_(1, note("added"));
  });
  Events::fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  // This fire registers another "added", which again has to wait, so the label shows up once and
  // not twice.
  Events::fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(EventsTest, UnregisteringDuringAFireNeitherSkipsNorRepeatsTheOthers) {
  struct Case {
    const char* what;
    int removedBy;  // listener 1 removes this one
    std::vector<std::string> want;
  };
  for (const Case& c : std::vector<Case>{{"itself", 1, {"0", "1", "2", "3"}},
                                         {"an earlier one", 0, {"0", "1", "2", "3"}},
                                         {"a later one", 2, {"0", "1", "3"}}}) {
    SCOPED_TRACE(c.what);
    Events::Listeners.clear();
    calls.clear();
    std::vector<Events::Listener> ls(4);
    for (int i = 0; i < 4; ++i) {
      ls[i] = Events::register_(1, [this, i, &ls, &c] {
        calls.push_back(std::to_string(i));
        // Runs while listener 1 is being called. Removing listener 0 shifts the later ones down a
        // place, so a bare index would jump over listener 2.
        if (i == 1) Events::unregister(ls[c.removedBy]);
      });
    }
    Events::fire(1);
    EXPECT_EQ(calls, c.want);
  }
}

TEST_F(EventsTest, NestedFireRunsItsOwnListenersAndTheOuterFireCarriesOn) {
  Events::register_(1, [this] {
    calls.push_back("outer");
    Events::fire(2);
  });
  auto inner = Events::register_(2, note("inner"));
  // The nested fire shortens the listener list while the outer fire is still under way, and
  // "outer2" must be reached all the same.
  Events::register_(2, [&] { Events::unregister(inner); });
  Events::register_(1, note("outer2"));
  Events::fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer2"}));
}

TEST_F(EventsTest, SecondBootKeepsTheListeners) {
  Events::register_(1, note("kept"));
  // SetUp has already booted once, so this is the second boot.
  Events::boot();
  Events::fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
}

}  // namespace
