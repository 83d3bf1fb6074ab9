// Facts of a set's measures: the row count each one fits (the smallest that holds all its calls), which hold
// calls, and the calls and beats of one.
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/SetView.h"

namespace facts {
namespace {

using chartgrid::measureOf;

// The row count of every measure that holds calls (0 when no count fits).
struct RowCounts {
  // Only measures with calls have an entry, so a missing key means an empty measure, while a value
  // of 0 means calls that fit no row count.
  std::map<int, int> of;
  std::map<int, int> later;  // how many of the measures after measure 0 fit each count
  // The second loop tallies what the first one stored, so their order matters. Measure 0 is left
  // out of the tally: row counts 4, 8, 8, 12 for measures 0 to 3 give 8:2 and 12:1.
  explicit RowCounts(const Calls& calls) {
    SetView v(calls);
    for (auto& [m, beats] : v.byMeasure) of[m] = chartgrid::rowCountOf(m, beats);
    for (auto& [m, n] : of)
      if (m > 0) ++later[n];
  }
};
std::string shown(const std::map<int, int>& later) {
  std::string s;
  for (auto& [n, c] : later) s += " " + std::to_string(n) + ":" + std::to_string(c);
  return "the later measures have" + s;
}

void grid0(const FactLine& f, Scope& s, std::string& why) {
  const auto& rc = s.view<RowCounts>(s.calls).of;
  // A lookup with find keeps the shared view unchanged. A set with no calls in measure 0 fails
  // whatever is stated, and its message shows -1 rows.
  auto it = rc.find(0);
  if (it == rc.end() || it->second != intArg(f, 0))
    why = "measure 0 has " + std::to_string(it != rc.end() ? it->second : -1) + " rows";
}
void grid(const FactLine& f, Scope& s, std::string& why) {
  const auto& rc = s.view<RowCounts>(s.calls);
  // "8:2" becomes the entry 8 to 2. Without a colon, substr takes the whole text as the row count
  // and the tally becomes -1, which cannot match because real tallies start at 1.
  std::map<int, int> want;
  for (const auto& p : f.args) {
    auto c = p.find(':');
    want[intOf(p.substr(0, c))] = eng::num::parseInt(c == std::string::npos ? "" : p.substr(c + 1)).value_or(-1);
  }
  // Whole maps are compared, so a row count that occurs but is not named fails the fact just as a
  // wrong tally does.
  if (want != rc.later) why = shown(rc.later);
}
void gridcount(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  // The count asked about shows among the others, 0 where no measure has it.
  auto later = s.view<RowCounts>(s.calls).later;
  // Indexing inserts a 0 for a count that no measure has, which is why this works on a copy and
  // not on the view that other facts read.
  if (later[intArg(f, 0)] != intArg(f, 1)) why = shown(later);
}
// Only the distinct row counts matter here, not how many measures take each one.
void gridset(const FactLine& f, Scope& s, std::string& why) {
  const auto& rc = s.view<RowCounts>(s.calls);
  std::set<int> want, got;
  for (size_t i = 0; i < f.args.size(); ++i) want.insert(intArg(f, i));
  for (auto& [n, c] : rc.later) got.insert(n);
  if (want != got) why = shown(rc.later);
}

// The map is sorted by measure, so its last key is the highest measure with calls; -1 stands for a
// set without calls.
int lastMeasure(const RowCounts& rc) { return rc.of.empty() ? -1 : rc.of.rbegin()->first; }
void measures(const FactLine& f, Scope& s, std::string& why) {
  int last = lastMeasure(s.view<RowCounts>(s.calls));
  if (last != intArg(f, 0)) why = "the last measure with calls is " + std::to_string(last);
}
// Measures as the facts list them: numbers and ranges "a-b".
std::vector<int> measureList(const std::vector<std::string>& args) {
  std::vector<int> out;
  for (const auto& a : args) {
    auto dash = a.find('-');
    if (dash == std::string::npos) {
      out.push_back(intOf(a));
    } else {
      // The range is inclusive: "2-4" gives 2, 3 and 4. An unreadable upper end becomes -2, which
      // lies below even an unreadable lower end of -1, so the loop adds nothing. A reversed range
      // adds nothing either.
      int lo = intOf(a.substr(0, dash)), hi = eng::num::parseInt(a.substr(dash + 1)).value_or(-2);
      for (int m = lo; m <= hi; ++m) out.push_back(m);
    }
  }
  return out;
}
void empty(const FactLine& f, Scope& s, std::string& why) {
  const auto& rc = s.view<RowCounts>(s.calls);
  int last = lastMeasure(rc);
  auto list = measureList(f.args);
  std::set<int> want(list.begin(), list.end());
  // Each measure must be either filled or listed, so equal truth values are the failure. With
  // calls in 0, 1 and 3, the list must hold 2. The walk stops at the last filled measure, so it
  // never looks at listed measures beyond that.
  for (int m = 0; m <= last; ++m) {
    bool has = rc.of.count(m) > 0;
    if (has == (want.count(m) > 0)) {
      why = "measure " + std::to_string(m) + (has ? " holds calls" : " is empty");
      return;
    }
  }
}

void endsonly(const FactLine& f, Scope& s, std::string& why) {
  int m = intArg(f, 0);
  // Two flags are needed because a measure without calls would otherwise pass as one that holds
  // nothing but ends.
  bool any = false, onlyEnds = true;
  for (const auto& c : s.calls)
    if (measureOf(c.beat) == m) {
      any = true;
      if (c.kind != 'E') onlyEnds = false;
    }
  if (!any || !onlyEnds) why = "measure " + std::to_string(m) + (any ? " holds notes" : " is empty");
}

void callsin(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  long n =
      std::count_if(s.calls.begin(), s.calls.end(), [&](const Call& c) { return measureOf(c.beat) == intArg(f, 0); });
  if (n != intArg(f, 1)) why = "the measure has " + std::to_string(n) + " calls";
}

void beatsin(const FactLine& f, Scope& s, std::string& why) {
  if (f.args.empty()) return;
  int m = intArg(f, 0);
  // Sets make a chord's shared beat count once and leave the order of the arguments free. Beats
  // must agree exactly.
  std::set<float> want, got;
  // Argument 0 is the measure, so the beats start at index 1.
  for (size_t i = 1; i < f.args.size(); ++i) want.insert(beatOf(f.args[i]));
  for (const auto& c : s.calls)
    if (measureOf(c.beat) == m) got.insert(c.beat);
  if (want != got) {
    std::string list;
    for (float b : got) list += " " + str(b);
    why = "measure " + std::to_string(m) + " has the beats" + list;
  }
}

void nowhole(const FactLine& f, Scope& s, std::string& why) {
  float above = beatOf(f.args.empty() ? "" : f.args[0]);
  // The bound itself is excluded: above 8, a call on 8 or 9.5 passes and one on 9 fails. The first
  // offender in list order is reported.
  for (const auto& c : s.calls)
    if (c.beat > above && c.beat == std::floor(c.beat)) {
      why = "line " + std::to_string(c.line) + " lies on beat " + str(c.beat);
      return;
    }
}

// Keys that begin with "grid" read RowCounts; grid0 looks at measure 0 and the others at the tally
// of the later measures.
const Kind kKinds[] = {
    {"grid0", "<n>", "the rows of measure 0", grid0},
    {"grid", "<rows>:<count>...", "the later measures by their row counts, every count named", grid},
    {"gridcount", "<rows> <count>", "later measures of that row count", gridcount},
    {"gridset", "<rows>...", "the row counts the later measures take, each at least once", gridset},
    {"measures", "<last>", "the last measure with calls", measures},
    {"empty", "<m or a-b>...", "the measures up to the last without calls, and no other", empty},
    {"endsonly", "<m>", "a measure with hold ends only", endsonly},
    {"callsin", "<m> <n>", "calls in measure m", callsin},
    {"beatsin", "<m> <beat>...", "the beats of the calls of a measure", beatsin},
    {"nowhole", "<above>", "no call on a whole beat above the one given", nowhole},
};

}  // namespace

std::span<const Kind> measureKinds() { return kKinds; }

}  // namespace facts
