#pragma once
#include <map>
#include <string>

namespace rdtest {

// One run of the autoplay tool as a player runs it: its output, its exit code, the numbers of its line
// ("notes" -> 547 ...) and its result ("victory", "defeat" or "practice").
struct Played {
  std::string out;
  int code = -1;
  std::map<std::string, double> fields;
  std::string result;
};

// Runs build/<preset>/tools/autoplay with the arguments ("--song 3 --difficulty 2 --seed 7").
Played autoplay(const std::string& args);
// One song at one difficulty.
Played autoplaySong(int song, int difficulty);

}  // namespace rdtest
