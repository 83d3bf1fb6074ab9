/*
 * Keeps a list of one-shot timers that count down frame by frame, and a calendar clock held as an
 * offset from the device's UTC time. evt appends a timer to Events, pulse steps the list, and a
 * timer whose time is up calls its callback and goes inactive. Callbacks may arm or clear timers
 * during a pulse, so pulse, clear and dropAll share pulseState to keep the position valid. boot
 * comes before arming or syncing, because it empties the list and zeroes the offset.
 */
#include "core/Clock.h"

#include <cmath>

#include "engine/scene/World.h"
#include "engine/sys/Time.h"

namespace {
// The pulse in progress: the position being stepped and the count taken when it began. A clear during the
// pulse maps both onto the new list, so the pulse steps exactly the survivors it has not reached yet.
// Timers dropped while a pulse runs are kept here until it ends, so a firing timer is never freed mid-call.
struct PulseState {
  bool running = false;
  // Signed because clear can set it to -1, from which the loop's increment reaches index 0.
  long cursor = 0;
  long limit = 0;
  std::vector<Clock::Timer> retired;
};
PulseState pulseState;

// Hooks reset into the engine's own reset during static initialisation; the comma operator
// supplies the constant's value.
const bool kHooked = (eng::Engine::onReset([] { Clock::reset(); }, "game.clock"), true);
}  // namespace

ClockEvent::ClockEvent(Handlers::Simple cb, float delay, std::string name)
    : Callback(std::move(cb)),
      TargetTime(eng::Time::time() + delay),
      Delay(delay),
      Active(true),
      Name(std::move(name)) {}
ClockEvent::ClockEvent(Handlers::Int cb, float delay, int val, std::string name)
    : CallbackInt(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValInt(val) {}
ClockEvent::ClockEvent(Handlers::Float cb, float delay, float val, std::string name)
    : CallbackFloat(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValFloat(val) {}
ClockEvent::ClockEvent(Handlers::Bool cb, float delay, bool val, std::string name)
    : CallbackBool(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValBool(val) {}
ClockEvent::ClockEvent(Handlers::Vec2 cb, float delay, eng::Vec2 val, std::string name)
    : CallbackVec2(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValVec2(val) {}
ClockEvent::ClockEvent(Handlers::Vec3 cb, float delay, eng::Vec3 val, std::string name)
    : CallbackVec3(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValVec3(val) {}
ClockEvent::ClockEvent(Handlers::GO cb, float delay, eng::Ref<eng::Object> val, std::string name)
    : CallbackGO(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValGO(std::move(val)) {}
ClockEvent::ClockEvent(Handlers::Str cb, float delay, std::string val, std::string name)
    : CallbackStr(std::move(cb)), Delay(delay), Active(true), Name(std::move(name)), ValStr(std::move(val)) {}

void ClockEvent::pulse() { pulse(eng::Time::deltaTime(), eng::Time::unscaledDeltaTime()); }

// Active falls only after the callback returns, so a callback cannot keep its own timer going by
// setting it; repeating takes a new evt. Each constructor fills one of the eight callbacks, and
// the tests pass over the empty ones.
void ClockEvent::fire() {
  Delay = 0;
  if (Callback) Callback();
  if (CallbackInt) CallbackInt(ValInt);
  if (CallbackFloat) CallbackFloat(ValFloat);
  if (CallbackBool) CallbackBool(ValBool);
  if (CallbackVec2) CallbackVec2(ValVec2);
  if (CallbackVec3) CallbackVec3(ValVec3);
  if (CallbackGO) CallbackGO(ValGO);
  if (CallbackStr) CallbackStr(ValStr);
  Active = false;
}

void Clock::boot() {
  if (Initialized) return;
  Initialized = true;
  dropAll();
  SyncOffset = 0;
  Day0 = eng::DateTime::fromCivil(2017, 11, 13, 0, 0, 0);
}

// Appending does not step the timer, so even a delay of 0 waits for a pulse. A timer armed from a
// callback lands beyond the running pulse's limit and is first stepped in the next one.
Clock::Timer Clock::add(Timer e, bool ignoreclear, bool usescaledtime) {
  e->IgnoreClear = ignoreclear;
  e->UseScaledTime = usescaledtime;
  Events.push_back(e);
  return e;
}

Clock::Timer Clock::evt(Handlers::Simple cb, float delay, bool ignoreclear, bool usescaledtime, std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Int cb, float delay, int val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, val, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Float cb, float delay, float val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, val, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Bool cb, float delay, bool val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, val, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Vec2 cb, float delay, eng::Vec2 val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, val, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Vec3 cb, float delay, eng::Vec3 val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, val, std::move(name)), ignoreclear, usescaledtime);
}
Clock::Timer Clock::evt(Handlers::GO cb, float delay, eng::Ref<eng::Object> val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, std::move(val), std::move(name)), ignoreclear,
             usescaledtime);
}
Clock::Timer Clock::evt(Handlers::Str cb, float delay, std::string val, bool ignoreclear, bool usescaledtime,
                        std::string name) {
  return add(std::make_shared<ClockEvent>(std::move(cb), delay, std::move(val), std::move(name)), ignoreclear,
             usescaledtime);
}

void Clock::pulse() {
  // One pulse per frame: a pulse asked for from inside a callback does nothing.
  if (Events.empty() || pulseState.running) return;
  PulseState& p = pulseState;
  p.running = true;
  // A destructor ends the pulse, so running is reset and the retired timers are released even when
  // a callback throws.
  struct Done {
    ~Done() {
      pulseState.running = false;
      pulseState.retired.clear();
    }
  } done;
  const float dt = eng::Time::deltaTime(), udt = eng::Time::unscaledDeltaTime();
  p.limit = static_cast<long>(Events.size());
  // The list may be reallocated or swapped while a timer fires, so each step indexes it afresh.
  for (p.cursor = 0; p.cursor < p.limit; ++p.cursor) Events[p.cursor]->pulse(dt, udt);
  // At most one timer leaves per pulse, and only from the front: with a 5 s timer ahead of a 1 s
  // one, the second fires first but stays listed, inactive, until the first is gone.
  if (!Events.empty() && !Events.front()->Active) Events.erase(Events.begin());
}

void Clock::clear() {
  std::vector<Timer> kept;
  long cursorAfter = 0, limitAfter = 0;
  for (long i = 0; i < static_cast<long>(Events.size()); ++i) {
    if (!Events[i]->IgnoreClear) {
      if (pulseState.running) pulseState.retired.push_back(Events[i]);
      continue;
    }
    // With timers A, B, C, D, B firing (cursor 1, limit 4) and A and C kept, the counts come to 1
    // and 2. The cursor then becomes 0, and the loop's increment leads to C.
    if (i <= pulseState.cursor) ++cursorAfter;
    if (i < pulseState.limit) ++limitAfter;
    kept.push_back(Events[i]);
  }
  if (pulseState.running) {
    // The next step goes to the first survivor the pulse had not reached.
    pulseState.cursor = cursorAfter - 1;
    pulseState.limit = limitAfter;
  }
  Events.swap(kept);
}

// Stores only the difference, so the synced time runs on with the device clock.
void Clock::sync(eng::DateTime reference_utc) { SyncOffset = reference_utc.secondsSince(eng::UtcClock::now()); }

eng::DateTime Clock::currentTime() { return eng::UtcClock::now().addSeconds(SyncOffset); }

// Rounds up, so days count from 1: 36 hours after Day0 is 1.5 and gives day 2. Day0 itself and
// earlier times give 1.
int Clock::day() {
  float days = static_cast<float>(currentTime().secondsSince(Day0) / 86400.0);
  int d = static_cast<int>(std::ceil(days));
  return d < 1 ? 1 : d;
}

int Clock::week() {
  float days = static_cast<float>(currentTime().secondsSince(Day0) / 86400.0);
  // Ten days after Day0 is about 1.43 weeks and gives week 2.
  int w = static_cast<int>(std::ceil(days / 7.0f));
  return w < 1 ? 1 : w;
}

std::string Clock::formattedTimeTo(eng::DateTime t) {
  // A time already past reads as nothing left rather than as negative parts.
  long long left = static_cast<long long>(t.secondsSince(currentTime()));
  if (left < 0) left = 0;
  int h = static_cast<int>(left / 3600 % 24);
  int m = static_cast<int>(left / 60 % 60);
  int s = static_cast<int>(left % 60);
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // Seconds show only when the minute part is 0: 3725 s left reads 1:02, 3605 s reads 1:00:05 and
  // 45 s reads 0:00:45.
  if (m >= 1) return std::to_string(h) + ":" + two(m);
  return std::to_string(h) + ":00:" + two(s);
}

void Clock::reset() {
  dropAll();
  Initialized = false;
  SyncOffset = 0;
  Day0 = {};
}

// Drops even the timers marked IgnoreClear, which clear keeps. During a pulse the limit of 0 stops
// the loop after the current callback, even if that callback goes on to arm new timers.
void Clock::dropAll() {
  if (pulseState.running) {
    // Ends the pulse in progress.
    pulseState.limit = 0;
    for (auto& e : Events) pulseState.retired.push_back(std::move(e));
  }
  Events.clear();
}
