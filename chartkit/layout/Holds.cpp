// The holds: named ones, pairs begun on one beat, tight pairs, the rest one after another, and the notes each
// is to hold over.
#include "chartkit/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace chartlayout {

// Places the holds, and some fixed taps, by drawing at random among grid rows that pass the
// spacing, silence and range tests. placeNamedHolds has to run before placeHolds, which draws with
// the length bounds it sets and fills up what holds_ still lacks of holdCount_. The placing
// methods share holds_, fixed_, noteCount_ and callBeats_, and enter new calls there so that later
// draws keep clear of them. findEnd, headRows and endRow gather candidate rows, and the small
// const tests rule rows out. A placing step that finds no room returns false with the reason in
// why.
bool Layout::findEnd(HoldPlan& h) {
  float approx = !h.len.empty() ? beatOf(h.len) : beatOf(h.sec) / tpb();
  std::vector<float> ok;
  // The search runs a little past the estimate, since the length may be a rounded figure: for 4
  // beats it looks up to the measure holding head + 4.3. The exact test is matchesAsBeat, in beats
  // or in seconds depending on which was given.
  for (int m = measureOf(h.head); m <= std::min(last_, measureOf(h.head + approx * 1.05f + 0.1f)); ++m) {
    int n = rows_[static_cast<size_t>(m)];
    if (n <= 0) continue;
    for (float b : rowsOf(m, n)) {
      if (b <= h.head || noteCount_.count(b) || b >= limit_) continue;
      float l = b - h.head;
      if (!h.len.empty() ? matchesAsBeat(l, h.len) : matchesAsBeat(l * tpb(), h.sec)) ok.push_back(b);
    }
  }
  if (ok.empty()) return false;
  h.end = ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
  return true;
}

bool Layout::placeNamedHolds(std::string& why) {
  // A '*' on the beat of an 'E' stands for that end and is not counted as a note. noteCount_ has
  // to be filled before any row is drawn, because spacedNote reads nothing else.
  for (const auto& f : fixed_) {
    bool end = f.kind == 'E' || (f.kind == '*' && std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& g) {
                                   return g.beat == f.beat && g.kind == 'E';
                                 }));
    if (!end) noteCount_[f.beat] += 1;
  }
  if (auto l = fact("holdlen")) {
    minLen_ = beatOf(l->args.at(0));
    maxLen_ = beatOf(l->args.at(1));
    // Kept apart from the bounds because endRow takes minLen_ and maxLen_ as exclusive: a freely
    // drawn hold stays strictly between them, and only an exact draw can reach the two named
    // lengths.
    extremes_ = {minLen_, maxLen_};
  } else if (auto s = fact("holdsec")) {
    minLen_ = beatOf(s->args.at(0)) / tpb();
    maxLen_ = beatOf(s->args.at(1)) / tpb();
  }
  if (auto p = plan("holdlen")) {
    // The plan narrows what is drawn, but it sets the bounds themselves only where no fact does.
    // With a fact of 1 to 8 and a plan of 2 to 4, lengths are drawn from 2 to 4 and still tested
    // against 1 and 8.
    if (!fact("holdlen") && !fact("holdsec")) minLen_ = beatOf(p->args.at(0)), maxLen_ = beatOf(p->args.at(1));
    planMin_ = beatOf(p->args.at(0));
    planMax_ = beatOf(p->args.at(1));
  } else {
    planMin_ = minLen_;
    planMax_ = maxLen_;
  }
  std::set<float> nextEnds;
  eachLine("endnext", false, [&](const FactLine& f) {
    for (const auto& b : f.args) nextEnds.insert(beatOf(b));
  });
  // Named heads without a named hold: the next named end of their lane, else an end of their own.
  auto endTaken = [&](const Fixed& e) {
    // Lane 0 means the lane is not known yet, so it matches any lane here.
    return std::any_of(holds_.begin(), holds_.end(),
                       [&](const HoldPlan& h) { return h.end == e.beat && (h.lane == e.lane || !h.lane || !e.lane); });
  };
  for (const auto& f : fixed_)
    if (f.kind == 'B' && !holdAt(f.lane, f.beat)) {
      HoldPlan h;
      h.head = f.beat;
      h.lane = f.lane;
      h.named = true;
      holds_.push_back(h);
    }
  for (auto& h : holds_) {
    if (h.end > 0 || !h.lane) continue;
    // The first free end after the head decides, and the loop stops there even if another head
    // lies between. With heads at 8 and 12 and an end at 14 in one lane, the hold from 12 takes 14
    // and the one from 8 stays open for the draw below.
    for (const auto& e : fixed_)
      if (e.kind == 'E' && e.lane == h.lane && e.beat > h.head && !endTaken(e)) {
        // Only when no other head of the lane comes first.
        bool between = std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& g) {
          return g.kind == 'B' && g.lane == h.lane && g.beat > h.head && g.beat < e.beat;
        });
        if (!between) h.end = e.beat;
        break;
      }
  }
  // Named ends without a head get a head of their own, before them.
  std::vector<Fixed> headless;
  // Collected first because the next loop appends to fixed_, which would invalidate an iteration
  // over it.
  for (const auto& e : fixed_)
    if (e.kind == 'E' && !endTaken(e)) headless.push_back(e);
  for (const auto& e : headless) {
    std::vector<float> ok;
    // Counts back from the end: for an end at 32 and planned lengths of 1 to 4, heads are sought
    // from 28 to 31.
    for (float b : headRows(e.beat - planMax_, e.beat - planMin_))
      if (!overlapsAny(b - spacing_, e.beat)) ok.push_back(b);
    if (ok.empty()) return (why = "no head for the named end at " + text(e.beat), false);
    HoldPlan h;
    h.head = ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
    h.end = e.beat;
    h.lane = e.lane;
    holds_.push_back(h);
    fixed_.push_back({'B', e.lane, h.head, 0});
    noteCount_[h.head] += 1;
    callBeats_.insert(h.head);
  }
  for (auto& h : holds_) {
    if (h.end == 0 && (!h.len.empty() || !h.sec.empty())) {
      if (!findEnd(h)) return (why = "no end row for the hold at " + text(h.head), false);
      addFixed('E', h.lane, h.end, 0);
      callBeats_.insert(h.end);
    } else if (h.end == 0) {
      // Before the next named call where its end is to come next.
      float before = kFar;
      // The beats in nextEnds are heads, not ends. For such a hold the end must fall before the
      // first call after its head, so that nothing comes between the two.
      if (nextEnds.count(h.head))
        for (float b : callBeats_)
          if (b > h.head) {
            before = b;
            break;
          }
      // Not so long that more holds than the facts allow are open at once: every named head before the end
      // is open with it.
      int limit = factInt("maxopen", 2);
      // Counts the heads in fixed_ from this one up to the end, its own included, plus earlier
      // holds still open at this head. With a limit of 2 and heads at 4, 6 and 7, an end at 8
      // counts three and is refused, while one at 6.5 counts two. A head counts even if its own
      // hold might be over by then.
      auto tooMany = [&](float end) {
        int open = 0;
        for (const auto& g : fixed_)
          if (g.kind == 'B' && g.beat >= h.head && g.beat < end) ++open;
        for (const auto& g : holds_)
          if (&g != &h && g.end > 0 && g.head < h.head && g.end > h.head) ++open;
        return open > limit;
      };
      std::optional<float> e;
      for (int t = 0; t < 40 && !e; ++t) {
        float len = planMin_ + static_cast<float>(rng_.unit()) * (planMax_ - planMin_);
        e = endRow(h.head, len, nullptr, false, "");
        if (e && (*e >= before || tooMany(*e))) e.reset();
      }
      if (!e) return (why = "no end row for the hold at " + text(h.head), false);
      h.end = *e;
      addFixed('E', h.lane, h.end, 0);
      callBeats_.insert(h.end);
    }
    if (h.end <= h.head) return (why = "the hold at " + text(h.head) + " has no end", false);
  }
  // Facts are read before plans, so a plan line for the same hold overrides the quota.
  for (bool plans : {false, true})
    eachLine("insideof", plans, [&](const FactLine& f) {
      if (auto h = holdAt(f.args.at(0) == "-" ? 0 : intOf(f.args[0]), beatOf(f.args.at(1))))
        h->quota = intOf(f.args.at(2));
    });
  // A hold whose end is the next call can have no note inside, hence the quota of 0.
  for (float b : nextEnds)
    if (auto h = holdAt(0, b)) h->quota = 0, endNext_.insert(b);
  std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
  return true;
}

// Calls equal to another set's, as many as the facts count ("samecalls"): taps of that set on free rows here.
bool Layout::placeSame(std::string& why) {
  auto sc = fact("samecalls");
  if (!sc || sc->args.size() != 2) return true;
  auto it = built_.find(sc->args[0]);
  if (it == built_.end()) return true;
  long have = 0;
  // Calls that already agree in kind, lane and beat count toward the number, so only the
  // difference is drawn.
  for (const auto& f : fixed_)
    have += std::any_of(it->second.begin(), it->second.end(),
                        [&](const DerivedCall& c) { return c.kind == f.kind && c.lane == f.lane && c.beat == f.beat; });
  std::vector<DerivedCall> taps;
  for (const auto& c : it->second)
    if (c.kind == 'N') taps.push_back(c);
  for (int guard = 0; have < intOf(sc->args[1]); ++guard) {
    if (guard > 20000 || taps.empty()) return (why = "no rows for the calls equal to the other set's", false);
    const auto& c = taps[static_cast<size_t>(rng_.below(static_cast<int>(taps.size())))];
    int m = measureOf(c.beat);
    // The other set may divide this measure differently, so its beat must also lie on a row of
    // this grid.
    if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || closed_.count(m) ||
        !onRows(m, rows_[static_cast<size_t>(m)], c.beat))
      continue;
    // The bounds are strict so that a copied tap cannot become the new first or last note. A tap
    // drawn twice is refused by callBeats_.
    if (callBeats_.count(c.beat) || !spacedNote(c.beat) || inQuiet(c.beat, true) || c.beat <= firstNote_ ||
        c.beat >= lastNote_ || c.beat >= limit_)
      continue;
    fixed_.push_back({'N', c.lane, c.beat, 0});
    noteCount_[c.beat] = 1;
    callBeats_.insert(c.beat);
    ++have;
  }
  std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
  return true;
}

// Pairs of notes closer than the spacing, as many as the plan asks ("plan tight <n> <beats>").
bool Layout::placeTight(std::string& why) {
  auto t = plan("tight");
  if (!t) return true;
  long n = intOf(t->args.at(0));
  const std::string& step = t->args.at(1);
  for (int guard = 0; n > 0; ++guard) {
    if (guard > 20000) return (why = "no rows for the tight pairs", false);
    int m = rng_.below(last_ + 1);
    int rows = rows_[static_cast<size_t>(m)];
    if (rows <= 0 || closed_.count(m)) continue;
    const auto& r = rowsOf(m, rows);
    size_t i = static_cast<size_t>(rng_.below(static_cast<int>(r.size())));
    // Both rows come from one measure, so a tight pair does not straddle a bar line.
    if (i + 1 >= r.size() || !matchesAsBeat(r[i + 1] - r[i], step)) continue;
    bool ok = true;
    // Both rows are tested before either is entered. Once the first was in noteCount_, spacedNote
    // would refuse the second for being too close.
    for (float b : {r[i], r[i + 1]})
      ok = ok && b < limit_ && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) && !inQuiet(b, true) &&
           b > firstNote_ && b < lastNote_;
    if (!ok) continue;
    for (float b : {r[i], r[i + 1]}) {
      // The kind and lane stay open: gatherNotes turns a '?' into a tap unless a hold begins on
      // its beat, and lane 0 is dealt later.
      fixed_.push_back({'?', 0, b, 0});
      noteCount_[b] = 1;
      callBeats_.insert(b);
    }
    --n;
  }
  std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
  return true;
}

// With note set, any zone of quota 0 counts. Without it, as for hold ends, zones that are silent
// for notes alone are passed over.
bool Layout::inQuiet(float b, bool note) const {
  for (const auto& z : zones_)
    if (z.quota == 0 && (note || !z.notes) && z.contains(b)) return true;
  return false;
}

// Only a hold covering a whole span counts. For a span from 16 to 20, a hold from 15 to 21 lies
// across it, but one from 15 to 18 does not.
bool Layout::acrossIdle(float h, float e) const {
  for (const auto& z : zones_)
    if (z.noHoldAcross)
      for (auto [lo, hi] : z.spans)
        if (h <= lo && e >= hi) return true;
  return false;
}

// noteCount_ is ordered, so the nearest note on either side is enough to look at. A note on b
// itself is at distance 0 and fails too. The factor 0.999 lets a gap equal to the spacing pass
// despite float rounding.
bool Layout::spacedNote(float b) const {
  auto it = noteCount_.lower_bound(b);
  if (it != noteCount_.end() && it->first - b < spacing_ * 0.999f) return false;
  if (it != noteCount_.begin() && b - std::prev(it)->first < spacing_ * 0.999f) return false;
  return true;
}

// Both ends are inclusive, so a hold from 4 to 8 is still open at 8. Holds whose end is not set
// yet are left out.
int Layout::openAt(float b, const HoldPlan* ignore) const {
  int n = 0;
  for (const auto& h : holds_)
    if (&h != ignore && h.end > 0 && h.head <= b && b <= h.end) ++n;
  return n;
}

// Touching counts as overlapping. Callers that want a gap widen the range by spacing_ themselves.
bool Layout::overlapsAny(float a, float b, const HoldPlan* ignore) const {
  for (const auto& h : holds_)
    if (&h != ignore && h.end > 0 && a <= h.end && h.head <= b) return true;
  return false;
}

// A free row for a head: spaced from the notes, in no silence, where the holds of the set may lie.
std::vector<float> Layout::headRows(float from, float to) const {
  std::vector<float> out;
  for (int m = std::max(0, measureOf(from)); m <= std::min(last_, measureOf(to)); ++m) {
    int n = rows_[static_cast<size_t>(m)];
    if (n <= 0 || closed_.count(m)) continue;
    for (float b : rowsOf(m, n))
      if (b >= from && b <= to && b < limit_ && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) &&
          !inQuiet(b, true) && b > firstNote_ && b < lastNote_)
        out.push_back(b);
  }
  return out;
}

std::optional<float> Layout::endRow(float head, float len, const HoldPlan* ignore, bool exact,
                                    const std::string& want) {
  std::vector<float> ok;
  // A free draw looks within a fifth of the wanted length: for 2 beats and a minimum of 1, from
  // 1.6 to 2.4 past the head. An exact draw opens the window to a beat beyond maxLen_ and leaves
  // the choice to matchesAsBeat.
  float lo = head + (exact ? 0 : std::max(minLen_, len * 0.8f)), hi = head + (exact ? maxLen_ + 1 : len * 1.2f);
  for (int m = measureOf(lo); m <= std::min(last_, measureOf(hi)); ++m) {
    int n = rows_[static_cast<size_t>(m)];
    if (n <= 0 || closed_.count(m)) continue;
    for (float b : rowsOf(m, n)) {
      float l = b - head;
      if (b < lo || b > hi || b >= limit_ || callBeats_.count(b) || forbidden_.count(b) || inQuiet(b, false) ||
          b >= lastCall_)
        continue;
      if (exact ? !matchesAsBeat(l, want) : !(l > minLen_ && l < maxLen_)) continue;
      if (noteCount_.count(b)) continue;
      ok.push_back(b);
    }
  }
  (void)ignore;
  if (ok.empty()) return std::nullopt;
  return ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
}

// Named notes inside holds, each counted once, against what the facts allow.
long Layout::insideLimit() const {
  if (auto f = fact("holdinside"); f && f->args.size() == 4) return intOf(f->args[3]);
  if (auto f = fact("inside")) return intOf(f->args.at(0));
  if (fact("insidetaps")) return factInt("insidetaps") + factInt("insideheads", 0);
  // Minus one means no limit, which addHold tells apart from a limit of 0.
  return -1;
}

// The extra hold lets addHold try one that is not in holds_ yet. A hold without a lane counts
// notes of any lane, while one with a lane skips notes of its own.
long Layout::namedInside(const HoldPlan* extra) const {
  long n = 0;
  for (const auto& f : fixed_) {
    if (f.kind == 'E' || f.kind == '*') continue;
    auto in = [&](const HoldPlan& h) {
      return h.end > 0 && h.head < f.beat && f.beat < h.end && (!h.lane || h.lane != f.lane);
    };
    if (std::any_of(holds_.begin(), holds_.end(), in) || (extra && in(*extra))) ++n;
  }
  return n;
}

bool Layout::addHold(float head, float end, std::string& why) {
  // The tests come before any change, so after a refusal the caller can simply draw again.
  if (acrossIdle(head, end) || openAt(head) >= 2 || openAt(end) >= 2) return (why = "holds too many at once", false);
  HoldPlan probe;
  probe.head = head;
  probe.end = end;
  if (long lim = insideLimit(); lim >= 0 && namedInside(&probe) > lim) return (why = "named notes inside", false);
  HoldPlan h;
  h.head = head;
  h.end = end;
  holds_.push_back(h);
  noteCount_[head] += 1;
  callBeats_.insert(head);
  callBeats_.insert(end);
  // Lane 0 leaves the choice to the lane dealing. From here on the new head counts in namedInside
  // like a named one.
  fixed_.push_back({'B', 0, head, 0});
  fixed_.push_back({'E', 0, end, 0});
  return true;
}

bool Layout::placeHolds(std::string& why) {
  long left = holdCount_ - static_cast<long>(holds_.size());
  if (left < 0) return (why = "more named holds than holds", false);
  if (left == 0) return true;
  float from = 0, to = limit_;
  // Where the holds may lie: one stretch ("plan holdsin <from> <to>") or several ("<from>-<to>..."); some of
  // them in given measures first ("plan holdsover <n> <measures>").
  std::vector<std::pair<float, float>> where;
  if (auto r = plan("holdsin")) {
    // The search for a dash starts at the second character, so a leading minus sign does not make
    // a number a range.
    if (r->args.size() == 2 && r->args[0].find('-', 1) == std::string::npos)
      where.push_back({beatOf(r->args[0]), beatOf(r->args[1])});
    else
      for (const auto& t : r->args) where.push_back(rangeOf(t));
  }
  // The outer window runs from the first stretch to the last, which relies on the plan naming them
  // in rising order.
  if (!where.empty()) from = where.front().first, to = where.back().second;
  long firstN = 0;
  std::set<int> firstIn;
  if (auto o = plan("holdsover")) {
    firstN = intOf(o->args.at(0));
    for (int m : ShapeFacts::measuresOf(o->args, 1)) firstIn.insert(m);
  }
  if (auto fh = fact("firsthold")) from = std::max(from, beatOf(fh->args.at(1)) + spacing_);
  long doubles = 0, pairs = 0;
  float pairMin = 0, pairMax = kFar;
  if (auto d = plan("doubles")) doubles = intOf(d->args.at(0));
  if (auto p = plan("pairs")) {
    pairs = intOf(p->args.at(0));
    if (p->args.size() == 3) pairMin = beatOf(p->args[1]), pairMax = beatOf(p->args[2]);
  }
  // Lengths the facts name but no hold has yet.
  std::vector<std::string> wanted;
  if (auto l = fact("holdlen"))
    for (const auto& w : l->args) {
      bool have = std::any_of(holds_.begin(), holds_.end(),
                              [&](const HoldPlan& h) { return matchesAsBeat(h.end - h.head, w); });
      if (!have) wanted.push_back(w);
    }
  auto draw = [&]() { return planMin_ + static_cast<float>(rng_.unit()) * (planMax_ - planMin_); };
  int guard = 0;
  while (left > 0) {
    if (++guard > 20000) return (why = std::to_string(left) + " holds found no place", false);
    auto heads = headRows(from, to);
    // While holds for given measures remain, only those measures are allowed. After that the
    // several stretches apply; a single stretch is already covered by from and to.
    if (where.size() > 1 || firstN > 0) {
      bool early = firstN > 0;
      heads.erase(std::remove_if(heads.begin(), heads.end(),
                                 [&](float b) {
                                   if (early) return !firstIn.count(measureOf(b));
                                   return std::none_of(where.begin(), where.end(),
                                                       [&](auto r) { return b >= r.first && b <= r.second; });
                                 }),
                  heads.end());
    }
    // Nothing placed is ever removed here, so an empty list cannot fill up again and further tries
    // would be wasted.
    if (heads.empty()) return (why = "no rows for holds", false);
    float head = heads[static_cast<size_t>(rng_.below(static_cast<int>(heads.size())))];
    bool exact = !wanted.empty();
    float len = exact ? beatOf(wanted.back()) : draw();
    auto end = endRow(head, len, nullptr, exact, exact ? wanted.back() : "");
    // Leaves the spacing free on both sides: with 0.5, a hold from 4 to 6 needs 3.5 to 6.5 clear
    // of other holds.
    if (!end || overlapsAny(head - spacing_, *end + spacing_)) continue;
    if (doubles > 0 && left >= 2) {
      // Two heads on one beat, their ends apart.
      auto end2 = endRow(head, draw(), nullptr, false, "");
      if (!end2 || *end2 == *end) continue;
      std::string w;
      if (!addHold(head, *end, w)) continue;
      HoldPlan h2;
      h2.head = head;
      h2.end = *end2;
      holds_.push_back(h2);
      noteCount_[head] += 1;
      callBeats_.insert(*end2);
      fixed_.push_back({'B', 0, head, 0});
      fixed_.push_back({'E', 0, *end2, 0});
      --doubles;
      left -= 2;
      firstN = std::max(0L, firstN - 2);
      continue;
    }
    if (pairs > 0 && left >= 2) {
      // The second begins while the first is in progress.
      std::vector<float> inner;
      // The limits apply to how long the two holds overlap. For a first hold from 8 to 12 and
      // limits of 1 and 2, the second begins from 10 to 11.
      for (float b : headRows(head + spacing_, *end - 0.001f))
        if (*end - b >= pairMin - 1e-4f && *end - b <= pairMax + 1e-4f) inner.push_back(b);
      if (inner.empty()) continue;
      float h2 = inner[static_cast<size_t>(rng_.below(static_cast<int>(inner.size())))];
      std::optional<float> e2;
      for (int t = 0; t < 8 && !e2; ++t) {
        e2 = endRow(h2, draw(), nullptr, false, "");
        if (e2 && *e2 <= *end) e2.reset();
      }
      // The first hold is not in holds_ yet, so this tests the second against the others only.
      // Tested after addHold, the pair would refuse itself.
      if (!e2 || overlapsAny(h2, *e2 + spacing_)) continue;
      std::string w;
      if (!addHold(head, *end, w)) continue;
      // The first hold is already entered and is not taken back, so a refusal here fails the whole
      // placing instead of drawing again.
      if (!addHold(h2, *e2, w)) return (why = w, false);
      --pairs;
      left -= 2;
      firstN = std::max(0L, firstN - 2);
      continue;
    }
    std::string w;
    if (!addHold(head, *end, w)) continue;
    if (exact) wanted.pop_back();
    --left;
    firstN = std::max(0L, firstN - 1);
  }
  // The sort has to come before the lanes are dealt, since gatherNotes stores indices into holds_
  // in the notes.
  std::sort(holds_.begin(), holds_.end(), [](const HoldPlan& x, const HoldPlan& y) { return x.head < y.head; });
  std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
  return true;
}

}  // namespace chartlayout
