/*
 * Turns sound files or bytes into AudioClip objects and shares loaded clips by resource path. The
 * leading "OggS" bytes pick the Vorbis decoder, and anything else goes to the WAV one. Vorbis data
 * ends up as 16-bit samples with one or two channels, whether it came from a file or from memory.
 * load() looks in a mutex-guarded cache first, then finds the file and either streams or decodes
 * it by size. Failures come back as an empty pointer, with a message when the caller passed a
 * place for one.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <sys/mman.h>

#include "engine/audio/WavFile.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"

#ifdef RD_HAVE_VORBIS
#include <vorbis/vorbisfile.h>
#endif

namespace eng {
namespace {

#ifdef RD_HAVE_VORBIS
// Ogg bytes held in memory, read through vorbisfile's callbacks.
struct MemoryStream {
  std::string_view bytes;
  // Stays within 0 and bytes.size(), because memRead clips its reads and memSeek refuses targets
  // outside; the unsigned subtraction in memRead relies on this.
  size_t at = 0;
};
size_t memRead(void* ptr, size_t size, size_t n, void* src) {
  auto* m = static_cast<MemoryStream*>(src);
  size_t want = size * n, left = m->bytes.size() - m->at;
  size_t got = want < left ? want : left;
  std::memcpy(ptr, m->bytes.data() + m->at, got);
  m->at += got;
  // vorbisfile expects fread's result, a count of whole items rather than bytes; the test avoids
  // dividing by zero.
  return size ? got / size : 0;
}
// Seeking to exactly the end is allowed, and a refused seek leaves the position as it was.
int memSeek(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryStream*>(src);
  auto size = static_cast<ogg_int64_t>(m->bytes.size());
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) : size;
  ogg_int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->at = static_cast<size_t>(to);
  return 0;
}
long memTell(void* src) { return static_cast<long>(static_cast<MemoryStream*>(src)->at); }

// A decoded sample, which may overshoot full scale, to the nearest 16-bit step.
int16_t to16(float f) {
  // Full scale 1.0 gives 32768, one more than int16_t holds, so it is clamped to 32767; 0.5 gives
  // 16384. NaN and infinities become silence, since lrint has no usable result for them.
  float c = std::isfinite(f) ? std::clamp(f * 32768.0f, -32768.0f, 32767.0f) : 0.0f;
  return static_cast<int16_t>(std::lrint(c));
}

// Decodes an opened stream and closes it.
bool decodeVorbis(OggVorbis_File& vf, AudioClip& out, std::string* error) {
  // From here on this function owns vf: each return path clears it exactly once, so callers must
  // not.
  vorbis_info* info = ov_info(&vf, -1);
  int channels = info ? info->channels : 0;
  long rate = info ? info->rate : 0;
  if (channels < 1 || rate < 1000 || rate > 384000) {
    ov_clear(&vf);
    if (error) *error = "unsupported Ogg Vorbis stream";
    return false;
  }
  // Mono and stereo keep their layout; a stream of six channels, say, is averaged to one.
  int outChannels = channels <= 2 ? channels : 1;
  std::vector<int16_t> samples;
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0) samples.reserve(static_cast<size_t>(total) * outChannels);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long got = ov_read_float(&vf, &pcm, 4096, &section);
    // OV_HOLE is itself negative, so this test has to come before the general error test below.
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
        samples.push_back(to16(pcm[0][i]));
        samples.push_back(to16(pcm[1][i]));
      } else {
        // Averaging keeps the sum in range. In a stereo clip, a mono section's sample is written
        // twice so that the interleaving stays intact.
        float sum = 0;
        for (int c = 0; c < now; ++c) sum += pcm[c][i];
        int16_t m = to16(sum / static_cast<float>(now));
        samples.push_back(m);
        if (outChannels == 2) samples.push_back(m);
      }
    }
  }
  ov_clear(&vf);
  // The clip is filled only after the whole stream has decoded, so a failure leaves `out`
  // untouched.
  out.samples16 = std::move(samples);
  out.samples.clear();
  out.channels = outChannels;
  out.sampleRate = static_cast<int>(rate);
  return true;
}

bool decodeVorbisFile(const std::string& file, AudioClip& out, std::string* error) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    if (error) *error = "not a readable Ogg Vorbis file";
    return false;
  }
  return decodeVorbis(vf, out, error);
}

bool decodeVorbisBytes(std::string_view bytes, AudioClip& out, std::string* error) {
  MemoryStream m{bytes, 0};
  OggVorbis_File vf;
  // The null close callback leaves the bytes with the caller; `m` lives on this stack frame, which
  // outlasts the decoding.
  ov_callbacks cb{memRead, memSeek, nullptr, memTell};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) {
    if (error) *error = "not a readable Ogg Vorbis stream";
    return false;
  }
  return decodeVorbis(vf, out, error);
}
#endif

// Weak pointers let a clip be freed once its last user drops it; the entry then fails to lock and
// load() decodes anew. std::less<> allows lookup by string_view without building a string.
struct Cache {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> clips;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

// `i` counts interleaved samples: in a stereo stream, i = 7 is frame 3, channel 1. Each streamed
// call reads one frame. There is no bounds check on in-memory samples, so `i` must be below
// sampleCount().
float AudioClip::sample(size_t i) const {
  if (stream) {
    int16_t frame[2] = {};
    auto cc = static_cast<size_t>(channels);
    stream->read(static_cast<int64_t>(i / cc), 1, frame);
    return frame[i % cc] * kScale16;
  }
  return samples16.empty() ? samples[i] : samples16[i] * kScale16;
}

std::shared_ptr<AudioClip> AudioClip::openFile(const std::string& file, std::string* error) {
  // A file WavStream does not accept is not yet an error: decodeFile tries it, and only that
  // attempt sets `error`.
  if (auto s = WavStream::open(file)) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = s->sampleRate();
    c->channels = s->channels();
    c->stream = std::move(s);
    return c;
  }
  return decodeFile(file, error);
}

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

std::shared_ptr<AudioClip> AudioClip::decode(std::string_view bytes, std::string* error) {
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
#ifdef RD_HAVE_VORBIS
    auto c = std::make_shared<AudioClip>();
    if (!decodeVorbisBytes(bytes, *c, error)) return nullptr;
    return c;
#else
    if (error) *error = "built without Ogg Vorbis";
    return nullptr;
#endif
  }
  return decodeWav(bytes, error);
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
    if (!decodeVorbisFile(file, *c, error)) return nullptr;
    return c;
#else
    if (error) *error = "built without Ogg Vorbis";
    return nullptr;
#endif
  }
  in.close();
  // Decoded straight from the file's pages: a song is not held twice more while it decodes.
  MappedFile map(file, error);
  if (!map.mapped()) return nullptr;
  // The pages are read once from front to back, so the kernel is told to read ahead; an empty
  // mapping has nothing to advise on.
  if (!map.bytes().empty()) ::madvise(const_cast<char*>(map.bytes().data()), map.bytes().size(), MADV_SEQUENTIAL);
  return decodeWav(map.bytes(), error);
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view resourcePath) {
  Cache& c = cache();
  {
    // Held for the lookup only, so a slow decode does not block loads of other clips.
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
  // Sounds stay in memory; what would take more than this (some seconds of music) is read as it plays.
  constexpr long kStreamFrom = 1L << 20;
  std::error_code ec;
  auto bytes = std::filesystem::file_size(file, ec);
  std::string error;
  // `ec` is tested first because a failed file_size returns the largest value, which would pass as
  // a long file. The limit is 1048576 bytes, about 5.9 seconds of 16-bit stereo at 44100 Hz. A
  // large Ogg file also goes to openFile.
  auto clip = !ec && bytes >= kStreamFrom ? openFile(file, &error) : decodeFile(file, &error);
  if (!clip) {
    Log::write("Audio clip " + path + " does not decode: " + error);
    LookupLog::record("audio clip " + path + " does not decode");
    return nullptr;
  }
  clip->name = path;
  std::lock_guard lock(c.mutex);
  // Assignment also replaces an expired entry left by an earlier clip at this path.
  c.clips[path] = clip;
  return clip;
}

}  // namespace eng
