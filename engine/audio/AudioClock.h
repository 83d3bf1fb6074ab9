#pragma once

namespace eng {

// Which device frame the listener hears at a moment of the monotonic clock.
// The device reports, after each buffer it has mixed, the frame heard at that moment. Reports come at or
// after the moment the device asked for data (a late callback reports a frame that is already behind), so
// the model follows the upper edge of the reports: it moves up to a report at once and down only slowly,
// which also follows a device clock that runs a little slow. A report far off the model (a stall, a device
// restart) puts the model there at once. Reads of "now" never go back.
class AudioClock {
 public:
  void reset(double sampleRate);
  void report(double heardFrame, double at);
  bool started() const { return started_; }
  // The heard frame at a moment (model only: an event's moment in the past reads the past).
  double heardAt(double t) const;
  // The heard frame now: as heardAt but not past `cap`, and never less than an earlier read of now.
  double heardNow(double now, double cap);

 private:
  double rate_ = 44100;
  bool started_ = false;
  double base_ = 0;  // heard frame at baseTime_
  double baseTime_ = 0;
  double lastNow_ = 0;
};

}  // namespace eng
