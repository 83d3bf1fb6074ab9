// langcheck [FILE]
// Reads the interface-text table (assets/Text/lang.tsv unless a file is named) and checks it against the
// table's known shape. Prints each problem; exits 1 when there is any.
#include <iostream>

#include "engine/sys/Files.h"
#include "engine/sys/Paths.h"
#include "text/LangFile.h"
#include "tools/langcheck/LangCheck.h"

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : eng::Paths::assetsDir() + "/" + Lang::kTablePath + ".tsv";
  auto bytes = eng::readFile(path);
  if (!bytes) {
    std::cerr << "langcheck: cannot read " << path << "\n";
    return 1;
  }
  std::vector<LangEntry> rows;
  std::string error;
  if (!LangFile::parse(*bytes, rows, error)) {
    std::cerr << path << ": " << error << "\n";
    return 1;
  }
  auto problems = LangCheck::check(rows);
  for (const auto& p : problems) std::cout << p << "\n";
  if (problems.empty()) std::cout << path << ": " << rows.size() << " rows, all facts hold\n";
  return problems.empty() ? 0 : 1;
}
