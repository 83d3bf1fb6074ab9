// The rows of each stretch's new notes, then their moves toward the steps the facts and plan name.
#include "chartkit/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace chartlayout {

// ---- rows ----
bool Layout::pickRows(Segment& s, long count, bool prove, std::vector<float>& got) {
  auto rows = freeRows(s);
  int n = rows_[static_cast<size_t>(s.m)];
  if (count == 0) return true;
  if (static_cast<long>(rows.size()) < count) return false;
  if (prove && !proven(s.m)) {
    std::vector<float> p;
    for (float b : rows)
      if (proves(s.m, n, b)) p.push_back(b);
    if (p.empty()) return false;
    float b = p[static_cast<size_t>(rng_.below(static_cast<int>(p.size())))];
    got.push_back(b);
    noteCount_[b] = 1;
    callBeats_.insert(b);
    --count;
    rows = freeRows(s);
  }
  for (long i = 0; i < count; ++i) {
    if (rows.empty()) return false;
    // Aim at an even spread over what is left, jittered.
    float lo = s.lo, hi = s.hi;
    float target = lo + (hi - lo) * static_cast<float>((static_cast<double>(i) + 0.2 + 0.6 * rng_.unit()) / count);
    const float* best = nullptr;
    for (const float& b : rows)
      if (!best || std::fabs(b - target) < std::fabs(*best - target)) best = &b;
    float b = *best;
    got.push_back(b);
    noteCount_[b] = 1;
    callBeats_.insert(b);
    rows = freeRows(s);
    if (static_cast<long>(rows.size()) < count - i - 1) return false;
  }
  return true;
}

bool Layout::placeNotes(std::string& why) {
  for (auto& s : segs_) {
    std::vector<float> got;
    long distinct = s.x - s.chords;
    if (!pickRows(s, distinct, true, got))
      return (why = "no rows for the notes of measure " + std::to_string(s.m), false);
    for (size_t i = got.size(); i > 1; --i)
      std::swap(got[i - 1], got[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    for (long i = 0; i < s.chords; ++i) {
      noteCount_[got[static_cast<size_t>(i)]] = 2;
      newChords_.insert(got[static_cast<size_t>(i)]);
    }
    for (float b : got) newNotes_.push_back(b), segOf_[b] = static_cast<size_t>(&s - segs_.data());
  }
  for (int m = 0; m <= last_; ++m)
    if (rows_[static_cast<size_t>(m)] > 0 && !proven(m))
      return (why = "measure " + std::to_string(m) + " fits fewer rows", false);
  tuneSteps();
  return true;
}

// ---- steps ----
// Windows denser than the one the facts name, or as dense but elsewhere.
long Layout::crowdedWindows(const FactLine* win) const {
  if (!win || win->args.size() != 3) return 0L;
  float len = beatOf(win->args[0]), from = beatOf(win->args[2]);
  long n = intOf(win->args[1]), over = 0, inWin = 0;
  std::vector<std::pair<float, int>> v(noteCount_.begin(), noteCount_.end());
  size_t hi = 0;
  for (size_t lo = 0; lo < v.size(); ++lo) {
    while (hi < v.size() && v[hi].first < v[lo].first + len) inWin += v[hi++].second;
    long cap = v[lo].first > from && v[lo].first < from + len ? n : n - 1;
    if (v[lo].first != from) over += std::max(0L, inWin - cap);
    inWin -= v[lo].second;
  }
  return over;
}

// Moves single new notes within their stretches toward the commonest steps the facts name ("commonsteps") and
// no step between notes wider than the plan allows ("plan maxgap"), silences apart.
void Layout::tuneSteps() {
  const FactLine* top = fact("commonsteps");
  const FactLine* mg = plan("maxgap");
  const FactLine* win = fact("window");
  const FactLine* least = fact("minstep");
  if (least && least->args.size() < 2) least = nullptr;
  const Near& nearSet = nearOther();
  // Notes inside holds, as many as the facts say, where the plan leaves them to this step.
  long insideWant = plan("insidefree") ? insideLimit() : -1;
  auto insideOf = [&](float b) {
    if (insideWant < 0) return 0L;
    return std::any_of(holds_.begin(), holds_.end(), [&](const HoldPlan& h) { return h.head < b && b < h.end; }) ? 1L
                                                                                                                 : 0L;
  };
  long insideCount = 0;
  if (insideWant >= 0)
    for (auto& [b, c] : noteCount_) insideCount += c * insideOf(b);
  if (!top && !mg && !win && !least && nearSet.want < 0 && insideWant < 0) return;
  // Notes near a note of the other set, as many as the facts say.
  auto nearOf = [&](float b) { return nearSet.want < 0 ? 0L : nearLanes(b).empty() ? 0L : 1L; };
  long nearCount = 0;
  if (nearSet.want >= 0)
    for (auto& [b, c] : noteCount_) nearCount += c * nearOf(b);
  StepTally tally(zones_, minTarget_);
  if (top)
    for (const auto& item : top->args)
      tally.targets.push_back({item.substr(0, item.find(':')), intOf(item.substr(item.find(':') + 1))});
  // The smallest step, as often as the facts say.
  if (least && std::none_of(tally.targets.begin(), tally.targets.end(), [&](const auto& t) {
        return eng::num::formatFixed(beatOf(t.first), 4) == eng::num::formatFixed(beatOf(least->args[0]), 4);
      }))
    minTarget_ = {least->args[0], intOf(least->args[1])};
  tally.maxGap = mg ? beatOf(mg->args.at(0)) : kFar;
  tally.tc.assign(tally.targets.size(), 0);
  auto count = [&](float a, float b, long d) { tally.count(a, b, d); };
  auto cost = [&]() {
    long c = tally.cost();
    if (nearSet.want >= 0) c += 2 * std::labs(nearCount - nearSet.want);
    if (insideWant >= 0) c += 3 * std::labs(insideCount - insideWant);
    return c + 6 * crowdedWindows(win);
  };
  std::vector<float> beats;
  for (auto& [b, n] : noteCount_) beats.push_back(b);
  for (size_t i = 1; i < beats.size(); ++i) count(beats[i - 1], beats[i], 1);
  std::vector<float> movable = newNotes_;
  long now = cost();
  long rounds = std::max(20000L, static_cast<long>(movable.size()) * 60);
  for (long r = 0; r < rounds && now > 0; ++r) {
    size_t pick = static_cast<size_t>(rng_.below(static_cast<int>(movable.size())));
    float b = movable[pick];
    int w = noteCount_[b];  // a chord moves whole
    size_t from = segOf_[b];
    // A note may move to a nearby stretch that lies in the very same zones, so every count holds; a chord
    // stays within its stretch, as chords are counted by stretch.
    size_t into = from;
    if (w == 1 && rng_.unit() < 0.3) {
      size_t i = static_cast<size_t>(rng_.below(static_cast<int>(segs_.size())));
      if (segs_[i].zones == segs_[from].zones && std::fabs(segs_[i].lo - segs_[from].lo) <= 8) into = i;
    }
    Segment& sg = segs_[into];
    Segment& home = segs_[from];
    auto it = noteCount_.find(b);
    float prev = it == noteCount_.begin() ? kNone : std::prev(it)->first;
    float next = std::next(it) == noteCount_.end() ? kNone : std::next(it)->first;
    noteCount_.erase(it);
    callBeats_.erase(b);
    auto rows = freeRows(sg);
    rows.erase(std::remove(rows.begin(), rows.end(), b), rows.end());
    auto undo = [&]() {
      noteCount_[b] = w;
      callBeats_.insert(b);
    };
    if (rows.empty()) {
      undo();
      continue;
    }
    float to = rows[static_cast<size_t>(rng_.below(static_cast<int>(rows.size())))];
    // The steps that change: around the old place and around the new one.
    if (prev != kNone) count(prev, b, -1);
    if (next != kNone) count(b, next, -1);
    if (prev != kNone && next != kNone) count(prev, next, 1);
    auto at = noteCount_.lower_bound(to);
    float p2 = at == noteCount_.begin() ? kNone : std::prev(at)->first;
    float n2 = at == noteCount_.end() ? kNone : at->first;
    if (p2 != kNone && n2 != kNone) count(p2, n2, -1);
    if (p2 != kNone) count(p2, to, 1);
    if (n2 != kNone) count(to, n2, 1);
    noteCount_[to] = w;
    callBeats_.insert(to);
    long nearBefore = nearCount, insideBefore = insideCount;
    nearCount += w * (nearOf(to) - nearOf(b));
    insideCount += w * (insideOf(to) - insideOf(b));
    long after = cost();
    if (after <= now && proven(sg.m) && proven(home.m)) {
      now = after;
      movable[pick] = to;
      segOf_.erase(b);
      segOf_[to] = into;
      home.x -= w;
      sg.x += w;
      std::replace(newNotes_.begin(), newNotes_.end(), b, to);
      if (w == 2) newChords_.erase(b), newChords_.insert(to);
      continue;
    }
    // Back as it was.
    nearCount = nearBefore;
    insideCount = insideBefore;
    noteCount_.erase(to);
    callBeats_.erase(to);
    if (p2 != kNone) count(p2, to, -1);
    if (n2 != kNone) count(to, n2, -1);
    if (p2 != kNone && n2 != kNone) count(p2, n2, 1);
    if (prev != kNone && next != kNone) count(prev, next, -1);
    if (prev != kNone) count(prev, b, 1);
    if (next != kNone) count(b, next, 1);
    undo();
  }
}

}  // namespace chartlayout
