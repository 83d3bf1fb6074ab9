#include "engine/audio/Audio.h"

#include "engine/audio/NullAudioDevice.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace eng {
namespace {
struct State {
  Mixer mixer;
  std::unique_ptr<AudioDevice> device;
};
State& st() {
  static auto* s = new State;  // outlives every source, even at exit
  return *s;
}

void install(std::unique_ptr<AudioDevice> d) {
  State& s = st();
  // The old device stops calling the mixer before the new one is set up.
  s.device.reset();
  s.device = d ? std::move(d) : std::make_unique<NullAudioDevice>();
  s.mixer.configure(s.device->sampleRate(), s.device->scheduleMargin());
  s.mixer.reset();
  s.device->reset();
  s.device->start();
}

AudioDevice& dev() {
  if (!st().device) install(nullptr);
  return *st().device;
}

// After the scene services, before the hooks: the frame's audio time is settled before anything reads it.
const bool hooked = [] {
  Engine::addFrameStep(
      Engine::BeforeHooks, 50, [] { dev().frameStep(); }, "audio.device");
  Engine::onReset(
      [] {
        dev();
        st().mixer.reset();
        st().device->reset();
      },
      "audio");
  return true;
}();
}  // namespace

Mixer& Audio::mixer() {
  dev();
  return st().mixer;
}
AudioDevice& Audio::device() { return dev(); }
void Audio::setDevice(std::unique_ptr<AudioDevice> device) { install(std::move(device)); }
double Audio::now() { return dev().now(); }

double Audio::readMoment(bool* isNow) {
  bool event = Input::dispatching();
  if (isNow) *isNow = !event;
  return event ? Input::dispatchTimestamp() : now();
}

}  // namespace eng
