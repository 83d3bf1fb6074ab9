#pragma once
#include <functional>
#include <memory>
#include <vector>

class EventListener;

// A registry of listeners keyed by an event id; firing an id calls its listeners in registration order.
struct Events {
  using EventCallback = std::function<void()>;
  using Listener = std::shared_ptr<EventListener>;

  static inline std::vector<Listener> Listeners;
  static constexpr int SCORES_LOADED_MINI = 1;
  static constexpr int SCORES_LOADED_ALL = 2;
  static inline bool Initialized = false;

  static void boot();
  // ("register" is a reserved word.)
  static Listener register_(int eid, EventCallback cb);
  static void unregister(const Listener& el);
  static void unregister(const EventListener* el);
  // Calls the listeners of eid registered before the fire began.
  static void fire(int eid);
  // Back to the state of a fresh process.
  static void reset();
};

class EventListener {
 public:
  int Eid = 0;
  Events::EventCallback Callback;

  EventListener(int eid, Events::EventCallback cb) : Eid(eid), Callback(std::move(cb)) {}
  void invoke() {
    if (Callback) Callback();
  }
  void destroy() { Events::unregister(this); }
};
