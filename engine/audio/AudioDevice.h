#pragma once

namespace eng {

// Where the mix goes. A device pulls buffers from Audio::mixer().render(), telling it each time which frame
// the listener hears at that moment of its clock.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int sampleRate() const = 0;
  // Frames a start must leave to the device: what it may already be mixing when the main thread schedules.
  virtual int scheduleMargin() const { return 0; }
  // The monotonic clock, in seconds. Input events carry timestamps on this same clock.
  virtual double now() const = 0;
  // Starts pulling buffers; called once the mixer is set up for this device.
  virtual void start() {}
  // Once a frame, before the components' hooks.
  virtual void frameStep() {}
  // The engine was reset (the mixer's sample clock is back at 0).
  virtual void reset() {}
};

}  // namespace eng
