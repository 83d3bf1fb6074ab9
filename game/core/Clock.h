#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Handlers.h"
#include "engine/sys/DateTime.h"

// One one-shot timer: a callback of one of the common types, the time left and, for the typed ones, the
// value handed over when it fires.
class ClockEvent {
 public:
  Handlers::Simple Callback;
  Handlers::Int CallbackInt;
  Handlers::Float CallbackFloat;
  Handlers::Bool CallbackBool;
  Handlers::Vec2 CallbackVec2;
  Handlers::Vec3 CallbackVec3;
  Handlers::GO CallbackGO;
  Handlers::Str CallbackStr;
  float TargetTime = 0;  // scaled game time when due; recorded for the plain callback only, never consulted
  float Delay = 0;       // seconds left
  bool Active = false;
  bool Held = false;  // counts no time while set (a paused song's timers)
  bool IgnoreClear = false;
  bool UseScaledTime = true;
  std::string Name;
  int ValInt = 0;
  float ValFloat = 0;
  bool ValBool = false;
  eng::Vec2 ValVec2;
  eng::Vec3 ValVec3;
  eng::Ref<eng::Object> ValGO;
  std::string ValStr;

  ClockEvent(Handlers::Simple cb, float delay, std::string name);
  ClockEvent(Handlers::Int cb, float delay, int val, std::string name);
  ClockEvent(Handlers::Float cb, float delay, float val, std::string name);
  ClockEvent(Handlers::Bool cb, float delay, bool val, std::string name);
  ClockEvent(Handlers::Vec2 cb, float delay, eng::Vec2 val, std::string name);
  ClockEvent(Handlers::Vec3 cb, float delay, eng::Vec3 val, std::string name);
  ClockEvent(Handlers::GO cb, float delay, eng::Ref<eng::Object> val, std::string name);
  ClockEvent(Handlers::Str cb, float delay, std::string val, std::string name);

  // Counts down by this frame's time and fires when due.
  void pulse();
  // The same with the frame times given (the clock reads them once per frame).
  void pulse(float scaledDt, float unscaledDt) {
    if (!Active || Held) return;
    Delay -= UseScaledTime ? scaledDt : unscaledDt;
    if (Delay > 0) return;
    fire();
  }
  // The timer never fires after this.
  void cancel() { Active = false; }

 private:
  void fire();
};

// The game's one-shot timers, fired in the first step of every frame, and a synced calendar clock.
struct Clock {
  using Timer = std::shared_ptr<ClockEvent>;

  // Every timer not yet removed, in arming order.
  static inline std::vector<Timer> Events;
  static inline bool Initialized = false;
  static inline double SyncOffset = 0;  // seconds added to the device's UTC time
  static inline eng::DateTime Day0;

  static void boot();

  static Timer evt(Handlers::Simple cb, float delay, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::Int cb, float delay, int val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::Float cb, float delay, float val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::Bool cb, float delay, bool val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::Vec2 cb, float delay, eng::Vec2 val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::Vec3 cb, float delay, eng::Vec3 val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");
  static Timer evt(Handlers::GO cb, float delay, eng::Ref<eng::Object> val, bool ignoreclear = false,
                   bool usescaledtime = true, std::string name = "");
  static Timer evt(Handlers::Str cb, float delay, std::string val, bool ignoreclear = false, bool usescaledtime = true,
                   std::string name = "");

  // Steps the timers present when the pulse began, in order; then drops the head if it has finished.
  static void pulse();
  // Drops every timer not marked to survive a clear.
  static void clear();

  static void sync(eng::DateTime reference_utc);
  static eng::DateTime currentTime();
  static int day();
  static int week();
  static std::string formattedTimeTo(eng::DateTime t);

  // Back to the state of a fresh process (not booted, no list).
  static void reset();

 private:
  static Timer add(Timer e, bool ignoreclear, bool usescaledtime);
  static void dropAll();
};
