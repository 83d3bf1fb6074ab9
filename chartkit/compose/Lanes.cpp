// The lanes, dealt by the plan stretch by stretch: holds, alternations, runs, chord sets, single notes.
#include "chartkit/compose/Composer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

namespace chartcompose {

// ---- lanes ----
bool Composer::blocked(size_t i, int lane) const {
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

int Composer::pickLane(size_t i, int* quota) {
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

// Deals the lanes stretch by stretch as the plan gives them: holds first, then alternations, runs and the
// chord sets of each stretch, then the single notes (in order where runs or stretch counts are planned).
bool Composer::dealLanesByPlan(std::string& why) {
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
bool Composer::dealSingles(int* tapLeft, int* headLeft, std::string& why) {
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

bool Composer::dealHolds(int* headLeft, std::string& why) {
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
bool Composer::dealAlternations(int* tapLeft, int* headLeft, std::string& why) {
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
std::vector<Composer::ChordPlan> Composer::chordPlans(ChordPlan& global) const {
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
bool Composer::dealChords(int* tapLeft, int* headLeft, std::string& why) {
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

void Composer::matchChords(std::vector<ChordPlan>& plans, ChordPlan& global, std::map<float, std::vector<size_t>>& at,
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
        if (c->pool[e].size() == at[chords[k]].size() && dealChord(at[chords[k]], c->pool[e], tapLeft, headLeft, false))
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
bool Composer::dealChordsInTurn(std::vector<ChordPlan>& plans, ChordPlan& global,
                                std::map<float, std::vector<size_t>>& at, int* tapLeft, int* headLeft,
                                std::string& why) {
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
bool Composer::holdLanes(int* headLeft, std::string& why) {
  for (const auto& p : fs_.plan) {
    if (p.key != "holdlanes" || p.args.size() < 3) continue;
    float from = beatOf(p.args[0]), to = beatOf(p.args[1]);
    std::vector<size_t> in;
    for (size_t i = 0; i < notes_.size(); ++i)
      if (notes_[i].kind == 'B' && notes_[i].beat >= from && notes_[i].beat <= to) in.push_back(i);
    if (in.size() != p.args.size() - 2) return why = std::to_string(in.size()) + " holds for \"" + p.text + "\"", false;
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

Composer::Groups Composer::groups() const {
  Groups g;
  for (size_t i = 0; i < notes_.size(); ++i) {
    if (g.beats.empty() || g.beats.back() != notes_[i].beat) g.beats.push_back(notes_[i].beat), g.notes.emplace_back();
    g.notes.back().push_back(i);
  }
  return g;
}

// The lane of a single note's beat, 0 for a chord or a note still to deal.
int Composer::singleLane(const Groups& g, long j) const {
  if (j < 0 || j >= static_cast<long>(g.beats.size()) || g.notes[static_cast<size_t>(j)].size() != 1) return 0;
  return notes_[g.notes[static_cast<size_t>(j)][0]].lane;
}

// The longest run through beat j, on one lane and alternating between two, were its note on `lane`.
std::pair<long, long> Composer::runsThrough(const Groups& g, long j, int lane) const {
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
bool Composer::plannedRuns(int* tapLeft, std::string& why) {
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

int Composer::pickLaneBy(const int* left, int not_) {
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
bool Composer::dealInOrder(int* tapLeft, std::string& why) {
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

void Composer::shuffleStrings(std::vector<std::string>& v) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
}

// Lanes for a chord from one pool entry: its lanes ("14"), or one of several ("14|23").
bool Composer::dealChord(const std::vector<size_t>& v, const std::string& entry, int* tapLeft, int* headLeft,
                         bool apply) {
  for (size_t p = 0; p <= entry.size();) {
    size_t bar = std::min(entry.find('|', p), entry.size());
    if (dealChordLanes(v, entry.substr(p, bar - p), tapLeft, headLeft, apply)) return true;
    p = bar + 1;
  }
  return false;
}

bool Composer::dealChordLanes(const std::vector<size_t>& v, const std::string& lanes, int* tapLeft, int* headLeft,
                              bool apply) {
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
bool Composer::swapFor(size_t i, int* left, int& lane) {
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

}  // namespace chartcompose
