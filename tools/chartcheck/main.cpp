// chartcheck [CHARTS_DIR] [CLASS...]
// Checks the note sets of every chart class with a facts.txt (or of the classes named) against the rules of
// every chart and their fact sheets. With --calls FILE it checks one file of calls (data lines or converter
// output) against the rules alone; with --facts it lists every kind of fact a sheet may state. Prints each
// problem; exits 1 when there is any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactKinds.h"
#include "engine/sys/Paths.h"

int main(int argc, char** argv) {
  std::vector<std::string> problems;
  if (argc == 2 && std::string(argv[1]) == "--facts") {
    for (const facts::Kind* k : facts::all())
      std::cout << k->name << (*k->args ? " " : "") << k->args << "\n    " << k->help << "\n";
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--calls") {
    std::ifstream f(argv[2], std::ios::binary);
    if (!f) {
      std::cerr << "chartcheck: cannot read " << argv[2] << "\n";
      return 1;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    auto calls = ChartChecker::read(ss.str(), problems);
    auto rules = ChartChecker::checkRules(calls, nullptr);
    problems.insert(problems.end(), rules.begin(), rules.end());
  } else {
    std::string dir = argc > 1 ? argv[1] : eng::Paths::assetsDir() + "/charts";
    std::vector<std::string> classes(argv + std::min(argc, 2), argv + argc);
    if (classes.empty())
      for (const auto& e : std::filesystem::directory_iterator(dir))
        if (std::filesystem::exists(e.path() / "facts.txt")) classes.push_back(e.path().filename().string());
    std::sort(classes.begin(), classes.end());
    for (const auto& cls : classes) {
      auto p = ChartChecker::checkClass(dir, cls);
      problems.insert(problems.end(), p.begin(), p.end());
      std::cout << cls << ": " << (p.empty() ? "ok" : std::to_string(p.size()) + " problems") << "\n";
    }
  }
  for (const auto& p : problems) std::cout << p << "\n";
  return problems.empty() ? 0 : 1;
}
