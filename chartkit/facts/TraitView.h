#pragma once
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

#include "chartkit/FactKinds.h"
#include "chartkit/facts/SetView.h"

// A set recounted as the trait facts see it, and the readers they share.
namespace facts::traitview {

using Call = ChartChecker::Call;
using Sets = std::map<std::string, std::vector<Call>>;

inline std::string str(double v) { return chartmatch::text(v); }

inline bool open(const std::string& a) { return a == "-"; }

// A value matches a stated number when both read the same at the stated digits ("-" matches anything).
inline bool matches(double value, const std::string& stated) {
  return open(stated) || chartmatch::matchesStated(value, stated);
}
// Within a stated range, each end read at its own digits.
inline bool within(double value, const std::string& lo, const std::string& hi) {
  auto l = eng::num::parseDouble(lo), h = eng::num::parseDouble(hi);
  if (!l || !h) return false;
  return (value >= *l || matches(value, lo)) && (value <= *h || matches(value, hi));
}

// A step between two beats as written (seven digits) carries their rounding: it matches a stated size when
// it lies within half a unit of the stated last digit and two units of the beats' own.
inline bool stepIs(double step, const std::string& stated) {
  auto v = eng::num::parseDouble(stated);
  if (!v) return false;
  auto dot = stated.find('.');
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(stated.size() - dot - 1);
  return std::fabs(step - *v) <= 0.5 * std::pow(10.0, -decimals) + 2e-4;
}

using chartmatch::beatOf;
inline long intOf(const std::string& t) { return chartmatch::intOf(t); }
// A stated count: "-" open, "5+" at least five.
inline bool intIs(long got, const std::string& stated) {
  if (open(stated)) return true;
  if (!stated.empty() && stated.back() == '+') return got >= intOf(stated.substr(0, stated.size() - 1));
  return got == intOf(stated);
}

inline bool kindIs(const std::string& want, char got) {
  if (open(want)) return true;
  if (want == "note") return got != 'E';
  return want.size() == 1 && want[0] == got;
}
inline bool laneIs(const std::string& want, int got) { return open(want) || intOf(want) == got; }
inline bool callIs(const Call& c, const std::string& k, const std::string& l, const std::string& b) {
  return kindIs(k, c.kind) && laneIs(l, c.lane) && c.beat == beatOf(b);
}
inline std::string describe(const Call& c) {
  return std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + str(c.beat);
}

// One fact being checked: its key, its arguments and the problem it finds.
struct FactArgs {
  const std::string& k;
  const std::vector<std::string>& a;
  std::string& why;

  bool need(size_t n) {
    if (a.size() >= n) return true;
    why = "needs " + std::to_string(n) + " arguments";
    return false;
  }
};

// Over the holds, a count per hold: how many holds have any, the fewest and the most of those, all summed.
struct HoldSpread {
  long with = 0, total = 0, lo = 1L << 30, hi = 0;
  void add(long n) {
    total += n;
    if (n == 0) return;
    ++with;
    lo = std::min(lo, n);
    hi = std::max(hi, n);
  }
};

// A set recounted: its notes, note groups by beat and holds by head.
struct Shape {
  const std::vector<Call>& calls;
  std::vector<size_t> notes;
  std::map<float, std::vector<size_t>> at;  // beat -> notes
  std::vector<float> beats;                 // note beats, rising
  std::vector<Hold> holds;                  // by head

  explicit Shape(const std::vector<Call>& c) : calls(c) {
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i].kind != 'E') {
        notes.push_back(i);
        at[c[i].beat].push_back(i);
      }
    forEachHold(c, [&](size_t head, size_t end) {
      holds.push_back({c[end].lane, head, end, c[head].beat, c[end].beat});
    });
    std::sort(holds.begin(), holds.end(), [](const Hold& a, const Hold& b) { return a.head < b.head; });
    for (auto& [b, v] : at) beats.push_back(b);
  }
  std::string lanesAt(float b) const {
    std::string s;
    auto it = at.find(b);
    if (it == at.end()) return s;
    std::vector<int> l;
    for (size_t i : it->second) l.push_back(calls[i].lane);
    std::sort(l.begin(), l.end());
    for (int x : l) s += static_cast<char>('0' + x);
    return s;
  }
  bool single(float b) const { return at.at(b).size() == 1; }
  int laneOf(float b) const { return calls[at.at(b).front()].lane; }
  int tapsUnder(const Hold& h) const { return static_cast<int>(tapsUnderList(h).size()); }
  std::vector<size_t> tapsUnderList(const Hold& h) const { return under(h, true); }
  std::vector<float> steps() const { return stepsOf(beats); }
  // The notes of from..to in windows of `size` beats, the last window to `to` taking what is left over.
  std::vector<long> windowCounts(float from, float to, float size) const {
    int n = std::max(1, static_cast<int>(std::floor((to - from) / size + 1e-4f)));
    std::vector<long> count(static_cast<size_t>(n), 0);
    for (size_t i : notes) {
      float b = calls[i].beat;
      if (b < from || b > to) continue;
      ++count[static_cast<size_t>(std::min(n - 1, static_cast<int>(std::floor((b - from) / size))))];
    }
    return count;
  }
  struct Pause {
    float from, to;
  };
  // Stretches between notes with no note head and no hold running.
  std::vector<Pause> pauses() const {
    std::vector<Pause> out;
    float cover = -1e9f;
    size_t h = 0;
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
      while (h < holds.size() && holds[h].from <= beats[i]) cover = std::max(cover, holds[h++].to);
      float start = std::max(beats[i], cover);
      if (start < beats[i + 1]) out.push_back({start, beats[i + 1]});
    }
    return out;
  }
  // The hold of that lane and head; with the head open, the lane's only hold.
  const Hold* hold(const std::string& lane, const std::string& head) const {
    const Hold* found = nullptr;
    for (const auto& h : holds)
      if (laneIs(lane, h.lane) && (open(head) || h.from == beatOf(head))) {
        if (found && open(head)) return nullptr;
        found = &h;
        if (!open(head)) break;
      }
    return found;
  }
  // The notes of other lanes strictly within a hold (only its taps), in call order.
  std::vector<size_t> under(const Hold& h, bool tapsOnly) const {
    return notesUnder(calls, notes, h.lane, h.from, h.to, tapsOnly);
  }
};

// Alternation runs of single notes: x[i] == x[i-2] and x[i] != x[i-1]. Each run as (first, count) over beats.
struct AltRun {
  size_t first, count;
  int a, b;
};
inline std::vector<AltRun> altRuns(const Shape& s) {
  std::vector<AltRun> runs;
  size_t start = 0, len = 0;
  auto close = [&] {
    if (len > 0) runs.push_back({start, len, s.laneOf(s.beats[start]), len > 1 ? s.laneOf(s.beats[start + 1]) : 0});
    len = 0;
  };
  for (size_t i = 0; i < s.beats.size(); ++i) {
    if (!s.single(s.beats[i])) {
      close();
      continue;
    }
    int lane = s.laneOf(s.beats[i]);
    if (len == 0) {
      start = i, len = 1;
    } else if (len == 1) {
      if (lane != s.laneOf(s.beats[i - 1])) {
        len = 2;
      } else {
        close();
        start = i, len = 1;
      }
    } else if (lane == s.laneOf(s.beats[i - 2]) && lane != s.laneOf(s.beats[i - 1])) {
      ++len;
    } else {
      close();
      // The last two notes may open the next run.
      start = i - 1;
      len = lane != s.laneOf(s.beats[i - 1]) ? 2 : 1;
      if (len == 1) start = i;
    }
  }
  close();
  return runs;
}

// Note-for-note pairing: i-th note with i-th note; within a stretch of notes that share one beat in both
// sets (a chord), same lanes pair first.
inline std::vector<std::pair<size_t, size_t>> pairNotes(const Shape& a, const Shape& b) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t n = std::min(a.notes.size(), b.notes.size());
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && a.calls[a.notes[j]].beat == a.calls[a.notes[i]].beat &&
           b.calls[b.notes[j]].beat == b.calls[b.notes[i]].beat)
      ++j;
    std::vector<bool> usedA(j - i), usedB(j - i);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t x = i; x < j; ++x)
        for (size_t y = i; y < j && !usedA[x - i]; ++y) {
          if (usedB[y - i]) continue;
          if (pass == 0 && a.calls[a.notes[x]].lane != b.calls[b.notes[y]].lane) continue;
          usedA[x - i] = usedB[y - i] = true;
          out.push_back({a.notes[x], b.notes[y]});
        }
    i = j;
  }
  return out;
}

// Matching of the other set's notes to this set's: same lane and beat first, then the nearest free note on
// the lane within tol.
struct Cover {
  long same = 0, near = 0, missing = 0;
  std::vector<bool> used;  // per note of this set (index into Shape::notes)
};
inline Cover coverOf(const Shape& mine, const Shape& other, float tol) {
  Cover c;
  c.used.assign(mine.notes.size(), false);
  std::map<std::pair<int, float>, size_t> byLaneBeat;
  for (size_t i = 0; i < mine.notes.size(); ++i) {
    const Call& x = mine.calls[mine.notes[i]];
    byLaneBeat[{x.lane, x.beat}] = i;
  }
  std::vector<size_t> rest;
  for (size_t o : other.notes) {
    const Call& y = other.calls[o];
    auto it = byLaneBeat.find({y.lane, y.beat});
    if (it != byLaneBeat.end() && !c.used[it->second]) {
      c.used[it->second] = true;
      ++c.same;
    } else {
      rest.push_back(o);
    }
  }
  for (size_t o : rest) {
    const Call& y = other.calls[o];
    long best = -1;
    float bestD = tol + 1e-4f;
    for (size_t i = 0; i < mine.notes.size(); ++i) {
      const Call& x = mine.calls[mine.notes[i]];
      if (c.used[i] || x.lane != y.lane) continue;
      float d = std::fabs(x.beat - y.beat);
      if (d <= bestD) bestD = d, best = static_cast<long>(i);
    }
    if (best >= 0) {
      c.used[static_cast<size_t>(best)] = true;
      ++c.near;
    } else {
      ++c.missing;
    }
  }
  return c;
}

inline float seconds(const ChartChecker::Song& s, float beat) {
  float tpb = 60.0f / s.bpm;
  float prod = tpb * beat;
  return s.offset + prod;
}

}  // namespace facts::traitview
