// The note beats between the named ones, and the chords among them.
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

namespace chartgen {

// Looks only at the nearest neighbour on each side, which is enough in a sorted set. A distance of
// exactly spacing_ is refused, and so is a beat already placed.
bool SetBuilder::spacedFrom(float b) const {
  auto it = noteBeats_.lower_bound(b);
  if (it != noteBeats_.end() && *it - b <= spacing_) return false;
  if (it != noteBeats_.begin() && b - *std::prev(it) <= spacing_) return false;
  return true;
}

bool SetBuilder::placeNoteBeats(std::string& why) {
  // Chords: sizes from the plan, or pairs.
  int chords = factInt("chords");
  if (auto p = plan("chordsizes")) {
    // Each entry reads size:count, so "2:3" adds three chords of two.
    for (const auto& s : p->args)
      for (int i = 0; i < intOf(s.substr(s.find(':') + 1)); ++i) chordPlan_.push_back(intOf(s.substr(0, s.find(':'))));
  } else {
    // Without a chord count, the notes beyond the number of note beats are taken as pairs: 20
    // notes on 17 beats make 3 chords.
    if (chords < 0 && fact("notebeats")) chords = notes_ - factInt("notebeats");
    for (int i = 0; i < std::max(chords, 0); ++i) chordPlan_.push_back(2);
  }
  // A beat with several named notes is a chord already. It uses up an entry of its size, so
  // placeChords deals out only the rest.
  for (auto& [b, idx] : noteAnchors_) {
    if (idx.size() < 2) continue;
    auto it = std::find(chordPlan_.begin(), chordPlan_.end(), static_cast<int>(idx.size()));
    if (it == chordPlan_.end()) return (why = "named chord beyond the chord count", false);
    chordPlan_.erase(it);
    chordSize_[b] = static_cast<int>(idx.size());
  }
  // A chord of s notes adds s - 1 beyond its beat. With 20 notes, two pairs and a chord of three,
  // extra is 4 and 16 beats are needed.
  int extra = 0;
  for (int s : chordPlan_) extra += s - 1;
  for (auto& [b, s] : chordSize_) extra += s - 1;
  int distinct = notes_ - extra;
  for (auto& [b, idx] : noteAnchors_) noteBeats_.insert(b);
  for (const auto& a : anchors_) anchorBeats_.insert(a.beat);
  int free = distinct - static_cast<int>(noteBeats_.size());
  if (free < 0) return (why = "more named note beats than notes", false);
  int sharedFree = 0;
  if (auto s = fact("shared")) {
    int anchoredShared = 0;
    // Named beats that are shared already count toward the number asked for, and only the
    // difference is drawn.
    for (float b : noteBeats_) anchoredShared += sharedRef_.count(b) ? 1 : 0;
    sharedFree = intOf(s->args.at(1)) - anchoredShared;
    if (sharedFree < 0 || sharedFree > free) return (why = "shared count out of reach", false);
  }
  // An open bound: the steps below place new beats strictly before it.
  float hi = std::min({lastNote_, suffixBeat_, lastCall_, beatLimit() - 4.0f});
  // Shared beats first, on rows that prove their measure's row count by themselves.
  auto pickShared = [&](bool needCoprime, int want) {
    // Works on a shuffled list of indices and returns how many beats it placed. That can be fewer
    // than asked, so the caller has to compare.
    std::vector<size_t> order;
    for (size_t i = 0; i < cands_.size(); ++i)
      if (sharedRef_.count(cands_[i].beat) && (cands_[i].coprime || !needCoprime)) order.push_back(i);
    for (size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    int got = 0;
    for (size_t i : order) {
      if (got >= want) break;
      const Cand& c = cands_[i];
      if (!noteAllowed(c.beat) || c.beat >= hi || noteBeats_.count(c.beat) || !spacedFrom(c.beat) ||
          anchorBeats_.count(c.beat))
        continue;
      // Such a row also exists at a smaller row count, so it is allowed only where another note
      // beat already proves the measure.
      if (!c.coprime && !measureProven(c.m)) continue;
      noteBeats_.insert(c.beat);
      ++got;
    }
    return got;
  };
  // Beats where another set has a note on a given lane come first (the three-lane set keeps them).
  if (auto lb = fact("lanebeats")) {
    auto ref = built_.find(lb->args.at(0));
    if (ref == built_.end()) return (why = "set " + lb->args.at(0) + " is not built before", false);
    int lane = intOf(lb->args.at(1));
    for (const auto& c : ref->second.calls) {
      if (c.kind == 'E' || c.lane != lane || noteBeats_.count(c.beat) || !noteAllowed(c.beat) || c.beat >= hi) continue;
      // Only beats on this set's own grid can be taken over. The search compares beats alone, so
      // the other fields of the probe do not matter.
      if (!std::binary_search(cands_.begin(), cands_.end(), Cand{c.beat, 0, 0, false},
                              [](const Cand& x, const Cand& y) { return x.beat < y.beat; }))
        continue;
      noteBeats_.insert(c.beat);
      // These beats come out of the same budgets as the others, which keeps the totals exact.
      // Going below zero fails further down.
      if (sharedRef_.count(c.beat)) --sharedFree;
      --free;
    }
    if (sharedFree < 0 || free < 0) return (why = "lane beats beyond the shared count", false);
  }
  // Only coprime rows at this point. A shortfall is made up at the end, when the filled beats have
  // proven more measures.
  int shared1 = pickShared(true, sharedFree);
  // The rest by filling the widest gaps.
  int rest = free - sharedFree;
  float lo = std::max(prefixBeat_, firstNote_);
  // When the notes inside a hold are limited, new beats stay out of the holds placed so far, so
  // their count does not grow.
  const bool keepHoldsClear = fact("endwithin") != nullptr;
  for (int i = 0; i < rest; ++i) {
    // Gaps between neighbouring note beats, measured from note to note; the ends of the free range count as
    // notes only where no note lies beyond them.
    std::vector<std::pair<float, float>> gaps;
    // The gaps are rebuilt for each beat, because the one placed before has split a gap in two.
    float prev = kNone;
    for (float b : noteBeats_) {
      if (prev == kNone && b > lo) gaps.push_back({lo, b});
      if (prev != kNone && b > lo && prev < hi) gaps.push_back({prev, b});
      prev = b;
    }
    if (prev == kNone || prev < hi) gaps.push_back({prev == kNone ? lo : prev, hi});
    // Widest first, with narrower gaps as a fallback. The stable sort keeps gaps of equal width in
    // beat order, so a seed gives the same result again.
    std::stable_sort(gaps.begin(), gaps.end(), [](auto x, auto y) { return x.second - x.first > y.second - y.first; });
    bool done = false;
    for (auto [a, b] : gaps) {
      // This gap is given by the facts and has to stay empty, which verify relies on.
      if (a == gapA_ && b == gapB_) continue;
      float a0 = std::max(a, lo), b0 = std::min(b, hi);
      if (b0 <= a0) continue;
      // Aims between 30 and 70 percent of the way across: for a gap from 8 to 12, between 9.2 and
      // 10.8. This avoids both even halves and crowding at the edges.
      float target = static_cast<float>(a0 + (b0 - a0) * (0.3 + 0.4 * rng_.unit()));
      auto it = std::lower_bound(cands_.begin(), cands_.end(), a0, [](const Cand& c, float v) { return c.beat <= v; });
      const Cand* best = nullptr;
      for (; it != cands_.end() && it->beat < b; ++it) {
        // Shared beats are passed over here, as one more would break the shared count. Coprime
        // rows are required, so each new beat helps to prove its measure.
        if (!it->coprime || !noteAllowed(it->beat) || sharedRef_.count(it->beat) || !spacedFrom(it->beat) ||
            anchorBeats_.count(it->beat) || (keepHoldsClear && inNamedHold(it->beat)))
          continue;
        if (!best || std::fabs(it->beat - target) < std::fabs(best->beat - target)) best = &*it;
      }
      if (best) {
        noteBeats_.insert(best->beat);
        done = true;
        break;
      }
    }
    if (!done) return (why = "no room for note beat " + std::to_string(i + 1) + " of " + std::to_string(rest), false);
  }
  // The second try also accepts rows that are not coprime, in measures that are proven by now.
  if (shared1 < sharedFree && pickShared(false, sharedFree - shared1) < sharedFree - shared1)
    return (why = "too few shared beats", false);
  return true;
}

// Strict on both sides, unlike insideHold: a beat on the head or on the end does not count.
bool SetBuilder::inNamedHold(float b) const {
  for (const auto& h : holdsPlaced_)
    if (h.head < b && b < h.end) return true;
  return false;
}

// True once a single note beat of the measure fits none of the smaller row counts. The measure
// must be in rows_, since at() throws otherwise.
bool SetBuilder::measureProven(int m) const {
  int n = rows_.at(m);
  for (float b : noteBeats_) {
    if (measureOf(b) != m) continue;
    bool smaller = false;
    for (int s : kRowCounts)
      if (s < n && fits(m, s, b)) smaller = true;
    if (!smaller) return true;
  }
  return false;
}

// ---- chords ----
bool SetBuilder::placeChords(std::string& why) {
  // Beats with named notes are left out, because their sizes are fixed by the facts.
  std::vector<float> pool;
  for (float b : noteBeats_)
    if (!noteAnchors_.count(b)) pool.push_back(b);
  for (size_t i = pool.size(); i > 1; --i)
    std::swap(pool[i - 1], pool[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  if (chordPlan_.size() > pool.size()) return (why = "too few beats for the chords", false);
  // The pool is shuffled, so its first entries are random beats, one for each chord still in the
  // plan.
  for (size_t i = 0; i < chordPlan_.size(); ++i) chordSize_[pool[i]] = chordPlan_[i];
  int heads = factInt("chordheads", 0);
  // Marks pairs in beat order until the count is met. placeChordHeads later uses only their number
  // and draws the beats again.
  for (auto& [b, s] : chordSize_) {
    if (heads <= 0) break;
    if (s == 2 && !noteAnchors_.count(b)) {
      headChords_.insert(b);
      --heads;
    }
  }
  return true;
}

// Only chords have an entry, so a beat without one counts as a single note. The beat is not
// checked to be a note beat.
int SetBuilder::sizeAt(float b) const {
  auto it = chordSize_.find(b);
  if (it != chordSize_.end()) return it->second;
  return 1;
}

}  // namespace chartgen
