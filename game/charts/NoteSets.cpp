/*
 * Loads the note data of a chart set from a text file and keeps it in memory for later plays. get
 * looks in the cache first, and otherwise reads the file, has parse turn each line into a call,
 * and stores the result. A missing or malformed file also ends up as a stored, empty list, so
 * callers need no error path.
 */
#include "charts/NoteSets.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Paths.h"

namespace {
bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

// The next whitespace-separated word of `rest`, taken off its front; empty at the end.
std::string_view nextToken(std::string_view& rest) {
  size_t b = 0;
  while (b < rest.size() && isSpace(rest[b])) ++b;
  size_t e = b;
  while (e < rest.size() && !isSpace(rest[e])) ++e;
  std::string_view word = rest.substr(b, e - b);
  rest.remove_prefix(e);
  return word;
}

// A map's entries stay in place as others are added, which keeps the references returned by get
// valid while more sets load.
std::map<std::string, std::vector<ChartCall>, std::less<>>& cache() {
  static std::map<std::string, std::vector<ChartCall>, std::less<>> c;
  return c;
}
}  // namespace

bool NoteSets::parse(std::string_view text, std::vector<ChartCall>& out, std::string& error) {
  out.clear();
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // One past the end stops the loop after a last line without a newline. A text that ends in a
    // newline yields one more, empty line, which is skipped.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a fully empty line or one with # in its first column is skipped; a line of blanks fails
    // as an unknown call.
    if (line.empty() || line[0] == '#') continue;
    std::string_view rest = line;
    // The words are taken from left to right: "N 2 16.5" is a note on lane 2 at beat 16.5.
    std::string_view kind = nextToken(rest), lane = nextToken(rest), beat = nextToken(rest);
    if (!nextToken(rest).empty()) {
      error = "line " + std::to_string(lineNo) + ": trailing text";
      return false;
    }
    ChartCall c;
    if (kind == "N")
      c.kind = ChartCall::Note;
    else if (kind == "B")
      c.kind = ChartCall::HoldBegin;
    else if (kind == "E")
      c.kind = ChartCall::HoldEnd;
    else {
      error = "line " + std::to_string(lineNo) + ": unknown call \"" + std::string(kind) + "\"";
      return false;
    }
    auto l = eng::num::parseInt(lane);
    auto b = eng::num::parseFloat(beat);
    if (!l || *l < 1 || *l > 4 || !b) {
      error = "line " + std::to_string(lineNo) + ": bad lane or beat";
      return false;
    }
    c.lane = *l;
    c.beat = *b;
    out.push_back(c);
  }
  return true;
}

const std::vector<ChartCall>& NoteSets::get(std::string_view chartClass, std::string_view setName) {
  std::string key = std::string(chartClass) + "/" + std::string(setName);
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  std::vector<ChartCall> calls;
  std::ifstream f(eng::Paths::assetsDir() + "/charts/" + key + ".txt", std::ios::binary);
  if (f) {
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    if (!parse(ss.str(), calls, error)) {
      eng::Log::write("Chart " + key + " is malformed, " + error);
      // parse leaves the calls read before the bad line in the list; dropping them avoids playing
      // half a chart.
      calls.clear();
    }
  }
  return cache().emplace(key, std::move(calls)).first->second;
}

// Ends the life of every list get has returned, so no reference may be held across it. The next
// get reads the files again.
void NoteSets::clearCache() { cache().clear(); }
