// The counts that must hold within stretches of beats, and the calls still to come dealt to stretches so that
// every count holds at once.
#include "chartkit/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace chartlayout {

// ---- counts within stretches ----
bool Layout::holdQuotas(std::string& why) {
  // Where two holds are in progress together no note falls, so each note inside counts once.
  for (size_t i = 0; i < holds_.size(); ++i)
    for (size_t j = i + 1; j < holds_.size(); ++j) {
      const HoldPlan& x = holds_[i];
      const HoldPlan& y = holds_[j];
      float lo = std::max(x.head, y.head), hi = std::min(x.end, y.end);
      if (lo < hi) zone(lo, hi, true, 0, "where two holds overlap at " + text(lo));
    }
  // What the facts say of the notes within holds.
  // A count the facts leave open ("-") is the plan's.
  const FactLine* hi = fact("holdinside");
  if (!hi || std::find(hi->args.begin(), hi->args.end(), "-") != hi->args.end()) hi = plan("inside");
  long fixedIn = 0;
  std::vector<HoldPlan*> open;
  for (auto& h : holds_) {
    if (h.quota >= 0) continue;
    open.push_back(&h);
  }
  auto heldNotes = [&](const HoldPlan& h) {
    long n = 0;
    for (auto it = noteCount_.upper_bound(h.head); it != noteCount_.end() && it->first < h.end; ++it) n += it->second;
    return n;
  };
  if (hi && hi->args.size() == 4) {
    long with = intOf(hi->args[0]), lo = intOf(hi->args[1]), most = intOf(hi->args[2]), total = intOf(hi->args[3]);
    // How many holds may hold exactly so many notes ("holdswith"), less the named ones.
    std::map<long, long> exact;
    eachLine("holdswith", false, [&](const FactLine& f) {
      if (f.args.size() == 2) exact[intOf(f.args[0])] = intOf(f.args[1]);
    });
    bool haveLo = false, haveMost = false;
    for (auto& h : holds_)
      if (h.quota > 0) {
        --with, total -= h.quota;
        haveLo = haveLo || h.quota == lo;
        haveMost = haveMost || h.quota == most;
        if (exact.count(h.quota)) --exact[h.quota];
      }
    auto allowed = [&](long v) { return !exact.count(v) || exact[v] > 0; };
    for (size_t i = open.size(); i > 1; --i)
      std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    // Holds with notes inside already take notes; then the longest of the others; the rest none.
    std::stable_sort(open.begin(), open.end(), [&](HoldPlan* x, HoldPlan* y) {
      bool hx = heldNotes(*x) > 0, hy = heldNotes(*y) > 0;
      if (hx != hy) return hx;
      return x->end - x->head > y->end - y->head;
    });
    if (with < 0 || with > static_cast<long>(open.size()) ||
        (with < static_cast<long>(open.size()) && heldNotes(*open[static_cast<size_t>(with)]) > 0))
      return (why = "holds with notes inside out of reach", false);
    std::vector<long> q, cap;
    for (long i = 0; i < with; ++i) {
      HoldPlan& h = *open[static_cast<size_t>(i)];
      long base = std::max({lo, heldNotes(h), floorIn(h)});
      q.push_back(base);
      cap.push_back(std::min(most, heldNotes(h) + roomIn(h)));
      if (base > cap.back()) return (why = "a hold cannot take its notes", false);
    }
    auto take = [&](long v) {
      if (exact.count(v)) --exact[v];
    };
    long rest = total;
    for (long v : q) rest -= v;
    // The fewest and the most, where no named hold has them yet.
    if (!haveMost && !q.empty()) {
      size_t best = 0;
      for (size_t i = 0; i < q.size(); ++i)
        if (cap[i] > cap[best]) best = i;
      if (cap[best] < most) return (why = "no hold takes the most notes", false);
      rest -= most - q[best];
      q[best] = most;
    }
    (void)haveLo;
    for (int guard = 0; rest > 0 && guard < 200000; ++guard) {
      size_t i = static_cast<size_t>(rng_.below(static_cast<int>(q.size())));
      if (q[i] < cap[i] && q[i] + 1 <= most && allowed(q[i] + 1) && (q[i] + 1 < most || haveMost || q[i] + 1 == most))
        ++q[i], --rest;
    }
    if (rest != 0) return (why = "notes inside holds out of reach", false);
    for (long v : q) take(v);
    for (auto& [v, n] : exact)
      if (n < 0) return (why = "too many holds of " + std::to_string(v) + " notes inside", false);
    bool lowSeen = haveLo || with == 0 || std::find(q.begin(), q.end(), lo) != q.end();
    if (!lowSeen) return (why = "no hold takes the fewest notes", false);
    for (size_t i = 0; i < open.size(); ++i) open[i]->quota = i < q.size() ? static_cast<int>(q[i]) : 0;
  } else if (auto t = fact("inside"); t || fact("insidetaps")) {
    long total = t ? intOf(t->args.at(0)) : factInt("insidetaps") + factInt("insideheads", 0);
    for (auto& h : holds_) {
      if (h.quota >= 0) total -= h.quota;
      fixedIn += 0;
    }
    // Spread over the open holds by their lengths, at least the notes that already lie inside.
    double len = 0;
    for (auto* h : open) len += h->end - h->head;
    std::vector<long> q;
    long sum = 0;
    for (auto* h : open) {
      long base = std::max(heldNotes(*h), floorIn(*h));
      q.push_back(base);
      sum += base;
    }
    long rest = total - sum;
    if (rest < 0) return (why = "more notes lie inside holds than the count", false);
    std::vector<long> rooms;
    for (auto* h : open) rooms.push_back(heldNotes(*h) + roomIn(*h));
    for (int guard = 0; rest > 0 && guard < 1000000; ++guard) {
      double r = rng_.unit() * len;
      for (size_t i = 0; i < open.size(); ++i) {
        r -= open[i]->end - open[i]->head;
        if (r <= 0) {
          if (q[i] < rooms[i]) ++q[i], --rest;
          break;
        }
      }
    }
    if (rest != 0) return (why = "notes inside holds out of reach", false);
    for (size_t i = 0; i < open.size(); ++i) open[i]->quota = static_cast<int>(q[i]);
  }
  // Where the plan leaves the notes inside holds to the last step, no hold gets a count of its own.
  if (plan("insidefree")) return true;
  for (const auto& h : holds_) {
    if (h.quota < 0) continue;
    zone(h.head, h.end, true, h.quota, "inside the hold at " + text(h.head));
    if (endNext_.count(h.head)) zone(h.head, h.end, false, 0, "between head and end at " + text(h.head));
  }
  return true;
}

// Notes that still fit inside a hold: its free rows, spaced, in no silence, within what the counts of calls
// around it leave.
long Layout::roomIn(const HoldPlan& h) const {
  long n = 0;
  float prev = kNone;
  for (int m = std::max(0, measureOf(h.head)); m <= std::min(last_, measureOf(h.end)); ++m) {
    int rows = rows_[static_cast<size_t>(m)];
    if (rows <= 0 || closed_.count(m)) continue;
    for (float b : rowsOf(m, rows))
      if (b > h.head && b < h.end && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) &&
          !inQuiet(b, true) && (prev == kNone || b - prev >= spacing_ * 0.999f))
        ++n, prev = b;
  }
  for (const auto& z : zones_) {
    if (z.notes) continue;
    for (auto [lo, hi] : z.spans)
      if (lo <= h.head && h.end <= hi) {
        long left = z.quota;
        for (float b : callBeats_) left -= z.contains(b) ? 1 : 0;
        n = std::min(n, std::max(0L, left));
      }
  }
  return n;
}

// Notes a hold must take: the calls counted between named calls that lie inside it.
long Layout::floorIn(const HoldPlan& h) const {
  // Measures that lie wholly inside it and need a call.
  long measures = 0;
  for (int m = measureOf(h.head) + 1; m < measureOf(h.end); ++m)
    if (rows_[static_cast<size_t>(m)] > 0 && !closed_.count(m) && !proven(m)) ++measures;
  long n = 0;
  for (const auto& z : zones_) {
    if (z.notes) continue;
    for (auto [lo, hi] : z.spans)
      if (lo >= h.head && hi <= h.end && z.quota > 0) {
        long left = z.quota;
        for (float b : callBeats_) left -= z.contains(b) ? 1 : 0;
        n += std::max(0L, left);
      }
  }
  return std::max(n, measures);
}

bool Layout::makeZones(std::string& why) {
  if (!holdQuotas(why)) return false;
  // New notes within stretches, beyond the notes already there ("plan addin <n> <from>-<to>...").
  eachLine("addin", true, [&](const FactLine& p) {
    if (p.args.size() < 2) return;
    Zone z;
    for (size_t i = 1; i < p.args.size(); ++i) {
      auto [lo, hi] = rangeOf(p.args[i]);
      z.spans.push_back({lo, std::nextafter(hi, kFar)});
    }
    z.fromIncluded = true;
    z.notes = true;
    z.what = p.text;
    // The notes already there from the set this one is made from, besides the new ones (named or not).
    long fromBase = 0;
    for (const auto& f : fixed_)
      if (f.base && f.kind != 'E' && z.contains(f.beat)) ++fromBase;
    z.quota = intOf(p.args[0]) + fromBase;
    zones_.push_back(z);
  });
  // Calls by row count.
  std::vector<std::pair<std::set<int>, long>> classes;
  auto take = [&](const FactLine& l) {
    for (const auto& item : l.args) {
      auto c = item.find(':');
      classes.push_back({rowGroup(item.substr(0, c)), intOf(item.substr(c + 1))});
    }
  };
  eachLine("gridcalls", false, take);
  eachLine("gridcalls", true, take);
  std::set<int> covered;
  for (auto& [g, n] : classes) covered.insert(g.begin(), g.end());
  std::set<int> rest;
  for (int m = 1; m <= last_; ++m)
    if (rows_[static_cast<size_t>(m)] > 0 && !covered.count(rows_[static_cast<size_t>(m)]))
      rest.insert(rows_[static_cast<size_t>(m)]);
  long stated = 0;
  for (auto& [g, n] : classes) stated += n;
  // Measure 0 and the row counts no total names share what is left.
  if (!rest.empty() || rows_[0] > 0) {
    Zone z;
    z.notes = false;
    z.quota = calls_ - stated;
    z.fromIncluded = true;
    z.what = "calls of the other row counts";
    for (int m = 0; m <= last_; ++m)
      if (rows_[static_cast<size_t>(m)] > 0 && (m == 0 || rest.count(rows_[static_cast<size_t>(m)])))
        z.spans.push_back({4.0f * m, 4.0f * m + 4});
    classZones_.push_back(zones_.size());
    zones_.push_back(z);
  } else if (stated != calls_) {
    return (why = "calls by row count do not add up", false);
  }
  for (auto& [g, n] : classes) {
    Zone z;
    z.notes = false;
    z.quota = n;
    z.fromIncluded = true;
    z.what = "calls of row counts";
    for (int m = 1; m <= last_; ++m)
      if (rows_[static_cast<size_t>(m)] > 0 && g.count(rows_[static_cast<size_t>(m)]))
        z.spans.push_back({4.0f * m, 4.0f * m + 4});
    classZones_.push_back(zones_.size());
    zones_.push_back(z);
  }
  return true;
}

// ---- dealing the calls to stretches ----
long Layout::fixedIn(const Zone& z) const {
  long n = 0;
  for (const auto& f : fixed_)
    if ((!z.notes || f.kind != 'E') && z.contains(f.beat)) ++n;
  return n;
}

// A stretch lies in a zone when all of it but perhaps its first beat does (no new call goes there then).
bool Layout::segInZone(const Segment& s, const Zone& z) const {
  for (auto [lo, hi] : z.spans)
    if (lo <= s.lo && s.hi <= hi) return true;
  return false;
}

// Free rows of a stretch, spaced from the notes already there.
std::vector<float> Layout::freeRows(const Segment& s) const {
  std::vector<float> out;
  int n = rows_[static_cast<size_t>(s.m)];
  for (float b : rowsOf(s.m, n)) {
    if (b < s.lo || b >= s.hi || b >= limit_ || callBeats_.count(b) || forbidden_.count(b) || !spacedNote(b)) continue;
    bool in = std::all_of(s.zones.begin(), s.zones.end(), [&](size_t z) { return zones_[z].contains(b); });
    if (in) out.push_back(b);
  }
  return out;
}

long Layout::capacity(const std::vector<float>& rows) const {
  long n = 0;
  float prev = kNone;
  for (float b : rows)
    if (prev == kNone || b - prev >= spacing_ * 0.999f) ++n, prev = b;
  return n;
}

bool Layout::distribute(std::string& why) {
  std::set<float> cuts;
  for (int m = 0; m <= last_ + 1; ++m) cuts.insert(4.0f * m);
  for (const auto& z : zones_)
    for (auto [lo, hi] : z.spans) {
      if (lo > 0 && lo < 4.0f * (last_ + 1)) cuts.insert(lo);
      if (hi > 0 && hi < 4.0f * (last_ + 1)) cuts.insert(hi);
    }
  for (float b : callBeats_) cuts.insert(b);
  std::vector<float> c(cuts.begin(), cuts.end());
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    int m = measureOf(c[i]);
    if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || closed_.count(m)) continue;
    Segment s{m, c[i], c[i + 1], {}, 0, 0, 0, 0};
    for (size_t z = 0; z < zones_.size(); ++z)
      if (segInZone(s, zones_[z])) s.zones.push_back(z);
    bool quiet = false;
    for (size_t z : s.zones) quiet = quiet || zones_[z].quota == 0;
    // Where the plan says where the new notes go, they go nowhere else.
    bool outside =
        std::any_of(zones_.begin(), zones_.end(), [](const Zone& z) { return z.what.rfind("plan addin", 0) == 0; }) &&
        std::none_of(s.zones.begin(), s.zones.end(),
                     [&](size_t z) { return zones_[z].what.rfind("plan addin", 0) == 0; });
    s.cap = quiet || outside ? 0 : capacity(freeRows(s));
    segs_.push_back(s);
  }
  std::vector<long> need(zones_.size());
  for (size_t z = 0; z < zones_.size(); ++z) {
    need[z] = zones_[z].quota - fixedIn(zones_[z]);
    if (need[z] < 0) return (why = "more named calls than \"" + zones_[z].what + "\" allows", false);
  }
  auto room = [&](const Segment& s) {
    if (s.x - s.chords >= s.cap) return false;
    for (size_t z : s.zones)
      if (need[z] <= 0) return false;
    return true;
  };
  auto add = [&](Segment& s) {
    ++s.x;
    for (size_t z : s.zones) --need[z];
  };
  // Measures that no named call proves take a call first.
  for (int m = 0; m <= last_; ++m) {
    if (rows_[static_cast<size_t>(m)] <= 0 || proven(m) || closed_.count(m)) continue;
    std::vector<Segment*> in;
    for (auto& s : segs_)
      if (s.m == m && room(s) && s.cap > 0) in.push_back(&s);
    if (in.empty()) return (why = "measure " + std::to_string(m) + " gets no call", false);
    Segment* p = in[static_cast<size_t>(rng_.below(static_cast<int>(in.size())))];
    add(*p);
    ++p->keep;
  }
  // The tightest zones first: each takes its calls where every zone of a stretch still has room.
  std::vector<size_t> order(zones_.size());
  std::iota(order.begin(), order.end(), 0);
  auto width = [&](size_t z) {
    long w = 0;
    for (const auto& s : segs_)
      if (std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end()) w += s.cap;
    return w;
  };
  std::vector<long> widths(zones_.size());
  for (size_t z = 0; z < zones_.size(); ++z) widths[z] = width(z);
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return widths[x] < widths[y]; });
  // Chords within stretches the facts name take their calls first.
  std::vector<std::pair<std::pair<float, float>, long>> ranges = chordRanges_;
  for (auto& [r, n] : ranges)
    for (auto& [b, c] : noteCount_)
      if (c >= 2 && b >= r.first && b <= r.second) --n;
  for (auto& [r, n] : ranges)
    for (long i = 0; i < n; ++i) {
      std::vector<Segment*> in;
      for (auto& s : segs_)
        if (s.lo >= r.first && s.hi <= r.second + 1e-4f && s.x + 2 <= s.cap * 2 && room(s) && !heldSeg(s) &&
            s.x - s.chords + 1 <= s.cap)
          in.push_back(&s);
      if (in.empty()) {
        std::string d;
        for (auto& s : segs_)
          if (s.lo >= r.first && s.hi <= r.second + 1e-4f)
            d += " [" + text(s.lo) + " x" + std::to_string(s.x) + " c" + std::to_string(s.chords) + " cap" +
                 std::to_string(s.cap) + " room" + std::to_string(room(s)) + "]";
        return (why = "no room for the chords in " + text(r.first) + "-" + text(r.second) + d, false);
      }
      // Spread over the stretch: the fewest chords per beat first.
      Segment* s = nullptr;
      double bestScore = 0;
      for (Segment* c : in) {
        double score = (c->chords + 1) / (c->hi - c->lo + 0.05) * (1 + 0.3 * rng_.unit());
        if (!s || score < bestScore) s = c, bestScore = score;
      }
      add(*s);
      bool open = std::all_of(s->zones.begin(), s->zones.end(), [&](size_t y) { return need[y] > 0; });
      if (!open) {
        std::string d;
        for (size_t z : s->zones) d += " [" + zones_[z].what + " " + std::to_string(need[z]) + "]";
        return (why = "no room for a chord at " + text(s->lo) + d, false);
      }
      add(*s);
      ++s->chords;
    }
  // Then the tightest zones: each takes its calls where every zone of a stretch still has room, the stretch
  // of fewest calls per beat first, so the calls spread evenly.
  for (size_t z : order) {
    while (need[z] > 0) {
      Segment* best = nullptr;
      double bestScore = 0;
      for (auto& s : segs_)
        if (std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end() && room(s)) {
          double score = (s.x + 1) / (s.hi - s.lo + 0.05) * (1 + 0.5 * rng_.unit());
          if (!best || score < bestScore) best = &s, bestScore = score;
        }
      if (!best) {
        // A stretch whose rows are all taken may still double one of them, while chords are left.
        if (chordsLeft() > 0)
          for (auto& s : segs_) {
            if (inChordRange(s)) continue;
            bool in = std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end();
            bool open = std::all_of(s.zones.begin(), s.zones.end(), [&](size_t y) { return need[y] > 0; });
            if (in && open && !heldSeg(s) && s.x - s.chords >= s.chords + 1 && s.cap > 0) {
              double score = (s.x + 1) / (s.hi - s.lo + 0.05) * (1 + 0.5 * rng_.unit());
              if (!best || score < bestScore) best = &s, bestScore = score;
            }
          }
        if (!best) break;  // left to the repair below
        ++best->chords;
      }
      add(*best);
    }
  }
  if (!repair(need, why)) return false;
  // Chords the facts place nowhere in particular double rows anywhere outside holds.
  long chords = chordsLeft();
  std::vector<Segment*> pool;
  for (auto& s : segs_)
    if (!heldSeg(s) && !inChordRange(s)) pool.push_back(&s);
  for (int guard = 0; chords > 0 && guard < 100000; ++guard) {
    if (pool.empty()) break;
    Segment* s = pool[static_cast<size_t>(rng_.below(static_cast<int>(pool.size())))];
    if (s->x - s->chords >= s->chords + 2 && s->x - s->chords - 1 <= s->cap) ++s->chords, --chords;
  }
  if (chords > 0) return (why = "no room for the chords", false);
  for (auto& s : segs_)
    if (s.x - s.chords > s.cap) return (why = "a stretch holds more calls than rows", false);
  return true;
}

// Where the stretches fill up before every count holds: single calls added, taken away or moved from one
// stretch to another, each kept when no count gets further from what it must be.
bool Layout::repair(std::vector<long>& need, std::string& why) {
  auto violation = [&]() {
    long v = 0;
    for (long n : need) v += std::labs(n);
    return v;
  };
  if (violation() == 0) return true;
  std::vector<std::vector<size_t>> in(zones_.size());
  for (size_t i = 0; i < segs_.size(); ++i)
    for (size_t z : segs_[i].zones) in[z].push_back(i);
  auto change = [&](size_t i, long d) {
    long delta = 0;
    for (size_t z : segs_[i].zones) delta += std::labs(need[z] - d) - std::labs(need[z]);
    return delta;
  };
  auto apply = [&](size_t i, long d) {
    segs_[i].x += d;
    for (size_t z : segs_[i].zones) need[z] -= d;
  };
  auto canAdd = [&](size_t i) { return segs_[i].x - segs_[i].chords < segs_[i].cap; };
  auto canTake = [&](size_t i) { return segs_[i].x > segs_[i].keep + 2 * segs_[i].chords; };
  long now = violation();
  for (int it = 0; it < 400000 && now > 0; ++it) {
    size_t z = static_cast<size_t>(rng_.below(static_cast<int>(zones_.size())));
    if (need[z] == 0 || in[z].empty()) continue;
    long d = need[z] > 0 ? 1 : -1;
    size_t a = in[z][static_cast<size_t>(rng_.below(static_cast<int>(in[z].size())))];
    if (d > 0 ? !canAdd(a) : !canTake(a)) continue;
    long delta = change(a, d);
    apply(a, d);
    // Make up at a stretch sharing a zone the change overshot, outside z.
    std::optional<size_t> b;
    for (size_t y : segs_[a].zones) {
      if (y == z || (d > 0 ? need[y] >= 0 : need[y] <= 0) || in[y].empty()) continue;
      size_t c = in[y][static_cast<size_t>(rng_.below(static_cast<int>(in[y].size())))];
      if (std::find(segs_[c].zones.begin(), segs_[c].zones.end(), z) != segs_[c].zones.end()) continue;
      if (d > 0 ? !canTake(c) : !canAdd(c)) continue;
      b = c;
      break;
    }
    if (b) {
      delta += change(*b, -d);
      apply(*b, -d);
    }
    if (delta <= 0 || rng_.unit() < 0.01) {
      now += delta;
      continue;
    }
    if (b) apply(*b, d);
    apply(a, -d);
  }
  if (now == 0) return true;
  std::string d;
  for (size_t z = 0; z < zones_.size(); ++z)
    if (need[z] != 0) {
      long room = 0;
      for (size_t i : in[z]) room += segs_[i].cap - (segs_[i].x - segs_[i].chords);
      d += " [" + zones_[z].what.substr(0, 24) + " " + std::to_string(need[z]) + " room " + std::to_string(room) + "]";
    }
  for (size_t z = 0; z < zones_.size(); ++z)
    if (need[z] != 0) return (why = "the counts of \"" + zones_[z].what + "\" do not come out:" + d, false);
  return false;
}

// Chords still to make: the count the facts give, less those named and those dealt to stretches.
long Layout::chordsLeft() const {
  long chords = chords_ < 0 ? 0 : chords_;
  for (auto& [b, n] : noteCount_)
    if (n >= 2) --chords;
  for (const auto& s : segs_) chords -= s.chords;
  return chords;
}

// Stretches where the facts count the chords take no chord beyond those.
bool Layout::inChordRange(const Segment& s) const {
  for (auto& [r, n] : chordRanges_)
    if (s.hi > r.first && s.lo <= r.second) return true;
  return false;
}

bool Layout::heldSeg(const Segment& s) const {
  for (size_t z : s.zones)
    if (zones_[z].what.rfind("inside the hold", 0) == 0) return true;
  return false;
}

}  // namespace chartlayout
