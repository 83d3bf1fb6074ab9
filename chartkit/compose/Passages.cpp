// The passages the plan lays out: seq, fill, overlay, pattern, gapfill and stepfill.
#include "chartkit/compose/Composer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

namespace chartcompose {

// ---- laying out ----
std::set<float> Composer::noteBeats() const {
  std::set<float> s;
  for (const auto& n : notes_) s.insert(n.beat);
  return s;
}

std::set<float> Composer::holdBeats() const {
  std::set<float> s;
  for (const auto& n : notes_)
    if (n.kind == 'B') s.insert(n.beat), s.insert(n.end);
  return s;
}

bool Composer::freeForTap(float b, const std::set<float>& notes, const std::set<float>& holds, bool inside) const {
  return !notes.count(b) && !holds.count(b) && insideAnyHold(b) == inside;
}

bool Composer::place(std::string& why) {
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

bool Composer::pattern(const FactLine& p, std::string& why) {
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

void Composer::addTap(float b, bool chord) {
  Note n;
  n.beat = b;
  notes_.push_back(n);
  if (chord) notes_.push_back(n);
}

// Taps and holds one after another over from..to, around what is already there.
bool Composer::seq(const FactLine& p, std::string& why) {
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
std::vector<SeqStretch> Composer::seqStretches(float from, float to) const {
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

bool Composer::shareSeq(std::vector<SeqStretch>& segs, const SeqLimits& lim, int holds, int tapBeats,
                        std::string& why) {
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

bool Composer::layOutSeq(const std::vector<SeqStretch>& segs, const SeqLimits& lim,
                         std::vector<std::pair<float, float>>& items, std::string& why) {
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
bool Composer::snapSeq(const std::vector<std::pair<float, float>>& items, const std::vector<bool>& isChord,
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
bool Composer::fill(const FactLine& p, std::string& why) {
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
      if (n.kind == 'B' && n.end > from && n.beat < to) holds.push_back({std::max(n.beat, from), std::min(n.end, to)});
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
        if (std::fabs(c[static_cast<size_t>(j)] - target) < std::fabs(c[static_cast<size_t>(best)] - target)) best = j;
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
bool Composer::gapfill(const FactLine& p, std::string& why) {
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
  if (total != beats) return why = "gapfill: " + std::to_string(total) + " beats, not " + std::to_string(beats), false;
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
bool Composer::stepfill(const FactLine& p, std::string& why) {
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
bool Composer::overlay(const FactLine& p, std::string& why) {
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

}  // namespace chartcompose
