// sm2chart FILE [--single N]
// Converts the note rows of FILE into chart calls in ./output.txt. With --single N, only the N-th (from 1)
// dance-single note block of a step-chart file is converted; without it the whole text is, as it stands.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/ParseSmFile.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--single")) {
    std::cerr << "usage: sm2chart FILE [--single N]\n";
    return 2;
  }
  std::ifstream f(argv[1], std::ios::binary);
  if (!f) {
    std::cerr << "sm2chart: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (argc == 4) {
    auto n = eng::num::parseInt(argv[3]);
    auto blocks = ParseSmFile::danceSingleBlocks(text);
    if (!n || *n < 1 || static_cast<size_t>(*n) > blocks.size()) {
      std::cerr << "sm2chart: " << argv[1] << " has " << blocks.size() << " dance-single charts\n";
      return 1;
    }
    text = blocks[static_cast<size_t>(*n - 1)];
  }
  return ParseSmFile::convertToFile(text) ? 0 : 1;
}
