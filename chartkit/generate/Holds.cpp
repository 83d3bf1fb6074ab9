// The holds: named ones first, then the rest while walking the note beats.
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

namespace chartgen {

// ---- holds ----
// Named holds first, then the rest while walking the note beats, opening holds at a steady rate toward the
// counts of notes inside holds, nested holds and ends on note beats the facts give.
bool SetBuilder::placeHolds(std::string& why) {
  HoldWalk w;
  w.beats.assign(noteBeats_.begin(), noteBeats_.end());
  // Holds placed by earlier steps already claim their beats: freeNote refuses a second head there,
  // and chooseEnd refuses a second end.
  for (const auto& h : holdsPlaced_) w.heads.insert(h.head), endBeats_.insert(h.end);
  // The fact gives a bound that the count must stay below, so an argument of 4 allows at most 3
  // notes inside a hold.
  if (auto within = fact("endwithin")) w.maxCalls = intOf(within->args.at(1)) - 1;
  if (!placeNamedHolds(w, why) || !readHoldCounts(w, why)) return false;
  // Counted after the named holds, since freeNote looks at the heads already taken. walkHolds
  // counts this down to set its opening rate.
  for (float b : w.beats) w.eligible += freeNote(w, b) ? 1 : 0;
  w.endsOnHeads = fact("endonheads") != nullptr;
  if (auto fh = fact("firsthold")) w.firstHold = beatOf(fh->args.at(1));
  if (!placeChordHeads(w, why)) return false;
  walkHolds(w);
  if (w.remaining > 0) return (why = std::to_string(w.remaining) + " holds found no place", false);
  // A hold ended on each of these beats on the promise that the note there opens another hold, so
  // a beat that got no head fails the set.
  for (float f : w.forced)
    if (!w.heads.count(f)) return (why = "an end on a note beat found no head there", false);

  // A target of -1 means that no fact gives the count, and then whatever came out is accepted.
  if (w.insideTarget >= 0 && w.inside != w.insideTarget) return (why = "inside count missed", false);
  if (w.countEndOn && w.endOn != 0) return (why = "ends on note beats missed", false);
  // Named, chord and walked holds were appended in turn, so the list is not in beat order until
  // here.
  std::sort(holdsPlaced_.begin(), holdsPlaced_.end(), [](const Hold& x, const Hold& y) { return x.head < y.head; });
  return true;
}

// Beats with named notes are out, and so are heads already taken. A chord beat qualifies only
// while headChords_ lists it.
bool SetBuilder::freeNote(const HoldWalk& w, float b) const {
  return !noteAnchors_.count(b) && !w.heads.count(b) && (sizeAt(b) == 1 || headChords_.count(b));
}

// Both ends count as inside, so a beat right on a hold's end is refused as a new head unless
// walkHolds has it in the forced set.
bool SetBuilder::insideHold(float b) const {
  for (const auto& x : holdsPlaced_)
    if (x.head <= b && b <= x.end) return true;
  return false;
}

// Counts notes, not beats: a chord of two strictly between head and end adds 2. The hold's own
// head and a note on its end add nothing.
int SetBuilder::holdInside(const Hold& h, const std::vector<float>& beats) const {
  int n = 0;
  for (float b : beats)
    if (b > h.head && b < h.end) n += sizeAt(b);
  return n;
}

// Named ends without a head take the nearest fitting note beat before them; named heads an end.
bool SetBuilder::placeNamedHolds(HoldWalk& w, std::string& why) {
  for (const Anchor& e : pendingHeads_) {
    std::vector<float> ok;
    // The length must lie strictly between the two limits. With the default 0.25 and 3.0, an end
    // at beat 10 takes a head after 7 and before 9.75.
    for (float b : w.beats)
      if (b < e.beat && e.beat - b > minLen_ && e.beat - b < maxLen_ && freeNote(w, b) && sizeAt(b) == 1 &&
          !overlapsHold(b, e.beat))
        ok.push_back(b);
    if (ok.empty()) return (why = "no head for the named end at " + eng::num::formatGeneral(e.beat, 7), false);
    float b = ok.back();  // the nearest: as few notes inside as can be
    holdsPlaced_.push_back({b, e.beat, e.lane});
    w.heads.insert(b);
    endBeats_.insert(e.beat);
  }
  for (float hb : openHeads_) {
    // chooseEnd works from an index into the sorted beats, so the head's beat is looked up first.
    size_t i = static_cast<size_t>(std::lower_bound(w.beats.begin(), w.beats.end(), hb) - w.beats.begin());
    std::optional<float> e;
    // Tries the fewest notes inside first and stops at the first count that gives an end, which
    // leaves more of the inside count for later holds.
    for (int c : {0, 1, 2, 3})
      if (c <= w.maxCalls && (e = chooseEnd(w.beats, i, c, false))) break;
    if (!e) return (why = "no end for the named head at " + eng::num::formatGeneral(hb, 7), false);
    // The lane comes from the named head on this beat. Left at 0, it stays open until the lanes
    // are dealt.
    int lane = 0;
    for (const auto& a : anchors_)
      if (a.kind == 'B' && a.beat == hb) lane = a.lane;
    holdsPlaced_.push_back({hb, *e, lane});
    w.heads.insert(hb);
    endBeats_.insert(*e);
  }
  return true;
}

// Turns the facts into what is still to be met, by taking off what the holds placed so far use up.
// It must run after placeNamedHolds and before any other hold is opened.
bool SetBuilder::readHoldCounts(HoldWalk& w, std::string& why) {
  int total = holds_;
  w.remaining = total - static_cast<int>(holdsPlaced_.size());
  if (w.remaining < 0) return (why = "more named holds than holds", false);
  w.nested = std::max(factInt("insideheads", 0), factInt("overlaps", 0));
  // Each pair where one hold begins strictly inside another already meets one of the nested holds
  // asked for. The strict comparison of heads counts a pair once.
  for (const auto& h : holdsPlaced_)
    for (const auto& g : holdsPlaced_)
      if (&h != &g && h.head < g.head && g.head < h.end) --w.nested;
  w.nested = std::max(w.nested, 0);
  // Without a total, the target is the taps inside plus the heads inside: 10 taps and 2 heads make
  // 12.
  if (fact("inside"))
    w.insideTarget = factInt("inside");
  else if (fact("insidetaps"))
    w.insideTarget = factInt("insidetaps") + factInt("insideheads", 0);
  w.countEndOn = fact("endon") != nullptr;
  w.endOn = factInt("endon", 0);
  for (const auto& h : holdsPlaced_) {
    w.inside += holdInside(h, w.beats);
    if (noteBeats_.count(h.end)) --w.endOn;
  }
  return true;
}

// Chords of a tap beside a head first: each takes the first chord beat, in shuffled order, that fits.
bool SetBuilder::placeChordHeads(HoldWalk& w, std::string& why) {
  if (!headChords_.empty()) {
    size_t want = headChords_.size();
    // The set serves only as a count here. It is emptied and the beats are drawn anew from all the
    // two-note chords without a named note.
    headChords_.clear();
    std::vector<float> pool;
    for (auto& [b, sz] : chordSize_)
      if (sz == 2 && !noteAnchors_.count(b)) pool.push_back(b);
    // Shuffles from the back, swapping each place with a random one at or before it, so the same
    // seed gives the same order.
    for (size_t i = pool.size(); i > 1; --i)
      std::swap(pool[i - 1], pool[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    for (float b : pool) {
      if (want == 0 || w.remaining == 0) break;
      if (insideHold(b) || b <= w.firstHold) continue;
      size_t i = static_cast<size_t>(std::lower_bound(w.beats.begin(), w.beats.end(), b) - w.beats.begin());
      // The smallest number of notes inside wins. chooseEnd returns an end only for exactly c
      // notes, so c can be added to the inside count as it is.
      for (int c = 0; c <= std::min(3, w.maxCalls); ++c) {
        auto e = chooseEnd(w.beats, i, c, false);
        if (!e) continue;
        holdsPlaced_.push_back({b, *e, 0});
        w.heads.insert(b);
        endBeats_.insert(*e);
        w.inside += c;
        --w.remaining;
        --want;
        break;
      }
    }
    if (want > 0) return (why = "chord heads found no end", false);
  }
  return true;
}

// Up to four passes over the beats. The first opens holds at a rate that spreads them over the
// song, the second takes half of the beats still free, and the last two take whatever fits.
void SetBuilder::walkHolds(HoldWalk& w) {
  for (int pass = 0; pass < 4 && w.remaining > 0; ++pass)
    for (size_t i = 0; i < w.beats.size() && w.remaining > 0; ++i) {
      float b = w.beats[i];
      if (!freeNote(w, b)) continue;
      // Taken off before the rate is worked out, which is why the rate adds 1 for this beat again.
      --w.eligible;
      bool must = (headChords_.count(b) > 0 && pass > 0) || w.forced.count(b) > 0;
      // A forced beat lies on the end of an earlier hold, so insideHold is true for it and must
      // not rule it out.
      if ((insideHold(b) && !w.forced.count(b)) || (headChords_.count(b) && pass == 0) || b <= w.firstHold) continue;
      // With 5 holds left and 19 eligible beats after this one, the chance is 1.6 * 5 / 20 = 0.4.
      // The factor above 1 opens holds early, leaving room for the beats where no end fits.
      double p = pass == 0 ? 1.6 * w.remaining / std::max(1, w.eligible + 1) : pass == 1 ? 0.5 : 1.0;
      if (!must && rng_.unit() > p) continue;
      // A nested pair uses two holds, and the next beat must be a single free note, as it becomes
      // the inner head. That head is the one note inside the outer hold, hence c = 1.
      bool nest = w.nested > 0 && w.remaining >= 2 && i + 2 < w.beats.size() && freeNote(w, w.beats[i + 1]) &&
                  sizeAt(w.beats[i + 1]) == 1 && !headChords_.count(w.beats[i + 1]) && !must;
      int c;
      if (nest)
        c = 1;
      else if (w.insideTarget >= 0) {
        // One inside note is set aside for each nested hold still owed. Target 12 with 4 inside, 2
        // nested and 4 holds left gives 6 / 4 = 1.5, so c is 1 or 2 with even chances.
        int left = w.insideTarget - w.inside - w.nested;
        double want = static_cast<double>(left) / w.remaining;
        c = static_cast<int>(want) + (rng_.unit() < want - std::floor(want) ? 1 : 0);
        // The last hold must take exactly what is left, or the target is missed.
        if (w.remaining == 1) c = left;
      } else
        c = rng_.below(3);
      c = std::min(c, w.maxCalls);
      // The chance is 1.5 times the share still needed: 2 such ends over 6 holds gives 0.5. When
      // ends must fall on heads, a second hold has to be left to open there.
      bool onNote = w.countEndOn && w.endOn > 0 && !nest && !w.forced.count(b) &&
                    w.remaining >= (w.endsOnHeads ? 2 : 1) &&
                    rng_.unit() < static_cast<double>(w.endOn) / w.remaining * 1.5;
      auto end = chooseEnd(w.beats, i, c, onNote);
      if (onNote && end && w.endsOnHeads && (!freeNote(w, *end) || sizeAt(*end) != 1)) end.reset();
      if (!end && !nest) {
        // Tries counts near the wanted one, closest first. The last hold under a target may not
        // deviate, since no later hold could make up the difference.
        for (int alt : {c - 1, c + 1, c - 2, c + 2}) {
          if (alt < 0 || alt > w.maxCalls || (w.insideTarget >= 0 && w.remaining == 1)) continue;
          end = chooseEnd(w.beats, i, alt, onNote);
          if (end) {
            c = alt;
            break;
          }
        }
      }
      if (!end) continue;
      Hold h{b, *end, 0, nest};
      holdsPlaced_.push_back(h);
      w.heads.insert(b);
      endBeats_.insert(*end);
      w.inside += c;
      if (onNote) --w.endOn;
      if (onNote && w.endsOnHeads) w.forced.insert(*end);  // the note on the end beat opens the next hold
      --w.remaining;
      if (headChords_.count(b)) headChords_.erase(b);
      if (nest) {
        --w.nested;
        // The inner hold begins on the next beat, inside this one, and ends after it.
        float y = w.beats[i + 1];
        --w.eligible;
        int cy = 0;
        // The outer hold is already taken off the remaining count, so 1 here means that the inner
        // hold is the last and must close the inside count.
        if (w.insideTarget >= 0 && w.remaining == 1)
          cy = w.insideTarget - w.inside;
        else if (w.insideTarget >= 0)
          cy = std::max(0, (w.insideTarget - w.inside - w.nested) / std::max(1, w.remaining));
        cy = std::min(cy, w.maxCalls - 1);
        std::optional<float> e2;
        for (int alt : {cy, cy + 1, cy - 1, cy + 2}) {
          if (alt < 0 || alt > std::max(0, w.maxCalls - 1)) continue;
          // The inner end has to lie beyond the outer one, and the outer hold is ignored in the
          // overlap test because crossing it is the aim.
          e2 = chooseEnd(w.beats, i + 1, alt, false, *end, &holdsPlaced_.back());
          if (e2) {
            cy = alt;
            break;
          }
        }
        if (!e2) {  // take the outer hold back and go on
          // Undoes each count and set the outer hold changed, and gives the inner beat back to the
          // eligible ones, as the walk comes to it next.
          holdsPlaced_.pop_back();
          endBeats_.erase(*end);
          w.heads.erase(b);
          w.inside -= c;
          ++w.remaining;
          ++w.nested;
          ++w.eligible;
          continue;
        }
        holdsPlaced_.push_back({y, *e2, 0, false});
        w.heads.insert(y);
        endBeats_.insert(*e2);
        w.inside += cy;
        --w.remaining;
        ++i;
      }
    }
}

// An end for the hold at beats[i] with exactly `c` notes strictly inside; on the next note beat when asked.
std::optional<float> SetBuilder::chooseEnd(const std::vector<float>& beats, size_t i, int c, bool onNote, float after,
                                           const Hold* ignore) {
  float head = beats[i];
  int n = 0;
  // Steps over whole beats, so a chord can overshoot: c = 1 before a chord of two reaches 2 and
  // gives no end.
  size_t j = i + 1;
  while (j < beats.size() && n < c) n += sizeAt(beats[j++]);
  if (n != c) return std::nullopt;
  // The end must fall between the last inside beat and the next one. For beats 4, 5, 6, 7 with the
  // head at 4 and c = 2, that is between 6 and 7.
  float lo = std::max(j == i + 1 ? head : beats[j - 1], after);
  float hi = j < beats.size() ? beats[j] : std::min(suffixBeat_, lastCall_);
  for (size_t q = i + 1; q < j; ++q)
    if (sizeAt(beats[q]) > 2) return std::nullopt;
  auto fine = [&](float e) {
    float len = e - head;
    return len > minLen_ && len < maxLen_ && endAllowed(e) && !endBeats_.count(e) && !overlapsHold(head, e, ignore) &&
           !anchorsInside(head, e);
  };
  if (onNote) {
    // A hold still occupies its lane on its end beat, so a chord of four there would leave it no
    // room.
    if (j < beats.size() && fine(hi) && sizeAt(hi) < 4 && !noteAnchors_.count(hi)) return hi;
    return std::nullopt;
  }
  std::vector<float> ok;
  // Relies on cands_ being sorted by beat. Both bounds are left out, which keeps the number of
  // notes inside at exactly c.
  auto it = std::upper_bound(cands_.begin(), cands_.end(), lo, [](float v, const Cand& c) { return v < c.beat; });
  for (; it != cands_.end() && it->beat < hi; ++it)
    if (fine(it->beat) && !noteBeats_.count(it->beat)) ok.push_back(it->beat);
  if (ok.empty()) return std::nullopt;
  return ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
}

// A named call with a set lane and a known kind rules the span out, even right on the end,
// whatever lane the hold gets later.
bool SetBuilder::anchorsInside(float h, float e) const {
  for (const auto& a : anchors_)
    if (a.beat > h && a.beat <= e && a.lane != 0 && a.kind != '?') return true;
  return false;
}

}  // namespace chartgen
