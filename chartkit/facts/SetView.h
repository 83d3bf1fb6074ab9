#pragma once
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "chartkit/ChartGrid.h"
#include "chartkit/FactKinds.h"

namespace facts {

struct Hold {
  int lane;
  size_t head, end;  // call indices
  float from, to;    // beats
};

// Each hold of a list of calls, in the order its end is called: f(head index, end index).
template <class F>
void forEachHold(const Calls& c, F f) {
  std::map<int, size_t> open;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].kind == 'B') open[c[i].lane] = i;
    if (c[i].kind == 'E') {
      auto o = open.find(c[i].lane);
      if (o == open.end()) continue;
      f(o->second, i);
      open.erase(o);
    }
  }
}
// The notes (of `notes`) of other lanes than `lane` strictly within from..to, only taps when asked, in order.
inline std::vector<size_t> notesUnder(const Calls& calls, const std::vector<size_t>& notes, int lane, float from,
                                      float to, bool tapsOnly) {
  std::vector<size_t> v;
  for (size_t i : notes)
    if (calls[i].lane != lane && calls[i].beat > from && calls[i].beat < to && (!tapsOnly || calls[i].kind == 'N'))
      v.push_back(i);
  return v;
}
// Steps between successive beats.
inline std::vector<float> stepsOf(const std::vector<float>& beats) {
  std::vector<float> s;
  for (size_t i = 1; i < beats.size(); ++i) s.push_back(beats[i] - beats[i - 1]);
  return s;
}

// What a set is, recounted from its calls: its notes (taps and hold heads) by beat, its holds, its call beats.
struct SetView {
  const Calls& calls;
  std::vector<size_t> notes;                     // indices of taps and heads, in call order
  std::map<float, std::vector<size_t>> notesAt;  // beat -> notes
  std::vector<float> noteBeats;                  // distinct, rising
  std::vector<float> callBeats;                  // distinct, rising
  std::map<int, std::vector<float>> byMeasure;   // measure -> the beats of its calls, in call order
  std::vector<Hold> holds;                       // in the order of their heads
  std::vector<Hold> ended;                       // in the order their ends are called

  explicit SetView(const Calls& c) : calls(c) {
    std::set<float> cb;
    for (size_t i = 0; i < c.size(); ++i) {
      cb.insert(c[i].beat);
      byMeasure[chartgrid::measureOf(c[i].beat)].push_back(c[i].beat);
      if (c[i].kind != 'E') {
        notes.push_back(i);
        notesAt[c[i].beat].push_back(i);
      }
    }
    forEachHold(c, [&](size_t head, size_t end) {
      ended.push_back({c[end].lane, head, end, c[head].beat, c[end].beat});
    });
    for (auto& [b, v] : notesAt) noteBeats.push_back(b);
    callBeats.assign(cb.begin(), cb.end());
    holds = ended;
    std::sort(holds.begin(), holds.end(), [](const Hold& x, const Hold& y) { return x.head < y.head; });
  }

  bool single(float b) const { return notesAt.at(b).size() == 1; }
  int laneAt(float b) const { return calls[notesAt.at(b).front()].lane; }
  // The lanes of the notes on a beat, rising ("14"), and their kinds in that order.
  std::string lanesAt(float b, std::string* kinds = nullptr) const {
    std::string l;
    auto it = notesAt.find(b);
    if (it == notesAt.end()) return l;
    std::vector<size_t> idx = it->second;
    std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return calls[x].lane < calls[y].lane; });
    for (size_t i : idx) {
      l += std::to_string(calls[i].lane);
      if (kinds) *kinds += calls[i].kind;
    }
    return l;
  }
  // The notes of other lanes strictly within a hold (only its taps), in call order.
  std::vector<size_t> under(const Hold& h, bool tapsOnly) const {
    return notesUnder(calls, notes, h.lane, h.from, h.to, tapsOnly);
  }
  // Steps between successive note beats.
  std::vector<float> steps() const { return stepsOf(noteBeats); }
};

}  // namespace facts
