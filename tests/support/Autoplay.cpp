/*
 * Runs the autoplay tool as a child process, collects its output with stderr folded in, and picks
 * the name=value words out of it.
 */
#include "tests/support/Autoplay.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace rdtest {

Played autoplay(const std::string& args) {
  Played r;
  std::string cmd = std::string(RD_BINARY_DIR) + "/tools/autoplay " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  // The caller then sees code -1 and no fields.
  if (!p) return r;
  std::array<char, 512> buf;
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  int status = pclose(p);
  // A tool ended by a signal has no exit status and also gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(r.out);
  std::string word;
  while (in >> word) {
    auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    std::string name = word.substr(0, eq), value = word.substr(eq + 1);
    if (name == "result") {
      r.result = value;
      continue;
    }
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    // Values that do not start with a number are left out; "notes=547" stores 547.
    if (end != value.c_str()) r.fields[name] = v;
  }
  return r;
}

Played autoplaySong(int song, int difficulty) {
  return autoplay("--song " + std::to_string(song) + " --difficulty " + std::to_string(difficulty));
}

}  // namespace rdtest
