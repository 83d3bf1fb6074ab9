#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace eng {

// The audio service: one mixer and the device it plays on (the null device until a backend sets another).
class Audio {
 public:
  static Mixer& mixer();
  static AudioDevice& device();
  // Installs a device (empty: the null device); every voice stops and the sample clock starts again.
  static void setDevice(std::unique_ptr<AudioDevice> device);
  // The device clock now, in seconds.
  static double now();
  // The moment an audio read refers to: the timestamp of the input event being dispatched, else now.
  static double readMoment(bool* isNow = nullptr);
};

}  // namespace eng
