// The lanes, dealt in beat order, and the check of the finished calls.
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

namespace chartgen {

// ---- lanes ----
// Deals the lanes in beat order: each note takes the free lane with the most of its kind left (near ties
// drawn), off the lanes a hold runs on and those a named call needs before the note is done.
bool SetBuilder::dealLanesInBeatOrder(std::string& why) {
  // A note waiting for its lane. Lane 0 is open, order is -1 when no fact fixes it, and end is
  // used by heads only.
  struct Note {
    char kind;
    int lane;
    int order;
    float end;
  };
  std::map<float, std::vector<Note>> at;
  std::map<float, const Hold*> holdAt;
  for (const auto& h : holdsPlaced_) holdAt[h.head] = &h;
  std::map<float, std::vector<size_t>> holdHeadsAt;
  for (size_t i = 0; i < holdsPlaced_.size(); ++i) holdHeadsAt[holdsPlaced_[i].head].push_back(i);
  std::vector<Hold> holds = holdsPlaced_;
  for (float b : noteBeats_) {
    auto& v = at[b];
    auto na = noteAnchors_.find(b);
    // A copy, so that each hold matched to a named head can be struck off without changing the
    // map.
    std::vector<size_t> hs = holdHeadsAt.count(b) ? holdHeadsAt[b] : std::vector<size_t>{};
    if (na != noteAnchors_.end()) {
      for (size_t ai : na->second) {
        const Anchor& a = anchors_[ai];
        // A note of open kind becomes a head when an unmatched hold begins on its beat, and a tap
        // otherwise.
        Note n{a.kind == '?' ? 'N' : a.kind, a.lane, a.order, kNone};
        if (n.kind == 'B' || (a.kind == '?' && !hs.empty())) {
          n.kind = 'B';
          // The hold of this head: the one with the same lane, else any at this beat.
          for (size_t k = 0; k < hs.size(); ++k)
            if (holds[hs[k]].lane == a.lane || holds[hs[k]].lane == 0 || a.lane == 0) {
              n.end = holds[hs[k]].end;
              if (n.lane == 0) n.lane = holds[hs[k]].lane;
              // Struck off so that a second head on the same beat gets a different hold.
              hs.erase(hs.begin() + static_cast<long>(k));
              break;
            }
          if (n.end == kNone) return (why = "named head without an end", false);
        }
        v.push_back(n);
      }
    } else {
      int size = sizeAt(b);
      for (int s = 0; s < size; ++s) v.push_back({'N', 0, -1, kNone});
      // On a beat without named notes the first entries become heads and the rest stay taps: a
      // chord of two with one hold gives one of each.
      for (size_t k = 0; k < hs.size() && k < v.size(); ++k) {
        v[k].kind = 'B';
        v[k].end = holds[hs[k]].end;
        v[k].lane = holds[hs[k]].lane;
      }
    }
  }
  int tapLeft[5], headLeft[5];
  for (int l = 1; l <= 4; ++l) tapLeft[l] = tapQ_[l], headLeft[l] = headQ_[l];
  // Lanes fixed by the facts are paid for before any dealing, so open notes earlier in the song
  // cannot use up what a later named note needs.
  for (auto& [b, v] : at)
    for (auto& n : v)
      if (n.lane) --(n.kind == 'B' ? headLeft : tapLeft)[n.lane];
  std::map<int, float> openUntil;                          // lane -> end beat of its open hold
  std::map<float, std::vector<std::pair<int, int>>> ends;  // beat -> (lane, order)
  // The start is left out and the end counts, so a named call right on a hold's end beat also
  // blocks the lane.
  auto laneTakenLater = [&](int lane, float from, float to) {
    for (const auto& a : anchors_)
      if (a.lane == lane && a.beat > from && a.beat <= to) return true;
    return false;
  };
  for (auto& [b, v] : at) {
    // Only holds that ended strictly before this beat free their lane. One ending on this very
    // beat still blocks it.
    for (auto it = openUntil.begin(); it != openUntil.end();) it = it->second < b ? openUntil.erase(it) : std::next(it);
    std::set<int> used;
    // Fixed lanes are marked before any open note is dealt, so the order of notes within the beat
    // cannot cause a clash.
    for (auto& n : v)
      if (n.lane) {
        if (openUntil.count(n.lane)) return (why = "a named note falls in a hold of its lane", false);
        used.insert(n.lane);
      }
    for (auto& n : v) {
      if (n.lane) continue;
      int best = 0, bestLeft = 0;
      for (int l = 1; l <= 4; ++l) {
        if (used.count(l) || openUntil.count(l)) continue;
        if (n.kind == 'B' && laneTakenLater(l, b, n.end)) continue;
        if (n.kind == 'N' && laneTakenLater(l, b - 1e-6f, b)) continue;
        int left = (n.kind == 'B' ? headLeft : tapLeft)[l];
        if (left <= 0) continue;
        // The count outweighs the draw: 3 left scores 48 to 63 and 2 left scores 32 to 47, so
        // chance decides only between lanes with equal counts.
        int score = left * 16 + rng_.below(16);
        if (!best || score > bestLeft) best = l, bestLeft = score;
      }
      // Lanes dealt earlier are not revisited. One beat without a lane ends the whole attempt.
      if (!best) return (why = "no lane left at beat " + eng::num::formatGeneral(b, 7), false);
      n.lane = best;
      used.insert(best);
      --(n.kind == 'B' ? headLeft : tapLeft)[best];
    }
    // Holds open only once the whole beat is dealt. Within the beat, the used set keeps the lanes
    // apart.
    for (auto& n : v)
      if (n.kind == 'B') {
        openUntil[n.lane] = n.end;
        ends[n.end].push_back({n.lane, -1});
      }
    std::sort(v.begin(), v.end(), [](const Note& x, const Note& y) { return x.lane < y.lane; });
    for (auto& n : v) out_.push_back({n.kind, n.lane, b, n.order});
  }
  // Each lane has to come out at exactly its share of taps and of heads. A negative rest, from
  // more named notes than the share, fails as well.
  for (int l = 1; l <= 4; ++l)
    if (tapLeft[l] != 0 || headLeft[l] != 0) return (why = "lane counts missed", false);
  // Ends keep the order the facts give them on a shared beat; otherwise they come before the notes.
  for (auto& [b, list] : ends)
    for (auto [lane, o] : list) {
      int order = -1;
      // An end named without a lane matches any hold that ends on this beat.
      for (const auto& a : anchors_)
        if (a.kind == 'E' && a.beat == b && (a.lane == lane || a.lane == 0)) order = a.order;
      out_.push_back({'E', lane, b, order});
    }
  std::stable_sort(out_.begin(), out_.end(), [](const OutCall& x, const OutCall& y) {
    if (x.beat != y.beat) return x.beat < y.beat;
    // The facts' order decides only when both calls have one. If either lacks it, ends go first
    // and then the lower lane.
    if (x.order >= 0 && y.order >= 0) return x.order < y.order;
    auto rank = [](const OutCall& c) { return c.kind == 'E' ? 0 : 1; };
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    return x.lane < y.lane;
  });
  return true;
}

// Checks the finished calls against the facts once more, reading them from out_ rather than from
// the counters kept on the way. It needs out_ sorted by beat.
bool SetBuilder::verify(std::string& why) {
  int n = 0, b = 0, e = 0;
  for (const auto& c : out_) (c.kind == 'N' ? n : c.kind == 'B' ? b : e)++;
  if (n != taps_ || b != holds_ || e != holds_) return (why = "call counts missed", false);
  if (auto f = fact("calls"); f && intOf(f->args.at(0)) != static_cast<int>(out_.size()))
    return (why = "call total missed", false);
  if (gapA_ != kNone) {
    std::vector<float> nb;
    // Ends are left out, and the notes of a chord count as one beat, since gaps run from note beat
    // to note beat.
    for (const auto& c : out_)
      if (c.kind != 'E' && (nb.empty() || nb.back() != c.beat)) nb.push_back(c.beat);
    // The named gap must be the only one of its size. If it runs from 8 to 12, another gap of 4 or
    // more fails.
    for (size_t i = 1; i < nb.size(); ++i)
      if (nb[i - 1] != gapA_ && nb[i] - nb[i - 1] >= gapB_ - gapA_)
        return (why = "a wider gap than the longest", false);
  }
  // A measure's row count must be needed: at least one call has to fall where no smaller listed
  // count has a row. A measure without calls cannot show that and fails.
  for (auto& [m, rows] : rows_) {
    std::vector<float> in;
    for (const auto& c : out_)
      if (measureOf(c.beat) == m) in.push_back(c.beat);
    if (in.empty()) return (why = "measure " + std::to_string(m) + " got no call", false);
    for (int s : kRowCounts) {
      // Stopping here relies on kRowCounts being in ascending order.
      if (s >= rows) break;
      if (std::all_of(in.begin(), in.end(), [&](float x) { return fits(m, s, x); }))
        return (why = "measure " + std::to_string(m) + " fits fewer rows", false);
    }
  }
  return true;
}

}  // namespace chartgen
