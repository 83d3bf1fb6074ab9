// chartgen [CHARTS_DIR] [CLASS...]
// Writes the note sets of every chart class that has a facts.txt under CHARTS_DIR (default: the game's
// assets/charts), or of the classes named, from their fact sheets.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "chartkit/ChartGenerator.h"
#include "chartkit/FactSheet.h"
#include "engine/sys/Paths.h"

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : eng::Paths::assetsDir() + "/charts";
  // With no arguments argc is 1, so both iterators equal argv + 1 and the list is empty; with argc
  // 4 it takes argv[2] and argv[3].
  std::vector<std::string> classes(argv + std::min(argc, 2), argv + argc);
  if (classes.empty())
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (std::filesystem::exists(e.path() / "facts.txt")) classes.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so sorting keeps the printed report the same from run
  // to run.
  std::sort(classes.begin(), classes.end());
  int rc = 0;
  for (const auto& cls : classes) {
    FactSheet sheet;
    std::string error;
    std::map<std::string, std::string> texts;
    std::map<std::string, uint64_t> seeds;
    // Generation runs only after the sheet has loaded, and both steps report through the same
    // error string. A failure here skips the class before any of its files is opened, and the
    // remaining classes still run.
    if (!FactSheet::load(dir + "/" + cls + "/facts.txt", sheet, error) ||
        !ChartGenerator::generate(sheet, texts, error, &seeds)) {
      std::cerr << "chartgen: " << cls << ": " << error << "\n";
      rc = 1;
      continue;
    }
    for (const auto& [set, text] : texts) {
      std::ofstream f(dir + "/" + cls + "/" + set + ".txt", std::ios::binary | std::ios::trunc);
      f << text;
      if (!f) {
        std::cerr << "chartgen: cannot write " << cls << "/" << set << ".txt\n";
        rc = 1;
      }
    }
    std::cout << cls << ": " << texts.size() << " note sets\n";
    for (const auto& fs : sheet.sets) {
      if (!fs.data.empty()) continue;
      auto p = fs.planned("seed");
      // A set without a seed fact counts as planned with 1, so one built with seed 3 is reported
      // and one built with 1 is not.
      uint64_t planned = p ? std::stoull(p->args.at(0)) : 1;
      if (seeds[fs.name] != planned)
        std::cout << "  " << fs.name << ": built with seed " << seeds[fs.name] << ", plan seed " << planned << "\n";
    }
  }
  return rc;
}
