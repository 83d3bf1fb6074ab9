// Makes the game's sounds at build time: the fixed sounds, the menu loops and the audio of every song, each
// as a WAV clip under "<generated>/Audio/" with a template holding its AudioSource. Nothing is downloaded.
//
//   synth <generated dir>
//
// Clips (resource paths, read by AudioClip::load) and the templates that play them:
//   Audio/Click, Audio/DrumStick, Audio/Error, Audio/CrowdCheer, Audio/CrowdCheerInBattle,
//   Audio/BigCrowdBooing                 -> Sounds/<name>
//   Audio/finger-loop01 .. 04            -> Songs/finger-loop01 .. 04 (each plays once, no repeat)
//   Audio/Songs/<audio name>             -> the song's MusicFileEmplacement ("Songs/<audio name>")
// A template in assets/ of the same path takes the place of the generated one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Songs.h"
#include "Synth.h"
#include "engine/audio/WavFile.h"
#include "engine/sys/Files.h"

namespace fs = std::filesystem;
using namespace synth;

namespace {

// A reader never sees half a file.
bool writeFile(const fs::path& p, const std::string& bytes) { return eng::writeFileAtomic(p.string(), bytes); }

// A mono 16-bit WAV (converted here rather than through the engine, whose test build is slow at it).
bool writeClip(const fs::path& root, const std::string& clipPath, const Track& t) {
  std::string bytes = eng::wav::header16(1, kRate, t.samples.size());
  size_t head = bytes.size();
  bytes.resize(head + t.samples.size() * 2);
  for (size_t i = 0; i < t.samples.size(); ++i) {
    float f = std::isfinite(t.samples[i]) ? std::clamp(t.samples[i], -1.0f, 1.0f) : 0.0f;
    auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(f * 32767.0f)));
    bytes[head + 2 * i] = static_cast<char>(v & 0xff);
    bytes[head + 2 * i + 1] = static_cast<char>(v >> 8);
  }
  return writeFile(root / (clipPath + ".wav"), bytes);
}

bool writeTemplate(const fs::path& root, const std::string& path, const std::string& clipPath) {
  nlohmann::json t = {{"name", fs::path(path).filename().string()},
                      {"components",
                       {{{"type", "AudioSource"},
                         {"fields", {{"clip", clipPath}, {"volume", 1.0}, {"loop", false}, {"playOnAwake", false}}}}}}};
  return writeFile(root / (path + ".json"), t.dump(2) + "\n");
}

// ---- the fixed sounds ----

Track countIn() {
  // Four sticks, one a second: the song starts on the fifth.
  Track t(4.5);
  for (int i = 0; i < 4; ++i) t.mix(stick(), i, i == 0 ? 1.0f : 0.8f);
  t.normalise(0.8f);
  return t;
}

Track single(const std::vector<float>& s, double seconds, float peak) {
  Track t(seconds);
  t.mix(s, 0);
  t.normalise(peak);
  return t;
}

// A menu loop: plucked arpeggios over a chord progression, with a soft beat.
struct LoopRecipe {
  double bpm;
  double rootHz;
  std::vector<int> chords;  // root of each bar, semitones above rootHz
  std::vector<bool> minor;
  uint32_t seed;
};

const LoopRecipe kLoops[] = {
    {96, 196.0, {0, 5, 7, 5, 0, 5, 7, 0}, {false, false, false, false, false, false, false, false}, 11},
    {104, 220.0, {0, 8, 3, 10, 0, 8, 3, 10}, {true, false, false, false, true, false, false, false}, 23},
    {88, 164.8, {0, 7, 9, 5, 0, 7, 9, 5}, {false, false, true, false, false, false, true, false}, 37},
    {112, 246.9, {0, 3, 5, 7, 0, 3, 5, 0}, {true, false, true, true, true, false, true, true}, 41},
};

Track menuLoop(const LoopRecipe& r) {
  double beat = 60.0 / r.bpm;
  double bars = static_cast<double>(r.chords.size());
  Track t(bars * 4 * beat + 1.0);
  for (size_t bar = 0; bar < r.chords.size(); ++bar) {
    double root = r.rootHz * std::pow(2.0, r.chords[bar] / 12.0);
    int third = r.minor[bar] ? 3 : 4;
    const int steps[] = {0, 7, 12, third + 12, 19, third + 12, 12, 7};
    double barStart = static_cast<double>(bar) * 4 * beat;
    t.mix(pluck(root / 2, 2.0, r.seed + static_cast<uint32_t>(bar)), barStart, 0.8f);
    for (int i = 0; i < 8; ++i) {
      double f = root * std::pow(2.0, steps[i] / 12.0);
      t.mix(pluck(f, 1.2, r.seed * 31 + static_cast<uint32_t>(bar * 8 + i)), barStart + i * beat / 2, 0.45f);
    }
    for (int b = 0; b < 4; ++b) {
      if (b % 2 == 0) t.mix(kick(), barStart + b * beat, 0.35f);
      t.mix(hat(r.seed + static_cast<uint32_t>(b)), barStart + b * beat + beat / 2, 0.15f);
    }
  }
  t.normalise(0.7f);
  return t;
}

// ---- the songs ----

// Lane pitches: a major chord, so that any run of notes sounds like a tune.
constexpr double kLaneHz[5] = {0, 523.25, 659.25, 783.99, 1046.5};

Track songAudio(const SongScore& s) {
  Track t(s.length);
  double beat = s.timePerBeat > 0 ? s.timePerBeat : 0.5;
  auto k = kick();
  int n = 0;
  for (double b = s.offset; b < s.length - 1.0; b += beat, ++n) {
    if (b < 0) continue;
    t.mix(k, b, 0.55f);
    t.mix(hat(static_cast<uint32_t>(n + 1)), b + beat / 2, 0.2f);
  }
  for (const ScoreNote& note : s.notes) {
    int lane = std::clamp(note.lane, 1, 4);
    t.tone(note.time, kLaneHz[lane], std::max(0.03, static_cast<double>(note.hold)), 0.06, 0.3f);
  }
  t.normalise(0.85f);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: synth <generated dir>\n";
    return 2;
  }
  fs::path root = argv[1];
  bool ok = true;

  struct Fixed {
    const char* name;
    Track (*make)();
  };
  const Fixed fixed[] = {
      {"Click", [] { return single(click(), 0.05, 0.6f); }},
      {"DrumStick", countIn},
      {"Error", [] { return single(buzz(), 0.3, 0.5f); }},
      {"CrowdCheer", [] { return single(crowd(4.0, false, 5), 4.0, 0.7f); }},
      {"CrowdCheerInBattle", [] { return single(crowd(2.5, false, 9), 2.5, 0.6f); }},
      {"BigCrowdBooing", [] { return single(crowd(4.0, true, 13), 4.0, 0.7f); }},
  };
  for (const Fixed& f : fixed) {
    Track t = f.make();
    std::string clip = std::string("Audio/") + f.name;
    ok = writeClip(root, clip, t) && writeTemplate(root, std::string("Sounds/") + f.name, clip) && ok;
  }
  for (int i = 0; i < 4; ++i) {
    std::string name = "finger-loop0" + std::to_string(i + 1);
    Track t = menuLoop(kLoops[i]);
    ok = writeClip(root, "Audio/" + name, t) && writeTemplate(root, "Songs/" + name, "Audio/" + name) && ok;
  }

  // The charts are read here, on one thread; the songs are then made in parallel.
  std::vector<SongScore> scores = readSongScores();
  std::atomic<size_t> next{0};
  std::atomic<bool> songsOk{true};
  unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i = next++; i < scores.size(); i = next++) {
        const SongScore& s = scores[i];
        Track t = songAudio(s);
        std::string clip = "Audio/" + s.audioPath;
        if (!writeClip(root, clip, t) || !writeTemplate(root, s.audioPath, clip)) songsOk = false;
      }
    });
  for (auto& th : pool) th.join();
  ok = ok && songsOk;
  std::cout << "synth: " << std::size(fixed) << " sounds, 4 menu loops, " << scores.size() << " songs\n";
  if (!ok) std::cerr << "synth: could not write every file under " << root << "\n";
  return ok ? 0 : 1;
}
