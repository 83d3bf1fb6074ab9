#pragma once
#include <string>
#include <vector>

// What the song audio is made from: the catalogue row and the notes of every difficulty of its chart.
struct ScoreNote {
  int lane = 1;
  float time = 0;
  float hold = 0;
};

struct SongScore {
  std::string audioPath;  // MusicFileEmplacement, "Songs/<name>"
  double length = 0;      // seconds of audio: the song's length and a second of tail
  double offset = 0;
  double timePerBeat = 0;
  std::vector<ScoreNote> notes;  // each (lane, time) once, over the four difficulties
};

std::vector<SongScore> readSongScores();
