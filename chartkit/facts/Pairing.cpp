/*
 * Strikes the extra calls from one set and the dropped calls from the other, then pairs what is
 * left one to one or says why it cannot. pairWith collects the fact lines that name the other set,
 * and pairCalls does the matching. It works on lists of surviving indices, so the pairs still
 * refer to the full sets. On failure the pairs are empty and error is set; errorFact is set only
 * when a fact line found no call.
 */
#include "chartkit/facts/Pairing.h"

#include <algorithm>

#include "chartkit/facts/FactTools.h"

namespace facts {

Pairing pairCalls(const Calls& mine, const Calls& other, const std::vector<const FactLine*>& dropped,
                  const std::vector<const FactLine*>& extras) {
  Pairing p;
  // This set's own calls, which the other set lacks, pair with nothing.
  std::vector<bool> own(mine.size(), false);
  // Each line claims one unclaimed call, so two equal lines need two equal calls. A line without
  // exactly four arguments finds nothing and fails.
  for (const FactLine* e : extras) {
    bool found = false;
    if (e->args.size() == 4)
      for (size_t i = 0; i < mine.size() && !found; ++i)
        if (!own[i] && kindMatches(e->args[1], mine[i].kind) && laneMatches(e->args[2], mine[i].lane) &&
            mine[i].beat == beatOf(e->args[3]))
          own[i] = found = true;
    if (!found) {
      p.error = "this set has no such call";
      p.errorFact = e;
      return p;
    }
  }
  std::vector<size_t> kept;
  for (size_t i = 0; i < mine.size(); ++i)
    if (!own[i]) kept.push_back(i);
  std::vector<bool> gone(other.size(), false);
  for (const FactLine* d : dropped) {
    bool found = false;
    if (d->args.size() == 4)
      for (size_t i = 0; i < other.size() && !found; ++i)
        if (!gone[i] && kindMatches(d->args[1], other[i].kind) && laneMatches(d->args[2], other[i].lane) &&
            other[i].beat == beatOf(d->args[3]))
          gone[i] = found = true;
    if (!found) {
      p.error = "the other set has no such call";
      p.errorFact = d;
      return p;
    }
  }
  std::vector<size_t> ref;
  for (size_t i = 0; i < other.size(); ++i)
    if (!gone[i]) ref.push_back(i);
  // Equal sizes are required because the walk below uses one index for both lists.
  if (ref.size() != kept.size()) {
    p.error = "the sets have " + std::to_string(kept.size()) + " and " + std::to_string(ref.size()) + " calls to pair";
    return p;
  }
  for (size_t i = 0; i < ref.size();) {
    // The run ends when either side changes beat: 4, 4, 5 against 4, 4, 4 gives runs of two and
    // one.
    size_t j = i + 1;
    while (j < ref.size() && other[ref[j]].beat == other[ref[i]].beat && mine[kept[j]].beat == mine[kept[i]].beat) ++j;
    std::vector<bool> used(j - i, false), paired(j - i, false);
    // Same lanes go first so that a moved note cannot take another's partner: N1, N2 against N2,
    // N3 pairs N2 with N2, then N1 with N3.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t a = i; a < j; ++a)
        for (size_t b = i; b < j && !paired[a - i]; ++b) {
          const Call& x = mine[kept[a]];
          const Call& y = other[ref[b]];
          if (used[b - i] || x.kind != y.kind || (pass == 0 && x.lane != y.lane)) continue;
          used[b - i] = paired[a - i] = true;
          p.pairs.push_back({kept[a], ref[b]});
        }
    if (std::find(used.begin(), used.end(), false) != used.end()) {
      p.error = "line " + std::to_string(mine[kept[i]].line) + " differs in kind from its call in the other set";
      p.pairs.clear();
      return p;
    }
    i = j;
  }
  return p;
}

Pairing pairWith(const Scope& scope, const std::string& name, const Calls& other) {
  std::vector<const FactLine*> dropped, extras;
  for (const auto& g : scope.factSet.facts)
    if ((g.key == "dropped" || g.key == "extra") && !g.args.empty() && g.args[0] == name)
      (g.key == "dropped" ? dropped : extras).push_back(&g);
  return pairCalls(scope.calls, other, dropped, extras);
}

}  // namespace facts
