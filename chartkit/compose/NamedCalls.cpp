// The calls the facts and plan name, and the row counts of the measures.
#include "chartkit/compose/Composer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

namespace chartcompose {

// Merges a wish for a note at a beat with the anchors already recorded, so one note named by
// several facts stays one anchor. The first compatible anchor on that beat takes over whatever is
// more specific: '?' in lane 0 at beat 8, then 'B' in lane 3 there, leaves a single 'B' in lane 3.
// Lane 0 means the lane is open.
void Composer::anchor(char kind, int lane, float beat) {
  for (auto& a : anchors_) {
    if (a.beat != beat) continue;
    // A '*' is content with whatever stands on the beat, an end included, and a stored '*' gives
    // way to the newcomer.
    if (kind == '*' || a.kind == '*') {
      if (a.kind == '*') a = {kind, lane, beat};
      return;
    }
    // '?' stands for a note's start, so it must not absorb an 'E'; an end and a new note on one
    // beat stay two anchors.
    bool kindOk = a.kind == kind || (kind == '?' && a.kind != 'E') || (a.kind == '?' && kind != 'E');
    bool laneOk = a.lane == lane || a.lane == 0 || lane == 0;
    if (!kindOk || !laneOk) continue;
    if (a.kind == '?') a.kind = kind;
    if (a.lane == 0) a.lane = lane;
    return;
  }
  anchors_.push_back({kind, lane, beat});
}

void Composer::anchorsOf(const std::string& key, const std::vector<std::string>& a) {
  auto kindOf = [](const std::string& k) { return k == "-" || k == "note" ? '?' : k[0]; };
  auto laneOf = [](const std::string& l) { return l == "-" ? 0 : intOf(l); };
  // A wrapper key: the real key is the third argument, and its own arguments follow.
  if (key == "in" && a.size() > 2) return anchorsOf(a[2], {a.begin() + 3, a.end()});
  if (key == "nolane4" && !a.empty()) return anchorsOf(a[0], {a.begin() + 1, a.end()});
  if ((key == "row" || key == "noterow") && a.size() == 4) anchor(kindOf(a[1]), laneOf(a[2]), beatOf(a[3]));
  if ((key == "call" || key == "first" || key == "last" || key == "lastcall") && a.size() == 3)
    // Any call, or for the last call of open kind, which may be a hold's end.
    anchor((key == "call" || key == "lastcall") && a[0] == "-" && a[1] == "-" ? '*' : kindOf(a[0]), laneOf(a[1]),
           beatOf(a[2]));
  // Arguments come in threes of kind, lane and beat; an incomplete last group is ignored.
  if (key == "run")
    for (size_t i = 0; i + 2 < a.size(); i += 3) anchor(kindOf(a[i]), laneOf(a[i + 1]), beatOf(a[i + 2]));
  if ((key == "hold" || key == "firsthold") && a.size() == 3) {
    anchor('B', laneOf(a[0]), beatOf(a[1]));
    anchor('E', laneOf(a[0]), beatOf(a[2]));
  }
  if (key == "chordat" && a.size() == 2) {
    if (a[1] == "-") anchor('*', 0, beatOf(a[0]));
    // Each character is a lane, so "13" asks for notes in lanes 1 and 3; the empty string skips
    // the loop when lanes are open.
    for (char l : a[1] == "-" ? std::string() : a[1]) anchor('?', l - '0', beatOf(a[0]));
  }
  if ((key == "notetime" || key == "timeleft") && a.size() == 2) anchor('*', 0, beatOf(a[0]));
  if ((key == "gap" || key == "callgap") && a.size() == 3) {
    anchor(key == "gap" ? '?' : '*', 0, beatOf(a[0]));
    anchor(key == "gap" ? '?' : '*', 0, beatOf(a[1]));
  }
  if (key == "pauseat" && a.size() >= 3) anchor('?', 0, beatOf(a[1]));
}

bool Composer::collectAnchors() {
  for (const auto& f : fs_.facts) anchorsOf(f.key, f.args);
  for (const auto& p : fs_.plan) {
    if (p.key == "call" || p.key == "hold") anchorsOf(p.key, p.args);
    // Chord beats are kept apart because they ask for two notes on a beat, which merging anchors
    // would reduce to one.
    if (p.key == "chord")
      for (const auto& b : p.args) chordAt_.insert(beatOf(b));
  }
  // readAnchors relies on rising beats to meet a hold's head before its end.
  std::stable_sort(anchors_.begin(), anchors_.end(), [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
  return true;
}

bool Composer::anchoredMeasure(int m) const {
  return std::any_of(anchors_.begin(), anchors_.end(), [&](const Anchor& a) { return measureOf(a.beat) == m; }) ||
         std::any_of(chordAt_.begin(), chordAt_.end(), [&](float b) { return measureOf(b) == m; });
}

bool Composer::readAnchors(std::string& why) {
  // Anchors the base set already holds mark its notes as named.
  std::vector<bool> used(anchors_.size(), false);
  for (size_t i = 0; i < anchors_.size(); ++i) {
    const Anchor& a = anchors_[i];
    for (auto& n : notes_) {
      bool isEnd = a.kind == 'E' && n.kind == 'B' && n.end == a.beat;
      bool isNote = a.kind != 'E' && n.beat == a.beat && (a.kind == '?' || a.kind == '*' || a.kind == n.kind);
      // An open anchor lane accepts any note, but a named lane must equal the note's lane exactly.
      if (!(isEnd || isNote) || (a.lane && a.lane != n.lane)) continue;
      // overlay never turns a fixed note into a hold head.
      n.fixed = true;
      used[i] = true;
      break;
    }
    // A hold's end also satisfies '*', though that leaves the hold unfixed.
    if (!used[i] && a.kind == '*')
      used[i] =
          std::any_of(notes_.begin(), notes_.end(), [&](const Note& n) { return n.kind == 'B' && n.end == a.beat; });
  }
  std::map<int, size_t> openHead;  // lane -> anchor index of a head still to close
  for (size_t i = 0; i < anchors_.size(); ++i) {
    if (used[i]) continue;
    const Anchor& a = anchors_[i];
    if (a.kind == 'E') {
      auto o = openHead.find(a.lane);
      if (o == openHead.end()) return why = "an end at " + text(a.beat) + " without its head", false;
      // The map keeps an index, not a pointer, because notes_ may reallocate as it grows between
      // head and end.
      notes_[o->second].end = a.beat;
      openHead.erase(o);
      continue;
    }
    Note n;
    n.beat = a.beat;
    n.lane = a.lane;
    n.kind = a.kind == 'B' ? 'B' : 'N';
    n.fixed = true;
    if (n.kind == 'B') openHead[a.lane] = notes_.size();  // a head of open lane pairs with an end of open lane
    notes_.push_back(n);
  }
  if (!openHead.empty())
    return why = "a head at " + text(notes_[openHead.begin()->second].beat) + " without an end", false;
  for (float b : chordAt_) {
    long have = std::count_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.beat == b; });
    // Tops the beat up to two notes: one already there gets one more, and two or more get none.
    for (long i = have; i < 2; ++i) {
      Note n;
      n.beat = b;
      n.fixed = true;
      notes_.push_back(n);
    }
  }
  return true;
}

// ---- rows ----
bool Composer::planRows(std::string& why) {
  // Gives each measure a row count on which all its note beats and hold ends fall. A count already
  // set wins if it fits, then the plan's list, then kRowCounts. A measure with neither notes nor a
  // plan gets no entry.
  std::map<int, std::vector<float>> beatsIn;
  float top = 0;
  for (const auto& n : notes_) {
    beatsIn[measureOf(n.beat)].push_back(n.beat);
    if (n.kind == 'B') beatsIn[measureOf(n.end)].push_back(n.end);
    top = std::max(top, n.kind == 'B' ? n.end : n.beat);
  }
  for (const auto& p : fs_.plan)
    if (p.key == "rows" && p.args.size() >= 2) top = std::max(top, beatOf(p.args[1]));
  auto fits = [&](int m, int n) {
    return std::all_of(beatsIn[m].begin(), beatsIn[m].end(), [&](float b) { return rowOf(m, n, b) >= 0; });
  };
  for (int m = 0; m <= measureOf(top); ++m) {
    // Checking count first keeps rows_[m] from inserting a zero.
    if (rows_.count(m) && fits(m, rows_[m])) continue;
    std::vector<int> wanted;
    for (const auto& p : fs_.plan)
      if (p.key == "rows" && p.args.size() >= 3 && 4.0f * m + 3.99f >= beatOf(p.args[0]) &&
          4.0f * m <= beatOf(p.args[1])) {
        // Where several lines cover a measure, the last one wins. A stretch from 10 to 12 covers
        // measure 2, as 11.99 >= 10, and measure 3, as 12 <= 12.
        wanted.clear();
        std::string list = p.args[2];
        for (size_t q = 0; q <= list.size();) {
          size_t c = std::min(list.find(',', q), list.size());
          wanted.push_back(intOf(list.substr(q, c - q)));
          q = c + 1;
        }
      }
    int chosen = 0;
    // The list is in order of preference, and an empty measure takes its first nonzero count.
    for (int n : wanted)
      if (fits(m, n)) {
        chosen = n;
        break;
      }
    if (!chosen && !beatsIn[m].empty())
      for (int n : kRowCounts)
        if (fits(m, n)) {
          chosen = n;
          break;
        }
    if (!chosen && !beatsIn[m].empty()) return why = "measure " + std::to_string(m) + " fits no row count", false;
    if (chosen) rows_[m] = chosen;
  }
  return true;
}

// Every row of the grid from..to, rising.
std::vector<float> Composer::rowsBetween(float from, float to) const {
  // Both ends are included, and measures without a row count add nothing. stepfill searches the
  // result with lower_bound, so the order must stay rising.
  std::vector<float> v;
  for (int m = std::max(0, measureOf(from)); m <= measureOf(to); ++m) {
    auto r = rows_.find(m);
    if (r == rows_.end()) continue;
    for (float b : rowBeats(m, r->second)) {
      if (b >= from && b <= to) v.push_back(b);
    }
  }
  return v;
}

}  // namespace chartcompose
