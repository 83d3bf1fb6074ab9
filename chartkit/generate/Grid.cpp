// The row grid of every measure, and the holds of the stated extreme lengths.
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

namespace chartgen {

// Gives each measure a row count, lists the beats those rows offer as candidates, and places the
// holds whose ends or lengths are stated. planGrid needs the sorted anchors, because a measure
// with named beats must get rows that contain them. It leaves cands_ sorted by beat, which findEnd
// relies on when extremeHolds looks for an end row. extremeHolds adds anchors of its own, so it
// sorts them again and rebuilds noteAnchors_ before the next lookup. Beats are compared as exact
// floats here, and rowCache_ keeps the computed rows for each measure and count.
bool SetBuilder::fits(int m, int n, float b) const {
  auto& v = rowCache_[{m, n}];
  if (v.empty()) v = rowBeats(m, n);
  return std::binary_search(v.begin(), v.end(), b);
}

bool SetBuilder::planGrid(std::string& why) {
  float top = 0;
  for (const auto& a : anchors_) top = std::max(top, a.beat);
  last_ = factInt("measures", measureOf(top));
  std::map<int, int> hist;
  const FactLine* g = fact("grid");
  if (!g) g = plan("grid");
  if (!g) return (why = "no row counts", false);
  // An entry "16:5" adds 5 measures to the stock of row count 16; repeated entries add up.
  for (const auto& p : g->args) hist[intOf(p.substr(0, p.find(':')))] += intOf(p.substr(p.find(':') + 1));
  // Measure 0 has its own stated count and takes nothing from the stock.
  int n0 = factInt("grid0");
  if (!empty_.count(0)) {
    if (n0 < 0) return (why = "no row count for measure 0", false);
    rows_[0] = n0;
  }
  std::map<int, std::vector<float>> anchored;
  for (const auto& a : anchors_) anchored[measureOf(a.beat)].push_back(a.beat);
  std::vector<int> open;
  for (int m = 1; m <= last_; ++m) {
    if (empty_.count(m)) continue;
    if (!anchored.count(m)) {
      open.push_back(m);
      continue;
    }
    bool done = false;
    // Measures with named beats choose first, as they are the hardest to suit. The first count in
    // kRowCounts that is still in stock and contains all their beats wins.
    for (int n : kRowCounts) {
      if (hist[n] <= 0) continue;
      bool all = std::all_of(anchored[m].begin(), anchored[m].end(), [&](float b) { return fits(m, n, b); });
      if (all) {
        rows_[m] = n;
        --hist[n];
        done = true;
        break;
      }
    }
    if (!done) return (why = "no row count left for the named beats of measure " + std::to_string(m), false);
  }
  for (size_t i = open.size(); i > 1; --i)
    std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  // Beats shared with another set need the same rows there (or rows that contain them).
  if (auto s = fact("shared")) {
    // The set that shares beats must have been built earlier, since its calls and rows are read
    // here.
    auto ref = built_.find(s->args.at(0));
    if (ref == built_.end()) return (why = "shared set " + s->args.at(0) + " is not built before", false);
    for (const auto& c : ref->second.calls)
      if (c.kind != 'E') sharedRef_.insert(c.beat);
    // Exact row counts are handed out to all measures before the second pass settles for finer
    // ones. There a reference count of 3 accepts 7, as 8 % 4 is 0, but not 5, as 6 % 4 is 2. A
    // served measure is marked -1.
    for (int pass = 0; pass < 2; ++pass)
      for (int& m : open) {
        if (m < 0) continue;
        auto r = ref->second.rows.find(m);
        if (r == ref->second.rows.end()) continue;
        for (int n : kRowCounts) {
          bool ok = pass == 0 ? n == r->second : (n + 1) % (r->second + 1) == 0;
          if (ok && hist[n] > 0) {
            rows_[m] = n;
            --hist[n];
            m = -1;
            break;
          }
        }
      }
  }
  for (int m : open) {
    if (m < 0) continue;
    bool done = false;
    for (auto& [n, c] : hist)
      if (c > 0) {
        rows_[m] = n;
        --c;
        done = true;
        break;
      }
    if (!done) return (why = "more measures than row counts", false);
  }
  // Spread the row counts: the loop above hands them out in rising order over shuffled measures.
  for (auto& [n, c] : hist)
    if (c != 0) return (why = "row counts left over", false);
  // Fixed and ends-only measures offer no candidates, so findEnd cannot pick an end there either.
  for (auto& [m, n] : rows_) {
    if (fixedMeasures_.count(m) || endsOnly_.count(m)) continue;
    for (int r = 0; r < n; ++r) {
      float b = rowBeat(m, n, r);
      // With a limit of 32, beat 33 is dropped while 32 and 33.5 stay.
      if (b > wholeAbove_ && b == std::floor(b)) continue;
      // A row at 3/8 is in lowest terms and one at 2/8 is not; extremeHolds starts its added holds
      // only on the first sort.
      bool cop = std::gcd(rowNumerator(m, r), rowDenominator(m, n)) == 1;
      cands_.push_back({b, m, r, cop});
    }
  }
  std::sort(cands_.begin(), cands_.end(), [](const Cand& x, const Cand& y) { return x.beat < y.beat; });
  return true;
}

// The bounds are strict: a gap from 8 to 12 bars beat 9, but not 8 or 12 themselves.
bool SetBuilder::noteAllowed(float b) const {
  return b > std::max(prefixBeat_, firstNote_) && b < std::min(lastNote_, suffixBeat_) && b < lastCall_ &&
         !(b > gapA_ && b < gapB_) && !(b > minA_ && b < minB_);
}

// Ends may lie inside gaps or after the last note, so only the named front and back rows and the
// last call limit them.
bool SetBuilder::endAllowed(float b) const { return b > prefixBeat_ && b < std::min(suffixBeat_, lastCall_); }

// Solves time = offset + beat * 60 / bpm for the song's end: length 100, offset 4 and 120 bpm give
// beat 192.
float SetBuilder::beatLimit() const { return (sheet_.length - sheet_.offset) / (60.0f / sheet_.bpm); }

// ---- holds of the stated extreme lengths ----
// Holds that share only an end beat with a head beat do not overlap.
bool SetBuilder::overlapsHold(float h, float e, const Hold* ignore) const {
  // Lanes play no part, so holds on different lanes overlap too. ignore is matched by address and
  // must point into holdsPlaced_.
  for (const auto& x : holdsPlaced_)
    if (&x != ignore && h < x.end && x.head < e) return true;
  return false;
}

bool SetBuilder::anchorsWithin(float h, float e) const {
  for (const auto& a : anchors_)
    if (a.beat >= h && a.beat <= e) return true;
  return false;
}

// Picks a random end row whose distance from head reads as the stated beats, or as the seconds
// when len is empty. The window only narrows the search: head 16 and length "4" look at about
// 19.91 to 20.09, then the text match decides. Returns nothing when no row fits.
std::optional<float> SetBuilder::findEnd(float head, const std::string& len, const std::string& sec) {
  float tpb = 60.0f / sheet_.bpm;
  std::vector<float> hits;
  float approx = !len.empty() ? beatOf(len) : beatOf(sec) / tpb;
  auto from = std::lower_bound(cands_.begin(), cands_.end(), head + approx * 0.98f - 0.01f,
                               [](const Cand& c, float v) { return c.beat < v; });
  for (auto it = from; it != cands_.end() && it->beat <= head + approx * 1.02f + 0.01f; ++it) {
    const Cand& c = *it;
    if (c.beat <= head || !endAllowed(c.beat) || noteAnchors_.count(c.beat)) continue;
    float l = c.beat - head;
    if (!len.empty() ? matchesAsBeat(l, len) : matchesAsBeat(l * tpb, sec)) hits.push_back(c.beat);
  }
  if (hits.empty()) return std::nullopt;
  return hits[static_cast<size_t>(rng_.below(static_cast<int>(hits.size())))];
}

bool SetBuilder::extremeHolds(std::string& why) {
  const FactLine* f = fact("holdlen");
  if (!f) f = plan("holdlen");
  std::string maxText;
  if (f && f->args.size() == 2) {
    minLen_ = beatOf(f->args[0]);
    maxLen_ = beatOf(f->args[1]);
    maxText = f->args[1];
  }
  // A stated longest length is rounded: a hold that reads as it at its digits is not longer.
  auto tooLong = [&](float len) {
    return len > maxLen_ * 1.0001f && (maxText.empty() || !matchesAsBeat(len, maxText));
  };
  // Pair the named heads and ends; heads with a stated length get their end now.
  std::map<int, size_t> open;
  std::vector<float> achieved;
  for (size_t i = 0; i < anchors_.size(); ++i) {
    Anchor& a = anchors_[i];
    if (a.kind == 'B') {
      if (!a.targetLen.empty() || !a.targetSec.empty()) {
        bool closed = false;
        // The next anchor on the lane decides: an end there already closes this head, another head
        // does not. An open lane never counts as closed.
        for (size_t j = i + 1; j < anchors_.size(); ++j)
          if (anchors_[j].lane == a.lane && a.lane != 0) {
            closed = anchors_[j].kind == 'E';
            break;
          }
        if (!closed) {
          auto e = findEnd(a.beat, a.targetLen, a.targetSec);
          if (!e) return (why = "no end row for the hold at " + eng::num::formatGeneral(a.beat, 7), false);
          // Kept aside because adding to anchors_ here could invalidate the reference a and shift
          // what the loop is walking.
          pendingEnds_.push_back({a.beat, *e, a.lane});
        }
      }
      // A second head before an end leaves the earlier one unpaired. It joins openHeads_ unless
      // its stated length has already dealt with its end.
      auto prev = open.find(a.lane);
      if (prev != open.end() && anchors_[prev->second].targetLen.empty() && anchors_[prev->second].targetSec.empty())
        openHeads_.push_back(anchors_[prev->second].beat);
      open[a.lane] = i;
    }
    if (a.kind == 'E') {
      auto o = open.find(a.lane);
      // An end too far from the lane's named head belongs to a head of its own.
      if (o == open.end() || tooLong(a.beat - anchors_[o->second].beat)) {
        pendingHeads_.push_back(a);
        continue;
      }
      holdsPlaced_.push_back({anchors_[o->second].beat, a.beat, a.lane});
      // Removing the head keeps a later end on this lane from pairing with it again.
      open.erase(o);
    }
  }
  for (auto& [lane, i] : open)
    if (anchors_[i].targetLen.empty() && anchors_[i].targetSec.empty()) openHeads_.push_back(anchors_[i].beat);
  for (auto& p : pendingEnds_) {
    holdsPlaced_.push_back(p);
    addAnchor('E', p.lane, p.end, -1);
  }
  std::stable_sort(anchors_.begin(), anchors_.end(), [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
  rebuildNoteAnchors();
  // Lengths that come only from the plan act as limits; no hold is forced to reach them.
  if (!fact("holdlen")) return true;
  for (const auto& h : holdsPlaced_) achieved.push_back(h.end - h.head);
  // Round 0 secures the shortest length and round 1 the longest. If both read the same, the first
  // hold serves both.
  for (int which = 0; which < 2; ++which) {
    const std::string& want = fact("holdlen")->args[static_cast<size_t>(which)];
    bool have = std::any_of(achieved.begin(), achieved.end(), [&](float l) { return matchesAsBeat(l, want); });
    if (have) continue;
    // Indices are shuffled instead of cands_ itself, which must stay sorted for findEnd.
    std::vector<size_t> order(cands_.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    bool placed = false;
    for (size_t oi : order) {
      const Cand& h = cands_[oi];
      if (!h.coprime || !noteAllowed(h.beat) || noteAnchors_.count(h.beat)) continue;
      auto e = findEnd(h.beat, want, "");
      // Half a beat is kept clear on both sides of other holds, so a hold from 20 to 24 needs 19.5
      // to 24.5 free. No named call may lie within it or within spacing_ before its head.
      if (!e || overlapsHold(h.beat - 0.5f, *e + 0.5f) || anchorsWithin(h.beat - spacing_, *e)) continue;
      addAnchor('B', 0, h.beat, -1);
      addAnchor('E', 0, *e, -1);
      holdsPlaced_.push_back({h.beat, *e, 0});
      achieved.push_back(*e - h.beat);
      placed = true;
      break;
    }
    if (!placed) return (why = "no rows for a hold of " + want + " beats", false);
    std::stable_sort(anchors_.begin(), anchors_.end(),
                     [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
    rebuildNoteAnchors();
  }
  // The rounded limits give way to real lengths, so a stated "0.33" can become a third of a beat.
  // The list is not empty, since each round found or added a hold.
  minLen_ = *std::min_element(achieved.begin(), achieved.end());
  maxLen_ = *std::max_element(achieved.begin(), achieved.end());
  return true;
}

// Needed after each insert or sort of anchors_, as the stored positions go stale. Ends are left
// out, so a hit means a named note or head.
void SetBuilder::rebuildNoteAnchors() {
  noteAnchors_.clear();
  for (size_t i = 0; i < anchors_.size(); ++i)
    if (anchors_[i].kind != 'E') noteAnchors_[anchors_[i].beat].push_back(i);
}

}  // namespace chartgen
