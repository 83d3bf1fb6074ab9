#include "chartkit/ChartCompose.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "engine/sys/Numbers.h"

namespace {

using namespace chartgrid;
using namespace chartmatch;

// One note of the set being made: a tap or a hold head (with its end).
struct Note {
  float beat = 0;
  int lane = 0;  // 0: still to deal
  char kind = 'N';
  float end = 0;         // of a hold
  bool fixed = false;    // named by a fact or the plan: beat and kind stay
  bool kept = false;     // taken over from the base set as it stands
  std::string notLanes;  // lanes this note must not take
};

// Keyword options after the positional arguments of a plan line: "len 0.5 3 gap 0.1 1".
struct Options {
  std::map<std::string, std::vector<std::string>> values;
  std::set<std::string> flags;
  Options(const std::vector<std::string>& args, size_t from, const std::map<std::string, int>& arity) {
    for (size_t i = from; i < args.size(); ++i) {
      auto it = arity.find(args[i]);
      if (it == arity.end()) {
        flags.insert(args[i]);
        continue;
      }
      auto& v = values[args[i]];
      for (int j = 0; j < it->second && i + 1 < args.size(); ++j) v.push_back(args[++i]);
    }
  }
  float f(const std::string& k, size_t i, float d) const {
    auto it = values.find(k);
    return it == values.end() || i >= it->second.size() ? d : beatOf(it->second[i]);
  }
};

// One free stretch of a "plan seq": its ends (soft where nothing stands at them) and what it is to hold.
struct SeqStretch {
  float s, e;
  bool softS, softE;
  int holds = 0, taps = 0;
};
// The lengths of the holds and the gaps of a "plan seq".
struct SeqLimits {
  float lmin, lmax, gmin, gmax;
};

class Composer {
 public:
  Composer(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
           uint64_t seed)
      : sheet_(sheet), fs_(fs), built_(built), rng_{seed} {}

  bool run(std::vector<DerivedCall>& out, std::string& why) {
    if (!readQuotas(why) || !collectAnchors() || !takeBase(why) || !readAnchors(why) || !planRows(why) || !place(why) ||
        !dealLanesByPlan(why))
      return false;
    emit(out);
    return verify(out, why);
  }

 private:
  const FactSheet& sheet_;
  const FactSet& fs_;
  const std::map<std::string, std::vector<DerivedCall>>& built_;
  ChartRng rng_;
  std::vector<Note> notes_;
  std::map<int, int> rows_;
  int tapQ_[5] = {}, headQ_[5] = {};
  int moved_ = 0;  // base taps moved by regridding

  // ---- quotas ----
  bool readQuotas(std::string& why) {
    auto lanes = [&](const char* key, int* q) {
      const FactLine* f = fs_.fact(key);
      const FactLine* p = fs_.planned(key);
      for (int l = 1; l <= 4; ++l) {
        const std::string* a = f && f->args.size() == 4 && f->args[l - 1] != "-" ? &f->args[l - 1] : nullptr;
        if (!a && p && p->args.size() == 4) a = &p->args[l - 1];
        q[l] = a ? intOf(*a) : -1;
      }
    };
    int all[5], heads[5], taps[5];
    lanes("lanes", all);
    lanes("heads", heads);
    lanes("taplanes", taps);
    const FactLine* h = fs_.fact("holds");
    for (int l = 1; l <= 4; ++l) {
      if (h && intOf(h->args.at(0)) == 0) heads[l] = 0;
      if (heads[l] < 0 && taps[l] >= 0 && all[l] >= 0) heads[l] = all[l] - taps[l];
      if (taps[l] < 0 && heads[l] >= 0 && all[l] >= 0) taps[l] = all[l] - heads[l];
      if (taps[l] < 0 || heads[l] < 0) return why = "lane " + std::to_string(l) + " counts open without a plan", false;
      tapQ_[l] = taps[l];
      headQ_[l] = heads[l];
    }
    return true;
  }

  // ---- the base set ----
  bool takeBase(std::string& why) {
    const FactLine* b = fs_.planned("base");
    if (!b) return true;
    auto it = b->args.empty() ? built_.end() : built_.find(b->args[0]);
    if (it == built_.end()) return why = "the base set is not built before", false;
    std::vector<std::pair<float, float>> ranges;
    for (size_t i = 1; i + 1 < b->args.size(); i += 2) ranges.push_back({beatOf(b->args[i]), beatOf(b->args[i + 1])});
    auto inRanges = [&](float x) {
      if (ranges.empty()) return true;
      return std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return x >= r.first && x <= r.second; });
    };
    std::map<int, size_t> open;
    for (const auto& c : it->second) {
      if (c.kind == 'E') {
        auto o = open.find(c.lane);
        if (o != open.end()) notes_[o->second].end = c.beat, open.erase(o);
        continue;
      }
      if (!inRanges(c.beat)) continue;
      Note n;
      n.beat = c.beat;
      n.lane = c.lane;
      n.kind = c.kind;
      n.kept = true;
      if (c.kind == 'B') open[c.lane] = notes_.size();
      notes_.push_back(n);
    }
    return baseOps(why);
  }

  // The base set's notes in from..to still as it has them; with tapsOnly its single taps (a chord stays whole).
  std::vector<size_t> keptIn(float from, float to, bool tapsOnly) {
    std::map<float, int> count;
    for (const auto& n : notes_) ++count[n.beat];
    std::vector<size_t> v;
    for (size_t i = 0; i < notes_.size(); ++i)
      if (notes_[i].kept && !notes_[i].fixed && notes_[i].beat >= from && notes_[i].beat <= to &&
          (!tapsOnly || (notes_[i].kind == 'N' && count[notes_[i].beat] == 1)))
        v.push_back(i);
    return v;
  }
  void shuffle(std::vector<size_t>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  }
  bool occupied(int lane, float beat, size_t self) const {
    for (size_t i = 0; i < notes_.size(); ++i) {
      if (i == self) continue;
      const Note& n = notes_[i];
      if (n.beat == beat && (lane == 0 || n.lane == lane)) return true;
      if (n.kind == 'B' && n.lane == lane && beat > n.beat && beat <= n.end) return true;
    }
    return false;
  }

  bool baseOps(std::string& why) {
    std::vector<bool> gone;
    for (const auto& p : fs_.plan) {
      const auto& a = p.args;
      if (p.key == "drop" && a.size() >= 3) {
        auto v = keptIn(beatOf(a[0]), beatOf(a[1]), true);
        shuffle(v);
        int n = intOf(a[2]);
        if (n > static_cast<int>(v.size())) return why = "too few taps to drop for \"" + p.text + "\"", false;
        std::vector<size_t> drop(v.begin(), v.begin() + n);
        std::sort(drop.rbegin(), drop.rend());
        for (size_t i : drop) notes_.erase(notes_.begin() + static_cast<long>(i));
      } else if (p.key == "move" && a.size() >= 4) {
        bool found = false;
        for (auto& n : notes_)
          if (n.kept && n.kind == a[0][0] && std::to_string(n.lane) == a[1] && n.beat == beatOf(a[2])) {
            float d = beatOf(a[3]) - n.beat;
            n.beat = beatOf(a[3]);
            if (n.kind == 'B' && a.size() > 4 && a[4] != "-")
              n.end = beatOf(a[4]);
            else if (n.kind == 'B')
              n.end += d;
            if (a.size() > 5) n.lane = intOf(a[5]);
            found = true;
            break;
          }
        if (!found) return why = "no call to move for \"" + p.text + "\"", false;
      } else if (p.key == "relane" && a.size() >= 5) {
        auto v = keptIn(beatOf(a[0]), beatOf(a[1]), false);
        shuffle(v);
        int from = intOf(a[2]), to = intOf(a[3]), n = intOf(a[4]);
        // "chords" or "singles": only notes that share their beat, or only those that do not.
        std::string only = a.size() > 5 ? a[5] : "";
        std::map<float, int> count;
        for (const auto& x : notes_) ++count[x.beat];
        for (size_t i : v) {
          if (n == 0) break;
          Note& x = notes_[i];
          if (x.lane != from || (only == "chords" && count[x.beat] < 2) || (only == "singles" && count[x.beat] > 1))
            continue;
          if (x.kind == 'B' ? laneBusy(to, x.beat, x.end, i) : occupied(to, x.beat, i)) continue;
          x.lane = to;
          --n;
        }
        if (n > 0) return why = std::to_string(n) + " notes found no free lane for \"" + p.text + "\"", false;
      } else if (p.key == "remove" && a.size() >= 3) {
        auto it = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) {
          return n.kept && n.kind == a[0][0] && std::to_string(n.lane) == a[1] && n.beat == beatOf(a[2]);
        });
        if (it == notes_.end()) return why = "no call to remove for \"" + p.text + "\"", false;
        notes_.erase(it);
      } else if (p.key == "regridcount" && a.size() >= 5) {
        if (!regridCount(beatOf(a[0]), beatOf(a[1]), intOf(a[2]), a[3], intOf(a[4]), a.size() > 5 && a[5] == "atmost",
                         why))
          return false;
      } else if (p.key == "regrid" && a.size() >= 3) {
        if (!regrid(beatOf(a[0]), beatOf(a[1]), intOf(a[2]), a.size() > 3 ? a[3] : "near", why)) return false;
      } else if (p.key == "thin" && a.size() >= 4) {
        if (!thin(beatOf(a[0]), beatOf(a[1]), intOf(a[2]), intOf(a[3]), why)) return false;
      } else if (p.key == "nudge" && a.size() >= 4) {
        if (!nudge(beatOf(a[0]), beatOf(a[1]), intOf(a[2]), beatOf(a[3]), why)) return false;
      }
    }
    return true;
  }
  bool laneBusy(int lane, float from, float to, size_t self) const {
    for (size_t i = 0; i < notes_.size(); ++i) {
      if (i == self) continue;
      const Note& n = notes_[i];
      if (n.lane != lane) continue;
      float e = n.kind == 'B' ? n.end : n.beat;
      if (n.beat <= to && e >= from) return true;
    }
    return false;
  }

  // The calls of the base set's measures in from..to take `n` rows: each moves to a row of that count on
  // its lane (the next later, the next earlier or the nearest).
  bool regrid(float from, float to, int n, const std::string& mode, std::string& why) {
    for (int m = measureOf(from); m <= measureOf(to); ++m)
      if (!regridMeasure(m, n, mode, false))
        return why = "two calls meet on one row in measure " + std::to_string(m), false;
    return true;
  }
  // Regrids measures of from..to, in a drawn order, until `target` taps have moved in all (or, "atmost", as
  // near as whole measures come below it): only measures that hold taps of the base set alone and no call
  // the sheet names.
  bool regridCount(float from, float to, int n, const std::string& mode, int target, bool atMost, std::string& why) {
    // The measures that can move, each with the taps it would move, in a drawn order.
    std::vector<std::pair<int, int>> can;
    for (int m = measureOf(from); m <= measureOf(to); ++m) {
      if (anchoredMeasure(m)) continue;
      int taps = 0;
      bool plain = true;
      for (const auto& x : notes_) {
        if (measureOf(x.beat) != m && !(x.kind == 'B' && measureOf(x.end) == m)) continue;
        if (x.kind != 'N' || !x.kept) plain = false;
        ++taps;
      }
      if (!plain || taps == 0) continue;
      auto saved = notes_;
      int before = moved_;
      bool ok = regridMeasure(m, n, mode, true) && moved_ - before == taps;
      notes_ = saved;
      moved_ = before;
      if (ok) can.push_back({m, taps});
    }
    for (size_t i = can.size(); i > 1; --i)
      std::swap(can[i - 1], can[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    // A choice of them that moves exactly what is wanted (or the most not above it): sums reachable so far.
    int want = target - moved_;
    if (want < 0) return why = std::to_string(moved_) + " taps moved already, above " + std::to_string(target), false;
    // reach[sum]: the measure that first made that sum, the rest of it made by measures drawn before.
    std::vector<int> reach(static_cast<size_t>(want) + 1, -2);
    reach[0] = -1;
    for (size_t i = 0; i < can.size(); ++i)
      for (int sum = want; sum >= can[i].second; --sum)
        if (reach[static_cast<size_t>(sum)] == -2 && reach[static_cast<size_t>(sum - can[i].second)] != -2)
          reach[static_cast<size_t>(sum)] = static_cast<int>(i);
    int best = want;
    while (best > 0 && reach[static_cast<size_t>(best)] == -2) --best;
    if (best != want && !atMost)
      return why = std::to_string(moved_ + best) + " taps can move, not " + std::to_string(target), false;
    for (int sum = best; sum > 0;) {
      const auto& [m, taps] = can[static_cast<size_t>(reach[static_cast<size_t>(sum)])];
      regridMeasure(m, n, mode, true);
      sum -= taps;
    }
    return true;
  }
  bool regridMeasure(int m, int n, const std::string& mode, bool keepChords) {
    auto toRow = [&](float b) {
      double rel = m == 0 ? b * n / 4.0 : (b - 4.0 * m) * (n + 1) / 4.0;
      int k = mode == "later"     ? static_cast<int>(std::ceil(rel - 1e-6))
              : mode == "earlier" ? static_cast<int>(std::floor(rel + 1e-6))
                                  : static_cast<int>(std::lround(rel));
      int first = rowNumerator(m, 0);
      return std::clamp(k, first, n - 1 + first) - first;
    };
    std::set<std::pair<int, int>> taken;
    std::map<int, float> fromBeat;  // row -> the beat that went there
    bool any = false;
    for (auto& x : notes_) {
      if (!x.kept) continue;
      if (measureOf(x.beat) == m) {
        int k = toRow(x.beat);
        if (!taken.insert({x.lane, k}).second) return false;
        // Notes of two beats do not meet on one row, so chords stay as they are.
        auto [it, fresh] = fromBeat.emplace(k, x.beat);
        if (keepChords && !fresh && it->second != x.beat) return false;
        float b = rowBeat(m, n, k);
        if (b != x.beat && x.kind == 'N') ++moved_;
        x.beat = b;
        any = true;
      }
      if (x.kind == 'B' && measureOf(x.end) == m) x.end = rowBeat(m, n, toRow(x.end)), any = true;
    }
    if (any) rows_[m] = n;
    return true;
  }

  // Thins the base set's notes in from..to to `keep` of them; `one` of the gaps between kept note beats hold
  // exactly one left-out note beat. Chords and holds stay whole: a beat is kept or left out with all its notes.
  bool thin(float from, float to, int keep, int one, std::string& why) {
    std::map<float, std::vector<size_t>> at;
    for (size_t i = 0; i < notes_.size(); ++i)
      if (notes_[i].kept && notes_[i].beat >= from && notes_[i].beat <= to) at[notes_[i].beat].push_back(i);
    std::vector<float> beats;
    for (auto& [b, v] : at) beats.push_back(b);
    std::vector<bool> must(beats.size(), false);
    for (size_t i = 0; i < beats.size(); ++i)
      for (size_t j : at[beats[i]]) must[i] = must[i] || notes_[j].kind == 'B' || notes_[j].fixed;
    // Skips between kept beats: 1 for `one` of the gaps, 0 or 2 for the others.
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::vector<bool> kept(beats.size(), false);
      int notes = 0, ones = 0;
      size_t i = 0;
      int lastKept = -1;
      while (i < beats.size()) {
        bool take = must[i];
        if (!take && lastKept >= 0) {
          int skipped = static_cast<int>(i) - lastKept - 1;
          int wantOne = one - ones;
          double pOne = wantOne > 0 ? 0.7 : 0;
          if (skipped == 0)
            take = rng_.unit() > pOne + 0.15;
          else if (skipped == 1)
            take = rng_.unit() < (wantOne > 0 ? 0.9 : 0.1);
          else
            take = true;
        } else if (!take) {
          take = true;
        }
        if (take) {
          if (lastKept >= 0 && i - static_cast<size_t>(lastKept) == 2) ++ones;
          kept[i] = true;
          lastKept = static_cast<int>(i);
          notes += static_cast<int>(at[beats[i]].size());
        }
        ++i;
      }
      if (notes != keep || ones != one) continue;
      std::vector<size_t> drop;
      for (size_t x = 0; x < beats.size(); ++x)
        if (!kept[x])
          for (size_t j : at[beats[x]]) drop.push_back(j);
      std::sort(drop.rbegin(), drop.rend());
      for (size_t j : drop) notes_.erase(notes_.begin() + static_cast<long>(j));
      return true;
    }
    return why = "no thinning of " + text(from) + " to " + text(to) + " keeps " + std::to_string(keep), false;
  }

  // Moves n of the base set's taps in from..to to another row of their measure within tol beats, on a beat
  // the set has no note on.
  bool nudge(float from, float to, int n, float tol, std::string& why) {
    auto v = keptIn(from, to, true);
    shuffle(v);
    for (size_t i : v) {
      if (n == 0) break;
      Note& x = notes_[i];
      int m = measureOf(x.beat);
      std::vector<float> options;
      for (int rows : kRowCounts)
        for (int k = 0; k < rows; ++k) {
          float b = rowBeat(m, rows, k);
          if (b == x.beat || std::fabs(b - x.beat) > tol) continue;
          bool fitsAll = true;
          for (size_t j = 0; j < notes_.size() && fitsAll; ++j) {
            const Note& y = notes_[j];
            if (j != i && measureOf(y.beat) == m && rowOf(m, rows, y.beat) < 0) fitsAll = false;
            if (y.kind == 'B' && measureOf(y.end) == m && rowOf(m, rows, y.end) < 0) fitsAll = false;
          }
          if (fitsAll && !occupied(0, b, i) && !insideAnyHold(b)) options.push_back(b);
        }
      if (options.empty()) continue;
      x.beat = options[static_cast<size_t>(rng_.below(static_cast<int>(options.size())))];
      x.kept = false;
      x.fixed = true;
      --n;
    }
    if (n > 0) return why = std::to_string(n) + " taps found no row to move to", false;
    return true;
  }
  bool insideAnyHold(float b) const {
    return std::any_of(notes_.begin(), notes_.end(),
                       [&](const Note& n) { return n.kind == 'B' && b > n.beat && b < n.end; });
  }

  // ---- calls named by the facts and the plan ----
  struct Anchor {
    char kind;  // N, B, E, '?' a note of open kind, '*' any call
    int lane;   // 0: open
    float beat;
  };
  std::vector<Anchor> anchors_;
  std::set<float> chordAt_;  // planned chords of lanes still open

  void anchor(char kind, int lane, float beat) {
    for (auto& a : anchors_) {
      if (a.beat != beat) continue;
      if (kind == '*' || a.kind == '*') {
        if (a.kind == '*') a = {kind, lane, beat};
        return;
      }
      bool kindOk = a.kind == kind || (kind == '?' && a.kind != 'E') || (a.kind == '?' && kind != 'E');
      bool laneOk = a.lane == lane || a.lane == 0 || lane == 0;
      if (!kindOk || !laneOk) continue;
      if (a.kind == '?') a.kind = kind;
      if (a.lane == 0) a.lane = lane;
      return;
    }
    anchors_.push_back({kind, lane, beat});
  }
  void anchorsOf(const std::string& key, const std::vector<std::string>& a) {
    auto kindOf = [](const std::string& k) { return k == "-" || k == "note" ? '?' : k[0]; };
    auto laneOf = [](const std::string& l) { return l == "-" ? 0 : intOf(l); };
    if (key == "in" && a.size() > 2) return anchorsOf(a[2], {a.begin() + 3, a.end()});
    if (key == "nolane4" && !a.empty()) return anchorsOf(a[0], {a.begin() + 1, a.end()});
    if ((key == "row" || key == "noterow") && a.size() == 4) anchor(kindOf(a[1]), laneOf(a[2]), beatOf(a[3]));
    if ((key == "call" || key == "first" || key == "last" || key == "lastcall") && a.size() == 3)
      // Any call, or for the last call of open kind, which may be a hold's end.
      anchor((key == "call" || key == "lastcall") && a[0] == "-" && a[1] == "-" ? '*' : kindOf(a[0]), laneOf(a[1]),
             beatOf(a[2]));
    if (key == "run")
      for (size_t i = 0; i + 2 < a.size(); i += 3) anchor(kindOf(a[i]), laneOf(a[i + 1]), beatOf(a[i + 2]));
    if ((key == "hold" || key == "firsthold") && a.size() == 3) {
      anchor('B', laneOf(a[0]), beatOf(a[1]));
      anchor('E', laneOf(a[0]), beatOf(a[2]));
    }
    if (key == "chordat" && a.size() == 2) {
      if (a[1] == "-") anchor('*', 0, beatOf(a[0]));
      for (char l : a[1] == "-" ? std::string() : a[1]) anchor('?', l - '0', beatOf(a[0]));
    }
    if ((key == "notetime" || key == "timeleft") && a.size() == 2) anchor('*', 0, beatOf(a[0]));
    if ((key == "gap" || key == "callgap") && a.size() == 3) {
      anchor(key == "gap" ? '?' : '*', 0, beatOf(a[0]));
      anchor(key == "gap" ? '?' : '*', 0, beatOf(a[1]));
    }
    if (key == "pauseat" && a.size() >= 3) anchor('?', 0, beatOf(a[1]));
  }

  bool collectAnchors() {
    for (const auto& f : fs_.facts) anchorsOf(f.key, f.args);
    for (const auto& p : fs_.plan) {
      if (p.key == "call" || p.key == "hold") anchorsOf(p.key, p.args);
      if (p.key == "chord")
        for (const auto& b : p.args) chordAt_.insert(beatOf(b));
    }
    std::stable_sort(anchors_.begin(), anchors_.end(),
                     [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
    return true;
  }
  bool anchoredMeasure(int m) const {
    return std::any_of(anchors_.begin(), anchors_.end(), [&](const Anchor& a) { return measureOf(a.beat) == m; }) ||
           std::any_of(chordAt_.begin(), chordAt_.end(), [&](float b) { return measureOf(b) == m; });
  }

  bool readAnchors(std::string& why) {
    // Anchors the base set already holds mark its notes as named.
    std::vector<bool> used(anchors_.size(), false);
    for (size_t i = 0; i < anchors_.size(); ++i) {
      const Anchor& a = anchors_[i];
      for (auto& n : notes_) {
        bool isEnd = a.kind == 'E' && n.kind == 'B' && n.end == a.beat;
        bool isNote = a.kind != 'E' && n.beat == a.beat && (a.kind == '?' || a.kind == '*' || a.kind == n.kind);
        if (!(isEnd || isNote) || (a.lane && a.lane != n.lane)) continue;
        n.fixed = true;
        used[i] = true;
        break;
      }
      if (!used[i] && a.kind == '*')
        used[i] =
            std::any_of(notes_.begin(), notes_.end(), [&](const Note& n) { return n.kind == 'B' && n.end == a.beat; });
    }
    std::map<int, size_t> openHead;  // lane -> anchor index of a head still to close
    for (size_t i = 0; i < anchors_.size(); ++i) {
      if (used[i]) continue;
      const Anchor& a = anchors_[i];
      if (a.kind == 'E') {
        auto o = openHead.find(a.lane);
        if (o == openHead.end()) return why = "an end at " + text(a.beat) + " without its head", false;
        notes_[o->second].end = a.beat;
        openHead.erase(o);
        continue;
      }
      Note n;
      n.beat = a.beat;
      n.lane = a.lane;
      n.kind = a.kind == 'B' ? 'B' : 'N';
      n.fixed = true;
      if (n.kind == 'B') openHead[a.lane] = notes_.size();  // a head of open lane pairs with an end of open lane
      notes_.push_back(n);
    }
    if (!openHead.empty())
      return why = "a head at " + text(notes_[openHead.begin()->second].beat) + " without an end", false;
    for (float b : chordAt_) {
      long have = std::count_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.beat == b; });
      for (long i = have; i < 2; ++i) {
        Note n;
        n.beat = b;
        n.fixed = true;
        notes_.push_back(n);
      }
    }
    return true;
  }

  // ---- rows ----
  bool planRows(std::string& why) {
    std::map<int, std::vector<float>> beatsIn;
    float top = 0;
    for (const auto& n : notes_) {
      beatsIn[measureOf(n.beat)].push_back(n.beat);
      if (n.kind == 'B') beatsIn[measureOf(n.end)].push_back(n.end);
      top = std::max(top, n.kind == 'B' ? n.end : n.beat);
    }
    for (const auto& p : fs_.plan)
      if (p.key == "rows" && p.args.size() >= 2) top = std::max(top, beatOf(p.args[1]));
    auto fits = [&](int m, int n) {
      return std::all_of(beatsIn[m].begin(), beatsIn[m].end(), [&](float b) { return rowOf(m, n, b) >= 0; });
    };
    for (int m = 0; m <= measureOf(top); ++m) {
      if (rows_.count(m) && fits(m, rows_[m])) continue;
      std::vector<int> wanted;
      for (const auto& p : fs_.plan)
        if (p.key == "rows" && p.args.size() >= 3 && 4.0f * m + 3.99f >= beatOf(p.args[0]) &&
            4.0f * m <= beatOf(p.args[1])) {
          wanted.clear();
          std::string list = p.args[2];
          for (size_t q = 0; q <= list.size();) {
            size_t c = std::min(list.find(',', q), list.size());
            wanted.push_back(intOf(list.substr(q, c - q)));
            q = c + 1;
          }
        }
      int chosen = 0;
      for (int n : wanted)
        if (fits(m, n)) {
          chosen = n;
          break;
        }
      if (!chosen && !beatsIn[m].empty())
        for (int n : kRowCounts)
          if (fits(m, n)) {
            chosen = n;
            break;
          }
      if (!chosen && !beatsIn[m].empty()) return why = "measure " + std::to_string(m) + " fits no row count", false;
      if (chosen) rows_[m] = chosen;
    }
    return true;
  }
  // Every row of the grid from..to, rising.
  std::vector<float> rowsBetween(float from, float to) const {
    std::vector<float> v;
    for (int m = std::max(0, measureOf(from)); m <= measureOf(to); ++m) {
      auto r = rows_.find(m);
      if (r == rows_.end()) continue;
      for (float b : rowBeats(m, r->second)) {
        if (b >= from && b <= to) v.push_back(b);
      }
    }
    return v;
  }

  // ---- laying out ----
  std::set<float> noteBeats() const {
    std::set<float> s;
    for (const auto& n : notes_) s.insert(n.beat);
    return s;
  }
  std::set<float> holdBeats() const {
    std::set<float> s;
    for (const auto& n : notes_)
      if (n.kind == 'B') s.insert(n.beat), s.insert(n.end);
    return s;
  }
  bool freeForTap(float b, const std::set<float>& notes, const std::set<float>& holds, bool inside) const {
    return !notes.count(b) && !holds.count(b) && insideAnyHold(b) == inside;
  }

  bool place(std::string& why) {
    for (const auto& p : fs_.plan) {
      if (p.key == "seq" && !seq(p, why)) return false;
      if (p.key == "fill" && !fill(p, why)) return false;
      if (p.key == "overlay" && !overlay(p, why)) return false;
      if (p.key == "pattern" && !pattern(p, why)) return false;
      if (p.key == "gapfill" && !gapfill(p, why)) return false;
      if (p.key == "stepfill" && !stepfill(p, why)) return false;
    }
    return true;
  }

  // "plan pattern <pos>,<pos>... <m>|<m>-<m>...": taps at these places (beats into the measure) of each
  // measure named, on rows of its grid; fills leave those measures alone.
  std::set<int> patterned_;
  bool pattern(const FactLine& p, std::string& why) {
    if (p.args.size() < 2) return why = "pattern needs places and measures", false;
    std::vector<float> at;
    for (size_t q = 0; q <= p.args[0].size();) {
      size_t c = std::min(p.args[0].find(',', q), p.args[0].size());
      at.push_back(beatOf(p.args[0].substr(q, c - q)));
      q = c + 1;
    }
    std::set<float> taken = noteBeats();
    for (size_t i = 1; i < p.args.size(); ++i) {
      const std::string& item = p.args[i];
      auto dash = item.find('-');
      int lo = intOf(item.substr(0, dash)), hi = dash == std::string::npos ? lo : intOf(item.substr(dash + 1));
      for (int m = lo; m <= hi; ++m) {
        auto r = rows_.find(m);
        if (r == rows_.end() || patterned_.count(m))
          return why = "measure " + std::to_string(m) + " of \"" + p.text + "\" has no rows or a pattern", false;
        for (float x : at) {
          int d = rowDenominator(m, r->second);
          int k = static_cast<int>(std::lround(x * d / 4.0)) - rowNumerator(m, 0);
          if (k < 0 || k >= r->second) return why = "no row for \"" + p.text + "\"", false;
          float b = rowBeat(m, r->second, k);
          if (std::fabs(b - (4.0 * m + x)) > 1e-3)
            return why = "no row at " + text(x) + " in measure " + std::to_string(m), false;
          if (taken.insert(b).second) addTap(b, false);
        }
        patterned_.insert(m);
      }
    }
    return true;
  }

  void addTap(float b, bool chord) {
    Note n;
    n.beat = b;
    notes_.push_back(n);
    if (chord) notes_.push_back(n);
  }

  // Taps and holds one after another over from..to, around what is already there.
  bool seq(const FactLine& p, std::string& why) {
    const auto& a = p.args;
    if (a.size() < 4) return why = "seq needs a stretch and counts", false;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    int taps = intOf(a[2]), holds = intOf(a[3]);
    Options o(a, 4, {{"len", 2}, {"gap", 2}, {"chords", 1}});
    SeqLimits lim{o.f("len", 0, 0.5f), o.f("len", 1, 2.0f), o.f("gap", 0, 0.2f), o.f("gap", 1, 1.0f)};
    int chords = static_cast<int>(o.f("chords", 0, 0));
    std::vector<SeqStretch> segs = seqStretches(from, to);
    if (segs.empty()) return why = "no room for \"" + p.text + "\"", false;
    if (!shareSeq(segs, lim, holds, taps - chords, why)) return false;
    std::vector<std::pair<float, float>> items;  // (beat, end) per item; end == beat for a tap
    if (!layOutSeq(segs, lim, items, why)) return false;
    // Chords among the taps.
    std::vector<size_t> tapItems;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].second == items[i].first) tapItems.push_back(i);
    shuffle(tapItems);
    std::vector<bool> isChord(items.size(), false);
    if (chords > static_cast<int>(tapItems.size())) return why = "more chords than taps in \"" + p.text + "\"", false;
    for (int i = 0; i < chords; ++i) isChord[tapItems[static_cast<size_t>(i)]] = true;
    return snapSeq(items, isChord, lim, from, to, why);
  }
  // The free stretches of time between what stands in from..to already.
  std::vector<SeqStretch> seqStretches(float from, float to) const {
    // What stands there already, as stretches of time.
    std::vector<std::pair<float, float>> busy;
    for (const auto& n : notes_) {
      float e = n.kind == 'B' ? n.end : n.beat;
      if (e >= from && n.beat <= to) busy.push_back({n.beat, e});
    }
    std::sort(busy.begin(), busy.end());
    std::vector<std::pair<float, float>> merged;
    for (auto b : busy)
      if (!merged.empty() && b.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, b.second);
      else
        merged.push_back(b);
    std::vector<SeqStretch> segs;
    float cur = from;
    bool soft = true;
    for (auto b : merged) {
      if (b.first > cur) segs.push_back({cur, b.first, soft, false});
      cur = std::max(cur, b.second);
      soft = false;
    }
    if (to > cur) segs.push_back({cur, to, soft, true});
    return segs;
  }
  bool shareSeq(std::vector<SeqStretch>& segs, const SeqLimits& lim, int holds, int tapBeats, std::string& why) {
    const float lmin = lim.lmin, lmax = lim.lmax, gmin = lim.gmin, gmax = lim.gmax;
    // Share the holds, then the taps, by length; then move taps until every stretch can be laid out.
    float total = 0;
    for (auto& s : segs) total += s.e - s.s;
    auto share = [&](int count, bool isHold) {
      std::vector<double> want(segs.size());
      int given = 0;
      for (size_t i = 0; i < segs.size(); ++i) {
        want[i] = count * (segs[i].e - segs[i].s) / total;
        int w = static_cast<int>(std::floor(want[i]));
        (isHold ? segs[i].holds : segs[i].taps) += w;
        given += w;
      }
      std::vector<size_t> order(segs.size());
      std::iota(order.begin(), order.end(), 0);
      std::sort(order.begin(), order.end(),
                [&](size_t x, size_t y) { return want[x] - std::floor(want[x]) > want[y] - std::floor(want[y]); });
      for (size_t i = 0; given < count; ++i, ++given)
        (isHold ? segs[order[i % order.size()]].holds : segs[order[i % order.size()]].taps)++;
    };
    share(holds, true);
    share(tapBeats, false);
    auto bounds = [&](const SeqStretch& s, int h, int t) {
      int items = h + t;
      int gaps = items + 1 - (s.softS ? 1 : 0) - (s.softE ? 1 : 0);
      double lo = std::max(gaps, 0) * gmin + h * lmin;
      double hi = (items + 1) * gmax + h * lmax;
      if (items == 0 && (s.softS || s.softE)) hi = 1e9;
      return std::make_pair(lo, hi);
    };
    for (int round = 0; round < 4000; ++round) {
      long bad = -1;
      int dir = 0;
      for (size_t i = 0; i < segs.size() && bad < 0; ++i) {
        auto [lo, hi] = bounds(segs[i], segs[i].holds, segs[i].taps);
        double len = segs[i].e - segs[i].s;
        if (len > hi) bad = static_cast<long>(i), dir = 1;
        if (len < lo) bad = static_cast<long>(i), dir = -1;
      }
      if (bad < 0) break;
      SeqStretch& s = segs[static_cast<size_t>(bad)];
      // Move a tap (or, failing that, a hold) to or from the stretch with the most room.
      long best = -1;
      double bestRoom = -1e9;
      bool moveHold = false;
      for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (size_t i = 0; i < segs.size(); ++i) {
          if (static_cast<long>(i) == bad) continue;
          SeqStretch& x = segs[i];
          int dh = pass, dt = 1 - pass;
          if (dir > 0 && (pass ? x.holds : x.taps) == 0) continue;
          auto [lo, hi] = bounds(x, x.holds - dir * dh, x.taps - dir * dt);
          double len = x.e - x.s;
          if (len < lo || len > hi) continue;
          double room = dir > 0 ? len - lo : hi - len;
          if (room > bestRoom) bestRoom = room, best = static_cast<long>(i), moveHold = pass == 1;
        }
      if (best < 0) return why = "the stretch " + text(s.s) + " to " + text(s.e) + " cannot be laid out", false;
      SeqStretch& x = segs[static_cast<size_t>(best)];
      if (moveHold)
        x.holds -= dir, s.holds += dir;
      else
        x.taps -= dir, s.taps += dir;
    }
    return true;
  }
  bool layOutSeq(const std::vector<SeqStretch>& segs, const SeqLimits& lim, std::vector<std::pair<float, float>>& items,
                 std::string& why) {
    const float lmin = lim.lmin, lmax = lim.lmax, gmin = lim.gmin, gmax = lim.gmax;
    // Lay out each stretch: items in a random order, gaps and lengths drawn, then fitted to its length.
    for (const auto& s : segs) {
      int n = s.holds + s.taps;
      if (n == 0) continue;
      std::vector<char> hold(static_cast<size_t>(n), 0);
      for (int i = 0; i < s.holds; ++i) hold[static_cast<size_t>(i)] = 1;
      for (size_t i = hold.size(); i > 1; --i)
        std::swap(hold[i - 1], hold[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      std::vector<double> gap(static_cast<size_t>(n) + 1), len(static_cast<size_t>(n), 0);
      std::vector<double> gLo(gap.size(), gmin), gHi(gap.size(), gmax);
      if (s.softS) gLo.front() = 0;
      if (s.softE) gLo.back() = 0, gHi.back() = std::max<double>(gmax, s.e - s.s);
      for (size_t i = 0; i < gap.size(); ++i) gap[i] = gLo[i] + rng_.unit() * (gHi[i] - gLo[i]);
      if (s.softS) gap.front() = gLo.front() + rng_.unit() * 0.5 * (gmax - 0);
      if (s.softE) gap.back() = rng_.unit() * gmax * 0.5;
      for (size_t i = 0; i < len.size(); ++i)
        if (hold[i]) len[i] = lmin + rng_.unit() * (lmax - lmin);
      // Fit: spread the difference over what can still give or take, in proportion to that room.
      double want = s.e - s.s;
      for (int it = 0; it < 8; ++it) {
        double sum = std::accumulate(gap.begin(), gap.end(), 0.0) + std::accumulate(len.begin(), len.end(), 0.0);
        double diff = want - sum;
        if (std::fabs(diff) < 1e-6) break;
        double room = 0;
        for (size_t i = 0; i < gap.size(); ++i) room += diff > 0 ? gHi[i] - gap[i] : gap[i] - gLo[i];
        for (size_t i = 0; i < len.size(); ++i)
          if (hold[i]) room += diff > 0 ? lmax - len[i] : len[i] - lmin;
        if (room <= 1e-9) return why = "the stretch " + text(s.s) + " to " + text(s.e) + " does not fit", false;
        double k = std::min(1.0, std::fabs(diff) / room) * (diff > 0 ? 1 : -1);
        for (size_t i = 0; i < gap.size(); ++i) gap[i] += k * (diff > 0 ? gHi[i] - gap[i] : gap[i] - gLo[i]);
        for (size_t i = 0; i < len.size(); ++i)
          if (hold[i]) len[i] += k * (diff > 0 ? lmax - len[i] : len[i] - lmin);
      }
      double t = s.s;
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        t += gap[i];
        items.push_back({static_cast<float>(t), static_cast<float>(t + len[i])});
        t += len[i];
      }
    }
    return true;
  }
  // Each time snapped to a free row, in order.
  bool snapSeq(const std::vector<std::pair<float, float>>& items, const std::vector<bool>& isChord,
               const SeqLimits& lim, float from, float to, std::string& why) {
    const float lmin = lim.lmin, lmax = lim.lmax;
    // Snap each time to a free row, in order.
    auto rowsHere = rowsBetween(from, to);
    std::set<float> taken = noteBeats(), holdB = holdBeats();
    float last = from - 1e-3f;
    for (size_t i = 0; i < items.size(); ++i) {
      bool hold = items[i].second != items[i].first;
      float limit = i + 1 < items.size() ? items[i + 1].first : to + 1e-3f;
      auto snap = [&](float target, float lo, float hi) -> std::optional<float> {
        std::optional<float> best;
        for (float r : rowsHere) {
          if (r <= lo || r >= hi || taken.count(r) || holdB.count(r) || insideAnyHold(r)) continue;
          if (!best || std::fabs(r - target) < std::fabs(*best - target)) best = r;
        }
        return best;
      };
      auto head = snap(items[i].first, last, hold ? std::min(items[i].second, limit - lmin) : limit);
      if (!head) return why = "no free row near " + text(items[i].first), false;
      if (!hold) {
        addTap(*head, isChord[i]);
        taken.insert(*head);
        last = *head;
        continue;
      }
      // The end on the row nearest its time that keeps the hold's length within bounds, else the nearest.
      std::optional<float> end;
      for (float r : rowsHere)
        if (r > *head && r < limit && r - *head >= lmin && r - *head <= lmax && !taken.count(r) && !holdB.count(r) &&
            !insideAnyHold(r) && (!end || std::fabs(r - items[i].second) < std::fabs(*end - items[i].second)))
          end = r;
      if (!end) return why = "no free row for a hold end near " + text(items[i].second), false;
      Note n;
      n.beat = *head;
      n.kind = 'B';
      n.end = *end;
      notes_.push_back(n);
      taken.insert(*head);
      holdB.insert(*head);
      holdB.insert(*end);
      last = *end;
    }
    return true;
  }

  // Notes spread evenly over the free rows of from..to.
  bool fill(const FactLine& p, std::string& why) {
    const auto& a = p.args;
    if (a.size() < 3) return why = "fill needs a stretch and a count", false;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    int notes = intOf(a[2]);
    Options o(a, 3, {{"chords", 1}, {"inside", 1}, {"join", 1}, {"avoid", 1}});
    int chords = static_cast<int>(o.f("chords", 0, 0)), inside = static_cast<int>(o.f("inside", 0, 0)),
        join = static_cast<int>(o.f("join", 0, 0));
    // "upto": the stretch holds that many notes once filled, counting those already there.
    if (o.flags.count("upto"))
      notes -= static_cast<int>(
          std::count_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.beat >= from && n.beat <= to; }));
    if (notes < 0) return why = "more notes than \"" + p.text + "\" allows", false;
    std::set<float> taken = noteBeats(), holdB = holdBeats();
    // "avoid <set>": the beats of another set count as taken.
    if (auto it = o.values.find("avoid"); it != o.values.end() && !it->second.empty()) {
      auto other = built_.find(it->second[0]);
      if (other == built_.end()) return why = "fill: " + it->second[0] + " is not built before", false;
      for (const auto& c : other->second) taken.insert(c.beat);
    }
    std::vector<float> out, in;
    for (float r : rowsBetween(from, to)) {
      if (patterned_.count(measureOf(r))) continue;
      if (freeForTap(r, taken, holdB, false)) out.push_back(r);
      if (freeForTap(r, taken, holdB, true)) in.push_back(r);
    }
    int beats = notes - chords - join;
    // Taps that join a single tap already there, making a chord, spread over those taps.
    if (join > 0) {
      std::map<float, int> count;
      for (const auto& n : notes_) ++count[n.beat];
      std::vector<float> singles;
      for (const auto& n : notes_)
        if (n.kind == 'N' && count[n.beat] == 1 && n.beat >= from && n.beat <= to) singles.push_back(n.beat);
      std::sort(singles.begin(), singles.end());
      if (join > static_cast<int>(singles.size())) return why = "too few taps to join for \"" + p.text + "\"", false;
      double slot = static_cast<double>(singles.size()) / join;
      std::set<size_t> picked;
      for (int j = 0; j < join; ++j) {
        size_t i = static_cast<size_t>(std::clamp((j + 0.2 + 0.6 * rng_.unit()) * slot, 0.0, singles.size() - 1.0));
        while (picked.count(i)) i = (i + 1) % singles.size();
        picked.insert(i);
      }
      for (size_t i : picked) addTap(singles[i], false);
    }
    // The time the notes spread over: the stretch outside the holds, or inside them.
    auto spans = [&](bool inHolds) {
      std::vector<std::pair<float, float>> holds, out;
      for (const auto& n : notes_)
        if (n.kind == 'B' && n.end > from && n.beat < to)
          holds.push_back({std::max(n.beat, from), std::min(n.end, to)});
      std::sort(holds.begin(), holds.end());
      if (inHolds) return holds;
      float cur = from;
      for (auto [h, e] : holds) {
        if (h > cur) out.push_back({cur, h});
        cur = std::max(cur, e);
      }
      if (to > cur) out.push_back({cur, to});
      return out;
    };
    // Even in that time: each note aims at its share of it (a little jittered) and takes the free row nearest
    // to that, leaving enough rows for the notes after it.
    auto pick = [&](const std::vector<float>& c, int n, bool inHolds, std::vector<float>& got) {
      if (n > static_cast<int>(c.size())) return false;
      if (n == 0) return true;
      auto sp = spans(inHolds);
      double total = 0;
      for (auto [x, y] : sp) total += y - x;
      auto at = [&](double t) {
        for (auto [x, y] : sp) {
          if (t <= y - x) return x + t;
          t -= y - x;
        }
        return static_cast<double>(to);
      };
      // A note on an end of the stretch stands a whole step from the first note; an open end, half a step.
      double lead = taken.count(from) ? 1 : 0.5, trail = taken.count(to) ? 1 : 0.5;
      double step = total / (n - 1 + lead + trail);
      long prev = -1;
      for (int i = 0; i < n; ++i) {
        double target = at((i + lead) * step + (rng_.unit() - 0.5) * 0.6 * step);
        long last = static_cast<long>(c.size()) - (n - i), best = prev + 1;
        for (long j = prev + 1; j <= last; ++j)
          if (std::fabs(c[static_cast<size_t>(j)] - target) < std::fabs(c[static_cast<size_t>(best)] - target))
            best = j;
        got.push_back(c[static_cast<size_t>(best)]);
        prev = best;
      }
      return true;
    };
    std::vector<float> got;
    if (!pick(out, beats - inside, false, got) || !pick(in, inside, true, got))
      return why = "too few free rows for \"" + p.text + "\"", false;
    std::sort(got.begin(), got.end());
    // Chords spread evenly among the notes too.
    std::set<size_t> chordAt;
    for (int j = 0; j < chords && !got.empty(); ++j) {
      double slot = static_cast<double>(got.size()) / chords;
      size_t i = static_cast<size_t>(std::clamp((j + 0.2 + 0.6 * rng_.unit()) * slot, 0.0, got.size() - 1.0));
      while (chordAt.count(i)) i = (i + 1) % got.size();
      chordAt.insert(i);
    }
    for (size_t i = 0; i < got.size(); ++i) addTap(got[i], chordAt.count(i) > 0);
    return true;
  }

  // New taps in the gaps between the note beats of another set over from..to: `beats` of them, so that `one`
  // of the gaps end with exactly one note beat of this set inside, and (as far as rows allow) no stretch of a
  // gap without a note or a running hold lasts more than `pause` beats.
  bool gapfill(const FactLine& p, std::string& why) {
    const auto& a = p.args;
    if (a.size() < 5) return why = "gapfill needs a stretch, a set and two counts", false;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    auto other = built_.find(a[2]);
    if (other == built_.end()) return why = "gapfill: " + a[2] + " is not built before", false;
    int beats = intOf(a[3]), one = intOf(a[4]);
    Options o(a, 5, {{"pause", 1}, {"chords", 1}, {"skip", 1}});
    float pmax = o.f("pause", 0, 1e9f);
    int chords = static_cast<int>(o.f("chords", 0, 0));
    // "skip <from>:<to>": a stretch that takes no tap.
    std::vector<std::pair<float, float>> skip;
    for (size_t i = 5; i + 1 < a.size(); ++i)
      if (a[i] == "skip") {
        auto c = a[i + 1].find(':');
        skip.push_back({beatOf(a[i + 1].substr(0, c)), beatOf(c == std::string::npos ? "" : a[i + 1].substr(c + 1))});
      }
    std::vector<float> gb;
    for (const auto& c : other->second)
      if (c.kind != 'E' && c.beat >= from && c.beat <= to && (gb.empty() || gb.back() != c.beat)) gb.push_back(c.beat);
    std::sort(gb.begin(), gb.end());
    gb.erase(std::unique(gb.begin(), gb.end()), gb.end());
    if (gb.size() < 2) return why = "gapfill: no gaps", false;
    std::set<float> taken = noteBeats(), holdB = holdBeats();
    struct Gap {
      float s = 0, e = 0;
      int have = 0, need = 0, add = 0;
      std::vector<float> rows;
      std::vector<std::pair<float, float>> open;  // uncovered stretches
    };
    std::vector<Gap> gaps;
    for (size_t i = 1; i < gb.size(); ++i) {
      Gap g;
      g.s = gb[i - 1];
      g.e = gb[i];
      for (float b : taken)
        if (b > g.s && b < g.e) ++g.have;
      for (float r : rowsBetween(g.s, g.e))
        if (r > g.s && r < g.e && freeForTap(r, taken, holdB, false) &&
            std::none_of(skip.begin(), skip.end(), [&](auto k) { return r >= k.first && r <= k.second; }))
          g.rows.push_back(r);
      // What the holds and the notes already there leave uncovered between the two beats.
      std::vector<std::pair<float, float>> cover;
      for (const auto& n : notes_)
        if (n.kind == 'B' && n.end > g.s && n.beat < g.e) cover.push_back({n.beat, n.end});
      for (float b : taken)
        if (b > g.s && b < g.e) cover.push_back({b, b});
      std::sort(cover.begin(), cover.end());
      float cur = g.s;
      for (auto [h, e] : cover) {
        if (h > cur) g.open.push_back({cur, h});
        cur = std::max(cur, e);
      }
      if (g.e > cur) g.open.push_back({cur, g.e});
      for (auto [x, y] : g.open) g.need += std::max(0, static_cast<int>(std::ceil((y - x) / pmax - 1e-6)) - 1);
      gaps.push_back(g);
    }
    // Which gaps end with exactly one: those that need one anyway first, then empty ones with a free row.
    std::vector<size_t> cheap, empty;
    for (size_t i = 0; i < gaps.size(); ++i) {
      const Gap& g = gaps[i];
      if (g.have + g.need == 1 && static_cast<int>(g.rows.size()) >= g.need) cheap.push_back(i);
      if (g.have + g.need == 0 && !g.rows.empty()) empty.push_back(i);
    }
    shuffle(cheap);
    shuffle(empty);
    // A gap that cannot take the second tap "not one" would need ends with one: those come first.
    std::stable_partition(cheap.begin(), cheap.end(),
                          [&](size_t i) { return static_cast<int>(gaps[i].rows.size()) < 2 - gaps[i].have; });
    std::vector<char> isOne(gaps.size(), 0);
    int chosen = 0;
    for (size_t i : cheap)
      if (chosen < one) isOne[i] = 1, ++chosen;
    for (size_t i : empty)
      if (chosen < one) isOne[i] = 1, ++chosen;
    if (chosen < one) return why = "gapfill: only " + std::to_string(chosen) + " gaps can hold one", false;
    int total = 0;
    for (size_t i = 0; i < gaps.size(); ++i) {
      Gap& g = gaps[i];
      g.add = isOne[i] ? 1 - g.have : g.need;
      if (!isOne[i] && g.have + g.add == 1) ++g.add;  // two, not one
      if (g.add > static_cast<int>(g.rows.size()))
        return why = "gapfill: too few rows between " + text(g.s) + " and " + text(g.e), false;
      total += g.add;
    }
    // Spread what is left over the gaps that do not end with one: a gap of two or more takes one more, an
    // empty gap two.
    std::vector<size_t> more(gaps.size());
    std::iota(more.begin(), more.end(), 0);
    for (int round = 0; total < beats && round < 50; ++round) {
      shuffle(more);
      for (size_t i : more) {
        Gap& g = gaps[i];
        if (isOne[i] || total >= beats) continue;
        int step = g.have + g.add == 0 ? 2 : 1;
        if (total + step > beats || g.add + step > static_cast<int>(g.rows.size())) continue;
        g.add += step;
        total += step;
      }
    }
    if (total != beats)
      return why = "gapfill: " + std::to_string(total) + " beats, not " + std::to_string(beats), false;
    // Each gap's taps go to its uncovered stretches, the longest share first, evenly within each, on free rows.
    std::vector<float> added;
    for (auto& g : gaps) {
      std::vector<int> in(g.open.size(), 0);
      for (int k = 0; k < g.add; ++k) {
        size_t best = 0;
        for (size_t q = 1; q < g.open.size(); ++q)
          if ((g.open[q].second - g.open[q].first) / (in[q] + 1) >
              (g.open[best].second - g.open[best].first) / (in[best] + 1))
            best = q;
        ++in[best];
      }
      for (size_t q = 0; q < g.open.size(); ++q) {
        auto [x, y] = g.open[q];
        std::vector<float> rows;
        for (float r : g.rows)
          if (r > x && r < y && std::find(added.begin(), added.end(), r) == added.end()) rows.push_back(r);
        long prev = -1;
        for (int k = 0; k < in[q]; ++k) {
          double target = x + (y - x) * (k + 1) / (in[q] + 1.0) + (rng_.unit() - 0.5) * 0.4 * (y - x) / (in[q] + 1.0);
          long last = static_cast<long>(rows.size()) - (in[q] - k), best = prev + 1;
          if (best > last) return why = "gapfill: too few rows between " + text(x) + " and " + text(y), false;
          for (long j = prev + 1; j <= last; ++j)
            if (std::fabs(rows[static_cast<size_t>(j)] - target) < std::fabs(rows[static_cast<size_t>(best)] - target))
              best = j;
          added.push_back(rows[static_cast<size_t>(best)]);
          prev = best;
        }
      }
    }
    std::vector<size_t> order(added.size());
    std::iota(order.begin(), order.end(), 0);
    shuffle(order);
    std::set<size_t> chordAt(order.begin(), order.begin() + std::min<long>(chords, static_cast<long>(order.size())));
    for (size_t i = 0; i < added.size(); ++i) addTap(added[i], chordAt.count(i) > 0);
    return true;
  }

  // Taps from..to one after another at steps of a pattern ("5,3": five rows of the measure, then three), each
  // on the first free row from there; a beat of another set named by "avoid" counts as taken.
  bool stepfill(const FactLine& p, std::string& why) {
    const auto& a = p.args;
    if (a.size() < 3) return why = "stepfill needs a stretch and a pattern", false;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    std::vector<int> steps;
    for (size_t q = 0; q <= a[2].size();) {
      size_t c = std::min(a[2].find(',', q), a[2].size());
      steps.push_back(intOf(a[2].substr(q, c - q)));
      q = c + 1;
    }
    if (steps.empty() || std::any_of(steps.begin(), steps.end(), [](int x) { return x < 1; }))
      return why = "stepfill: a bad pattern in \"" + p.text + "\"", false;
    std::set<float> taken = noteBeats(), holdB = holdBeats();
    Options o(a, 3, {{"avoid", 1}, {"chords", 1}, {"n", 1}});
    if (auto it = o.values.find("avoid"); it != o.values.end() && !it->second.empty()) {
      auto other = built_.find(it->second[0]);
      if (other == built_.end()) return why = "stepfill: " + it->second[0] + " is not built before", false;
      for (const auto& c : other->second) taken.insert(c.beat);
    }
    int chords = static_cast<int>(o.f("chords", 0, 0));
    std::vector<float> rows = rowsBetween(from, to), got;
    // The taps the pattern lays: the first on the first free row from `from`, unless a note stands there already
    // to step from.
    auto lay = [&](const std::vector<int>& pattern) {
      std::vector<float> out;
      std::set<float> busy = taken;
      bool first = !busy.count(from);
      float cursor = from;
      size_t i = 0;
      for (;;) {
        int m = measureOf(cursor);
        auto r = rows_.find(m);
        float slot = r == rows_.end() ? 0.25f : 4.0f / (m == 0 ? r->second : r->second + 1);
        float target = first ? from : cursor + static_cast<float>(pattern[i % pattern.size()]) * slot - 1e-4f;
        auto it = std::lower_bound(rows.begin(), rows.end(), target);
        while (it != rows.end() && !freeForTap(*it, busy, holdB, false)) ++it;
        if (it == rows.end() || *it > to) break;
        out.push_back(*it);
        busy.insert(*it);
        cursor = *it;
        if (!first) ++i;
        first = false;
      }
      return out;
    };
    got = lay(steps);
    // "fit": the pattern's last step grows as far as the taps it lays still reach n, so few are left out.
    auto n = o.values.find("n");
    if (o.flags.count("fit") && n != o.values.end() && !n->second.empty())
      for (int last = steps.back() + 1; last <= 9; ++last) {
        std::vector<int> wider = steps;
        wider.back() = last;
        auto more = lay(wider);
        if (static_cast<int>(more.size()) < intOf(n->second[0])) break;
        got = more;
      }
    // "n <count>": as many taps, the ones over taken out evenly along the stretch.
    if (n != o.values.end() && !n->second.empty()) {
      size_t want = static_cast<size_t>(intOf(n->second[0]));
      if (want > got.size())
        return why = "stepfill: " + std::to_string(got.size()) + " taps, fewer than " + n->second[0], false;
      size_t drop = got.size() - want;
      std::vector<float> kept;
      for (size_t j = 0, d = 0; j < got.size(); ++j) {
        // The d-th tap to go is the one at (d + 0.5) / drop of the way along.
        if (d < drop && j == static_cast<size_t>((d + 0.5) * static_cast<double>(got.size()) / drop)) {
          ++d;
          continue;
        }
        kept.push_back(got[j]);
      }
      got = kept;
    }
    std::set<size_t> chordAt;
    for (int j = 0; j < chords && !got.empty(); ++j)
      chordAt.insert(static_cast<size_t>((j + 0.5) * static_cast<double>(got.size()) / chords));
    for (size_t j = 0; j < got.size(); ++j) addTap(got[j], chordAt.count(j) > 0);
    return true;
  }

  // Turns taps of from..to into hold heads, each with a number of taps under it.
  bool overlay(const FactLine& p, std::string& why) {
    const auto& a = p.args;
    if (a.size() < 3) return why = "overlay needs a stretch and a count", false;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    int holds = intOf(a[2]);
    Options o(a, 3, {{"len", 2}, {"under", 3}});
    float lmin = o.f("len", 0, 0.5f), lmax = o.f("len", 1, 4.0f);
    int total = static_cast<int>(o.f("under", 0, 0)), umin = static_cast<int>(o.f("under", 1, 0)),
        umax = static_cast<int>(o.f("under", 2, 0));
    // Taps under each hold: umin..umax, summing to total.
    std::vector<int> under(static_cast<size_t>(holds), umin);
    int left = total - umin * holds;
    if (left < 0 || left > (umax - umin) * holds) return why = "under counts cannot sum for \"" + p.text + "\"", false;
    while (left > 0) {
      size_t i = static_cast<size_t>(rng_.below(holds));
      if (under[i] < umax) ++under[i], --left;
    }
    // Single taps of the stretch that are free to become heads.
    std::map<float, std::vector<size_t>> at;
    for (size_t i = 0; i < notes_.size(); ++i) at[notes_[i].beat].push_back(i);
    std::vector<float> beats;
    for (auto& [b, v] : at) beats.push_back(b);
    std::set<float> holdB = holdBeats();
    std::vector<size_t> cand;
    for (size_t i = 0; i < beats.size(); ++i) {
      float b = beats[i];
      if (b < from || b > to || at[b].size() != 1) continue;
      const Note& n = notes_[at[b][0]];
      if (n.kind != 'N' || n.fixed || n.kept || holdB.count(b) || insideAnyHold(b)) continue;
      cand.push_back(i);
    }
    // Spread the heads: one in each of `holds` equal parts of the candidates, then find the end.
    std::vector<float> rowsHere = rowsBetween(from, to + lmax);
    size_t done = 0;
    double part = static_cast<double>(cand.size()) / std::max(1, holds);
    for (int h = 0; h < holds; ++h) {
      bool placed = false;
      size_t lo = static_cast<size_t>(h * part), hi = static_cast<size_t>((h + 1) * part);
      // Its own part of the stretch first, then anywhere in it.
      std::vector<size_t> tries, rest;
      for (size_t c = 0; c < cand.size(); ++c) (c >= lo && c < hi ? tries : rest).push_back(cand[c]);
      shuffle(tries);
      shuffle(rest);
      tries.insert(tries.end(), rest.begin(), rest.end());
      for (size_t bi : tries) {
        float b = beats[bi];
        if (insideAnyHold(b) || holdB.count(b)) continue;
        // The end lies after the next `under[h]` taps (a chord counts its notes) and before the note after.
        int u = under[static_cast<size_t>(h)], taps = 0;
        size_t q = bi;
        bool clear = true;
        while (clear && taps < u && ++q < beats.size())
          for (size_t j : at[beats[q]]) {
            clear = clear && notes_[j].kind == 'N' && !notes_[j].fixed && !holdB.count(beats[q]);
            ++taps;
          }
        if (!clear || taps != u || q >= beats.size()) continue;
        float after = beats[q];
        if (u == 0) after = b;
        float before = q + 1 < beats.size() ? beats[q + 1] : to + lmax;
        std::vector<float> ends;
        for (float r : rowsHere)
          if (r > after && r < before && r - b >= lmin && r - b <= lmax && !holdB.count(r) && !insideAnyHold(r))
            ends.push_back(r);
        if (ends.empty()) continue;
        float e = ends[static_cast<size_t>(rng_.below(static_cast<int>(ends.size())))];
        Note& n = notes_[at[b][0]];
        n.kind = 'B';
        n.end = e;
        holdB.insert(b);
        holdB.insert(e);
        placed = true;
        ++done;
        break;
      }
      if (!placed) return why = "hold " + std::to_string(h + 1) + " of \"" + p.text + "\" found no place", false;
    }
    return done == static_cast<size_t>(holds) || (why = "holds left over", false);
  }

  // ---- lanes ----
  bool blocked(size_t i, int lane) const {
    const Note& x = notes_[i];
    if (x.notLanes.find(static_cast<char>('0' + lane)) != std::string::npos) return true;
    float from = x.beat, to = x.kind == 'B' ? x.end : x.beat;
    for (size_t j = 0; j < notes_.size(); ++j) {
      if (j == i || notes_[j].lane != lane) continue;
      const Note& y = notes_[j];
      if (y.beat == x.beat) return true;
      float yEnd = y.kind == 'B' ? y.end : y.beat;
      // A call on the lane while a hold of the lane runs; a note may stand on the beat where the hold ends.
      if (y.kind == 'B' && x.beat > y.beat && x.beat < y.end) return true;
      if (x.kind == 'B' && y.beat > from && y.beat < to) return true;
      if (x.kind == 'B' && y.kind == 'B' && y.beat < from && yEnd >= from) return true;
      if (x.kind == 'B' && y.beat == to) return true;
      // "plan lanegap <beats>": no two calls on one lane closer than that, so a finger can lift between them.
      if (laneGap_ > 0 && (std::fabs(y.beat - to) < laneGap_ || std::fabs(yEnd - from) < laneGap_ ||
                           std::fabs(y.beat - from) < laneGap_ || std::fabs(yEnd - to) < laneGap_))
        return true;
    }
    return false;
  }
  float laneGap_ = fs_.planned("lanegap") ? beatOf(fs_.planned("lanegap")->args.at(0)) : 0;
  int pickLane(size_t i, int* quota) {
    int total = 0;
    for (int l = 1; l <= 4; ++l)
      if (quota[l] > 0 && !blocked(i, l)) total += quota[l];
    if (total == 0) return 0;
    int r = rng_.below(total);
    for (int l = 1; l <= 4; ++l)
      if (quota[l] > 0 && !blocked(i, l)) {
        if (r < quota[l]) return l;
        r -= quota[l];
      }
    return 0;
  }

  // Chord lane items "14:3", for the chords of a stretch.
  struct ChordPlan {
    float from, to;
    std::vector<std::string> pool;
    bool alternate = false;
  };

  // Deals the lanes stretch by stretch as the plan gives them: holds first, then alternations, runs and the
  // chord sets of each stretch, then the single notes (in order where runs or stretch counts are planned).
  bool dealLanesByPlan(std::string& why) {
    std::sort(notes_.begin(), notes_.end(),
              [](const Note& x, const Note& y) { return x.beat != y.beat ? x.beat < y.beat : x.lane < y.lane; });
    int tapLeft[5], headLeft[5];
    for (int l = 1; l <= 4; ++l) tapLeft[l] = tapQ_[l], headLeft[l] = headQ_[l];
    for (const auto& n : notes_)
      if (n.lane) --(n.kind == 'B' ? headLeft : tapLeft)[n.lane];
    for (int l = 1; l <= 4; ++l)
      if (tapLeft[l] < 0 || headLeft[l] < 0)
        return why = "the named notes exceed the counts of lane " + std::to_string(l), false;
    // Holds first: they keep a lane busy for a while; a stretch may give its holds' lanes in order.
    if (!holdLanes(headLeft, why) || !dealHolds(headLeft, why) || !dealAlternations(tapLeft, headLeft, why) ||
        !plannedRuns(tapLeft, why) || !dealChords(tapLeft, headLeft, why))
      return false;
    // Single notes in beat order where runs are limited or stretches count their lanes.
    if (fs_.planned("runs") || fs_.planned("lanes")) return dealInOrder(tapLeft, why);
    return dealSingles(tapLeft, headLeft, why);
  }
  // Single notes, in a random order, each lane as likely as its count left.
  bool dealSingles(int* tapLeft, int* headLeft, std::string& why) {
    std::vector<size_t> order;
    for (size_t i = 0; i < notes_.size(); ++i)
      if (!notes_[i].lane) order.push_back(i);
    shuffle(order);
    for (size_t i : order) {
      int* left = notes_[i].kind == 'B' ? headLeft : tapLeft;
      int l = pickLane(i, left);
      if (!l && !swapFor(i, left, l)) return why = "no lane left for the note at " + text(notes_[i].beat), false;
      notes_[i].lane = l;
      --left[l];
    }
    return true;
  }
  bool dealHolds(int* headLeft, std::string& why) {
    std::vector<size_t> order;
    for (size_t i = 0; i < notes_.size(); ++i)
      if (!notes_[i].lane && notes_[i].kind == 'B') order.push_back(i);
    shuffle(order);
    for (size_t i : order) {
      int l = pickLane(i, headLeft);
      if (!l) return why = "no lane for the hold at " + text(notes_[i].beat), false;
      notes_[i].lane = l;
      --headLeft[l];
    }
    return true;
  }
  // Alternating stretches.
  bool dealAlternations(int* tapLeft, int* headLeft, std::string& why) {
    for (const auto& p : fs_.plan) {
      if (p.key != "alt" || p.args.size() < 4) continue;
      float from = beatOf(p.args[0]), to = beatOf(p.args[1]);
      int lanes[2] = {intOf(p.args[2]), intOf(p.args[3])};
      int k = 0;
      std::map<float, int> count;
      for (const auto& n : notes_) ++count[n.beat];
      for (size_t i = 0; i < notes_.size(); ++i) {
        Note& n = notes_[i];
        if (n.beat < from || n.beat > to || count[n.beat] > 1) continue;
        int want = lanes[k++ % 2];
        if (n.lane && n.lane != want) return why = "the alternation of " + p.text + " meets a named note", false;
        if (n.lane) continue;
        int* left = n.kind == 'B' ? headLeft : tapLeft;
        if (left[want] <= 0 || blocked(i, want))
          return why = "lane " + std::to_string(want) + " is not free at " + text(n.beat), false;
        n.lane = want;
        --left[want];
      }
    }
    return true;
  }
  // The chord sets of the stretches the plan names, and of the set's whole less theirs.
  std::vector<ChordPlan> chordPlans(ChordPlan& global) const {
    std::vector<ChordPlan> plans;
    for (const auto& p : fs_.plan)
      if (p.key == "chordsets" && p.args.size() >= 3) {
        ChordPlan c{beatOf(p.args[0]), beatOf(p.args[1]), {}, false};
        for (size_t i = 2; i < p.args.size(); ++i) {
          if (p.args[i] == "alt") {
            c.alternate = true;
            continue;
          }
          auto colon = p.args[i].find(':');
          for (int k = 0; k < intOf(p.args[i].substr(colon + 1)); ++k) c.pool.push_back(p.args[i].substr(0, colon));
        }
        plans.push_back(c);
      }
    if (const FactLine* f = fs_.fact("chordsets"))
      for (const auto& item : f->args) {
        auto colon = item.find(':');
        std::string lanes = item.substr(0, colon);
        if (lanes.find('+') != std::string::npos) continue;
        for (int k = 0; k < intOf(item.substr(colon + 1)); ++k) global.pool.push_back(lanes);
      }
    // What the stretches plan comes out of the set's whole.
    for (const auto& c : plans)
      for (const auto& lanes : c.pool) {
        auto it = std::find(global.pool.begin(), global.pool.end(), lanes);
        if (it != global.pool.end()) global.pool.erase(it);
      }
    return plans;
  }
  // Chords: those whose lanes are all named use up their share first; then each pool is dealt.
  bool dealChords(int* tapLeft, int* headLeft, std::string& why) {
    ChordPlan global{kNone, kNone, {}, false};
    std::vector<ChordPlan> plans = chordPlans(global);
    std::map<float, std::vector<size_t>> at;
    for (size_t i = 0; i < notes_.size(); ++i) at[notes_[i].beat].push_back(i);
    auto lanesOf = [&](const std::vector<size_t>& v) {
      std::string s;
      std::vector<int> l;
      for (size_t i : v) l.push_back(notes_[i].lane);
      std::sort(l.begin(), l.end());
      for (int x : l) s += static_cast<char>('0' + x);
      return s;
    };
    auto take = [](std::vector<std::string>& pool, const std::string& s) {
      auto it = std::find_if(pool.begin(), pool.end(), [&](const std::string& e) {
        return ("|" + e + "|").find("|" + s + "|") != std::string::npos;
      });
      if (it == pool.end()) return false;
      pool.erase(it);
      return true;
    };
    // Chords whose lanes are all named use up their share first.
    for (auto& [b, v] : at) {
      if (v.size() < 2) continue;
      if (std::any_of(v.begin(), v.end(), [&](size_t i) { return notes_[i].lane == 0; })) continue;
      std::string s = lanesOf(v);
      auto c = std::find_if(plans.begin(), plans.end(), [&](const ChordPlan& x) { return b >= x.from && b <= x.to; });
      take(c != plans.end() ? c->pool : global.pool, s);
    }
    for (auto& c : plans) shuffleStrings(c.pool);
    shuffleStrings(global.pool);
    matchChords(plans, global, at, tapLeft, headLeft);
    return dealChordsInTurn(plans, global, at, tapLeft, headLeft, why);
  }
  void matchChords(std::vector<ChordPlan>& plans, ChordPlan& global, std::map<float, std::vector<size_t>>& at,
                   int* tapLeft, int* headLeft) {
    // Chords of a pool that does not alternate: lanes matched to chords all at once (a chord may take an entry
    // of the pool whose lanes hold its named ones and are free), so that no chord is left without lanes.
    for (ChordPlan* c : [&] {
           std::vector<ChordPlan*> all{&global};
           for (auto& x : plans)
             if (!x.alternate) all.push_back(&x);
           return all;
         }()) {
      std::vector<float> chords;
      for (auto& [b, v] : at) {
        if (v.size() < 2 || std::none_of(v.begin(), v.end(), [&](size_t i) { return notes_[i].lane == 0; })) continue;
        ChordPlan* home = &global;
        for (auto& x : plans)
          if (b >= x.from && b <= x.to) home = &x;
        if (home == c) chords.push_back(b);
      }
      std::vector<std::vector<size_t>> fits(chords.size());
      for (size_t k = 0; k < chords.size(); ++k)
        for (size_t e = 0; e < c->pool.size(); ++e)
          if (c->pool[e].size() == at[chords[k]].size() &&
              dealChord(at[chords[k]], c->pool[e], tapLeft, headLeft, false))
            fits[k].push_back(e);
      std::vector<long> owner(c->pool.size(), -1);
      std::vector<size_t> order(chords.size());
      std::iota(order.begin(), order.end(), 0);
      shuffle(order);
      std::function<bool(size_t, std::vector<bool>&)> claim = [&](size_t k, std::vector<bool>& seen) {
        for (size_t e : fits[k]) {
          if (seen[e]) continue;
          seen[e] = true;
          if (owner[e] < 0 || claim(static_cast<size_t>(owner[e]), seen)) {
            owner[e] = static_cast<long>(k);
            return true;
          }
        }
        return false;
      };
      for (size_t k : order) {
        std::vector<bool> seen(c->pool.size(), false);
        claim(k, seen);
      }
      std::vector<size_t> used;
      for (size_t e = 0; e < c->pool.size(); ++e)
        if (owner[e] >= 0 && dealChord(at[chords[static_cast<size_t>(owner[e])]], c->pool[e], tapLeft, headLeft))
          used.push_back(e);
      std::sort(used.rbegin(), used.rend());
      for (size_t e : used) c->pool.erase(c->pool.begin() + static_cast<long>(e));
    }
  }
  // The chords still open take their pool's entries in beat order (an alternating pool avoids the entry just
  // taken); where no lanes are stated at all, any free lanes.
  bool dealChordsInTurn(std::vector<ChordPlan>& plans, ChordPlan& global, std::map<float, std::vector<size_t>>& at,
                        int* tapLeft, int* headLeft, std::string& why) {
    std::string prevSet;
    for (auto& [b, v] : at) {
      if (v.size() < 2 || std::none_of(v.begin(), v.end(), [&](size_t i) { return notes_[i].lane == 0; })) continue;
      ChordPlan* c = &global;
      for (auto& x : plans)
        if (b >= x.from && b <= x.to) c = &x;
      bool done = false;
      for (size_t pi = 0; pi < c->pool.size() && !done; ++pi) {
        std::string s = c->pool[pi];
        if (c->alternate && s == prevSet &&
            std::any_of(c->pool.begin(), c->pool.end(), [&](const std::string& x) { return x != prevSet; }))
          continue;
        if (!dealChord(v, s, tapLeft, headLeft)) continue;
        prevSet = s;
        c->pool.erase(c->pool.begin() + static_cast<long>(pi));
        done = true;
      }
      if (!done && c == &global && global.pool.empty() && !fs_.fact("chordsets")) {
        // No lanes stated: any free lanes.
        for (size_t i : v) {
          if (notes_[i].lane) continue;
          int l = pickLane(i, notes_[i].kind == 'B' ? headLeft : tapLeft);
          if (!l) return why = "no lanes for the chord at " + text(b), false;
          notes_[i].lane = l;
          --(notes_[i].kind == 'B' ? headLeft : tapLeft)[l];
        }
        done = true;
      }
      if (!done) return why = "no chord lanes left for the chord at " + text(b), false;
    }
    return true;
  }
  // "plan holdlanes <from> <to> <lane>...": the holds from..to, in order of their heads, take these lanes.
  bool holdLanes(int* headLeft, std::string& why) {
    for (const auto& p : fs_.plan) {
      if (p.key != "holdlanes" || p.args.size() < 3) continue;
      float from = beatOf(p.args[0]), to = beatOf(p.args[1]);
      std::vector<size_t> in;
      for (size_t i = 0; i < notes_.size(); ++i)
        if (notes_[i].kind == 'B' && notes_[i].beat >= from && notes_[i].beat <= to) in.push_back(i);
      if (in.size() != p.args.size() - 2)
        return why = std::to_string(in.size()) + " holds for \"" + p.text + "\"", false;
      for (size_t j = 0; j < in.size(); ++j) {
        Note& n = notes_[in[j]];
        int want = intOf(p.args[j + 2]);
        if (n.lane) {
          if (n.lane != want) return why = "\"" + p.text + "\" meets a named hold at " + text(n.beat), false;
          continue;
        }
        if (headLeft[want] <= 0 || blocked(in[j], want))
          return why = "lane " + std::to_string(want) + " is not free for the hold at " + text(n.beat), false;
        n.lane = want;
        --headLeft[want];
      }
    }
    return true;
  }

  // The note beats in order, each with its notes, for runs of single notes.
  struct Groups {
    std::vector<float> beats;
    std::vector<std::vector<size_t>> notes;
  };
  Groups groups() const {
    Groups g;
    for (size_t i = 0; i < notes_.size(); ++i) {
      if (g.beats.empty() || g.beats.back() != notes_[i].beat)
        g.beats.push_back(notes_[i].beat), g.notes.emplace_back();
      g.notes.back().push_back(i);
    }
    return g;
  }
  // The lane of a single note's beat, 0 for a chord or a note still to deal.
  int singleLane(const Groups& g, long j) const {
    if (j < 0 || j >= static_cast<long>(g.beats.size()) || g.notes[static_cast<size_t>(j)].size() != 1) return 0;
    return notes_[g.notes[static_cast<size_t>(j)][0]].lane;
  }
  // The longest run through beat j, on one lane and alternating between two, were its note on `lane`.
  std::pair<long, long> runsThrough(const Groups& g, long j, int lane) const {
    auto at = [&](long x) { return x == j ? lane : singleLane(g, x); };
    long left = 0, right = 0;
    while (at(j - left - 1) == lane) ++left;
    while (at(j + right + 1) == lane) ++right;
    long same = left + right + 1;
    auto alt = [&](long dir) {
      long n = 0;
      for (long x = j + dir; at(x) != 0 && at(x) != at(x - dir) && (n == 0 || at(x) == at(x - 2 * dir)); x += dir) ++n;
      return n;
    };
    long l = alt(-1), r = alt(1);
    long both = l > 0 && r > 0 && at(j - 1) == at(j + 1) ? l + r + 1 : std::max(l, r) + 1;
    return {same, both};
  }

  // "plan sameruns <from> <to> <n> <len> [<lane>...]" and "plan altruns <from> <to> <n> <len> [<lanes>...]":
  // n runs of len single notes still to deal, on one lane or alternating between two ("23"), the lanes
  // given in turn or drawn by the counts left; each run stands apart from what lies around it.
  bool plannedRuns(int* tapLeft, std::string& why) {
    for (const auto& p : fs_.plan) {
      if ((p.key != "sameruns" && p.key != "altruns") || p.args.size() < 4) continue;
      bool alt = p.key == "altruns";
      float from = beatOf(p.args[0]), to = beatOf(p.args[1]);
      int n = intOf(p.args[2]), len = intOf(p.args[3]);
      Groups g = groups();
      std::vector<long> starts;
      for (long j = 0; j + len <= static_cast<long>(g.beats.size()); ++j)
        if (g.beats[static_cast<size_t>(j)] >= from && g.beats[static_cast<size_t>(j + len - 1)] <= to)
          starts.push_back(j);
      std::vector<size_t> order(starts.size());
      std::iota(order.begin(), order.end(), 0);
      shuffle(order);
      int made = 0;
      for (size_t oi : order) {
        if (made == n) break;
        long j0 = starts[oi];
        bool free = true;
        for (long j = j0 - 1; j <= j0 + len && free; ++j) {
          if (j < 0 || j >= static_cast<long>(g.beats.size())) continue;
          const auto& v = g.notes[static_cast<size_t>(j)];
          bool inside = j >= j0 && j < j0 + len;
          if (inside && (v.size() != 1 || notes_[v[0]].lane || notes_[v[0]].kind != 'N')) free = false;
        }
        if (!free) continue;
        // Lanes: the ones given in turn, else drawn by the counts left.
        size_t given = p.args.size() - 4;
        std::string lanes = given ? p.args[4 + static_cast<size_t>(made) % given] : "";
        if (lanes.empty()) {
          int a = pickLaneBy(tapLeft, 0), b = alt ? pickLaneBy(tapLeft, a) : a;
          if (!a || !b) continue;
          lanes = std::string(1, static_cast<char>('0' + a)) + static_cast<char>('0' + b);
        }
        if (lanes.size() == 1) lanes += lanes;
        if (rng_.below(2) && alt) std::swap(lanes[0], lanes[1]);
        int want[2] = {lanes[0] - '0', lanes[1] - '0'};
        int need[5] = {};
        for (int q = 0; q < len; ++q) ++need[want[q % 2]];
        bool ok = true;
        for (int l = 1; l <= 4; ++l) ok = ok && tapLeft[l] >= need[l];
        for (long q = 0; q < len && ok; ++q) ok = !blocked(g.notes[static_cast<size_t>(j0 + q)][0], want[q % 2]);
        if (!ok) continue;
        for (long q = 0; q < len; ++q) notes_[g.notes[static_cast<size_t>(j0 + q)][0]].lane = want[q % 2];
        // The run must not join what lies around it.
        auto [same, both] = runsThrough(g, j0, want[0]);
        auto [same2, both2] = runsThrough(g, j0 + len - 1, want[(len - 1) % 2]);
        bool apart = alt ? std::max(both, both2) == len && std::max(same, same2) < 3 : std::max(same, same2) == len;
        if (!apart) {
          for (long q = 0; q < len; ++q) notes_[g.notes[static_cast<size_t>(j0 + q)][0]].lane = 0;
          continue;
        }
        for (int l = 1; l <= 4; ++l) tapLeft[l] -= need[l];
        ++made;
      }
      if (made < n) return why = std::to_string(n - made) + " runs of \"" + p.text + "\" found no place", false;
    }
    return true;
  }
  int pickLaneBy(const int* left, int not_) {
    int total = 0;
    for (int l = 1; l <= 4; ++l)
      if (l != not_) total += std::max(left[l], 0);
    if (total == 0) return 0;
    int r = rng_.below(total);
    for (int l = 1; l <= 4; ++l) {
      if (l == not_ || left[l] <= 0) continue;
      if (r < left[l]) return l;
      r -= left[l];
    }
    return 0;
  }

  // Singles in beat order. "plan runs <same> <alt>": no new run of `same` notes on one lane nor of `alt`
  // notes alternating between two; "plan lanes <from> <to> <l1> <l2> <l3> <l4>": the notes of that stretch
  // per lane. Each lane is as likely as its count left in the note's stretch.
  bool dealInOrder(int* tapLeft, std::string& why) {
    long maxSame = 1 << 20, maxAlt = 1 << 20;
    if (auto r = fs_.planned("runs"); r && r->args.size() >= 2) maxSame = intOf(r->args[0]), maxAlt = intOf(r->args[1]);
    struct Region {
      float from, to;
      int left[5];
    };
    std::vector<Region> regions;
    for (const auto& p : fs_.plan)
      if (p.key == "lanes" && p.args.size() == 6) {
        Region r{beatOf(p.args[0]), beatOf(p.args[1]), {}};
        for (int l = 1; l <= 4; ++l) r.left[l] = intOf(p.args[static_cast<size_t>(l + 1)]);
        regions.push_back(r);
      }
    auto regionOf = [&](float b) -> Region* {
      for (auto& r : regions)
        if (b >= r.from && b <= r.to) return &r;
      return nullptr;
    };
    int outside[5];
    for (int l = 1; l <= 4; ++l) outside[l] = tapLeft[l];
    for (const auto& n : notes_) {
      Region* r = regionOf(n.beat);
      if (r && n.lane) --r->left[n.lane];
    }
    for (auto& r : regions)
      for (int l = 1; l <= 4; ++l) {
        if (r.left[l] < 0)
          return why = "the stretch from " + text(r.from) + " has too many notes on lane " + std::to_string(l), false;
        outside[l] -= r.left[l];
        if (outside[l] < 0) return why = "the stretches ask more of lane " + std::to_string(l) + " than is left", false;
      }
    Groups g = groups();
    for (size_t j = 0; j < g.beats.size(); ++j)
      for (size_t i : g.notes[j]) {
        if (notes_[i].lane) continue;
        Region* r = regionOf(notes_[i].beat);
        int* pool = r ? r->left : outside;
        int total = 0, weight[5] = {};
        for (int l = 1; l <= 4; ++l) {
          if (pool[l] <= 0 || blocked(i, l)) continue;
          if (g.notes[j].size() == 1) {
            auto [same, alt] = runsThrough(g, static_cast<long>(j), l);
            if (same >= maxSame || alt >= maxAlt) continue;
          }
          weight[l] = pool[l];
          total += pool[l];
        }
        if (total == 0) return why = "no lane left for the note at " + text(notes_[i].beat), false;
        int pick = rng_.below(total), l = 1;
        while (pick >= weight[l]) pick -= weight[l++];
        notes_[i].lane = l;
        --pool[l];
        --tapLeft[l];
      }
    return true;
  }

  void shuffleStrings(std::vector<std::string>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  }
  // Lanes for a chord from one pool entry: its lanes ("14"), or one of several ("14|23").
  bool dealChord(const std::vector<size_t>& v, const std::string& entry, int* tapLeft, int* headLeft,
                 bool apply = true) {
    for (size_t p = 0; p <= entry.size();) {
      size_t bar = std::min(entry.find('|', p), entry.size());
      if (dealChordLanes(v, entry.substr(p, bar - p), tapLeft, headLeft, apply)) return true;
      p = bar + 1;
    }
    return false;
  }
  bool dealChordLanes(const std::vector<size_t>& v, const std::string& lanes, int* tapLeft, int* headLeft, bool apply) {
    if (lanes.size() != v.size()) return false;
    std::vector<int> want;
    for (char ch : lanes) want.push_back(ch - '0');
    for (size_t i : v)
      if (notes_[i].lane) {
        auto it = std::find(want.begin(), want.end(), notes_[i].lane);
        if (it == want.end()) return false;
        want.erase(it);
      }
    std::vector<size_t> free;
    for (size_t i : v)
      if (!notes_[i].lane) free.push_back(i);
    std::sort(want.begin(), want.end());
    do {
      bool ok = true;
      for (size_t q = 0; q < free.size() && ok; ++q) {
        int* left = notes_[free[q]].kind == 'B' ? headLeft : tapLeft;
        ok = left[want[q]] > 0 && !blocked(free[q], want[q]);
      }
      if (!ok) continue;
      for (size_t q = 0; q < free.size() && apply; ++q) {
        notes_[free[q]].lane = want[q];
        --(notes_[free[q]].kind == 'B' ? headLeft : tapLeft)[want[q]];
      }
      return true;
    } while (std::next_permutation(want.begin(), want.end()));
    return false;
  }
  // A note that finds no lane takes one from a dealt single note of its kind, which moves to a lane left.
  bool swapFor(size_t i, int* left, int& lane) {
    std::map<float, int> count;
    for (const auto& n : notes_) ++count[n.beat];
    std::vector<size_t> order(notes_.size());
    std::iota(order.begin(), order.end(), 0);
    shuffle(order);
    for (size_t j : order) {
      Note& y = notes_[j];
      if (j == i || !y.lane || y.fixed || y.kept || y.kind != notes_[i].kind || count[y.beat] > 1) continue;
      int m = y.lane;
      if (blocked(i, m)) continue;
      for (int l = 1; l <= 4; ++l) {
        if (left[l] <= 0 || l == m) continue;
        y.lane = 0;
        bool ok = !blocked(j, l);
        y.lane = m;
        if (!ok) continue;
        y.lane = l;
        --left[l];
        ++left[m];
        lane = m;
        return true;
      }
    }
    return false;
  }

  // ---- the result ----
  void emit(std::vector<DerivedCall>& out) const {
    struct C {
      char kind;
      int lane;
      float beat;
    };
    std::vector<C> calls;
    for (const auto& n : notes_) {
      calls.push_back({n.kind, n.lane, n.beat});
      if (n.kind == 'B') calls.push_back({'E', n.lane, n.end});
    }
    // Rising lanes on one beat; on one lane an end before a new note.
    std::stable_sort(calls.begin(), calls.end(), [](const C& x, const C& y) {
      if (x.beat != y.beat) return x.beat < y.beat;
      if (x.lane != y.lane) return x.lane < y.lane;
      return x.kind == 'E' && y.kind != 'E';
    });
    out.clear();
    for (const auto& c : calls) out.push_back({c.kind, c.lane, c.beat});
  }

  bool verify(const std::vector<DerivedCall>& out, std::string& why) const {
    auto toCalls = [](const std::vector<DerivedCall>& v) {
      std::vector<ChartChecker::Call> calls;
      int line = 2;  // after the heading comment
      for (const auto& c : v) calls.push_back({c.kind, c.lane, c.beat, text(c.beat), line++});
      return calls;
    };
    std::map<std::string, std::vector<ChartChecker::Call>> sets;
    for (const auto& [name, v] : built_) sets[name] = toCalls(v);
    sets[fs_.name] = toCalls(out);
    ChartChecker::Song song{sheet_.bpm, sheet_.offset, sheet_.length};
    auto rules = ChartChecker::checkRules(sets[fs_.name], &song);
    if (!rules.empty()) return why = rules.front(), false;
    // A draft keeps to the rules alone, for chartcheck to list every fact it misses.
    if (fs_.planned("draft")) return true;
    // This set's facts, but those about a set not built yet; and the facts of the sets built before that are
    // about this one, which it can still break.
    auto about = [&](const FactLine& f) -> std::string {
      std::vector<std::string> args = f.args;
      std::string key = f.key;
      while ((key == "in" && args.size() > 2) || (key == "nolane4" && !args.empty())) {
        size_t skip = key == "in" ? 2 : 0;
        key = args[skip];
        args.erase(args.begin(), args.begin() + static_cast<long>(skip) + 1);
      }
      return !args.empty() && sheet_.find(args[0]) ? args[0] : "";
    };
    FactSheet one = sheet_;
    one.sets.clear();
    FactSet mine{fs_.name, {}, {}};
    for (const auto& f : fs_.facts)
      if (std::string other = about(f); other.empty() || sets.count(other)) mine.facts.push_back(f);
    one.sets.push_back(mine);
    for (const auto& earlier : sheet_.sets) {
      if (earlier.name == fs_.name || !built_.count(earlier.name)) continue;
      FactSet back{earlier.name, {}, {}};
      for (const auto& f : earlier.facts)
        if (about(f) == fs_.name) back.facts.push_back(f);
      if (!back.facts.empty()) one.sets.push_back(back);
    }
    auto facts = ChartChecker::checkFacts(one, sets);
    if (!facts.empty()) return why = facts.front(), false;
    return true;
  }
};

}  // namespace

bool composeSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
                uint64_t seed, std::vector<DerivedCall>& out, std::string& why) {
  return Composer(sheet, fs, built, seed).run(out, why);
}
