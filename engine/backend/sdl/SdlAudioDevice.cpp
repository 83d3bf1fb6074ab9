#include "engine/backend/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <chrono>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/sys/Time.h"

namespace eng {

double SdlAudioDevice::steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error, int wantRate, int wantFrames) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
  SDL_AudioSpec want{}, have{};
  want.freq = wantRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(wantFrames);
  want.callback = &SdlAudioDevice::callback;
  want.userdata = d.get();
  // SDL converts the format and channels if it must; rate and buffer size we take as the device gives them.
  d->id_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (d->id_ == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->rate_ = have.freq;
  d->frames_ = have.samples;
  d->channels_ = have.channels;
  d->offset_ = static_cast<double>(Time::realtimeSinceStartup()) - steadySeconds();
  return d;
}

void SdlAudioDevice::start() { SDL_PauseAudioDevice(id_, 0); }

void SdlAudioDevice::frameStep() {
  // The engine clock is a float read: follow it only when it has really moved (a reset), not its rounding.
  double offset = static_cast<double>(Time::realtimeSinceStartup()) - steadySeconds();
  if (std::fabs(offset - offset_.load(std::memory_order_relaxed)) > 0.005)
    offset_.store(offset, std::memory_order_relaxed);
}

SdlAudioDevice::~SdlAudioDevice() {
  if (id_) {
    SDL_CloseAudioDevice(id_);  // returns once the callback has stopped running
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioDevice::callback(void* self, unsigned char* stream, int len) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  double at = d->now();
  int frames = len / static_cast<int>(sizeof(float) * d->channels_);
  Mixer& m = Audio::mixer();
  double heard = static_cast<double>(m.framesRendered() + frames - d->latencyFrames());
  m.render(reinterpret_cast<float*>(stream), frames, d->channels_, heard, at);
}

}  // namespace eng
