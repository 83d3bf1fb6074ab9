/*
 * Turns a fact sheet into chart texts, one set after another in sheet order. For a set without
 * data of its own, the generator picks one of five builders by the plan lines and calls it with
 * consecutive seeds until one try succeeds. The builders for derived, composed, laid-out and
 * written sets work on plain DerivedCall lists, so small adapters convert to and from Built around
 * them. Finished sets collect in one map that later sets read, so a set must stand in the sheet
 * after those it builds on.
 */
#include "chartkit/ChartGenerator.h"

#include "chartkit/ChartCompose.h"
#include "chartkit/ChartDerive.h"
#include "chartkit/ChartGrid.h"
#include "chartkit/ChartLayout.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "chartkit/ShapeFacts.h"
#include "chartkit/WrittenSet.h"
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include "engine/sys/Numbers.h"

namespace {

using namespace chartgen;

// Wraps a plain call list as a Built and works out each measure's row count from the beats of its
// calls, hold ends included. A measure whose beats fit no row count gets no entry in rows, and
// neither does one without calls.
Built builtOf(const std::vector<DerivedCall>& out) {
  Built b;
  std::map<int, std::vector<float>> byMeasure;
  for (const auto& c : out) {
    b.calls.push_back({c.kind, c.lane, c.beat, -1});
    byMeasure[measureOf(c.beat)].push_back(c.beat);
  }
  for (auto& [m, beats] : byMeasure)
    if (int n = rowCountOf(m, beats)) b.rows[m] = n;
  return b;
}

// A derived set whose sheet writes some measures out ("plan measure") takes those measures as written, in the
// place of what it made of the other set's calls there.
bool withWrittenMeasures(const FactSet& fs, std::vector<DerivedCall>& calls, std::string& why) {
  std::vector<DerivedCall> own;
  if (!writtenSet(fs, own, why)) return false;
  std::set<int> anew;
  for (const auto& p : fs.plan)
    if (p.key == "measure" && !p.args.empty()) anew.insert(intOf(p.args[0]));
  // Measures are four beats long and count from 0: beat 15.5 falls in measure 3, beat 16 in
  // measure 4.
  auto measureOf = [](float b) { return static_cast<int>(std::floor(b / 4.0f)); };
  std::vector<DerivedCall> out;
  size_t j = 0;
  // Merges the two lists by beat, which relies on both already rising in beat.
  for (const auto& c : calls) {
    // Drops the old calls by their own beat alone, so a hold running from measure 3 into a
    // rewritten measure 4 loses its end and keeps its head. The written measure must then supply
    // an end on that lane.
    if (anew.count(measureOf(c.beat))) continue;
    while (j < own.size() && own[j].beat < c.beat) out.push_back(own[j++]);
    out.push_back(c);
  }
  out.insert(out.end(), own.begin() + static_cast<long>(j), own.end());
  // Every hold still closed on its own lane, where a written measure cut one off.
  std::map<int, float> open;
  for (const auto& c : out) {
    std::string at = " at beat " + eng::num::formatGeneral(c.beat, 7);
    // Erasing yields 0 when no hold is open on the lane, so this one test both closes the hold and
    // detects a stray end.
    if (c.kind == 'E' && !open.erase(c.lane)) return (why = "an end without its head" + at, false);
    if (c.kind != 'E' && open.count(c.lane)) return (why = "a call inside a hold of its lane" + at, false);
    if (c.kind == 'B') open[c.lane] = c.beat;
  }
  if (!open.empty()) return (why = "a head without its end", false);
  calls = std::move(out);
  return true;
}

// The derivation runs over the whole set first, so its drops, moves and lane changes must succeed
// even in measures that are written anew afterwards.
std::optional<Built> derived(const FactSet& fs, const Built& from, uint64_t seed, std::string& why) {
  std::vector<DerivedCall> in, out;
  for (const auto& c : from.calls) in.push_back({c.kind, c.lane, c.beat});
  if (!deriveSet(fs, in, seed, out, why)) return std::nullopt;
  if (fs.planned("measure") && !withWrittenMeasures(fs, out, why)) return std::nullopt;
  return builtOf(out);
}

std::optional<Built> composed(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, Built>& built,
                              uint64_t seed, std::string& why) {
  std::map<std::string, std::vector<DerivedCall>> before;
  // A built set without calls gets no entry here, since the entry is created by its first call.
  for (const auto& [name, b] : built)
    for (const auto& c : b.calls) before[name].push_back({c.kind, c.lane, c.beat});
  std::vector<DerivedCall> out;
  if (!composeSet(sheet, fs, before, seed, out, why)) return std::nullopt;
  return builtOf(out);
}

// Takes no seed, so another try would give the same result.
std::optional<Built> written(const FactSet& fs, std::string& why) {
  std::vector<DerivedCall> out;
  if (!writtenSet(fs, out, why)) return std::nullopt;
  return builtOf(out);
}

// A set laid out measure by measure, against the sets built before and those of other classes it names.
std::optional<Built> laidOut(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, Built>& built,
                             const std::map<std::string, std::vector<DerivedCall>>& others,
                             const std::map<std::string, ChartChecker::Song>& songs, uint64_t seed, std::string& why) {
  std::map<std::string, std::vector<DerivedCall>> sets = others;
  for (const auto& [name, b] : built)
    for (const auto& c : b.calls) sets[name].push_back({c.kind, c.lane, c.beat});
  std::vector<DerivedCall> out;
  if (!layoutSet(sheet, fs, sets, songs, seed, out, why)) return std::nullopt;
  return builtOf(out);
}

}  // namespace

// Stops at the first set that cannot be built, with the reason in error; texts and seeds then
// still hold the sets finished before it. Passing null for seeds is allowed.
bool ChartGenerator::generate(const FactSheet& sheet, std::map<std::string, std::string>& texts, std::string& error,
                              std::map<std::string, uint64_t>* seeds) {
  std::map<std::string, Built> built;
  // Sets of other classes the facts name, for a set laid out against them.
  std::map<std::string, std::vector<ChartChecker::Call>> otherCalls;
  std::map<std::string, ChartChecker::Song> otherSongs;
  if (!sheet.chartsDir.empty()) ShapeFacts::loadOthers(sheet.chartsDir, sheet, otherCalls, otherSongs);
  std::map<std::string, std::vector<DerivedCall>> others;
  for (const auto& [name, calls] : otherCalls)
    for (const auto& c : calls) others[name].push_back({c.kind, c.lane, c.beat});
  for (const auto& fs : sheet.sets) {
    // A set skipped here never enters the built map, so a later set cannot derive from it.
    if (!fs.data.empty()) continue;  // played from another class's data, written there
    uint64_t base = 1;
    if (auto p = fs.planned("seed")) base = static_cast<uint64_t>(intOf(p->args.at(0)));
    std::optional<Built> got;
    std::map<std::string, int> reasons;
    const FactLine* derive = fs.planned("derive");
    // Checked before the tries start, because no seed could cure it and the lookup by name below
    // depends on it.
    if (derive && (derive->args.empty() || !built.count(derive->args[0]))) {
      error = sheet.chartClass + "/" + fs.name + ": the set to derive from is not built before";
      return false;
    }
    // A composed set is checked whole at every try, so it may take more of them; a written one takes one.
    const bool isWritten = !derive && fs.planned("measure");
    // Derive wins over written measures, those over compose, and compose over layout. In a derived
    // set the measure lines only replace parts of the result.
    const bool compose = !derive && !isWritten && fs.planned("compose") != nullptr;
    uint64_t tries = isWritten ? 1 : compose ? 5000 : 300;
    if (auto t = fs.planned("tries"); t && !t->args.empty()) tries = static_cast<uint64_t>(intOf(t->args[0]));
    // With a base seed of 7 and two failed tries, the third runs with seed 9, and 9 is what gets
    // recorded; a planned seed of 9 would begin at that draw.
    for (uint64_t attempt = 0; attempt < tries && !got; ++attempt) {
      std::string why;
      got = derive                 ? derived(fs, built.at(derive->args[0]), base + attempt, why)
            : isWritten            ? written(fs, why)
            : compose              ? composed(sheet, fs, built, base + attempt, why)
            : fs.planned("layout") ? laidOut(sheet, fs, built, others, otherSongs, base + attempt, why)
                                   : SetBuilder(sheet, fs, built, base + attempt).run(why);
      if (got && seeds) (*seeds)[fs.name] = base + attempt;
      if (!got) ++reasons[why];
    }
    if (!got) {
      std::string most;
      int n = 0;
      // On a tie the reason first in alphabetical order stays, as the map is sorted and the
      // comparison strict. "(120 of 4 kinds)" in the message means 120 tries failed for this
      // reason, among 4 different reasons met.
      for (auto& [w, c] : reasons)
        if (c > n) most = w, n = c;
      error = sheet.chartClass + "/" + fs.name + ": " + most + " (" + std::to_string(n) + " of " +
              std::to_string(reasons.size()) + " kinds)";
      // The next most frequent reasons, which a sheet's author often needs as well.
      std::vector<std::pair<int, std::string>> next;
      for (auto& [w, c] : reasons)
        if (w != most) next.push_back({c, w});
      // Sorting through reverse iterators puts the highest count first.
      std::sort(next.rbegin(), next.rend());
      for (size_t i = 0; i < next.size() && i < 3; ++i)
        error += "; then " + next[i].second + " (" + std::to_string(next[i].first) + ")";
      return false;
    }
    std::string text = "# " + sheet.chartClass + " " + fs.name + ", written by chartgen from facts.txt\n";
    for (const auto& c : got->calls)
      text += std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + eng::num::formatGeneral(c.beat, 7) + "\n";
    texts[fs.name] = text;
    // The move empties the result, so it has to follow the loop that writes the calls out.
    built[fs.name] = std::move(*got);
  }
  return true;
}
