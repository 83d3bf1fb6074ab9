#pragma once
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "chartkit/ChartGrid.h"
#include "chartkit/facts/FactTools.h"

// A set seen by row positions, for the facts about rows (RowFacts.cpp, RowRelations.cpp). A row position is a
// measure and a row fraction r/R: row 2 of 8 and row 4 of 16 are one position, on other beats in a shifted
// measure. Measures "a-b" are ranges.
namespace facts::rows {

struct Line {
  char kind;
  int lane;
  float beat;
  int m, r = -1;
  long pos = -1;  // measure * 192 + the row fraction in 192ths, -1 off every grid
};

struct Hold {
  int lane;
  size_t head, end;  // line indices
};

struct Grid {
  std::vector<Line> lines;
  std::map<int, int> rows;                  // measure -> row count (0: none fits)
  std::map<long, std::vector<size_t>> at;   // note row position -> notes
  std::map<float, std::vector<size_t>> on;  // beat -> notes
  std::vector<Hold> holds;                  // in the order their ends are called

  explicit Grid(const Calls& calls) {
    std::map<int, std::vector<float>> beats;
    for (const auto& c : calls) beats[chartgrid::measureOf(c.beat)].push_back(c.beat);
    for (auto& [m, bs] : beats) rows[m] = chartgrid::rowCountOf(m, bs);
    std::map<int, size_t> open;
    for (const auto& c : calls) {
      Line l{c.kind, c.lane, c.beat, chartgrid::measureOf(c.beat)};
      int n = rows[l.m];
      if (n > 0) {
        l.r = chartgrid::rowOf(l.m, n, c.beat);
        l.pos = static_cast<long>(l.m) * 192 + l.r * (192 / n);
      }
      size_t i = lines.size();
      lines.push_back(l);
      if (c.kind != 'E') {
        at[l.pos].push_back(i);
        on[c.beat].push_back(i);
      }
      if (c.kind == 'B') open[c.lane] = i;
      if (c.kind == 'E' && open.count(c.lane)) {
        holds.push_back({c.lane, open[c.lane], i});
        open.erase(c.lane);
      }
    }
  }
  int rowsOf(int m) const {
    auto it = rows.find(m);
    return it == rows.end() ? -1 : it->second;
  }
  // Lanes of the notes of a row, "1+4".
  std::string lanesAt(long pos) const {
    std::string s;
    auto it = at.find(pos);
    if (it == at.end()) return s;
    std::vector<int> ls;
    for (size_t i : it->second) ls.push_back(lines[i].lane);
    std::sort(ls.begin(), ls.end());
    for (int l : ls) s += (s.empty() ? "" : "+") + std::to_string(l);
    return s;
  }
  std::set<char> kindsAt(long pos) const {
    std::set<char> k;
    auto it = at.find(pos);
    if (it != at.end())
      for (size_t i : it->second) k.insert(lines[i].kind);
    return k;
  }
  // The note of a lane and kind at a position, or -1.
  long noteAt(long pos, int lane, char kind) const {
    auto it = at.find(pos);
    if (it == at.end()) return -1;
    for (size_t i : it->second)
      if (lines[i].lane == lane && lines[i].kind == kind) return static_cast<long>(i);
    return -1;
  }
  std::set<std::tuple<int, long, long>> holdKeys() const {
    std::set<std::tuple<int, long, long>> s;
    for (const auto& h : holds) s.insert({h.lane, lines[h.head].pos, lines[h.end].pos});
    return s;
  }
  float length(const Hold& h) const { return lines[h.end].beat - lines[h.head].beat; }
};

// The finest grid a row position needs: 0 the measure's first row, 1 another beat, 2 an eighth, 3 a sixteenth,
// 4 finer.
inline int gridClass(long pos) {
  long p = pos % 192;
  return p == 0 ? 0 : p % 48 == 0 ? 1 : p % 24 == 0 ? 2 : p % 12 == 0 ? 3 : 4;
}

// Counts by grid class against the arguments from `from` on ("-" leaves one open); with `quarters` a measure's
// first row and its other beats count as one class. The failure names them all.
inline bool classesAre(const long (&n)[5], const std::vector<std::string>& a, size_t from, bool quarters,
                       std::string& fail) {
  std::vector<long> c(n, n + 5);
  if (quarters) c.erase(c.begin()), c[0] += n[0];
  bool ok = a.size() == from + c.size();
  for (size_t i = 0; ok && i < c.size(); ++i) ok = a[from + i] == "-" || c[i] == intOf(a[from + i]);
  if (!ok)
    fail = "by grid: " +
           (quarters ? std::to_string(c[0]) + " on beats, "
                     : std::to_string(n[0]) + " on a measure's first row, " + std::to_string(n[1]) +
                           " on its other beats, ") +
           std::to_string(n[2]) + " on eighths, " + std::to_string(n[3]) + " on sixteenths, " + std::to_string(n[4]) +
           " finer";
  return ok;
}

inline std::set<int> measureSet(const std::vector<std::string>& args, size_t from) {
  std::set<int> out;
  for (size_t i = from; i < args.size(); ++i) {
    auto d = args[i].find('-');
    if (d == std::string::npos) {
      out.insert(intOf(args[i]));
    } else {
      for (int m = intOf(args[i].substr(0, d)); m <= intOf(args[i].substr(d + 1)); ++m) out.insert(m);
    }
  }
  return out;
}
// The measures named before the last argument (a count).
inline std::set<int> measuresBeforeCount(const std::vector<std::string>& a) {
  return measureSet(std::vector<std::string>(a.begin(), a.end() - 1), 0);
}

inline std::string listOf(const std::set<int>& s) {
  std::string out;
  for (int m : s) out += " " + std::to_string(m);
  return out.empty() ? " none" : out;
}
inline std::string joined(const std::multiset<std::string>& items, const std::string& none = "") {
  std::string s;
  for (const auto& x : items) s += " " + x;
  return s.empty() ? none : s;
}

// Counts of the notes of a list by kind and lane: taps, heads, lanes 1 to 4.
struct Tally {
  long taps = 0, heads = 0, lane[5] = {0, 0, 0, 0, 0};
  void add(const Line& l) {
    (l.kind == 'B' ? heads : taps)++;
    lane[l.lane]++;
  }
  std::string text() const {
    return std::to_string(taps) + " taps, " + std::to_string(heads) + " heads, lanes " + std::to_string(lane[1]) + " " +
           std::to_string(lane[2]) + " " + std::to_string(lane[3]) + " " + std::to_string(lane[4]);
  }
  bool is(const std::vector<std::string>& a, size_t from) const {
    long got[6] = {taps, heads, lane[1], lane[2], lane[3], lane[4]};
    for (size_t i = 0; i < 6; ++i)
      if (from + i >= a.size() || (a[from + i] != "-" && intOf(a[from + i]) != got[i])) return false;
    return true;
  }
};

// A fact about a set's rows: its arguments (never none), the set seen by row positions, and why it fails.
struct RowFact {
  const std::vector<std::string>& a;
  const Grid& g;
  std::string& fail;
  Scope& scope;
  int want(size_t i) const { return i < a.size() ? intOf(a[i]) : -1; }
  void is(long got, size_t i) const {
    if (got != want(i)) fail = "the set has " + std::to_string(got);
  }
};

}  // namespace facts::rows
