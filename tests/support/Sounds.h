#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Ref.h"

namespace rdtest {

// The sound source of a template ("Audio/click", "Songs/..."), instantiated as the game instantiates it;
// empty when the template or its source is missing.
eng::Ref<eng::AudioSource> soundOf(const std::string& templatePath);
// The power of one frequency in a stretch of a clip (Goertzel).
double power(const eng::AudioClip& c, double from, double seconds, double freq);

}  // namespace rdtest
