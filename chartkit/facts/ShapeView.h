/*
 * Turns a flat list of chart calls into lookup tables by beat, lane and measure, and pairs two
 * such lists call by call. A Shape is filled once by its constructor, and its queries then only
 * read those tables. It keeps a reference to the caller's vector and stores positions in it, so
 * that vector must outlive the Shape and stay unchanged. pairUp needs no Shape; it works on the
 * raw lists and reports through Pairs.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

#include "chartkit/FactKinds.h"

// A set recounted as the shape facts see it, and the readers they share.
namespace facts::shapeview {

using Call = ChartChecker::Call;
// Beats are seven-digit values of exact rows; two stretches this close are one length.
constexpr float kSame = 5e-5f;

using chartgrid::measureOf;
using chartmatch::rangeOf;
using chartmatch::rowGroup;
inline std::string str(double v) { return chartmatch::text(v); }
inline float num(const std::string& s) { return chartmatch::beatOf(s); }
inline int inum(const std::string& s) { return chartmatch::intOf(s); }
inline bool matches(double value, const std::string& stated) { return chartmatch::matchesDirectly(value, stated); }

// Step sizes are written to four decimals ("0.8" is 0.8000, "0.3077" is 4/13).
inline bool sameStep(double value, const std::string& stated) {
  // Text that does not parse as a number matches no step.
  auto s = eng::num::parseDouble(stated);
  return s && eng::num::formatFixed(value, 4) == eng::num::formatFixed(*s, 4);
}

inline std::string describe(const Call& c) {
  return std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + str(c.beat);
}
// "-" accepts any kind; otherwise the text must be exactly one character, so an empty string
// matches nothing.
inline bool kindIs(const std::string& want, char got) { return want == "-" || (want.size() == 1 && want[0] == got); }
inline bool laneIs(const std::string& want, int got) { return want == "-" || inum(want) == got; }

struct Hold {
  int lane;
  // Positions of the opening and closing calls in the Shape's call list.
  size_t head, end;
  float from, to;
};

// A set recounted: its notes by beat, its holds, its stretches.
struct Shape {
  const std::vector<Call>& c;
  // Beats are exact float keys: calls share a row only when their values are identical.
  std::map<float, std::vector<size_t>> notesAt;
  // Both ascend without duplicates; noteBeats leaves out beats that carry only 'E' calls.
  std::vector<float> noteBeats, callBeats;
  std::vector<Hold> holds;
  std::map<int, std::vector<float>> byMeasure;

  // A 'B' opens a hold on its lane and the next 'E' there closes it: 'B' on lane 2 at beat 1, then
  // 'E' on lane 2 at beat 3, gives a hold from 1 to 3. A second 'B' before the 'E' replaces the
  // first, and an unmatched 'B' or 'E' yields no hold.
  explicit Shape(const std::vector<Call>& calls) : c(calls) {
    std::map<int, size_t> open;
    std::set<float> cb;
    for (size_t i = 0; i < c.size(); ++i) {
      cb.insert(c[i].beat);
      byMeasure[measureOf(c[i].beat)].push_back(c[i].beat);
      if (c[i].kind != 'E') notesAt[c[i].beat].push_back(i);
      if (c[i].kind == 'B') open[c[i].lane] = i;
      if (c[i].kind == 'E' && open.count(c[i].lane)) {
        size_t h = open[c[i].lane];
        holds.push_back({c[i].lane, h, i, c[h].beat, c[i].beat});
        open.erase(c[i].lane);
      }
    }
    for (auto& [b, v] : notesAt) noteBeats.push_back(b);
    callBeats.assign(cb.begin(), cb.end());
    // Holds were added in the order they closed; this puts them in the order they opened.
    std::sort(holds.begin(), holds.end(), [](const Hold& x, const Hold& y) { return x.head < y.head; });
  }

  // Gives -1 for a measure without calls.
  int rowsOf(int m) const {
    auto it = byMeasure.find(m);
    return it == byMeasure.end() ? -1 : chartgrid::rowCountOf(m, it->second);
  }
  // The pointer refers into holds; with lane "-" the earliest opened hold starting at that beat
  // wins.
  const Hold* hold(const std::string& lane, float head) const {
    for (const auto& h : holds)
      if (laneIs(lane, h.lane) && h.from == head) return &h;
    return nullptr;
  }
  // Counts notes, not rows, strictly between the ends: two notes on other lanes at one beat add 2.
  int inside(const Hold& h) const {
    int n = 0;
    for (auto& [b, idx] : notesAt)
      if (b > h.from && b < h.to)
        for (size_t i : idx) n += c[i].lane != h.lane ? 1 : 0;
    return n;
  }
  // Any mode but "notes" walks all call beats. "idle" also drops gaps covered by a hold: beats 0,
  // 1, 3, 4 with a hold from 1 to 3 leave (0,1) and (3,4).
  std::vector<std::pair<float, float>> stretches(const std::string& mode) const {
    std::vector<std::pair<float, float>> out;
    const auto& beats = mode == "notes" ? noteBeats : callBeats;
    for (size_t i = 1; i < beats.size(); ++i) {
      float a = beats[i - 1], b = beats[i];
      if (mode == "idle" &&
          std::any_of(holds.begin(), holds.end(), [&](const Hold& h) { return h.from <= a && h.to >= b; }))
        continue;
      out.push_back({a, b});
    }
    return out;
  }
  // Notes sharing a beat add no zero step: beats 0, 0.5, 1.5 give 0.5 and 1.
  std::vector<float> steps() const {
    std::vector<float> s;
    for (size_t i = 1; i < noteBeats.size(); ++i) s.push_back(noteBeats[i] - noteBeats[i - 1]);
    return s;
  }
  // Lanes are joined in ascending order, so notes on 3 and 1 give "13". Kinds are appended in the
  // same order, without clearing the string first.
  std::string lanesAt(float b, std::string* kinds = nullptr) const {
    std::string l;
    auto it = notesAt.find(b);
    if (it == notesAt.end()) return l;
    std::vector<size_t> idx = it->second;
    std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return c[x].lane < c[y].lane; });
    for (size_t i : idx) {
      l += std::to_string(c[i].lane);
      if (kinds) *kinds += c[i].kind;
    }
    return l;
  }
};

// At 120 bpm with offset 0.5, beat 4 falls at 0.5 + 0.5 * 4 = 2.5 seconds.
inline float secondsAt(const ChartChecker::Song& s, float beat) { return s.offset + (60.0f / s.bpm) * beat; }

inline bool sameCall(const Call& x, const Call& y) { return x.kind == y.kind && x.lane == y.lane && x.beat == y.beat; }

// The calls of this set and another paired: equal calls first, then the replacements the sheet states.
struct Pairs {
  std::vector<long> partner;  // index in the other set per call here, -1 for none
  std::vector<bool> replaced;
  std::vector<bool> usedThere;
  long common = 0;
  // Judged on equal calls only; replacements do not affect it.
  bool inOrder = true;
  // Empty on success; once set, the pairing stops partway and must not be taken as complete.
  std::string error;
};

inline Pairs pairUp(const std::vector<Call>& here, const std::vector<Call>& there,
                    const std::vector<const FactLine*>& repl) {
  Pairs p;
  p.partner.assign(here.size(), -1);
  p.replaced.assign(here.size(), false);
  p.usedThere.assign(there.size(), false);
  std::map<std::tuple<char, int, float>, size_t> index;
  // emplace keeps the first position of a repeated call, so later copies can be paired only by a
  // replacement.
  for (size_t j = 0; j < there.size(); ++j)
    index.emplace(std::make_tuple(there[j].kind, there[j].lane, there[j].beat), j);
  long last = -1;
  for (size_t i = 0; i < here.size(); ++i) {
    auto it = index.find({here[i].kind, here[i].lane, here[i].beat});
    // A repeated call here finds its counterpart already taken and stays unpaired.
    if (it == index.end() || p.usedThere[it->second]) continue;
    p.partner[i] = static_cast<long>(it->second);
    p.usedThere[it->second] = true;
    ++p.common;
    // Partners 0, 2, 1 clear the flag at the third call, since 1 < 2.
    if (static_cast<long>(it->second) < last) p.inOrder = false;
    last = static_cast<long>(it->second);
  }
  for (const FactLine* r : repl) {
    // Argument 1 is the kind for both sides, 2 and 3 are lane and beat in the other set, 4 and 5
    // lane and beat here; the line must hold all of them. Each line takes the first free match on
    // each side, so earlier lines limit later ones.
    const auto& a = r->args;
    long j = -1, i = -1;
    for (size_t k = 0; k < there.size() && j < 0; ++k)
      if (!p.usedThere[k] && kindIs(a[1], there[k].kind) && laneIs(a[2], there[k].lane) && there[k].beat == num(a[3]))
        j = static_cast<long>(k);
    for (size_t k = 0; k < here.size() && i < 0; ++k)
      if (p.partner[k] < 0 && kindIs(a[1], here[k].kind) && laneIs(a[4], here[k].lane) && here[k].beat == num(a[5]))
        i = static_cast<long>(k);
    if (i < 0 || j < 0) {
      p.error = "\"" + r->text + "\" pairs no such calls";
      return p;
    }
    p.partner[static_cast<size_t>(i)] = j;
    p.replaced[static_cast<size_t>(i)] = true;
    p.usedThere[static_cast<size_t>(j)] = true;
  }
  return p;
}

// A call exactly on a hold's first or last beat, or on the hold's own lane, does not count as
// inside it.
inline bool insideAny(const Shape& s, const Call& c) {
  return std::any_of(s.holds.begin(), s.holds.end(),
                     [&](const Hold& h) { return h.lane != c.lane && h.from < c.beat && c.beat < h.to; });
}

}  // namespace facts::shapeview
