#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace eng {

struct Voice;

// Plays a clip through the mixer. Template fields: "clip" (resource path of the sound), "volume", "loop",
// "playOnAwake".
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  void Awake() override;
  void OnDestroy() override;

  // From the clip's start, on the next frames the device mixes.
  void Play();
  // From the clip's start, exactly `seconds` of samples after the moment Play would start it.
  void PlayDelayed(float seconds);
  void Stop();
  // Holds the position the listener hears; UnPause goes on from it (and keeps a start still to come).
  void Pause();
  void UnPause();
  // True from Play until the clip has been heard to its end (a looping clip never ends), also while a
  // delayed start is still to come; false while paused.
  bool isPlaying() const;
  // Seconds into the clip of the sample the listener hears now: 0 before the start and after Stop, held
  // while paused, the clip's length once it has ended. While an input event is dispatched, the position at
  // that event's timestamp.
  float time() const;

  // The mixer's view of this source (tests and the audio service).
  const std::shared_ptr<Voice>& voice() const { return voice_; }
  void syncParams();

 private:
  std::shared_ptr<Voice> voice_;
};

}  // namespace eng

// A clip field in a template is the clip's resource path.
template <>
struct eng::FieldCodec<std::shared_ptr<eng::AudioClip>> {
  static void read(const Json& j, std::shared_ptr<AudioClip>& out, Instantiation&) {
    out = j.is_null() ? nullptr : AudioClip::load(j.get<std::string>());
  }
};
