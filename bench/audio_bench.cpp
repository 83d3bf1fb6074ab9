#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

using namespace eng;

namespace {

// One second of the mix (93 buffers of 512 frames, 48 kHz stereo) with 8 looping sources: the CPU time
// per iteration over one second is the share of one core the mixer takes (3 ms: 0.3 %). The clips hold floats, or
// 16-bit samples as a decoded song does.
void mixOneSecond(benchmark::State& state, int clipRate, bool sixteenBit = false) {
  const int rate = 48000, buffer = 512;
  Mixer m;
  m.configure(rate, buffer);
  m.reset();
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::vector<std::shared_ptr<Voice>> voices;
  for (int i = 0; i < 8; ++i) {
    std::vector<float> s(static_cast<size_t>(clipRate) * 3);
    for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<float>((k * (i + 3)) % 200) / 400.0f - 0.25f;
    clips.push_back(AudioClip::fromSamples(std::move(s), clipRate, 1));
    if (sixteenBit) {
      for (float f : clips.back()->samples)
        clips.back()->samples16.push_back(static_cast<int16_t>(std::lrint(f * 32768)));
      clips.back()->samples.clear();
    }
    voices.push_back(std::make_shared<Voice>());
    m.setParams(voices.back(), 0.5f, true);
    m.play(voices.back(), clips.back(), 0);
  }
  std::vector<float> out(buffer * 2);
  double t = 0;
  for (auto _ : state) {
    for (int b = 0; b < (rate + buffer - 1) / buffer; ++b) {
      t += static_cast<double>(buffer) / rate;
      m.render(out.data(), buffer, 2, static_cast<double>(m.framesRendered()), t);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void BM_Mixer8SourcesOneSecondSameRate(benchmark::State& state) { mixOneSecond(state, 48000); }
void BM_Mixer8SourcesOneSecondResampled(benchmark::State& state) { mixOneSecond(state, 22050); }
void BM_Mixer8SourcesOneSecondSameRate16Bit(benchmark::State& state) { mixOneSecond(state, 48000, true); }
void BM_Mixer8SourcesOneSecondResampled16Bit(benchmark::State& state) { mixOneSecond(state, 22050, true); }
BENCHMARK(BM_Mixer8SourcesOneSecondSameRate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mixer8SourcesOneSecondResampled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mixer8SourcesOneSecondSameRate16Bit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mixer8SourcesOneSecondResampled16Bit)->Unit(benchmark::kMicrosecond);

// One read of a source's heard position, as the song engine makes several times a frame.
void BM_MixerHeardPosition(benchmark::State& state) {
  Mixer m;
  m.configure(48000, 512);
  m.reset();
  auto clip = AudioClip::fromSamples(std::vector<float>(48000, 0.1f), 48000, 1);
  auto v = std::make_shared<Voice>();
  m.play(v, clip, 0);
  m.render(nullptr, 512, 2, 0, 0);
  double t = 0;
  for (auto _ : state) {
    t += 1e-6;
    benchmark::DoNotOptimize(m.heard(*v, t, true));
  }
}
BENCHMARK(BM_MixerHeardPosition);

}  // namespace
