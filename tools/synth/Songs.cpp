#include "Songs.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "catalogues/GameSongs.h"

std::vector<SongScore> readSongScores() {
  GameSongs::init();
  std::vector<SongScore> out;
  std::set<std::string> seen;
  for (const auto& song : GameSongs::getAllSongs()) {
    if (!song || song->MusicFileEmplacement.empty() || !seen.insert(song->MusicFileEmplacement).second) continue;
    SongScore s;
    s.audioPath = song->MusicFileEmplacement;
    // The tail keeps the audio playing past the song's length, so the song ends on its length, not on
    // the audio running out.
    s.length = song->musicTotalTime + 1.0;
    s.offset = song->Offset;
    s.timePerBeat = song->TimePerBeat;
    std::set<std::pair<int, long>> have;
    int saved = song->DifficultyLevel;
    for (int d = 1; d <= 4; ++d) {
      song->DifficultyLevel = d;
      song->init();
      for (const auto& n : song->Notes) {
        // Within 5 ms on one lane is one note to the ear.
        if (!have.insert({n->index, std::lround(n->hittime * 200.0f)}).second) continue;
        s.notes.push_back({n->index, n->hittime, n->holdtime});
      }
    }
    song->DifficultyLevel = saved;
    song->clearNotes();
    std::sort(s.notes.begin(), s.notes.end(), [](const ScoreNote& a, const ScoreNote& b) { return a.time < b.time; });
    out.push_back(std::move(s));
  }
  return out;
}
