/*
 * Simulates rewarded videos: Show() settles the result at once from the current settings, and a
 * one-time frame step hands it to the callback. There is one pending slot, so a second Show()
 * before that step replaces the first callback.
 */
#include "engine/store/RewardedVideo.h"

#include "engine/scene/World.h"

namespace eng::store {
namespace {
struct State {
  bool ready = true;
  ShowResult next = ShowResult::Finished;
  int shown = 0;
  std::function<void()> pending;
};
State& st() {
  static State s;
  return s;
}
// Every run (and test) starts with a ready service whose videos run to their end.
const bool kHooked = (Engine::onReset([] { RewardedVideo::reset(); }, "store.video.state"), true);
}  // namespace

bool RewardedVideo::IsReady(const std::string& placement) { return st().ready && !placement.empty(); }

void RewardedVideo::Show(const std::string& placement, std::function<void(ShowResult)> onResult) {
  // Counts every request, including those that fail.
  ++st().shown;
  ShowResult r = IsReady(placement) ? st().next : ShowResult::Failed;
  st().pending = [onResult, r] {
    if (onResult) onResult(r);
  };
  Engine::addFrameStep(
      Engine::BeforeHooks, 41,
      [] {
        // Empty the slot and remove the step before the callback runs; done afterwards, this would
        // wipe out a new Show() made from inside it.
        auto fn = std::move(st().pending);
        st().pending = nullptr;
        Engine::removeFrameStep("store.video");
        if (fn) fn();
      },
      "store.video");
}

void RewardedVideo::setReady(bool ready) { st().ready = ready; }
void RewardedVideo::setNextResult(ShowResult r) { st().next = r; }
int RewardedVideo::shownCount() { return st().shown; }
void RewardedVideo::reset() {
  st() = State{};
  Engine::removeFrameStep("store.video");
}

}  // namespace eng::store
