// The counts of the set and the calls its facts name (anchors).
#include "chartkit/generate/SetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

namespace chartgen {

// Reads the stated counts of a set into totals and per-lane quotas, then turns the beats its facts
// name into anchors, the calls that must exist. An anchor may leave its kind ('?', or '*' for
// whatever call) or its lane (0) open, and later facts about the same beat can fill these in. The
// same pass over the facts collects the limits the grid obeys: first and last beats, gaps, empty
// and fixed measures. Both readers report failure through why and a false return. The anchors end
// up sorted by beat, with noteAnchors_ indexing them by position.
bool SetBuilder::readCounts(std::string& why) {
  taps_ = factInt("taps");
  holds_ = factInt("holds", 0);
  if (taps_ < 0) return (why = "no tap count", false);
  notes_ = taps_ + holds_;
  auto lanes = [&](const char* key, int* q) { fs_.laneCounts(key, q); };
  lanes("lanes", laneQ_);
  lanes("heads", headQ_);
  lanes("taplanes", tapQ_);
  for (int l = 1; l <= 4; ++l) {
    // Without holds an unstated head count is simply zero; left negative, it would fail the next
    // check.
    if (holds_ == 0) headQ_[l] = 0;
    if (laneQ_[l] < 0 || headQ_[l] < 0) return (why = "lanes or heads open without a plan", false);
    // An open tap count follows from the other two: 12 notes with 3 heads on a lane leave 9 taps.
    // A stated one must agree with that difference.
    if (tapQ_[l] < 0) tapQ_[l] = laneQ_[l] - headQ_[l];
    if (tapQ_[l] != laneQ_[l] - headQ_[l]) return (why = "taps, heads and notes per lane disagree", false);
  }
  return true;
}

// Merges a call into the first compatible anchor on its beat, otherwise appends a new one. '?'
// fits a note or head but not an end, and lane 0 fits each lane. So '?' on lane 0 at beat 4
// followed by 'B' on lane 2 gives one head on lane 2, while 'N' on lane 3 then becomes a second
// anchor. The first order that is not negative stays.
void SetBuilder::addAnchor(char kind, int lane, float beat, int order) {
  for (auto& a : anchors_) {
    if (a.beat != beat || kind == '*' || a.kind == '*') continue;
    bool kindOk = a.kind == kind || (kind == '?' && a.kind != 'E') || (a.kind == '?' && kind != 'E');
    bool laneOk = a.lane == lane || a.lane == 0 || lane == 0;
    if (!kindOk || !laneOk) continue;
    if (a.kind == '?') a.kind = kind;
    if (a.lane == 0) a.lane = lane;
    if (a.order < 0) a.order = order;
    return;
  }
  anchors_.push_back({kind, lane, beat, order, {}, {}});
}

bool SetBuilder::readAnchors(std::string& why) {
  int order = 0;
  auto kindOf = [](const std::string& k) { return k == "-" ? '?' : k[0]; };
  auto laneOf = [](const std::string& l) { return l == "-" ? 0 : intOf(l); };
  int maxRow = 0, minRow = 0;
  std::vector<const FactLine*> lines;
  for (const auto& f : fs_.facts) lines.push_back(&f);
  // Calls the plan places where a set made from this one needs them.
  for (const auto& p : fs_.plan)
    if (p.key == "call" || p.key == "hold" || p.key == "beatsin") lines.push_back(&p);
  for (const FactLine* line : lines) {
    const FactLine& f = *line;
    const auto& a = f.args;
    ++order;
    if (f.key == "row" && a.size() == 4) {
      int i = intOf(a[0]);
      // Rows counted from the back get high orders, -1 becoming 99999 and -2 99998, so they rank
      // after front rows and the 1000-based call facts.
      addAnchor(kindOf(a[1]), laneOf(a[2]), beatOf(a[3]), i > 0 ? i : 100000 + i);
      if (i > maxRow) maxRow = i, prefixBeat_ = beatOf(a[3]);
      if (i < minRow) minRow = i, suffixBeat_ = std::min(suffixBeat_, beatOf(a[3]));
    } else if (f.key == "call" && a.size() == 3) {
      addAnchor(a[0] == "-" && a[1] == "-" ? '*' : kindOf(a[0]), laneOf(a[1]), beatOf(a[2]), 1000 + order);
    } else if ((f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3) {
      addAnchor(kindOf(a[0]), laneOf(a[1]), beatOf(a[2]), -1);
      (f.key == "first" ? firstNote_ : f.key == "last" ? lastNote_ : lastCall_) = beatOf(a[2]);
    } else if ((f.key == "hold" || f.key == "firsthold") && a.size() == 3) {
      addAnchor('B', laneOf(a[0]), beatOf(a[1]), -1);
      addAnchor('E', laneOf(a[0]), beatOf(a[2]), -1);
    } else if (f.key == "pair" && a.size() == 3) {
      addAnchor('N', laneOf(a[0]), beatOf(a[1]), -1);
      addAnchor('N', laneOf(a[0]), beatOf(a[2]), -1);
    } else if (f.key == "notetime" && a.size() == 2) {
      addAnchor('*', 0, beatOf(a[0]), -1);
    } else if ((f.key == "gap" || f.key == "mingap") && a.size() == 3) {
      addAnchor('?', 0, beatOf(a[0]), -1);
      addAnchor('?', 0, beatOf(a[1]), -1);
      (f.key == "gap" ? gapA_ : minA_) = beatOf(a[0]);
      (f.key == "gap" ? gapB_ : minB_) = beatOf(a[1]);
      if (f.key == "mingap") spacing_ = beatOf(a[1]) - beatOf(a[0]);
    } else if (f.key == "beatsin" && !a.empty()) {
      fixedMeasures_.insert(intOf(a[0]));
      for (size_t i = 1; i < a.size(); ++i) addAnchor('*', 0, beatOf(a[i]), -1);
    } else if ((f.key == "holdlenof" || f.key == "holdsecof") && a.size() == 3) {
      addAnchor('B', laneOf(a[0]), beatOf(a[1]), -1);
      // The length stays as text because findEnd compares at its stated digits. The head is
      // anchored first so that this loop has one to mark.
      for (auto& x : anchors_)
        if (x.kind == 'B' && x.beat == beatOf(a[1])) (f.key == "holdlenof" ? x.targetLen : x.targetSec) = a[2];
    } else if (f.key == "nowhole" && !a.empty()) {
      wholeAbove_ = beatOf(a[0]);
    } else if (f.key == "empty") {
      for (const auto& s : a) {
        auto d = s.find('-');
        // "3-5" gives measures 3, 4 and 5; a single number is its own upper end.
        int lo = intOf(s.substr(0, d)), hi = d == std::string::npos ? lo : intOf(s.substr(d + 1));
        for (int m = lo; m <= hi; ++m) empty_.insert(m);
      }
    } else if (f.key == "endsonly" && !a.empty()) {
      endsOnly_.insert(intOf(a[0]));
    }
  }
  if (auto p = plan("spacing")) spacing_ = beatOf(p->args.at(0));
  if (auto p = plan("lastbeat")) lastNote_ = std::min(lastNote_, beatOf(p->args.at(0)));
  // A beat that only needs some call keeps whatever else lies there, else becomes a note.
  std::vector<Anchor> kept;
  for (const auto& a : anchors_) {
    if (a.kind != '*') {
      kept.push_back(a);
      continue;
    }
    // Searches the full list, since the concrete call may have been named after the '*'. A hold
    // end is enough to satisfy it.
    bool other = std::any_of(anchors_.begin(), anchors_.end(),
                             [&](const Anchor& x) { return x.kind != '*' && x.beat == a.beat; });
    bool dup = std::any_of(kept.begin(), kept.end(), [&](const Anchor& x) { return x.beat == a.beat; });
    if (!other && !dup) kept.push_back({'?', 0, a.beat, a.order, {}, {}});
  }
  anchors_ = kept;
  for (const auto& a : anchors_)
    if (a.beat <= kNone + 1) return (why = "unreadable anchor beat", false);
  std::stable_sort(anchors_.begin(), anchors_.end(), [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
  // The index stores positions in anchors_, so it must follow the sort and be rebuilt after later
  // inserts.
  for (size_t i = 0; i < anchors_.size(); ++i)
    if (anchors_[i].kind != 'E') noteAnchors_[anchors_[i].beat].push_back(i);
  return true;
}

}  // namespace chartgen
