#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gameplay/MusicData.h"

namespace rdtest {

// A chart of a few notes, in seconds (60 beats a minute, beat 0 at the audio's start). A hold is a note with
// a length.
class TestSong : public MusicData {
 public:
  struct Note {
    int lane;
    float at, hold;
  };
  std::vector<Note> chart;
  TestSong(int id, float seconds) : MusicData(id, 60, 0, seconds, 10, 20, 30, 40) {}
  void init() override;
};

// `seconds` of silence as a mono 16-bit WAV file.
std::string silentWav(float seconds, int rate = 8000);
// Music pack `n` on the device as the downloader stores it, holding `seconds` of silence for each song.
void storeSilentPack(int n, const std::vector<const MusicData*>& songs, float seconds);
// A song of `seconds` of silence in music pack 9 (its audio a second longer), with its chart.
std::shared_ptr<TestSong> silentSong(int id, float seconds, std::vector<TestSong::Note> chart, int difficulty);
// Music pack `n` as the build made it, on the device as the downloader stores it; false when the build has
// none.
bool storeBuiltPack(int n);

}  // namespace rdtest
