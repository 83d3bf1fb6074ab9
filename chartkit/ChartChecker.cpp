/*
 * Turns the text of note sets into calls, then tests them against the general chart rules and
 * against the claims of a fact sheet. Nothing here throws or stops at a broken rule: each finding
 * becomes one line of text in a returned or passed vector, and an empty result means no finding.
 * checkClass drives the whole path from disk, while checkRules and checkFacts also work on calls
 * built in memory. Facts are judged by facts::check; this code supplies the scope and words the
 * complaints.
 */
#include "chartkit/ChartChecker.h"

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/FactKinds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "chartkit/ShapeFacts.h"
#include "engine/sys/Numbers.h"

namespace {

using Call = ChartChecker::Call;
using chartgrid::measureOf;
using chartmatch::beatOf;

std::string str(double v) { return chartmatch::text(v); }

// Song time of a beat, for a nonzero bpm. At 120 bpm with offset 0.5, beat 8 gives 0.5 s per beat,
// 4 s in all, so 4.5.
float secondsAt(const ChartChecker::Song& s, float beat) {
  float tpb = 60.0f / s.bpm;
  float prod = tpb * beat;
  return s.offset + prod;
}

// Row count of every measure that holds calls (0 when no count fits).
std::map<int, int> rowCounts(const std::vector<Call>& calls) {
  std::map<int, std::vector<float>> byMeasure;
  for (const auto& c : calls) byMeasure[measureOf(c.beat)].push_back(c.beat);
  std::map<int, int> out;
  for (auto& [m, beats] : byMeasure) out[m] = chartgrid::rowCountOf(m, beats);
  return out;
}

// A set with no calls loaded yields a single complaint and none of its facts are tried. Otherwise
// one scope serves all its facts, and a fact holds when check leaves `why` empty.
void checkSetFacts(const FactSet& fs, const std::map<std::string, std::vector<Call>>& sets,
                   const ChartChecker::Song& song, const std::map<std::string, ChartChecker::Song>& otherSongs,
                   const std::string& prefix, std::vector<std::string>& out) {
  auto it = sets.find(fs.name);
  if (it == sets.end()) {
    out.push_back(prefix + ": no note set file");
    return;
  }
  const auto& calls = it->second;
  auto fail = [&](const FactLine& f, const std::string& why) {
    out.push_back(prefix + ": fact line " + std::to_string(f.line) + " \"" + f.text + "\": " + why);
  };
  facts::Scope scope(fs, calls, sets, song, otherSongs);
  for (const auto& f : fs.facts) {
    std::string why;
    facts::check(f, scope, why);
    if (!why.empty()) fail(f, why);
  }
  // Named calls on one beat stand in the order the sheet gives them.
  const auto& named = scope.named;
  // Only neighbours in the sheet's order are compared, and only when their beats are equal: a fact
  // naming call 5 followed by one naming call 4 on the same beat is reported at the second.
  for (size_t i = 1; i < named.size(); ++i) {
    const auto& [f0, i0] = named[i - 1];
    const auto& [f1, i1] = named[i];
    if (calls[i0].beat == calls[i1].beat && i1 < i0)
      fail(*f1, "stands before the call of line " + std::to_string(f0->line));
  }
}

}  // namespace

// Blank and '#' lines are skipped but still counted, so a call's line number matches the file. A
// line that can't be read is reported and left out.
std::vector<Call> ChartChecker::read(std::string_view text, std::vector<std::string>& problems) {
  std::vector<Call> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = line;
    // On a line of blanks find_first_not_of gives npos, and erasing that many characters leaves an
    // empty string, caught just below.
    t.erase(0, t.find_first_not_of(" \t"));
    if (t.empty() || t[0] == '#') continue;
    Call c;
    c.line = no;
    std::string lane;
    if (t.size() > 2 && (t[0] == 'N' || t[0] == 'B' || t[0] == 'E') && t[1] == ' ') {
      std::istringstream w(t.substr(2));
      std::string extra;
      w >> lane >> c.beatText;
      if (w >> extra) c.beatText.clear();
      c.kind = t[0];
    } else {
      static const std::pair<const char*, char> forms[] = {{"addNote(", 'N'}, {"beginHold(", 'B'}, {"endHold(", 'E'}};
      for (auto [name, kind] : forms) {
        std::string_view n(name);
        if (t.compare(0, n.size(), n) != 0) continue;
        // For "addNote(1, 1.25f);" the comma is at 9 and the closing "f);" at 15, which ends the
        // 18 characters: lane "1", beat "1.25". A line of any other shape leaves the loop with no
        // lane.
        auto comma = t.find(", ");
        auto close = t.rfind("f);");
        if (comma == std::string::npos || close == std::string::npos || close < comma || close + 3 != t.size()) break;
        c.kind = kind;
        lane = t.substr(n.size(), comma - n.size());
        c.beatText = t.substr(comma + 2, close - comma - 2);
      }
    }
    auto l = eng::num::parseInt(lane);
    auto b = eng::num::parseFloat(c.beatText);
    if (!l || *l < 1 || *l > 4 || !b || c.kind == 0) {
      problems.push_back("line " + std::to_string(no) + ": not a call: \"" + line + "\"");
      continue;
    }
    c.lane = *l;
    c.beat = *b;
    // A badly written beat is reported, yet the call is kept so that the later rules still see it.
    if (eng::num::formatPlain(c.beat, 7) != c.beatText)
      problems.push_back("line " + std::to_string(no) + ": beat \"" + c.beatText +
                         "\" is not written with seven digits");
    out.push_back(c);
  }
  return out;
}

// One pass in list order, with pointers into `calls`, which must stay unchanged meanwhile. Beats
// are compared exactly, as floats.
std::vector<std::string> ChartChecker::checkRules(const std::vector<Call>& calls, const Song* song) {
  std::vector<std::string> p;
  auto at = [](const Call& c) { return "line " + std::to_string(c.line) + ": "; };
  std::map<int, const Call*> open;
  const Call* prev = nullptr;
  std::map<std::pair<int, float>, const Call*> noteAt;
  for (const auto& c : calls) {
    if (prev && c.beat < prev->beat)
      p.push_back(at(c) + "beat " + str(c.beat) + " comes after beat " + str(prev->beat));
    // Hold ends may stand anywhere within a chord; equal lanes are left to the duplicate test
    // below.
    if (prev && c.kind != 'E' && prev->kind != 'E' && prev->beat == c.beat && c.lane < prev->lane)
      p.push_back(at(c) + "chord notes not in rising lane order");
    auto o = open.find(c.lane);
    // An end frees its lane at once, even for a zero-length hold, so a new note on the same beat
    // passes if it is listed after the end.
    if (c.kind == 'E') {
      if (o == open.end())
        p.push_back(at(c) + "endHold on lane " + std::to_string(c.lane) + " with no open hold");
      else {
        if (o->second->beat == c.beat) p.push_back(at(c) + "hold of zero length");
        open.erase(o);
      }
    } else {
      if (o != open.end())
        p.push_back(at(c) + "call on lane " + std::to_string(c.lane) + " inside the hold of line " +
                    std::to_string(o->second->line));
      auto key = std::make_pair(c.lane, c.beat);
      if (noteAt.count(key))
        p.push_back(at(c) + "second note on lane " + std::to_string(c.lane) + " at beat " + str(c.beat));
      noteAt[key] = &c;
      if (c.kind == 'B') {
        // A head inside an open hold replaces it, so the next end on that lane pairs with the
        // newer head.
        open[c.lane] = &c;
        if (open.size() > 2) p.push_back(at(c) + "a third hold opens");
      }
    }
    prev = &c;
  }
  for (auto& [lane, c] : open) p.push_back(at(*c) + "hold on lane " + std::to_string(lane) + " never closed");
  // emplace keeps the first call of each measure, which gives the grid complaint its line number.
  std::map<int, const Call*> firstIn;
  for (const auto& c : calls) firstIn.emplace(measureOf(c.beat), &c);
  for (auto& [m, n] : rowCounts(calls))
    if (n == 0) p.push_back(at(*firstIn[m]) + "measure " + std::to_string(m) + " fits no row count");
  // Looks at the last call in the list, and a call exactly at the song's length already counts as
  // too late.
  if (song && !calls.empty() && secondsAt(*song, calls.back().beat) >= song->length)
    p.push_back(at(calls.back()) + "last call at or after the song's end");
  return p;
}

std::vector<std::string> ChartChecker::checkFacts(const FactSheet& sheet,
                                                  const std::map<std::string, std::vector<Call>>& sets) {
  return checkFacts(sheet, sets, {});
}

std::vector<std::string> ChartChecker::checkFacts(const FactSheet& sheet,
                                                  const std::map<std::string, std::vector<Call>>& sets,
                                                  const std::map<std::string, Song>& otherSongs) {
  std::vector<std::string> out;
  Song song{sheet.bpm, sheet.offset, sheet.length};
  for (const auto& fs : sheet.sets) checkSetFacts(fs, sets, song, otherSongs, sheet.chartClass + "/" + fs.name, out);
  return out;
}

// An unreadable fact sheet ends the check with that one problem. Otherwise reading and rule
// problems come first, set by set, and the fact problems follow.
std::vector<std::string> ChartChecker::checkClass(const std::string& chartsDir, const std::string& chartClass) {
  std::vector<std::string> out;
  FactSheet sheet;
  std::string error;
  if (!FactSheet::load(chartsDir + "/" + chartClass + "/facts.txt", sheet, error))
    return {chartClass + "/facts.txt: " + error};
  std::map<std::string, std::vector<Call>> sets;
  Song song{sheet.bpm, sheet.offset, sheet.length};
  for (const auto& fs : sheet.sets) {
    // A set whose data are another's is read from there.
    std::string file = fs.data.empty() ? chartClass + "/" + fs.name : fs.data;
    std::ifstream f(chartsDir + "/" + file + ".txt", std::ios::binary);
    // The set stays absent from `sets`, and checkFacts then reports it as having no file.
    if (!f) continue;
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> problems;
    sets[fs.name] = read(ss.str(), problems);
    for (const auto& pr : problems) out.push_back(chartClass + "/" + fs.name + ": " + pr);
    for (const auto& pr : checkRules(sets[fs.name], &song)) out.push_back(chartClass + "/" + fs.name + ": " + pr);
  }
  std::map<std::string, Song> otherSongs;
  // Must run before checkFacts, which looks up the sets and timing of other classes in these two
  // maps.
  ShapeFacts::loadOthers(chartsDir, sheet, sets, otherSongs);
  auto facts = checkFacts(sheet, sets, otherSongs);
  out.insert(out.end(), facts.begin(), facts.end());
  return out;
}
