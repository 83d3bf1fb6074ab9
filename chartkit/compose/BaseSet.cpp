// The counts per lane, and the set this one starts from with the plan's changes to it: calls dropped, moved,
// removed, regridded, relaned, thinned and nudged.
#include "chartkit/compose/Composer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

namespace chartcompose {

// ---- quotas ----
bool Composer::readQuotas(std::string& why) {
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
bool Composer::takeBase(std::string& why) {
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
std::vector<size_t> Composer::keptIn(float from, float to, bool tapsOnly) {
  std::map<float, int> count;
  for (const auto& n : notes_) ++count[n.beat];
  std::vector<size_t> v;
  for (size_t i = 0; i < notes_.size(); ++i)
    if (notes_[i].kept && !notes_[i].fixed && notes_[i].beat >= from && notes_[i].beat <= to &&
        (!tapsOnly || (notes_[i].kind == 'N' && count[notes_[i].beat] == 1)))
      v.push_back(i);
  return v;
}

void Composer::shuffle(std::vector<size_t>& v) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
}

bool Composer::occupied(int lane, float beat, size_t self) const {
  for (size_t i = 0; i < notes_.size(); ++i) {
    if (i == self) continue;
    const Note& n = notes_[i];
    if (n.beat == beat && (lane == 0 || n.lane == lane)) return true;
    if (n.kind == 'B' && n.lane == lane && beat > n.beat && beat <= n.end) return true;
  }
  return false;
}

bool Composer::baseOps(std::string& why) {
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

bool Composer::laneBusy(int lane, float from, float to, size_t self) const {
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
bool Composer::regrid(float from, float to, int n, const std::string& mode, std::string& why) {
  for (int m = measureOf(from); m <= measureOf(to); ++m)
    if (!regridMeasure(m, n, mode, false))
      return why = "two calls meet on one row in measure " + std::to_string(m), false;
  return true;
}

// Regrids measures of from..to, in a drawn order, until `target` taps have moved in all (or, "atmost", as
// near as whole measures come below it): only measures that hold taps of the base set alone and no call
// the sheet names.
bool Composer::regridCount(float from, float to, int n, const std::string& mode, int target, bool atMost,
                           std::string& why) {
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

bool Composer::regridMeasure(int m, int n, const std::string& mode, bool keepChords) {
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
bool Composer::thin(float from, float to, int keep, int one, std::string& why) {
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
bool Composer::nudge(float from, float to, int n, float tol, std::string& why) {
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

bool Composer::insideAnyHold(float b) const {
  return std::any_of(notes_.begin(), notes_.end(),
                     [&](const Note& n) { return n.kind == 'B' && b > n.beat && b < n.end; });
}

}  // namespace chartcompose
