#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chartkit/FactSheet.h"

// Verifies note sets against the rules every chart keeps and against a song's fact sheet. Written apart from
// the generator on purpose: it recounts everything from the emitted text.
//
// The kinds of fact a sheet may state stand in one table (FactKinds.h, a file per family in facts/);
// `chartcheck --facts` lists them. Beats and seconds match to the digits the fact gives; "-" leaves a lane or
// kind open; kinds are N tap, B hold head, E hold end.
class ChartChecker {
 public:
  struct Call {
    char kind = 'N';
    int lane = 0;
    float beat = 0;
    std::string beatText;
    int line = 0;
  };
  struct Song {
    float bpm = 0, offset = 0, length = 0;
  };

  // Reads data lines ("N 1 1.25") or converter lines ("\taddNote(1, 1.25f);"); problems name the line.
  static std::vector<Call> read(std::string_view text, std::vector<std::string>& problems);
  // The rules of every note set: order, hold pairing, two holds at most, no zero-length hold, one note per
  // lane and beat, chords in rising lanes, the beat grid, and with a song the last call before its end.
  static std::vector<std::string> checkRules(const std::vector<Call>& calls, const Song* song);
  // Every fact of the sheet against the sets (keyed by set name).
  static std::vector<std::string> checkFacts(const FactSheet& sheet,
                                             const std::map<std::string, std::vector<Call>>& sets);
  // The same, with the timing of the other classes whose sets ("<class>/<set>") the facts name.
  static std::vector<std::string> checkFacts(const FactSheet& sheet,
                                             const std::map<std::string, std::vector<Call>>& sets,
                                             const std::map<std::string, Song>& otherSongs);
  // Reads "<chartsDir>/<class>/facts.txt", every set it names and the sets of other classes its facts name,
  // then checks rules and facts.
  static std::vector<std::string> checkClass(const std::string& chartsDir, const std::string& chartClass);
};
