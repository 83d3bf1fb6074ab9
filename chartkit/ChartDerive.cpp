#include "chartkit/ChartDerive.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "engine/sys/Numbers.h"

namespace {

using namespace chartgrid;
using namespace chartmatch;

struct Work {
  DerivedCall c;
  int fromLane;    // the lane in the other set
  float fromBeat;  // the beat in the other set
  size_t unit;     // the tap or hold the call belongs to
};

struct Unit {
  char kind;  // 'N' or 'B'
  int lane, fromLane;
  size_t head, end;  // indices into the calls; end == head for a tap
  bool pinned = false;
};

}  // namespace

bool deriveSet(const FactSet& fs, const std::vector<DerivedCall>& from, uint64_t seed, std::vector<DerivedCall>& out,
               std::string& why) {
  const FactLine* d = fs.planned("derive");
  if (!d || d->args.empty()) return (why = "no set to derive from", false);
  const std::string& ref = d->args[0];
  ChartRng rng{seed};

  // The other set, less its dropped calls.
  std::vector<bool> gone(from.size(), false);
  for (const auto& f : fs.facts) {
    if (f.key != "dropped" || f.args.size() != 4 || f.args[0] != ref) continue;
    bool found = false;
    for (size_t i = 0; i < from.size() && !found; ++i)
      if (!gone[i] && from[i].kind == f.args[1][0] && from[i].lane == intOf(f.args[2]) &&
          from[i].beat == beatOf(f.args[3]))
        gone[i] = found = true;
    if (!found) return (why = "no call to drop for \"" + f.text + "\"", false);
  }
  std::vector<Work> w;
  for (size_t i = 0; i < from.size(); ++i)
    if (!gone[i]) w.push_back({from[i], from[i].lane, from[i].beat, 0});

  // New beats: whole measures onto other rows, then single calls.
  if (auto p = fs.planned("regrid"))
    for (const auto& item : p->args) {
      auto c1 = item.find(':'), c2 = item.rfind(':');
      if (c1 == std::string::npos || c2 == c1) return (why = "regrid \"" + item + "\" malformed", false);
      int m = intOf(item.substr(0, c1)), n = intOf(item.substr(c1 + 1, c2 - c1 - 1));
      bool later = item.substr(c2 + 1) == "later";
      auto rows = rowBeats(m, n);
      for (auto& x : w) {
        if (measureOf(x.c.beat) != m || std::binary_search(rows.begin(), rows.end(), x.c.beat)) continue;
        auto up = std::lower_bound(rows.begin(), rows.end(), x.c.beat);
        if (later || up == rows.begin()) {
          if (up == rows.end()) return (why = "no later row in measure " + std::to_string(m), false);
          x.c.beat = *up;
        } else if (up == rows.end() || x.c.beat - *(up - 1) < *up - x.c.beat) {
          x.c.beat = *(up - 1);
        } else {
          x.c.beat = *up;
        }
      }
    }
  for (const auto& p : fs.plan) {
    if (p.key != "move") continue;
    if (p.args.size() != 4) return (why = "move \"" + p.text + "\" malformed", false);
    auto it = std::find_if(w.begin(), w.end(), [&](const Work& x) {
      return x.c.kind == p.args[0][0] && x.fromLane == intOf(p.args[1]) && x.fromBeat == beatOf(p.args[2]);
    });
    if (it == w.end()) return (why = "no call to move for \"" + p.text + "\"", false);
    it->c.beat = beatOf(p.args[3]);
  }
  std::stable_sort(w.begin(), w.end(), [](const Work& x, const Work& y) { return x.c.beat < y.c.beat; });

  // Taps and holds, as units that change lane whole.
  std::vector<Unit> units;
  std::map<int, size_t> open;
  for (size_t i = 0; i < w.size(); ++i) {
    const auto& c = w[i].c;
    if (c.kind == 'E') {
      auto o = open.find(c.lane);
      if (o == open.end()) return (why = "an end without its head", false);
      units[o->second].end = i;
      w[i].unit = o->second;
      open.erase(o);
      continue;
    }
    w[i].unit = units.size();
    if (c.kind == 'B') open[c.lane] = units.size();
    units.push_back({c.kind, c.lane, c.lane, i, i});
  }
  if (!open.empty()) return (why = "a head without its end", false);

  auto span = [&](const Unit& u) { return std::make_pair(w[u.head].c.beat, w[u.end].c.beat); };
  auto laneFree = [&](size_t self, int lane) {
    auto [a, b] = span(units[self]);
    for (size_t i = 0; i < units.size(); ++i) {
      if (i == self || units[i].lane != lane) continue;
      auto [x, y] = span(units[i]);
      if (x <= b && a <= y) return false;
    }
    return true;
  };
  auto setLane = [&](size_t u, int lane) {
    units[u].lane = lane;
    w[units[u].head].c.lane = lane;
    w[units[u].end].c.lane = lane;
  };

  // How many of each kind move between which lanes.
  std::map<std::tuple<int, int, char>, int> quota;
  for (const auto& f : fs.facts)
    if (f.key == "relaned" && f.args.size() == 5 && f.args[0] == ref) {
      quota[{intOf(f.args[1]), intOf(f.args[2]), 'N'}] += intOf(f.args[3]);
      quota[{intOf(f.args[1]), intOf(f.args[2]), 'B'}] += intOf(f.args[4]);
    }
  for (const auto& p : fs.plan)
    if (p.key == "relane" && p.args.size() == 4) {
      quota[{intOf(p.args[0]), intOf(p.args[1]), 'N'}] += intOf(p.args[2]);
      quota[{intOf(p.args[0]), intOf(p.args[1]), 'B'}] += intOf(p.args[3]);
    }

  // Calls the sheet names on a lane keep it.
  auto pin = [&](long idx, const std::string& kind, const std::string& lane, const FactLine& f) {
    if (lane == "-" || idx < 0 || idx >= static_cast<long>(w.size())) return true;
    const auto& c = w[static_cast<size_t>(idx)].c;
    if (kind != "-" && kind[0] != c.kind) return true;  // the checker will name it
    size_t u = w[static_cast<size_t>(idx)].unit;
    int to = intOf(lane);
    if (units[u].pinned) return units[u].lane == to || (why = "\"" + f.text + "\" pins a pinned call", false);
    units[u].pinned = true;
    if (to == units[u].fromLane) return true;
    int& q = quota[{units[u].fromLane, to, units[u].kind}];
    if (q <= 0) return (why = "\"" + f.text + "\" needs a lane change no count allows", false);
    --q;
    setLane(u, to);
    return true;
  };
  auto findCall = [&](char kind, float beat) -> long {
    for (size_t i = 0; i < w.size(); ++i)
      if (w[i].c.beat == beat && (kind == '-' || w[i].c.kind == kind)) return static_cast<long>(i);
    return -1;
  };
  // A row fact counts positions in the finished set, whose own taps come in later: the call of the other set
  // that ends up at position p is the one with p calls and own taps before it.
  std::vector<float> extraBeats;
  for (const auto& f : fs.facts)
    if (f.key == "extra" && f.args.size() == 4 && f.args[0] == ref) extraBeats.push_back(beatOf(f.args[3]));
  std::sort(extraBeats.begin(), extraBeats.end());
  auto atPosition = [&](long p) -> long {
    for (size_t j = 0; j < w.size(); ++j) {
      long before = std::lower_bound(extraBeats.begin(), extraBeats.end(), w[j].c.beat) - extraBeats.begin();
      if (static_cast<long>(j) + before == p) return static_cast<long>(j);
    }
    return -1;
  };
  long firstNote = -1, lastNote = -1;
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i].c.kind != 'E') {
      if (firstNote < 0) firstNote = static_cast<long>(i);
      lastNote = static_cast<long>(i);
    }
  // Facts first, then the holds the plan names, whose lanes are this set's own choice.
  std::vector<std::pair<const FactLine*, bool>> pins;  // the line, and whether the plan gives it
  for (const auto& f : fs.facts) pins.push_back({&f, false});
  for (const auto& p : fs.plan)
    if (p.key == "hold") pins.push_back({&p, true});
  for (auto [fp, planned] : pins) {
    const FactLine& f = *fp;
    const auto& a = f.args;
    bool ok = true;
    if (f.key == "row" && a.size() == 4) {
      int i = intOf(a[0]);
      ok = pin(atPosition(i > 0 ? i - 1 : static_cast<long>(w.size() + extraBeats.size()) + i), a[1], a[2], f);
    } else if ((f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3) {
      ok = pin(f.key == "first"  ? firstNote
               : f.key == "last" ? lastNote
                                 : static_cast<long>(w.size()) - 1,
               a[0], a[1], f);
    } else if ((f.key == "hold" || f.key == "firsthold") && a.size() == 3) {
      // A planned hold is named by its head in the other set, which a regridded measure may have moved.
      long at = -1;
      if (planned)
        for (size_t i = 0; i < w.size() && at < 0; ++i)
          if (w[i].c.kind == 'B' && w[i].fromBeat == beatOf(a[1])) at = static_cast<long>(i);
      ok = pin(at >= 0 ? at : findCall('B', beatOf(a[1])), "B", a[0], f);
    } else if (f.key == "call" && a.size() == 3) {
      // On a chord's beat, the note already on that lane, else one that may move there.
      long at = findCall(a[0][0], beatOf(a[2]));
      if (a[1] != "-")
        for (size_t i = 0; i < w.size(); ++i) {
          const auto& c = w[i];
          if (c.c.beat != beatOf(a[2]) || (a[0] != "-" && c.c.kind != a[0][0]) || c.c.kind == 'E') continue;
          if (c.c.lane == intOf(a[1])) {
            at = static_cast<long>(i);
            break;
          }
          if (quota[{c.c.lane, intOf(a[1]), c.c.kind}] > 0) at = static_cast<long>(i);
        }
      ok = pin(at, a[0], a[1], f);
    }
    if (!ok) return false;
  }

  // Moves of some lane changes within a stretch ("in <from> <to> relaned ..."), out of the set's whole: these
  // first, then the rest. Holds first, as they need a lane for longer; candidates in drawn order.
  auto relane = [&](int fromLane, int to, char kind, int& n, float lo, float hi) {
    std::vector<size_t> cand;
    for (size_t u = 0; u < units.size(); ++u) {
      float b = w[units[u].head].fromBeat;
      if (units[u].kind == kind && !units[u].pinned && units[u].fromLane == fromLane && units[u].lane == fromLane &&
          b >= lo && b <= hi)
        cand.push_back(u);
    }
    for (size_t i = cand.size(); i > 1; --i)
      std::swap(cand[i - 1], cand[static_cast<size_t>(rng.below(static_cast<int>(i)))]);
    for (size_t u : cand) {
      if (n <= 0) break;
      if (!laneFree(u, to)) continue;
      setLane(u, to);
      units[u].pinned = true;
      --n;
    }
    return n <= 0 || (why = std::to_string(n) + " calls found no free lane " + std::to_string(to) + " from lane " +
                            std::to_string(fromLane),
                      false);
  };
  for (const auto& f : fs.facts) {
    const auto& a = f.args;
    if (f.key != "in" || a.size() != 8 || a[2] != "relaned" || a[3] != ref) continue;
    for (char kind : {'B', 'N'}) {
      // Calls the sheet names there have moved already.
      int n = intOf(a[kind == 'B' ? 7 : 6]);
      for (const auto& u : units)
        if (u.kind == kind && u.pinned && u.fromLane == intOf(a[4]) && u.lane == intOf(a[5]) &&
            w[u.head].fromBeat >= beatOf(a[0]) && w[u.head].fromBeat <= beatOf(a[1]))
          --n;
      int before = n;
      if (!relane(intOf(a[4]), intOf(a[5]), kind, n, beatOf(a[0]), beatOf(a[1]))) return false;
      quota[{intOf(a[4]), intOf(a[5]), kind}] -= before;
    }
  }
  // With "plan relanefit", the calls with the fewest free lanes among those still counted take theirs first,
  // so one lane's count is not starved by the others'.
  if (fs.planned("relanefit"))
    for (char kind : {'B', 'N'}) {
      std::vector<size_t> cand;
      for (size_t u = 0; u < units.size(); ++u)
        if (units[u].kind == kind && !units[u].pinned && units[u].lane == units[u].fromLane) cand.push_back(u);
      for (size_t i = cand.size(); i > 1; --i)
        std::swap(cand[i - 1], cand[static_cast<size_t>(rng.below(static_cast<int>(i)))]);
      for (;;) {
        size_t best = cand.size();
        std::vector<int> bestTo;
        for (size_t i = 0; i < cand.size(); ++i) {
          const Unit& u = units[cand[i]];
          if (u.pinned) continue;
          std::vector<int> to;
          for (int l = 1; l <= 4; ++l)
            if (quota[{u.fromLane, l, kind}] > 0 && laneFree(cand[i], l)) to.push_back(l);
          bool wanted = false;
          for (int l = 1; l <= 4; ++l) wanted = wanted || quota[{u.fromLane, l, kind}] > 0;
          if (!wanted || to.empty()) continue;
          if (best == cand.size() || to.size() < bestTo.size()) best = i, bestTo = to;
        }
        if (best == cand.size()) break;
        size_t u = cand[best];
        // The lane with the least to spare: the calls still free to take it, less its count.
        auto slack = [&](int l) {
          long n = 0;
          for (size_t c : cand)
            if (!units[c].pinned && c != u && units[c].fromLane == units[u].fromLane && laneFree(c, l)) ++n;
          return n - quota[{units[u].fromLane, l, kind}];
        };
        int pick = bestTo[0];
        for (int l : bestTo)
          if (slack(l) < slack(pick)) pick = l;
        setLane(u, pick);
        units[u].pinned = true;
        --quota[{units[u].fromLane, pick, kind}];
      }
    }
  for (char kind : {'B', 'N'})
    for (auto& [key, n] : quota) {
      auto [fromLane, to, k] = key;
      if (k == kind && !relane(fromLane, to, kind, n, -1e9f, 1e9f)) return false;
    }

  // Calls of this set's own, which the other set lacks.
  for (const auto& f : fs.facts) {
    if (f.key != "extra" || f.args.size() != 4 || f.args[0] != ref) continue;
    DerivedCall c{f.args[1][0], intOf(f.args[2]), beatOf(f.args[3])};
    if (c.kind != 'N') return (why = "only a tap can be a set's own call", false);
    auto at = std::upper_bound(w.begin(), w.end(), c.beat, [](float b, const Work& x) { return b < x.c.beat; });
    w.insert(at, Work{c, c.lane, c.beat, units.size()});
  }

  // Notes on one beat stand in rising lanes; ends keep their places.
  for (size_t i = 0; i < w.size();) {
    size_t j = i;
    while (j < w.size() && w[j].c.kind != 'E' && w[j].c.beat == w[i].c.beat) ++j;
    if (j > i + 1)
      std::sort(w.begin() + static_cast<long>(i), w.begin() + static_cast<long>(j),
                [](const Work& x, const Work& y) { return x.c.lane < y.c.lane; });
    i = std::max(j, i + 1);
  }

  // The rules of every chart.
  std::map<int, float> openAt;
  std::set<std::pair<int, float>> taken;
  std::map<int, std::vector<float>> byMeasure;
  for (size_t i = 0; i < w.size(); ++i) {
    const auto& c = w[i].c;
    std::string at = " at beat " + eng::num::formatGeneral(c.beat, 7);
    if (i > 0 && c.beat < w[i - 1].c.beat) return (why = "order broken" + at, false);
    byMeasure[measureOf(c.beat)].push_back(c.beat);
    if (c.kind == 'E') {
      if (!openAt.count(c.lane) || openAt[c.lane] >= c.beat) return (why = "hold without length" + at, false);
      openAt.erase(c.lane);
      continue;
    }
    if (openAt.count(c.lane)) return (why = "a call inside a hold of its lane" + at, false);
    if (!taken.insert({c.lane, c.beat}).second) return (why = "two notes on a lane" + at, false);
    if (c.kind == 'B') {
      openAt[c.lane] = c.beat;
      if (openAt.size() > 2) return (why = "a third hold" + at, false);
    }
  }
  for (auto& [m, beats] : byMeasure)
    if (!rowCountOf(m, beats)) return (why = "measure " + std::to_string(m) + " fits no row count", false);
  out.clear();
  for (const auto& x : w) out.push_back(x.c);
  return true;
}
