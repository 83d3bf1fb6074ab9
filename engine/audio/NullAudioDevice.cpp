#include "engine/audio/NullAudioDevice.h"

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/sys/Time.h"

namespace eng {

void NullAudioDevice::frameStep() { advance(Time::unscaledDeltaTime()); }

void NullAudioDevice::advance(double seconds) {
  if (seconds > 0) clock_ += seconds;
  Mixer& m = Audio::mixer();
  double heard = clock_ * rate_;
  // Mix at least up to the frame heard now, so a start scheduled now is not yet heard this frame.
  auto target = static_cast<int64_t>(std::ceil(heard - 1e-9));
  int64_t todo = target - m.framesRendered();
  m.render(nullptr, todo > 0 ? static_cast<int>(todo) : 0, 1, heard, clock_);
}

void NullAudioDevice::reset() {
  clock_ = 0;
  Audio::mixer().render(nullptr, 0, 1, 0, 0);
}

}  // namespace eng
