/*
 * Reads a fact sheet line by line into one song's timing and a list of sets, and looks up what it
 * read. A set line opens a set, and the fact and plan lines after it go to the set opened last, so
 * their order in the text matters. Loading reads the whole file, hands it to the parser and adds a
 * directory derived from the path.
 */
#include "chartkit/FactSheet.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

// The first line of that key wins; further lines with the same key are reached only by walking
// facts.
const FactLine* FactSet::fact(std::string_view key) const {
  for (const auto& f : facts)
    if (f.key == key) return &f;
  return nullptr;
}

const FactLine* FactSet::planned(std::string_view key) const {
  for (const auto& f : plan)
    if (f.key == key) return &f;
  return nullptr;
}

// Fills q[1] to q[4], so q needs room for five ints; q[0] is left alone. A fact "10 - 12 9" with a
// plan "5 7 5 5" gives 10, 7, 12, 9, and a lane that neither states gets -1.
void FactSet::laneCounts(std::string_view key, int* q) const {
  const FactLine* f = fact(key);
  const FactLine* p = planned(key);
  for (int l = 1; l <= 4; ++l) {
    const std::string* a = f && f->args.size() == 4 && f->args[l - 1] != "-" ? &f->args[l - 1] : nullptr;
    if (!a && p && p->args.size() == 4) a = &p->args[l - 1];
    q[l] = a ? chartmatch::intOf(*a) : -1;
  }
}

const FactSet* FactSheet::find(std::string_view setName) const {
  for (const auto& s : sets)
    if (s.name == setName) return &s;
  return nullptr;
}

// Resets out first, so a failed parse leaves it holding what was read before the error.
bool FactSheet::parse(std::string_view text, FactSheet& out, std::string& error) {
  out = FactSheet{};
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string body = raw.substr(0, raw.find('#'));
    std::istringstream words(body);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (w[0] == "song") {
      if (w.size() != 8 || w[2] != "bpm" || w[4] != "offset" || w[6] != "length") return bad("song line malformed");
      auto b = eng::num::parseFloat(w[3]), o = eng::num::parseFloat(w[5]), l = eng::num::parseFloat(w[7]);
      if (!b || !o || !l || *b <= 0) return bad("song numbers malformed");
      out.chartClass = w[1];
      out.bpmText = w[3];
      out.offsetText = w[5];
      out.lengthText = w[7];
      out.bpm = *b;
      out.offset = *o;
      out.length = *l;
      continue;
    }
    if (w[0] == "set") {
      bool shared = w.size() == 4 && w[2] == "data" && w[3].find('/') != std::string::npos;
      if (w.size() != 2 && !shared) return bad("set line malformed");
      out.sets.push_back(FactSet{w[1], {}, {}, shared ? w[3] : ""});
      continue;
    }
    if (out.sets.empty()) return bad("fact before any set");
    FactLine f;
    f.line = lineNo;
    f.text = body.substr(0, body.find_last_not_of(" \t") + 1);
    f.text.erase(0, f.text.find_first_not_of(" \t"));
    bool isPlan = w[0] == "plan";
    if (isPlan && w.size() < 2) return bad("plan line without a choice");
    f.key = isPlan ? w[1] : w[0];
    f.args.assign(w.begin() + (isPlan ? 2 : 1), w.end());
    (isPlan ? out.sets.back().plan : out.sets.back().facts).push_back(std::move(f));
  }
  // Checked only at the end, since the song line may stand after the sets.
  if (out.chartClass.empty()) {
    error = "no song line";
    return false;
  }
  return true;
}

bool FactSheet::load(const std::string& path, FactSheet& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!parse(ss.str(), out, error)) return false;
  // Set after parsing, which resets out; two steps up turn "charts/facts/a.txt" into "charts".
  out.chartsDir = std::filesystem::path(path).parent_path().parent_path().string();
  return true;
}
