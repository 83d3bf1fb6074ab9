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

// The steps of one derivation, in the order `run` takes them; each false with `why_` set.
class Deriver {
 public:
  Deriver(const FactSet& fs, const std::string& ref, uint64_t seed, std::string& why)
      : fs_(fs), ref_(ref), rng_{seed}, why_(why) {}

  bool run(const std::vector<DerivedCall>& from, std::vector<DerivedCall>& out) {
    if (!takeUndropped(from) || !regrid() || !moveCalls()) return false;
    std::stable_sort(w_.begin(), w_.end(), [](const Work& x, const Work& y) { return x.c.beat < y.c.beat; });
    if (!makeUnits()) return false;
    readQuotas();
    if (!pinNamed() || !relaneStretches()) return false;
    if (fs_.planned("relanefit")) relaneFit();
    for (char kind : {'B', 'N'})
      for (auto& [key, n] : quota_) {
        auto [fromLane, to, k] = key;
        if (k == kind && !relane(fromLane, to, kind, n, -1e9f, 1e9f)) return false;
      }
    if (!addExtras()) return false;
    sortChords();
    if (!keepsRules()) return false;
    out.clear();
    for (const auto& x : w_) out.push_back(x.c);
    return true;
  }

 private:
  const FactSet& fs_;
  const std::string& ref_;
  ChartRng rng_;
  std::string& why_;
  std::vector<Work> w_;
  std::vector<Unit> units_;
  // How many of each kind move between which lanes.
  std::map<std::tuple<int, int, char>, int> quota_;
  std::vector<float> extraBeats_;

  bool fail(const std::string& why) { return (why_ = why, false); }

  // The other set, less its dropped calls.
  bool takeUndropped(const std::vector<DerivedCall>& from) {
    std::vector<bool> gone(from.size(), false);
    for (const auto& f : fs_.facts) {
      if (f.key != "dropped" || f.args.size() != 4 || f.args[0] != ref_) continue;
      bool found = false;
      for (size_t i = 0; i < from.size() && !found; ++i)
        if (!gone[i] && from[i].kind == f.args[1][0] && from[i].lane == intOf(f.args[2]) &&
            from[i].beat == beatOf(f.args[3]))
          gone[i] = found = true;
      if (!found) return fail("no call to drop for \"" + f.text + "\"");
    }
    for (size_t i = 0; i < from.size(); ++i)
      if (!gone[i]) w_.push_back({from[i], from[i].lane, from[i].beat, 0});
    return true;
  }

  // New beats: whole measures onto other rows, then single calls.
  bool regrid() {
    auto p = fs_.planned("regrid");
    if (!p) return true;
    for (const auto& item : p->args) {
      auto c1 = item.find(':'), c2 = item.rfind(':');
      if (c1 == std::string::npos || c2 == c1) return fail("regrid \"" + item + "\" malformed");
      int m = intOf(item.substr(0, c1)), n = intOf(item.substr(c1 + 1, c2 - c1 - 1));
      bool later = item.substr(c2 + 1) == "later";
      auto rows = rowBeats(m, n);
      for (auto& x : w_) {
        if (measureOf(x.c.beat) != m || std::binary_search(rows.begin(), rows.end(), x.c.beat)) continue;
        auto up = std::lower_bound(rows.begin(), rows.end(), x.c.beat);
        if (later || up == rows.begin()) {
          if (up == rows.end()) return fail("no later row in measure " + std::to_string(m));
          x.c.beat = *up;
        } else if (up == rows.end() || x.c.beat - *(up - 1) < *up - x.c.beat) {
          x.c.beat = *(up - 1);
        } else {
          x.c.beat = *up;
        }
      }
    }
    return true;
  }
  bool moveCalls() {
    for (const auto& p : fs_.plan) {
      if (p.key != "move") continue;
      if (p.args.size() != 4) return fail("move \"" + p.text + "\" malformed");
      auto it = std::find_if(w_.begin(), w_.end(), [&](const Work& x) {
        return x.c.kind == p.args[0][0] && x.fromLane == intOf(p.args[1]) && x.fromBeat == beatOf(p.args[2]);
      });
      if (it == w_.end()) return fail("no call to move for \"" + p.text + "\"");
      it->c.beat = beatOf(p.args[3]);
    }
    return true;
  }

  // Taps and holds, as units that change lane whole.
  bool makeUnits() {
    std::map<int, size_t> open;
    for (size_t i = 0; i < w_.size(); ++i) {
      const auto& c = w_[i].c;
      if (c.kind == 'E') {
        auto o = open.find(c.lane);
        if (o == open.end()) return fail("an end without its head");
        units_[o->second].end = i;
        w_[i].unit = o->second;
        open.erase(o);
        continue;
      }
      w_[i].unit = units_.size();
      if (c.kind == 'B') open[c.lane] = units_.size();
      units_.push_back({c.kind, c.lane, c.lane, i, i});
    }
    if (!open.empty()) return fail("a head without its end");
    return true;
  }
  std::pair<float, float> span(const Unit& u) const { return std::make_pair(w_[u.head].c.beat, w_[u.end].c.beat); }
  bool laneFree(size_t self, int lane) const {
    auto [a, b] = span(units_[self]);
    for (size_t i = 0; i < units_.size(); ++i) {
      if (i == self || units_[i].lane != lane) continue;
      auto [x, y] = span(units_[i]);
      if (x <= b && a <= y) return false;
    }
    return true;
  }
  void setLane(size_t u, int lane) {
    units_[u].lane = lane;
    w_[units_[u].head].c.lane = lane;
    w_[units_[u].end].c.lane = lane;
  }

  void readQuotas() {
    for (const auto& f : fs_.facts)
      if (f.key == "relaned" && f.args.size() == 5 && f.args[0] == ref_) {
        quota_[{intOf(f.args[1]), intOf(f.args[2]), 'N'}] += intOf(f.args[3]);
        quota_[{intOf(f.args[1]), intOf(f.args[2]), 'B'}] += intOf(f.args[4]);
      }
    for (const auto& p : fs_.plan)
      if (p.key == "relane" && p.args.size() == 4) {
        quota_[{intOf(p.args[0]), intOf(p.args[1]), 'N'}] += intOf(p.args[2]);
        quota_[{intOf(p.args[0]), intOf(p.args[1]), 'B'}] += intOf(p.args[3]);
      }
  }

  // Calls the sheet names on a lane keep it.
  bool pin(long idx, const std::string& kind, const std::string& lane, const FactLine& f) {
    if (lane == "-" || idx < 0 || idx >= static_cast<long>(w_.size())) return true;
    const auto& c = w_[static_cast<size_t>(idx)].c;
    if (kind != "-" && kind[0] != c.kind) return true;  // the checker will name it
    size_t u = w_[static_cast<size_t>(idx)].unit;
    int to = intOf(lane);
    if (units_[u].pinned) return units_[u].lane == to || fail("\"" + f.text + "\" pins a pinned call");
    units_[u].pinned = true;
    if (to == units_[u].fromLane) return true;
    int& q = quota_[{units_[u].fromLane, to, units_[u].kind}];
    if (q <= 0) return fail("\"" + f.text + "\" needs a lane change no count allows");
    --q;
    setLane(u, to);
    return true;
  }
  long findCall(char kind, float beat) const {
    for (size_t i = 0; i < w_.size(); ++i)
      if (w_[i].c.beat == beat && (kind == '-' || w_[i].c.kind == kind)) return static_cast<long>(i);
    return -1;
  }
  // A row fact counts positions in the finished set, whose own taps come in later: the call of the other set
  // that ends up at position p is the one with p calls and own taps before it.
  long atPosition(long p) const {
    for (size_t j = 0; j < w_.size(); ++j) {
      long before = std::lower_bound(extraBeats_.begin(), extraBeats_.end(), w_[j].c.beat) - extraBeats_.begin();
      if (static_cast<long>(j) + before == p) return static_cast<long>(j);
    }
    return -1;
  }
  // The call a "call" fact names: on a chord's beat, the note already on that lane, else one that may move there.
  long namedCall(const std::vector<std::string>& a) {
    long at = findCall(a[0][0], beatOf(a[2]));
    if (a[1] != "-")
      for (size_t i = 0; i < w_.size(); ++i) {
        const auto& c = w_[i];
        if (c.c.beat != beatOf(a[2]) || (a[0] != "-" && c.c.kind != a[0][0]) || c.c.kind == 'E') continue;
        if (c.c.lane == intOf(a[1])) {
          at = static_cast<long>(i);
          break;
        }
        if (quota_[{c.c.lane, intOf(a[1]), c.c.kind}] > 0) at = static_cast<long>(i);
      }
    return at;
  }
  // Facts first, then the holds the plan names, whose lanes are this set's own choice.
  bool pinNamed() {
    for (const auto& f : fs_.facts)
      if (f.key == "extra" && f.args.size() == 4 && f.args[0] == ref_) extraBeats_.push_back(beatOf(f.args[3]));
    std::sort(extraBeats_.begin(), extraBeats_.end());
    long firstNote = -1, lastNote = -1;
    for (size_t i = 0; i < w_.size(); ++i)
      if (w_[i].c.kind != 'E') {
        if (firstNote < 0) firstNote = static_cast<long>(i);
        lastNote = static_cast<long>(i);
      }
    std::vector<std::pair<const FactLine*, bool>> pins;  // the line, and whether the plan gives it
    for (const auto& f : fs_.facts) pins.push_back({&f, false});
    for (const auto& p : fs_.plan)
      if (p.key == "hold") pins.push_back({&p, true});
    for (auto [fp, planned] : pins) {
      const FactLine& f = *fp;
      const auto& a = f.args;
      bool ok = true;
      if (f.key == "row" && a.size() == 4) {
        int i = intOf(a[0]);
        ok = pin(atPosition(i > 0 ? i - 1 : static_cast<long>(w_.size() + extraBeats_.size()) + i), a[1], a[2], f);
      } else if ((f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3) {
        ok = pin(f.key == "first"  ? firstNote
                 : f.key == "last" ? lastNote
                                   : static_cast<long>(w_.size()) - 1,
                 a[0], a[1], f);
      } else if ((f.key == "hold" || f.key == "firsthold") && a.size() == 3) {
        // A planned hold is named by its head in the other set, which a regridded measure may have moved.
        long at = -1;
        if (planned)
          for (size_t i = 0; i < w_.size() && at < 0; ++i)
            if (w_[i].c.kind == 'B' && w_[i].fromBeat == beatOf(a[1])) at = static_cast<long>(i);
        ok = pin(at >= 0 ? at : findCall('B', beatOf(a[1])), "B", a[0], f);
      } else if (f.key == "call" && a.size() == 3) {
        ok = pin(namedCall(a), a[0], a[1], f);
      }
      if (!ok) return false;
    }
    return true;
  }

  // Shuffles candidates into drawn order.
  void shuffle(std::vector<size_t>& cand) {
    for (size_t i = cand.size(); i > 1; --i)
      std::swap(cand[i - 1], cand[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  }
  bool relane(int fromLane, int to, char kind, int& n, float lo, float hi) {
    std::vector<size_t> cand;
    for (size_t u = 0; u < units_.size(); ++u) {
      float b = w_[units_[u].head].fromBeat;
      if (units_[u].kind == kind && !units_[u].pinned && units_[u].fromLane == fromLane && units_[u].lane == fromLane &&
          b >= lo && b <= hi)
        cand.push_back(u);
    }
    shuffle(cand);
    for (size_t u : cand) {
      if (n <= 0) break;
      if (!laneFree(u, to)) continue;
      setLane(u, to);
      units_[u].pinned = true;
      --n;
    }
    return n <= 0 || fail(std::to_string(n) + " calls found no free lane " + std::to_string(to) + " from lane " +
                          std::to_string(fromLane));
  }
  // Moves of some lane changes within a stretch ("in <from> <to> relaned ..."), out of the set's whole: these
  // first, then the rest. Holds first, as they need a lane for longer; candidates in drawn order.
  bool relaneStretches() {
    for (const auto& f : fs_.facts) {
      const auto& a = f.args;
      if (f.key != "in" || a.size() != 8 || a[2] != "relaned" || a[3] != ref_) continue;
      for (char kind : {'B', 'N'}) {
        // Calls the sheet names there have moved already.
        int n = intOf(a[kind == 'B' ? 7 : 6]);
        for (const auto& u : units_)
          if (u.kind == kind && u.pinned && u.fromLane == intOf(a[4]) && u.lane == intOf(a[5]) &&
              w_[u.head].fromBeat >= beatOf(a[0]) && w_[u.head].fromBeat <= beatOf(a[1]))
            --n;
        int before = n;
        if (!relane(intOf(a[4]), intOf(a[5]), kind, n, beatOf(a[0]), beatOf(a[1]))) return false;
        quota_[{intOf(a[4]), intOf(a[5]), kind}] -= before;
      }
    }
    return true;
  }
  // With "plan relanefit", the calls with the fewest free lanes among those still counted take theirs first,
  // so one lane's count is not starved by the others'.
  void relaneFit() {
    for (char kind : {'B', 'N'}) {
      std::vector<size_t> cand;
      for (size_t u = 0; u < units_.size(); ++u)
        if (units_[u].kind == kind && !units_[u].pinned && units_[u].lane == units_[u].fromLane) cand.push_back(u);
      shuffle(cand);
      for (;;) {
        size_t best = cand.size();
        std::vector<int> bestTo;
        for (size_t i = 0; i < cand.size(); ++i) {
          const Unit& u = units_[cand[i]];
          if (u.pinned) continue;
          std::vector<int> to;
          for (int l = 1; l <= 4; ++l)
            if (quota_[{u.fromLane, l, kind}] > 0 && laneFree(cand[i], l)) to.push_back(l);
          bool wanted = false;
          for (int l = 1; l <= 4; ++l) wanted = wanted || quota_[{u.fromLane, l, kind}] > 0;
          if (!wanted || to.empty()) continue;
          if (best == cand.size() || to.size() < bestTo.size()) best = i, bestTo = to;
        }
        if (best == cand.size()) break;
        size_t u = cand[best];
        // The lane with the least to spare: the calls still free to take it, less its count.
        auto slack = [&](int l) {
          long n = 0;
          for (size_t c : cand)
            if (!units_[c].pinned && c != u && units_[c].fromLane == units_[u].fromLane && laneFree(c, l)) ++n;
          return n - quota_[{units_[u].fromLane, l, kind}];
        };
        int pick = bestTo[0];
        for (int l : bestTo)
          if (slack(l) < slack(pick)) pick = l;
        setLane(u, pick);
        units_[u].pinned = true;
        --quota_[{units_[u].fromLane, pick, kind}];
      }
    }
  }

  // Calls of this set's own, which the other set lacks.
  bool addExtras() {
    for (const auto& f : fs_.facts) {
      if (f.key != "extra" || f.args.size() != 4 || f.args[0] != ref_) continue;
      DerivedCall c{f.args[1][0], intOf(f.args[2]), beatOf(f.args[3])};
      if (c.kind != 'N') return fail("only a tap can be a set's own call");
      auto at = std::upper_bound(w_.begin(), w_.end(), c.beat, [](float b, const Work& x) { return b < x.c.beat; });
      w_.insert(at, Work{c, c.lane, c.beat, units_.size()});
    }
    return true;
  }

  // Notes on one beat stand in rising lanes; ends keep their places.
  void sortChords() {
    for (size_t i = 0; i < w_.size();) {
      size_t j = i;
      while (j < w_.size() && w_[j].c.kind != 'E' && w_[j].c.beat == w_[i].c.beat) ++j;
      if (j > i + 1)
        std::sort(w_.begin() + static_cast<long>(i), w_.begin() + static_cast<long>(j),
                  [](const Work& x, const Work& y) { return x.c.lane < y.c.lane; });
      i = std::max(j, i + 1);
    }
  }

  // The rules of every chart.
  bool keepsRules() {
    std::map<int, float> openAt;
    std::set<std::pair<int, float>> taken;
    std::map<int, std::vector<float>> byMeasure;
    for (size_t i = 0; i < w_.size(); ++i) {
      const auto& c = w_[i].c;
      std::string at = " at beat " + eng::num::formatGeneral(c.beat, 7);
      if (i > 0 && c.beat < w_[i - 1].c.beat) return fail("order broken" + at);
      byMeasure[measureOf(c.beat)].push_back(c.beat);
      if (c.kind == 'E') {
        if (!openAt.count(c.lane) || openAt[c.lane] >= c.beat) return fail("hold without length" + at);
        openAt.erase(c.lane);
        continue;
      }
      if (openAt.count(c.lane)) return fail("a call inside a hold of its lane" + at);
      if (!taken.insert({c.lane, c.beat}).second) return fail("two notes on a lane" + at);
      if (c.kind == 'B') {
        openAt[c.lane] = c.beat;
        if (openAt.size() > 2) return fail("a third hold" + at);
      }
    }
    for (auto& [m, beats] : byMeasure)
      if (!rowCountOf(m, beats)) return fail("measure " + std::to_string(m) + " fits no row count");
    return true;
  }
};

}  // namespace

bool deriveSet(const FactSet& fs, const std::vector<DerivedCall>& from, uint64_t seed, std::vector<DerivedCall>& out,
               std::string& why) {
  const FactLine* d = fs.planned("derive");
  if (!d || d->args.empty()) return (why = "no set to derive from", false);
  return Deriver(fs, d->args[0], seed, why).run(from, out);
}
