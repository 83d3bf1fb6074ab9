/*
 * Builds a set's calls straight from the "measure" lines of its plan, placing each row on its
 * beat, and refuses the whole set at the first line it cannot accept. Other plan lines are passed
 * over, so a plan without measure lines gives an empty set and still succeeds. After a failure the
 * output may hold the calls read so far.
 */
#include "chartkit/WrittenSet.h"

#include <algorithm>
#include <set>

#include "chartkit/ChartGrid.h"
#include "engine/sys/Numbers.h"

bool writtenSet(const FactSet& fs, std::vector<DerivedCall>& out, std::string& why) {
  out.clear();
  std::set<std::pair<float, int>> taken;
  std::set<int> measures;
  for (const auto& p : fs.plan) {
    if (p.key != "measure") continue;
    // The comma stores the reason, then yields false for the caller to return.
    auto bad = [&](const std::string& what) { return (why = what + " in \"" + p.text + "\"", false); };
    if (p.args.size() < 3) return bad("no rows");
    auto m = eng::num::parseInt(p.args[0]), n = eng::num::parseInt(p.args[1]);
    if (!m || !n || *m < 0 || *n <= 0) return bad("measure or row count unreadable");
    if (!measures.insert(*m).second) return bad("a second line for the measure");
    for (size_t i = 2; i < p.args.size(); ++i) {
      const std::string& t = p.args[i];
      auto colon = t.find(':');
      auto r = eng::num::parseInt(t.substr(0, colon));
      // At least one lane must follow the kind: "12:B14" gives two heads on row 12, "12:B" is
      // refused.
      if (colon == std::string::npos || colon + 2 >= t.size() || !r || *r < 0 || *r >= *n)
        return bad("row \"" + t + "\" unreadable");
      char kind = t[colon + 1];
      if (kind != 'N' && kind != 'B' && kind != 'E') return bad("kind \"" + t + "\" unknown");
      float beat = chartgrid::rowBeat(*m, *n, *r);
      for (size_t j = colon + 2; j < t.size(); ++j) {
        int lane = t[j] - '0';
        if (lane < 1 || lane > 4) return bad("lane \"" + t + "\" unknown");
        // Kinds do not matter here: a tap and a hold end clash too.
        if (!taken.insert({beat, lane}).second) return bad("lane " + std::to_string(lane) + " twice on one beat");
        out.push_back({kind, lane, beat});
      }
    }
  }
  // Plan lines and rows may come in any order, so beat order is made only here.
  std::stable_sort(out.begin(), out.end(), [](const DerivedCall& x, const DerivedCall& y) {
    return x.beat != y.beat ? x.beat < y.beat : x.lane < y.lane;
  });
  return true;
}
