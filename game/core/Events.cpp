#include "core/Events.h"

#include "engine/scene/World.h"

namespace {
// Fires in progress, innermost first. A listener removed during a fire shifts the positions after it; each
// running fire moves its own position and count with them, so it neither skips nor repeats a listener.
struct FireFrame;
FireFrame* firing = nullptr;
struct FireFrame {
  long cursor;
  long limit;
  FireFrame* outer;
  FireFrame(long n) : cursor(0), limit(n), outer(firing) { firing = this; }
  ~FireFrame() { firing = outer; }
};

const bool kHooked = (eng::Engine::onReset([] { Events::reset(); }, "game.events"), true);
}  // namespace

void Events::boot() {
  if (Initialized) return;
  Initialized = true;
  Listeners.clear();
  for (FireFrame* f = firing; f; f = f->outer) f->limit = 0;
}

Events::Listener Events::register_(int eid, EventCallback cb) {
  auto el = std::make_shared<EventListener>(eid, std::move(cb));
  Listeners.push_back(el);
  return el;
}

void Events::unregister(const Listener& el) { unregister(el.get()); }

void Events::unregister(const EventListener* el) {
  for (long i = 0; i < static_cast<long>(Listeners.size()); ++i) {
    if (Listeners[i].get() != el) continue;
    for (FireFrame* f = firing; f; f = f->outer) {
      if (i < f->limit) --f->limit;
      if (i <= f->cursor) --f->cursor;
    }
    Listeners.erase(Listeners.begin() + i);
    return;
  }
}

void Events::fire(int eid) {
  FireFrame frame(static_cast<long>(Listeners.size()));
  for (; frame.cursor < frame.limit; ++frame.cursor) {
    if (Listeners[frame.cursor]->Eid != eid) continue;
    Listener keep = Listeners[frame.cursor];  // it may unregister itself while it runs
    keep->invoke();
  }
}

void Events::reset() {
  Listeners.clear();
  Initialized = false;
  for (FireFrame* f = firing; f; f = f->outer) f->limit = 0;
}
