#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/World.h"

namespace eng {
namespace {
// The live sources, so that a volume or loop set on one reaches the mixer once a frame.
std::vector<AudioSource*>& live() {
  static auto* v = new std::vector<AudioSource*>;  // outlives every source, even at exit
  return *v;
}

const bool hooked = [] {
  Engine::addFrameStep(
      Engine::AfterHooks, 50,
      [] {
        for (AudioSource* s : live()) s->syncParams();
      },
      "audio.sources");
  return true;
}();

eng::Class<AudioSource> reg("AudioSource", [](auto& c) {
  c.field("clip", &AudioSource::clip);
  c.field("volume", &AudioSource::volume);
  c.field("loop", &AudioSource::loop);
  c.field("playOnAwake", &AudioSource::playOnAwake);
});
}  // namespace

AudioSource::AudioSource() : voice_(std::make_shared<Voice>()) { live().push_back(this); }

AudioSource::~AudioSource() {
  auto& v = live();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  Audio::mixer().stop(voice_);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::syncParams() { Audio::mixer().setParams(voice_, volume, loop); }

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  syncParams();
  Audio::mixer().play(voice_, clip, seconds, Audio::now());
}

void AudioSource::Stop() { Audio::mixer().stop(voice_); }

void AudioSource::Pause() { Audio::mixer().pause(voice_, Audio::now()); }

void AudioSource::UnPause() { Audio::mixer().unpause(voice_, Audio::now()); }

bool AudioSource::isPlaying() const {
  bool isNow = true;
  double t = Audio::readMoment(&isNow);
  return Audio::mixer().heard(*voice_, t, isNow).playing;
}

float AudioSource::time() const {
  bool isNow = true;
  double t = Audio::readMoment(&isNow);
  VoiceHeard h = Audio::mixer().heard(*voice_, t, isNow);
  // The rate of the clip the voice plays: the field may have been changed since.
  int rate = voice_->clip ? voice_->clip->sampleRate : 0;
  return rate > 0 ? static_cast<float>(h.pos / rate) : 0.0f;
}

}  // namespace eng
