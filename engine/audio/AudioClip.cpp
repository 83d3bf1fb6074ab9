#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/audio/WavFile.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"

#ifdef RD_HAVE_VORBIS
#include <vorbis/vorbisfile.h>
#endif

namespace eng {
namespace {

#ifdef RD_HAVE_VORBIS
bool decodeVorbis(const std::string& file, AudioClip& out, std::string* error) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    if (error) *error = "not a readable Ogg Vorbis file";
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  int channels = info ? info->channels : 0;
  long rate = info ? info->rate : 0;
  if (channels < 1 || rate < 1000 || rate > 384000) {
    ov_clear(&vf);
    if (error) *error = "unsupported Ogg Vorbis stream";
    return false;
  }
  int outChannels = channels <= 2 ? channels : 1;
  std::vector<float> samples;
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0) samples.reserve(static_cast<size_t>(total) * outChannels);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long got = ov_read_float(&vf, &pcm, 4096, &section);
    if (got == OV_HOLE) continue;  // a gap in the stream: carry on with what follows
    if (got < 0) {
      ov_clear(&vf);
      if (error) *error = "corrupt Ogg Vorbis stream";
      return false;
    }
    if (got == 0) break;
    // Chained streams may change the channel count; fold what does not match.
    int now = ov_info(&vf, section) ? ov_info(&vf, section)->channels : channels;
    for (long i = 0; i < got; ++i) {
      if (outChannels == 2 && now >= 2) {
        samples.push_back(pcm[0][i]);
        samples.push_back(pcm[1][i]);
      } else {
        float sum = 0;
        for (int c = 0; c < now; ++c) sum += pcm[c][i];
        float m = sum / static_cast<float>(now);
        samples.push_back(m);
        if (outChannels == 2) samples.push_back(m);
      }
    }
  }
  ov_clear(&vf);
  out.samples = std::move(samples);
  out.channels = outChannels;
  out.sampleRate = static_cast<int>(rate);
  return true;
}
#endif

struct Cache {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> clips;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<float> samples, int sampleRate, int channels,
                                                  std::string name) {
  auto c = std::make_shared<AudioClip>();
  c->samples = std::move(samples);
  c->sampleRate = sampleRate;
  c->channels = channels;
  c->name = std::move(name);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::decodeWav(std::string_view bytes, std::string* error) {
  auto c = std::make_shared<AudioClip>();
  if (!wav::decode(bytes, *c, error)) return nullptr;
  return c;
}

std::shared_ptr<AudioClip> AudioClip::decodeFile(const std::string& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file;
    return nullptr;
  }
  char magic[4] = {};
  in.read(magic, 4);
  if (in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0) {
#ifdef RD_HAVE_VORBIS
    in.close();
    auto c = std::make_shared<AudioClip>();
    if (!decodeVorbis(file, *c, error)) return nullptr;
    return c;
#else
    if (error) *error = "built without Ogg Vorbis";
    return nullptr;
#endif
  }
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return decodeWav(bytes.str(), error);
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view resourcePath) {
  Cache& c = cache();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.clips.find(resourcePath);
    if (it != c.clips.end())
      if (auto clip = it->second.lock()) return clip;
  }
  std::string file = Resources::fileFor(resourcePath, ".ogg");
  if (file.empty()) file = Resources::fileFor(resourcePath, ".wav");
  std::string path(resourcePath);
  if (file.empty()) {
    Log::write("No audio clip " + path);
    LookupLog::record("audio clip " + path + " not found");
    return nullptr;
  }
  std::string error;
  auto clip = decodeFile(file, &error);
  if (!clip) {
    Log::write("Audio clip " + path + " does not decode: " + error);
    LookupLog::record("audio clip " + path + " does not decode");
    return nullptr;
  }
  clip->name = path;
  std::lock_guard lock(c.mutex);
  c.clips[path] = clip;
  return clip;
}

}  // namespace eng
