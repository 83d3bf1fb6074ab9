// songbook OUT.inc
// Writes what the battle service of online play needs to know of the game's songs: for each song and
// difficulty its length, its notes, its held notes and their lengths, and for each location the songs its
// tournament plays round by round. The server compiles the rows in (server/online/SongBook.cpp).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: songbook OUT.inc\n", stderr);
    return 2;
  }
  GameSongs::init();
  GameLocations::init();
  std::ostringstream out;
  out << std::setprecision(9);
  out << "// Written by tools/songbook from the game's charts: do not edit.\n"
         "// id, difficulty, seconds, notes, held notes, held lengths in tenths of a millisecond\n"
         "constexpr SongRow kSongRows[] = {\n";
  for (const auto& song : GameSongs::getAllSongs()) {
    for (int d = 1; d <= 4; ++d) {
      song->DifficultyLevel = d;
      song->init();
      int holds = 0;
      long long holdTenths = 0;
      for (const auto& n : song->Notes)
        if (n->holdtime > 0) {
          ++holds;
          holdTenths += std::llround(static_cast<double>(n->holdtime) * 10000.0);
        }
      out << "    {" << song->Id << ", " << d << ", " << song->musicTotalTime << ", " << song->Notes.size() << ", "
          << holds << ", " << holdTenths << "},\n";
      song->clearNotes();
    }
  }
  out << "};\n// location, its tournament's songs by round\nconstexpr TourRow kTourRows[] = {\n";
  for (const auto& loc : GameLocations::getAllLocations()) {
    if (loc->MusicIds.size() != 5) {
      std::fprintf(stderr, "songbook: location %d has %zu songs, not 5\n", loc->LocIndex, loc->MusicIds.size());
      return 1;
    }
    out << "    {" << loc->LocIndex << ", {";
    for (size_t i = 0; i < loc->MusicIds.size(); ++i) out << (i ? ", " : "") << loc->MusicIds[i];
    out << "}},\n";
  }
  out << "};\n";
  // Written aside and renamed, so a build stopped half-way never compiles half a table.
  std::string path = argv[1], tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) {
      std::fprintf(stderr, "songbook: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "songbook: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
