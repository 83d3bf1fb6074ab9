/*
 * Decides whether one stated fact about a set of calls is true of them. Each list of calls is
 * first turned into a Grid, which places its lines on measures and rows, files its notes by row
 * position and by beat, and pairs hold heads with ends. The Views object keeps these grids, so
 * that many facts about one set share one. RowFacts::check then picks a branch by the fact's key,
 * counts or lists what the grid holds and compares that with the arguments. Relation facts fetch
 * the grid of a second set as well and compare the two, mostly by row position.
 */
#include "chartkit/RowFacts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

namespace {

using Call = ChartChecker::Call;
using chartgrid::measureOf;
using chartgrid::rowOf;
using chartmatch::beatOf;
using chartmatch::intOf;

std::string str(double v) { return chartmatch::text(v); }

// One call placed on the grid. Kind 'B' opens a hold, 'E' ends it and 'N' is a tap; r is the row
// within the measure and stays -1, like pos, when no row count fits the measure.
struct Line {
  char kind;
  int lane;
  float beat;
  int m, r = -1;
  long pos = -1;  // measure * 192 + the row fraction in 192ths, -1 off every grid
};

// head and end are indexes into the lines of the Grid that made the hold, so a Hold can only be
// read together with that Grid and not with another set's.
struct Hold {
  int lane;
  size_t head, end;
};

// A set seen by row positions.
struct Grid {
  // One entry per call in call order, so index i here is call i. The maps and holds below store
  // these indexes instead of copies.
  std::vector<Line> lines;
  std::map<int, int> rows;                  // measure -> row count (0: none fits)
  // Hold ends are not filed here. Notes of measures that no grid fits all share the key -1, which
  // is why loops that derive a measure or a grid class from the key skip negative ones.
  std::map<long, std::vector<size_t>> at;   // note row position -> notes
  // Keyed by the exact float beat, so two notes form a chord only when their stored beats are
  // equal. Notes without a grid position are still found here.
  std::map<float, std::vector<size_t>> on;  // beat -> notes
  std::vector<Hold> holds;

  // Works in two passes, because the row count of a measure depends on all its beats, hold ends
  // included, and must be known before any line can be given a row.
  explicit Grid(const std::vector<Call>& calls) {
    std::map<int, std::vector<float>> beats;
    for (const auto& c : calls) beats[measureOf(c.beat)].push_back(c.beat);
    for (auto& [m, bs] : beats) rows[m] = chartgrid::rowCountOf(m, bs);
    // The hold head still waiting for its end on each lane. A second head on the lane replaces the
    // first, and an end with no head waiting makes no hold.
    std::map<int, size_t> open;
    for (const auto& c : calls) {
      Line l{c.kind, c.lane, c.beat, measureOf(c.beat)};
      int n = rows[l.m];
      if (n > 0) {
        l.r = rowOf(l.m, n, c.beat);
        // Puts measures of different row counts on one scale. Row 3 of a 16-row measure 2 gives 2
        // * 192 + 3 * 12 = 420, the same as row 6 of a 32-row one, 384 + 6 * 6.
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
        // A hold is added when its end comes, so the holds stand in the order of their ends, not
        // of their heads.
        holds.push_back({c.lane, open[c.lane], i});
        open.erase(c.lane);
      }
    }
  }
  // Gives -1 for a measure without any line, which differs from 0, a measure with lines that no
  // row count fits.
  int rowsOf(int m) const {
    auto it = rows.find(m);
    return it == rows.end() ? -1 : it->second;
  }
  // Lanes of the notes of a row, "1+4".
  std::string lanesAt(long pos) const {
    // The lanes are sorted first, so the text does not depend on call order and can be compared
    // with an argument or with another set's row. An empty text means no note there.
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
    // The index returned belongs to this grid's lines. Hold ends cannot be found this way, since
    // they are not filed by position.
    auto it = at.find(pos);
    if (it == at.end()) return -1;
    for (size_t i : it->second)
      if (lines[i].lane == lane && lines[i].kind == kind) return static_cast<long>(i);
    return -1;
  }
  // Describes holds by lane and the positions of head and end, because line indexes of two sets
  // cannot be compared. Being a set, it lists equal holds once.
  std::set<std::tuple<int, long, long>> holdKeys() const {
    std::set<std::tuple<int, long, long>> s;
    for (const auto& h : holds) s.insert({h.lane, lines[h.head].pos, lines[h.end].pos});
    return s;
  }
  float length(const Hold& h) const { return lines[h.end].beat - lines[h.head].beat; }
};

// The finest grid a row position needs: 0 the measure's first row, 1 another beat, 2 an eighth, 3 a sixteenth,
// 4 finer.
int gridClass(long pos) {
  // Tested from coarse to fine, since a multiple of 48 is also one of 24 and 12. Position 420
  // leaves 36, which only 12 divides, so its class is 3; a remainder of 24 gives 2.
  long p = pos % 192;
  return p == 0 ? 0 : p % 48 == 0 ? 1 : p % 24 == 0 ? 2 : p % 12 == 0 ? 3 : 4;
}

// Counts by grid class against the arguments from `from` on ("-" leaves one open); with `quarters` a measure's
// first row and its other beats count as one class. The failure names them all.
bool classesAre(const long (&n)[5], const std::vector<std::string>& a, size_t from, bool quarters, std::string& fail) {
  // The number of arguments must match the number of classes exactly, five or, with quarters,
  // four; otherwise the fact fails with the same message that lists the counts.
  std::vector<long> c(n, n + 5);
  // Drops the first class and adds it to the next: 2, 6, 4, 0, 0 becomes 8, 4, 0, 0.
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

// Reads single measures and ranges with both ends included: "3" "5-7" gives 3, 5, 6 and 7. A range
// whose end is below its start adds nothing. With no arguments the set is empty, and callers whose
// measures are optional take that as no limit.
std::set<int> measureSet(const std::vector<std::string>& args, size_t from) {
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

// Each number gets a leading space, so the result can be put straight after the colon of a
// message.
std::string listOf(const std::set<int>& s) {
  std::string out;
  for (int m : s) out += " " + std::to_string(m);
  return out.empty() ? " none" : out;
}

// A wanted text longer than one letter matches no kind, so only a single letter or "-" is of use
// here.
bool kindOk(const std::string& want, char got) { return want == "-" || (want.size() == 1 && want[0] == got); }
bool laneOk(const std::string& want, int got) { return want == "-" || intOf(want) == got; }

// Counts of the notes of a list by kind and lane: taps, heads, lanes 1 to 4.
struct Tally {
  // The lane array is indexed by the lane number itself, 1 to 4; entry 0 is only there to make
  // that possible.
  long taps = 0, heads = 0, lane[5] = {0, 0, 0, 0, 0};
  // Whatever is not a head counts as a tap, so callers have to leave hold ends out before they add
  // a line.
  void add(const Line& l) {
    (l.kind == 'B' ? heads : taps)++;
    lane[l.lane]++;
  }
  std::string text() const {
    return std::to_string(taps) + " taps, " + std::to_string(heads) + " heads, lanes " + std::to_string(lane[1]) + " " +
           std::to_string(lane[2]) + " " + std::to_string(lane[3]) + " " + std::to_string(lane[4]);
  }
  // Expects six arguments starting at `from`, in the order taps, heads, lanes 1 to 4. A missing
  // one makes the test fail, while "-" accepts any count.
  bool is(const std::vector<std::string>& a, size_t from) const {
    long got[6] = {taps, heads, lane[1], lane[2], lane[3], lane[4]};
    for (size_t i = 0; i < 6; ++i)
      if (from + i >= a.size() || (a[from + i] != "-" && intOf(a[from + i]) != got[i])) return false;
    return true;
  }
};

}  // namespace

// Grids are built on first use and kept under the address of the call list. The lists must
// therefore stay in place and unchanged as long as the Views object is used, or a grid would
// describe old calls. References handed out stay valid when further grids are added, and check
// relies on that when it holds two or three at once.
struct RowFacts::Views::Impl {
  std::map<const std::vector<Call>*, std::unique_ptr<Grid>> grids;
  const Grid& of(const std::vector<Call>& calls) {
    auto& g = grids[&calls];
    if (!g) g = std::make_unique<Grid>(calls);
    return *g;
  }
};
RowFacts::Views::Views() : impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only destroy Impl where that type is complete.
RowFacts::Views::~Views() = default;

// The return value tells whether the key belongs to this checker, not whether the fact is true.
// The verdict is in `fail`, which is left as it was when the fact holds. It has to come in empty,
// since some branches test it to decide whether to go on.
bool RowFacts::check(const FactLine& f, const std::vector<Call>& calls,
                     const std::map<std::string, std::vector<Call>>& sets, Views& views, std::string& fail) {
  // Keys answered from the set alone. A key listed here needs its own branch below, because the
  // last else takes whatever is left for a relation and reads its first argument as a set name.
  static const std::set<std::string> own = {
      "rows",      "seq",          "notesin",      "chordsin", "measurenotes", "chordlanes",   "holdcount",
      "pairends",  "inrows",       "offsixteenth", "fineends", "endtaps",      "nocall",       "rowseq",
      "laneorder", "measurecount", "emptyrows",    "offrows",  "rowsin",       "closest",      "lanegap",
      "gapfree",   "rowcounts",    "holdspans",    "holdsin",  "holdturns",    "measurerange", "lanesin",
      "linesin",   "mostlanes",    "fineoff",      "notegrid", "rowgrid",      "rowstep",      "rowsunder"};
  static const std::set<std::string> relations = {
      "samemeasures", "supermeasures", "otherrows", "sharedrows", "lostrows",  "ownrows",         "lanemap",
      "samekinds",    "keptpos",       "keptbeat",  "lost",       "lostin",    "gained",          "gainedgrid",
      "sharedholds",  "pairkept",      "gainedin",  "gainedrows", "gainedsum", "sharedholdbeats", "gainedkinds",
      "lostlone",     "keptkinds",     "ongrid",    "lostgrid",   "lanesagree"};
  // The "...lane" kinds count a note kept when the other set has one at its lane and position of either kind.
  static const std::map<std::string, std::string> anyKind = {
      {"keptlane", "keptpos"}, {"lostlane", "lost"}, {"gainedlane", "gained"}, {"gainedinlane", "gainedin"}};
  // A "...lane" key runs the branch of its plain key with byLane set. Only branches that ask the
  // `holds` lambda take notice of byLane.
  auto ak = anyKind.find(f.key);
  const bool byLane = ak != anyKind.end();
  const std::string& k = byLane ? ak->second : f.key;
  if (!own.count(k) && !relations.count(k)) return false;
  const auto& a = f.args;
  const Grid& g = views.impl->of(calls);
  // A missing argument reads as -1, which no count can equal, so a fact that lacks its number
  // fails instead of passing by chance.
  auto want = [&](size_t i) { return i < a.size() ? intOf(a[i]) : -1; };
  auto is = [&](long got, size_t i) {
    if (got != want(i)) fail = "the set has " + std::to_string(got);
  };
  // Stands before the check for arguments because this fact takes none. Only neighbouring lines on
  // one beat are compared, and the same lane twice on a beat fails too.
  if (k == "laneorder") {
    for (size_t i = 1; i < g.lines.size(); ++i)
      if (g.lines[i].beat == g.lines[i - 1].beat && g.lines[i].lane <= g.lines[i - 1].lane)
        return (fail = "lines on beat " + str(g.lines[i].beat) + " are not in rising lanes", true);
    return true;
  }
  // The branches below read a[0] without asking again.
  if (a.empty()) return (fail = "needs arguments", true);

  if (k == "rows") {
    std::set<int> ns;
    // Splits the first argument at "/". For "12/24", p = 0 and q = 2 give 12, then p = 3 and q =
    // 5, the text's end, give 24, and p = 6 stops the loop.
    for (size_t p = 0, q; p <= a[0].size(); p = q + 1) {
      q = a[0].find('/', p);
      if (q == std::string::npos) q = a[0].size();
      ns.insert(intOf(a[0].substr(p, q - p)));
    }
    std::set<int> got;
    for (auto& [m, n] : g.rows)
      if (ns.count(n)) got.insert(m);
    // Compares both ways: a named measure without one of these row counts fails, and so does a
    // measure that has one but is not named.
    if (got != measureSet(a, 1)) fail = "these measures have it:" + listOf(got);
  } else if (k == "seq") {
    if (a.size() % 3 != 0) return (fail = "needs kind, lane and beat per call", true);
    size_t n = a.size() / 3;
    // Tests call i against the j-th group of kind, lane and beat. The beat may carry a row, as in
    // "33.5@4", and then the row within the measure must agree as well. Beats are compared
    // exactly.
    auto matchAt = [&](size_t i, size_t j) {
      const Line& l = g.lines[i];
      std::string b = a[3 * j + 2];
      auto at = b.find('@');
      if (!kindOk(a[3 * j], l.kind) || !laneOk(a[3 * j + 1], l.lane) || l.beat != beatOf(b.substr(0, at))) return false;
      return at == std::string::npos || l.r == intOf(b.substr(at + 1));
    };
    bool found = false;
    // Slides a window of n calls over the set. The calls have to follow one another directly, with
    // no other line between them, hold ends included. Adding n on the left avoids an unsigned
    // subtraction that would wrap when the set is shorter than the sequence.
    for (size_t i = 0; i + n <= g.lines.size() && !found; ++i) {
      size_t j = 0;
      while (j < n && matchAt(i + j, j)) ++j;
      found = j == n;
    }
    if (!found) {
      // Name the first call that is missing or off its row, else the order.
      for (size_t j = 0; j < n && fail.empty(); ++j) {
        bool any = false;
        for (size_t i = 0; i < g.lines.size() && !any; ++i) any = matchAt(i, j);
        if (!any) fail = "no call " + a[3 * j] + " " + a[3 * j + 1] + " " + a[3 * j + 2];
      }
      if (fail.empty()) fail = "the calls do not stand one after another";
    }
  } else if (k == "chordsin" || k == "notesin" || k == "holdsin") {
    // The measures named, then the count.
    if (a.size() < 2) return (fail = "needs measures and a count", true);
    // The last argument is the count, so it is cut off here; otherwise it would be read as one
    // more measure.
    std::set<int> span = measureSet(std::vector<std::string>(a.begin(), a.end() - 1), 0);
    long n = 0;
    // A chord is two or more notes on the same exact beat and counts once. Holds count for the
    // measure of their head, wherever they end.
    if (k == "chordsin")
      n = std::count_if(g.on.begin(), g.on.end(),
                        [&](const auto& p) { return p.second.size() > 1 && span.count(measureOf(p.first)); });
    else if (k == "notesin")
      n = std::count_if(g.lines.begin(), g.lines.end(),
                        [&](const Line& l) { return span.count(l.m) && l.kind != 'E'; });
    else
      n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) { return span.count(g.lines[h.head].m); });
    is(n, a.size() - 1);
  } else if (k == "lanesin" || k == "mostlanes") {
    // lanesin <kind> <l1> <l2> <l3> <l4> <measures>...: notes of that kind per lane there; mostlanes <lanes>
    // <measures>...: more than half of the notes there lie on those lanes.
    size_t from = k == "lanesin" ? 5 : 1;
    if (a.size() <= from) return (fail = "needs measures", true);
    // The first argument has two readings: a kind for lanesin, a run of lane digits such as "14"
    // for mostlanes. The loop below fills the counts for both, and each key then looks only at its
    // own.
    std::set<int> span = measureSet(a, from);
    long n[5] = {0, 0, 0, 0, 0}, all = 0, on = 0;
    for (const auto& l : g.lines) {
      if (l.kind == 'E' || !span.count(l.m)) continue;
      ++all;
      if (a[0].find(static_cast<char>('0' + l.lane)) != std::string::npos) ++on;
      if (kindOk(a[0], l.kind)) ++n[l.lane];
    }
    // Exactly half is not enough: 5 of 10 fails and 6 of 10 passes. Measures without any note fail
    // as well, since 0 <= 0.
    if (k == "mostlanes" && 2 * on <= all)
      fail = std::to_string(on) + " of " + std::to_string(all) + " notes lie on lanes " + a[0];
    if (k == "lanesin") {
      bool ok = true;
      for (size_t i = 1; i <= 4; ++i) ok = ok && (a[i] == "-" || n[i] == want(i));
      if (!ok)
        fail = "the lanes hold " + std::to_string(n[1]) + " " + std::to_string(n[2]) + " " + std::to_string(n[3]) +
               " " + std::to_string(n[4]);
    }
  } else if (k == "linesin") {
    if (a.size() < 2) return (fail = "needs measures and a count", true);
    std::set<int> span = measureSet(std::vector<std::string>(a.begin(), a.end() - 1), 0);
    // Hold ends count here, unlike in notesin.
    is(std::count_if(g.lines.begin(), g.lines.end(), [&](const Line& l) { return span.count(l.m) > 0; }), a.size() - 1);
  } else if (k == "fineoff") {
    // Every measure of more than R rows holds a hold line off the sixteenths of its measure.
    for (auto& [m, n] : g.rows) {
      // Only measures with more rows than the argument have to meet the condition.
      if (n <= want(0)) continue;
      // The position need not be reduced to its measure first, because 192 is itself a multiple of
      // 12. Heads and ends both serve; taps do not.
      bool off = std::any_of(g.lines.begin(), g.lines.end(),
                             [&](const Line& l) { return l.m == m && l.kind != 'N' && l.pos % 12 != 0; });
      if (!off) {
        fail =
            "measure " + std::to_string(m) + " of " + std::to_string(n) + " rows holds no hold line off the sixteenths";
        break;
      }
    }
  } else if (k == "holdspans") {
    // Holds with from min to max calls between their head and their end (head in the measures named, if any).
    if (a.size() < 3) return (fail = "needs min, max and a count", true);
    std::set<int> span = measureSet(a, 3);
    long n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) {
      // Counts calls by index, so ends of other holds are among them. A head at 10 and its end at
      // 13 have 2 calls between.
      long between = static_cast<long>(h.end - h.head) - 1;
      return (span.empty() || span.count(g.lines[h.head].m)) && between >= intOf(a[0]) &&
             (a[1] == "-" || between <= intOf(a[1]));
    });
    is(n, 2);
  } else if (k == "holdturns") {
    // Of the holds begun in the measures named, taken in order, at least this many follow one on another lane.
    if (a.size() < 2) return (fail = "needs measures and a count", true);
    std::set<int> span = measureSet(std::vector<std::string>(a.begin(), a.end() - 1), 0);
    // Taken in the order in which the holds end, since that is how the grid lists them.
    std::vector<int> lanes;
    for (const auto& h : g.holds)
      if (span.count(g.lines[h.head].m)) lanes.push_back(h.lane);
    long turns = 0;
    // Lanes 1 1 3 1 give 2 turns, 1 to 3 and 3 to 1. The first hold has none before it and cannot
    // be a turn.
    for (size_t i = 1; i < lanes.size(); ++i) turns += lanes[i] != lanes[i - 1];
    if (turns < want(a.size() - 1))
      fail = std::to_string(turns) + " of " + std::to_string(static_cast<long>(lanes.size())) +
             " holds follow one on another lane";
  } else if (k == "measurenotes" || k == "measurecount" || k == "measurerange") {
    // The last measure with a line of any kind. The loops below run from 0 up to it, so silent
    // measures in between are counted with 0 notes, while those after it are not looked at.
    int last = g.rows.empty() ? -1 : g.rows.rbegin()->first;
    std::map<int, long> per;
    for (const auto& l : g.lines)
      if (l.kind != 'E') per[l.m]++;
    if (k == "measurecount") {
      if (a.size() != 3) return (fail = "needs rows, notes and a count", true);
      long n = 0;
      // A measure without lines has no row count, so it is counted under "all" but not under a
      // number of rows.
      for (int m = 0; m <= last; ++m)
        if (per[m] == want(1) && (a[0] == "all" || g.rowsOf(m) == intOf(a[0]))) ++n;
      is(n, 2);
      return true;
    }
    // The first two arguments are the lowest and highest count allowed; measures may follow, and
    // without them the whole set up to the last line is tested.
    std::set<int> span = a.size() > 2 ? measureSet(a, 2) : std::set<int>{};
    bool lo = false, hi = false;
    for (int m = 0; m <= last && fail.empty(); ++m) {
      if (!span.empty() && !span.count(m)) continue;
      if (per[m] < want(0) || per[m] > want(1))
        fail = "measure " + std::to_string(m) + " holds " + std::to_string(per[m]) + " notes";
      // Notes whether each bound was really reached. Only measurerange asks for that; measurenotes
      // is content when no measure leaves the range.
      lo = lo || per[m] == want(0);
      hi = hi || per[m] == want(1);
    }
    // A range is met at both ends.
    if (fail.empty() && k == "measurerange" && !(lo && hi))
      fail = std::string("no measure holds ") + (lo ? a[1] : a[0]) + " notes";
  } else if (k == "chordlanes") {
    // The arguments are kind, lanes, count and optional measures. A chord counts when each of its
    // notes has the kind and its sorted lanes read exactly as given, such as "1+4"; a chord 1+2+4
    // does not match that.
    long n = 0;
    for (auto& [b, idx] : g.on) {
      if (idx.size() < 2) continue;
      std::vector<int> ls;
      bool kinds = true;
      for (size_t i : idx) {
        ls.push_back(g.lines[i].lane);
        kinds = kinds && kindOk(a[0], g.lines[i].kind);
      }
      std::sort(ls.begin(), ls.end());
      std::string s;
      for (int l : ls) s += (s.empty() ? "" : "+") + std::to_string(l);
      std::set<int> span = measureSet(a, 3);
      if (kinds && a.size() > 1 && s == a[1] && (span.empty() || span.count(measureOf(b)))) ++n;
    }
    is(n, 2);
  } else if (k == "holdcount") {
    if (a.size() != 3) return (fail = "needs from, below and a count", true);
    // The lower bound is included and the upper one is not, so a hold on the border of two
    // neighbouring ranges is counted in just one of them.
    long n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) {
      float len = g.length(h);
      return (a[0] == "-" || len >= beatOf(a[0])) && (a[1] == "-" || len < beatOf(a[1]));
    });
    is(n, 2);
  } else if (k == "pairends") {
    if (a.size() != 5) return (fail = "needs five counts", true);
    // Leads from the line index of a head to its hold, which is how the notes of a chord are tied
    // to their ends.
    std::map<size_t, const Hold*> byHead;
    for (const auto& h : g.holds) byHead[h.head] = &h;
    // Compared with the arguments in this order: pairs ending together, smallest gap, largest gap,
    // pairs at the smallest gap, pairs whose lower lane ends later. The start values of lo and hi
    // only stand when no pair ends apart, and then they are not tested.
    long same = 0, apart = 0, atLo = 0, lowerLater = 0, lo = 1 << 30, hi = -1;
    for (auto& [b, idx] : g.on) {
      if (idx.size() != 2 || g.lines[idx[0]].kind != 'B' || g.lines[idx[1]].kind != 'B') continue;
      const Hold* x = byHead[idx[0]];
      const Hold* y = byHead[idx[1]];
      // A head that never got its end has no hold, and the lookup gives null for it; such a pair
      // is passed over.
      if (!x || !y) continue;
      // Puts the lower lane in x, since the last count depends on which lane ends later. Ends at
      // 432 and 420 give a gap of 12, a sixteenth, with the lower lane later.
      if (x->lane > y->lane) std::swap(x, y);
      long px = g.lines[x->end].pos, py = g.lines[y->end].pos;
      if (px == py) {
        ++same;
        continue;
      }
      long gap = std::labs(px - py);
      ++apart;
      lo = std::min(lo, gap);
      hi = std::max(hi, gap);
      if (gap == want(1)) ++atLo;
      if (px > py) ++lowerLater;
    }
    if (same != want(0) || (apart > 0 && (lo != want(1) || hi != want(2))) || atLo != want(3) || lowerLater != want(4))
      fail = std::to_string(same) + " pairs end on one row; " + std::to_string(apart) + " end " + std::to_string(lo) +
             " to " + std::to_string(hi) + " apart, " + std::to_string(atLo) + " of them " + a[1] +
             "; the lower lane ends later in " + std::to_string(lowerLater);
  } else if (k == "inrows" || k == "offsixteenth") {
    if (a.size() != 4) return (fail = "needs rows and three counts", true);
    long n[3] = {0, 0, 0};
    for (const auto& l : g.lines) {
      // An "s" after the row count, as in "16s", leaves measure 0 out; "16" alone includes it.
      bool shifted = !a[0].empty() && a[0].back() == 's';
      if (a[0] != "all" &&
          (g.rowsOf(l.m) != intOf(shifted ? a[0].substr(0, a[0].size() - 1) : a[0]) || (shifted && l.m == 0)))
        continue;
      // Lines without a grid position are counted as off the sixteenths.
      if (k == "offsixteenth" && l.pos >= 0 && l.pos % 12 == 0) continue;
      ++n[l.kind == 'N' ? 0 : l.kind == 'B' ? 1 : 2];
    }
    bool ok = true;
    for (size_t i = 0; i < 3; ++i) ok = ok && (a[i + 1] == "-" || n[i] == want(i + 1));
    if (!ok)
      fail = "there are " + std::to_string(n[0]) + " taps, " + std::to_string(n[1]) + " heads and " +
             std::to_string(n[2]) + " ends";
  } else if (k == "notegrid" || k == "rowgrid") {
    // Notes of a kind (or note rows) by the finest grid their row position needs.
    long n[5] = {0, 0, 0, 0, 0};
    if (k == "notegrid") {
      for (const auto& l : g.lines)
        if (l.kind != 'E' && (a[0] == "-" || a[0][0] == l.kind) && l.pos >= 0) ++n[gridClass(l.pos)];
    } else {
      for (auto& [pos, idx] : g.at)
        if (pos >= 0) ++n[gridClass(pos)];
    }
    // notegrid has its kind first and expects four counts, with the measure's first row joined to
    // the other beats; rowgrid starts at once and expects five.
    classesAre(n, a, k == "notegrid" ? 1 : 0, k == "notegrid", fail);
  } else if (k == "rowstep" || k == "rowsunder") {
    // Successive note rows by row position (across measures, in 192ths of a measure): exactly d apart, or
    // closer than d.
    long n = 0, prev = -1, d = want(0);
    // The map is sorted by position, so the rows come in order of time, and a chord is one row.
    for (auto& [pos, idx] : g.at) {
      if (pos < 0) continue;
      // With d = 12, rows at 420 and 432 count for rowstep but not for rowsunder, which needs a
      // step below 12. A prev of -1 means there is no earlier row yet.
      if (prev >= 0 && (k == "rowstep" ? pos - prev == d : pos - prev < d)) ++n;
      prev = pos;
    }
    is(n, 1);
  } else if (k == "fineends") {
    // The mere presence of one end in each finer measure is enough; the first measure without one
    // is reported.
    for (auto& [m, n] : g.rows) {
      if (n <= want(0)) continue;
      bool end = std::any_of(g.lines.begin(), g.lines.end(), [&](const Line& l) { return l.m == m && l.kind == 'E'; });
      if (!end) {
        fail = "measure " + std::to_string(m) + " of " + std::to_string(n) + " rows holds no hold end";
        break;
      }
    }
  } else if (k == "endtaps") {
    // First only the beats are gathered where a tap meets the end of a hold on another lane. The
    // counting waits for the second loop, so that a tap under two hold ends is counted once and
    // not twice.
    std::map<float, long> taps;
    for (const auto& h : g.holds) {
      auto it = g.on.find(g.lines[h.end].beat);
      if (it == g.on.end()) continue;
      for (size_t i : it->second)
        if (g.lines[i].kind == 'N' && g.lines[i].lane != h.lane) taps[g.lines[i].beat] = 0;
    }
    long total = 0;
    for (auto& [b, n] : taps) {
      for (size_t i : g.on.at(b))
        if (g.lines[i].kind == 'N' && std::any_of(g.holds.begin(), g.holds.end(), [&](const Hold& h) {
              return g.lines[h.end].beat == b && h.lane != g.lines[i].lane;
            }))
          ++n;
      total += n;
    }
    std::string list;
    for (auto& [b, n] : taps) list += " " + str(b) + ":" + std::to_string(n);
    // The arguments are the total of such taps and the number of beats they lie on, then optional
    // pairs of beat and count.
    bool ok = total == want(0) && static_cast<long>(taps.size()) == want(1);
    for (size_t i = 2; i < a.size(); ++i) {
      auto c = a[i].find(':');
      auto it = taps.find(beatOf(a[i].substr(0, c)));
      if (it == taps.end() || c == std::string::npos || it->second != intOf(a[i].substr(c + 1))) ok = false;
    }
    if (!ok)
      fail = std::to_string(total) + " taps on " + std::to_string(static_cast<long>(taps.size())) + " beats:" + list;
  } else if (k == "nocall") {
    if (a.size() != 3) return (fail = "needs kind, lane and beat", true);
    // Kind and lane may be left open with "-", but the beat is needed and must match exactly.
    for (const auto& l : g.lines)
      if (kindOk(a[0], l.kind) && laneOk(a[1], l.lane) && l.beat == beatOf(a[2])) fail = "there is such a call";
  } else if (k == "emptyrows" || k == "offrows") {
    // Rows of the shifted measures of R rows: those without a line, or the lines off the named rows.
    int n = intOf(a[0]);
    // The rows given as a comma list, such as "0,8"; lines on them are not reported by offrows.
    std::set<int> named;
    if (k == "offrows" && a.size() > 1)
      for (size_t p = 0, q; p <= a[1].size(); p = q + 1) {
        q = a[1].find(',', p);
        if (q == std::string::npos) q = a[1].size();
        named.insert(intOf(a[1].substr(p, q - p)));
      }
    // Words of the form "measure:row". A multiset ignores their order but keeps repeats, so two
    // lines on the same row off the named ones must be written twice.
    std::multiset<std::string> got, wanted(a.begin() + (k == "offrows" ? 2 : 1), a.end());
    for (auto& [m, rows] : g.rows) {
      // Measure 0 is left out even when it has the right number of rows.
      if (m == 0 || rows != n) continue;
      std::set<int> used;
      for (const auto& l : g.lines)
        if (l.m == m) {
          used.insert(l.r);
          if (k == "offrows" && !named.count(l.r)) got.insert(std::to_string(m) + ":" + std::to_string(l.r));
        }
      if (k == "emptyrows")
        for (int r = 0; r < n; ++r)
          if (!used.count(r)) got.insert(std::to_string(m) + ":" + std::to_string(r));
    }
    if (got != wanted) {
      std::string s;
      for (const auto& x : got) s += " " + x;
      fail = "they are" + (s.empty() ? std::string(" none") : s);
    }
  } else if (k == "rowsin") {
    // The note rows of one measure, each with its lanes ("r:14") or its number of notes ("r:x2") where given.
    int m = intOf(a[0]);
    std::vector<std::pair<int, std::string>> got;
    for (auto& [pos, idx] : g.at)
      if (pos >= 0 && pos / 192 == m) {
        std::string lanes = g.lanesAt(pos);
        // Turns "1+4" into "14", the form the arguments use.
        lanes.erase(std::remove(lanes.begin(), lanes.end(), '+'), lanes.end());
        got.push_back({g.lines[idx[0]].r, lanes});
      }
    // One more argument than rows, because the first is the measure. The rows must be given in
    // rising order, as the map yields them.
    bool ok = got.size() + 1 == a.size();
    for (size_t i = 1; ok && i < a.size(); ++i) {
      auto c = a[i].find(':');
      ok = intOf(a[i].substr(0, c)) == got[i - 1].first;
      if (ok && c != std::string::npos) {
        std::string w = a[i].substr(c + 1);
        // The length of the lane text serves as the number of notes, since each lane is one digit:
        // "8:x2" accepts "14" on row 8, while "8:14" asks for those very lanes.
        ok = w[0] == 'x' ? intOf(w.substr(1)) == static_cast<int>(got[i - 1].second.size()) : w == got[i - 1].second;
      }
    }
    if (!ok) {
      std::string s;
      for (const auto& [r, ls] : got) s += " " + std::to_string(r) + ":" + ls;
      fail = "the rows are" + s;
    }
  } else if (k == "rowcounts") {
    // Notes by row over the measures of R rows (measure 0 among them when it has R rows).
    int n = intOf(a[0]);
    // One counter per row of the measure, so the argument list must hold R counts after R itself.
    std::vector<long> got(static_cast<size_t>(std::max(n, 0)), 0);
    for (const auto& l : g.lines)
      if (l.kind != 'E' && g.rowsOf(l.m) == n) got[static_cast<size_t>(l.r)]++;
    bool ok = a.size() == got.size() + 1;
    for (size_t i = 0; ok && i < got.size(); ++i) ok = got[i] == want(i + 1);
    if (!ok) {
      std::string t;
      for (long x : got) t += " " + std::to_string(x);
      fail = "the rows hold" + t;
    }
  } else if (k == "closest" || k == "lanegap" || k == "gapfree") {
    // The shortest step between successive notes (on one lane), read at the digits given, and how often.
    std::vector<float> steps;
    if (k == "closest" || k == "gapfree") {
      float prev = 0;
      bool first = true;
      // Going by beat makes a chord a single note event, so no step of 0 comes from notes struck
      // together.
      for (auto& [b, idx] : g.on) {
        // gapfree: only the steps during which no hold runs
        bool held = std::any_of(g.holds.begin(), g.holds.end(),
                                [&](const Hold& h) { return g.lines[h.head].beat < b && g.lines[h.end].beat > prev; });
        // A hold covers the step when it starts before the later beat and ends after the earlier
        // one. One that ends exactly on prev or starts exactly on b leaves the step free.
        if (!first && (k == "closest" || !held)) steps.push_back(b - prev);
        prev = b, first = false;
      }
    } else {
      // Steps are kept apart by lane, each from one note to the next on the same lane; hold ends
      // do not count as notes.
      std::map<int, float> last;
      for (const auto& l : g.lines) {
        if (l.kind == 'E') continue;
        if (last.count(l.lane)) steps.push_back(l.beat - last[l.lane]);
        last[l.lane] = l.beat;
      }
    }
    if (steps.empty()) return (fail = "fewer than two notes", true);
    // For gapfree this is the longest step, despite the name, and the message below says so.
    float lo =
        k == "gapfree" ? *std::max_element(steps.begin(), steps.end()) : *std::min_element(steps.begin(), steps.end());
    auto same = [&](float x, const std::string& t) {
      // A fraction of a beat ("8/17") matches within the rounding of two stored beats.
      if (auto slash = t.find('/'); slash != std::string::npos)
        return std::fabs(x - static_cast<double>(intOf(t.substr(0, slash))) / intOf(t.substr(slash + 1))) < 3e-4;
      // Counts the significant digits written: "0.25" has 2, as zeros before the first other digit
      // are skipped. Both values are then formatted with that many digits and compared as text, so
      // a step is only judged as finely as the fact states it.
      int d = 0;
      for (char c : t) d += (c >= '1' && c <= '9') || (d > 0 && c == '0');
      return eng::num::formatGeneral(x, std::max(d, 1)) == eng::num::formatGeneral(beatOf(t), std::max(d, 1));
    };
    long n = std::count_if(steps.begin(), steps.end(), [&](float x) { return same(x, a[0]); });
    // The number of steps is optional, but the extreme step itself must agree in any case.
    if (!same(lo, a[0]) || (a.size() > 1 && n != want(1)))
      fail = std::string(k == "gapfree" ? "the longest" : "the shortest") + " step is " + str(lo) + ", " +
             std::to_string(n) + " steps read " + a[0];
  } else if (k == "rowseq") {
    std::set<int> span = measureSet({a[0]}, 0);
    std::vector<std::string> got;
    for (auto& [pos, idx] : g.at) {
      if (pos < 0 || !span.count(static_cast<int>(pos / 192))) continue;
      std::set<char> kinds = g.kindsAt(pos);
      std::string lanes = g.lanesAt(pos);
      lanes.erase(std::remove(lanes.begin(), lanes.end(), '+'), lanes.end());
      // Each row becomes one word, its kind and its lanes: "N14" for two taps, "B2" for a head,
      // and "?" in place of the letter when a row mixes both kinds.
      got.push_back((kinds.size() == 1 ? std::string(1, *kinds.begin()) : std::string("?")) + lanes);
    }
    std::vector<std::string> wanted(a.begin() + 1, a.end());
    // Compared as lists, so the rows must be given in order and in full for the measures named.
    if (got != wanted) {
      std::string s;
      for (const auto& x : got) s += " " + x;
      fail = "the rows are" + s;
    }
  } else {
    // Relations to another set.
    auto other = sets.find(a[0]);
    if (other == sets.end()) return (fail = "no such set", true);
    const Grid& o = views.impl->of(other->second);
    // Whether a set holds a note of another at its lane and position, of its kind or, by lane, of either.
    auto holds = [&](const Grid& in, const Line& l) {
      return in.noteAt(l.pos, l.lane, l.kind) >= 0 ||
             (byLane && in.noteAt(l.pos, l.lane, l.kind == 'N' ? 'B' : 'N') >= 0);
    };
    if (k == "samemeasures" || k == "supermeasures") {
      // Holds the lines in call order with their ends, so two measures are the same only when the
      // order of their calls agrees too.
      std::map<int, std::vector<std::tuple<char, int, long>>> here, there;
      for (const auto& l : g.lines) here[l.m].push_back({l.kind, l.lane, l.pos});
      for (const auto& l : o.lines) there[l.m].push_back({l.kind, l.lane, l.pos});
      std::set<int> same, super;
      for (auto& [m, v] : here) {
        auto t = there.find(m);
        if (t == there.end()) continue;
        if (v == t->second) same.insert(m);
        // Takes each line of the other set out of a copy of this one's. If all were found and
        // something is left, the measure holds strictly more: 3 lines there among 5 here count, 3
        // among the same 3 do not.
        std::multiset<std::tuple<char, int, long>> mine(v.begin(), v.end());
        bool all = true;
        for (const auto& x : t->second) {
          auto it = mine.find(x);
          if (it == mine.end()) {
            all = false;
            break;
          }
          mine.erase(it);
        }
        if (all && !mine.empty()) super.insert(m);
      }
      if (k == "samemeasures" && same != measureSet(a, 1)) fail = "these measures are the same:" + listOf(same);
      if (k == "supermeasures") is(static_cast<long>(super.size()), 1);
    } else if (k == "otherrows") {
      std::set<std::string> got, wanted(a.begin() + 1, a.end());
      for (auto& [m, n] : g.rows) {
        // A measure in which the other set has no line gives -1 and is not listed. A difference
        // reads "12:16:32", with the rows here before the rows there.
        int n2 = o.rowsOf(m);
        if (n2 >= 0 && n2 != n) got.insert(std::to_string(m) + ":" + std::to_string(n) + ":" + std::to_string(n2));
      }
      if (got != wanted) {
        std::string s;
        for (const auto& x : got) s += " " + x;
        fail = "these measures differ:" + (s.empty() ? std::string(" none") : s);
      }
    } else if (k == "sharedrows") {
      // Lanes and kinds do not matter, only that both sets have some note at the position.
      long n = std::count_if(g.at.begin(), g.at.end(), [&](const auto& p) { return o.at.count(p.first) > 0; });
      is(n, 1);
    } else if (k == "lostrows") {
      long rows = 0;
      Tally t;
      for (auto& [pos, idx] : o.at) {
        // A row is lost only when this set has no note there at all; a row that merely changes
        // lanes or kind is not counted.
        if (g.at.count(pos)) continue;
        ++rows;
        for (size_t i : idx) t.add(o.lines[i]);
      }
      bool ok = rows == want(1) && t.is(a, 2);
      // Arguments 2 to 7 are the six tallies, so named beats start at 8. Each must have a note in
      // the other set whose row is gone here.
      for (size_t i = 8; i < a.size(); ++i) {
        auto it = o.on.find(beatOf(a[i]));
        ok = ok && it != o.on.end() && !g.at.count(o.lines[it->second[0]].pos);
      }
      if (!ok)
        fail = std::to_string(rows) + " rows with " + t.text() +
               (a.size() > 8 ? ", or a named row is not among them" : "");
    } else if (k == "ownrows") {
      long n = 0;
      std::set<float> beats;
      // The mirror of lostrows: rows here where the other set has nothing. The beats named from
      // the third argument on must be among them, but they need not be all.
      for (auto& [pos, idx] : g.at)
        if (!o.at.count(pos)) {
          ++n;
          beats.insert(g.lines[idx[0]].beat);
        }
      bool ok = n == want(1);
      for (size_t i = 2; i < a.size(); ++i) ok = ok && beats.count(beatOf(a[i]));
      std::string s;
      for (float b : beats) s += " " + str(b);
      if (!ok) fail = "the set has " + std::to_string(n) + " rows of its own:" + s;
    } else if (k == "lanemap") {
      if (a.size() < 4) return (fail = "needs lanes there, lanes here and a count", true);
      // Lanes here "-": the other set's rows of those lanes with no note here at all.
      std::set<int> span = measureSet(a, 4);
      long n = 0;
      for (auto& [pos, idx] : o.at) {
        // The lanes must match as a whole, so a row 1+4 in the other set is not found by "1".
        if (pos < 0 || (!span.empty() && !span.count(static_cast<int>(pos / 192))) || o.lanesAt(pos) != a[1]) continue;
        bool here = g.at.count(pos) > 0;
        if (a[2] == "-" ? !here : here && g.lanesAt(pos) == a[2]) ++n;
      }
      is(n, 3);
    } else if (k == "lanesagree") {
      // Rows of the other set with a note on a lane that this set keeps, and those of them where each lane
      // this set has is one the third set has there.
      if (a.size() < 5) return (fail = "needs a lane, a third set and two counts", true);
      auto third = sets.find(a[2]);
      if (third == sets.end()) return (fail = "no such set " + a[2], true);
      const Grid& t = views.impl->of(third->second);
      long kept = 0, same = 0;
      for (auto& [pos, idx] : o.at) {
        bool onLane = std::any_of(idx.begin(), idx.end(), [&](size_t i) { return o.lines[i].lane == intOf(a[1]); });
        if (pos < 0 || !onLane || !g.at.count(pos)) continue;
        ++kept;
        auto here = g.at.find(pos)->second;
        auto there = t.at.find(pos);
        // Asks only that the lanes here are among those of the third set: lane 1 here agrees with
        // 1+4 there, though not the other way round. Kinds are not compared.
        bool among = there != t.at.end() && std::all_of(here.begin(), here.end(), [&](size_t i) {
                       return std::any_of(there->second.begin(), there->second.end(),
                                          [&](size_t j) { return t.lines[j].lane == g.lines[i].lane; });
                     });
        if (among) ++same;
      }
      if (kept != want(3) || same != want(4))
        fail =
            "it keeps " + std::to_string(kept) + " such rows, " + std::to_string(same) + " with the lanes of " + a[2];
    } else if (k == "samekinds") {
      // Looks only at rows that both sets have, compares the kinds found there without regard to
      // lanes, and stops at the first change.
      for (auto& [pos, idx] : g.at)
        if (o.at.count(pos) && g.kindsAt(pos) != o.kindsAt(pos)) {
          fail = "the row of beat " + str(g.lines[idx[0]].beat) + " changes kind";
          break;
        }
    } else if (k == "keptpos" || k == "keptbeat") {
      long n = 0;
      for (const auto& l : g.lines) {
        if (l.kind == 'E') continue;
        // Goes by grid position, whereas keptbeat below goes by the exact beat and lane and
        // accepts either kind.
        if (k == "keptpos" && holds(o, l)) ++n;
        if (k == "keptbeat") {
          auto it = o.on.find(l.beat);
          if (it != o.on.end() &&
              std::any_of(it->second.begin(), it->second.end(), [&](size_t i) { return o.lines[i].lane == l.lane; }))
            ++n;
        }
      }
      is(n, 1);
    } else if (k == "lost" || k == "lostin") {
      Tally t;
      std::map<int, long> per;
      // For lost, the six tallies fill arguments 1 to 6 and measures follow; without any, the
      // whole set counts.
      std::set<int> span = k == "lost" ? measureSet(a, 7) : std::set<int>{};
      for (const auto& l : o.lines)
        if (l.kind != 'E' && !holds(g, l) && (span.empty() || span.count(l.m))) {
          t.add(l);
          per[l.m]++;
        }
      if (k == "lost" && !t.is(a, 1)) fail = "the other set loses " + t.text();
      if (k == "lostin") {
        // Words such as "12:3", in any order. Measures that lose nothing do not appear and must
        // not be listed with 0.
        std::set<std::string> got, wanted(a.begin() + 1, a.end());
        for (auto& [m, n] : per) got.insert(std::to_string(m) + ":" + std::to_string(n));
        if (got != wanted) {
          std::string s;
          for (const auto& x : got) s += " " + x;
          fail = "lost per measure:" + s;
        }
      }
    } else if (k == "gainedrows" || k == "gainedsum") {
      // Gained notes by row over this set's measures of R rows, or in the measures named.
      int n = intOf(a[1]);
      // The second argument is the row count R for gainedrows, with one counter per row, but the
      // expected total itself for gainedsum, which needs a single counter.
      std::vector<long> got(k == "gainedrows" ? static_cast<size_t>(std::max(n, 0)) : 1, 0);
      std::set<int> span = k == "gainedsum" ? measureSet(a, 2) : std::set<int>{};
      for (const auto& l : g.lines) {
        // A note that only changed its kind counts as gained here.
        if (l.kind == 'E' || o.noteAt(l.pos, l.lane, l.kind) >= 0) continue;
        if (k == "gainedrows" && g.rowsOf(l.m) == n) got[static_cast<size_t>(l.r)]++;
        if (k == "gainedsum" && span.count(l.m)) got[0]++;
      }
      bool ok = k == "gainedsum" ? got[0] == n : a.size() == got.size() + 2;
      for (size_t i = 0; k == "gainedrows" && ok && i < got.size(); ++i) ok = got[i] == want(i + 2);
      if (!ok) {
        std::string t;
        for (long x : got) t += " " + std::to_string(x);
        fail = "the set gains" + t;
      }
    } else if (k == "gainedin") {
      // The counterpart of lostin, with the two sets changing places.
      std::map<int, long> per;
      for (const auto& l : g.lines)
        if (l.kind != 'E' && !holds(o, l)) per[l.m]++;
      std::set<std::string> got, wanted(a.begin() + 1, a.end());
      for (auto& [m, n] : per) got.insert(std::to_string(m) + ":" + std::to_string(n));
      if (got != wanted) {
        std::string s;
        for (const auto& x : got) s += " " + x;
        fail = "gained per measure:" + s;
      }
    } else if (k == "gained" || k == "gainedgrid") {
      Tally t;
      long beside = 0, grid[4] = {0, 0, 0, 0};
      std::set<int> span = k == "gained" ? measureSet(a, 8) : std::set<int>{};
      for (const auto& l : g.lines)
        if (l.kind != 'E' && !holds(o, l) && (span.empty() || span.count(l.m))) {
          t.add(l);
          // Counts gained notes whose position already has some note in the other set, which means
          // they join or replace something there.
          if (o.at.count(l.pos)) ++beside;
          long p = l.pos % 192;
          // Four classes only, as a measure's first row leaves 0 and so falls under quarters with
          // the other beats.
          ++grid[p % 48 == 0 ? 0 : p % 24 == 0 ? 1 : p % 12 == 0 ? 2 : 3];
        }
      if (k == "gained" && (!t.is(a, 1) || (a.size() > 7 && a[7] != "-" && beside != want(7))))
        fail = "the set gains " + t.text() + ", " + std::to_string(beside) + " beside notes of the other set";
      if (k == "gainedgrid" && (grid[0] != want(1) || grid[1] != want(2) || grid[2] != want(3) || grid[3] != want(4)))
        fail = "the gained notes lie " + std::to_string(grid[0]) + " on quarters, " + std::to_string(grid[1]) +
               " on eighths, " + std::to_string(grid[2]) + " on sixteenths, " + std::to_string(grid[3]) + " finer";
    } else if (k == "keptkinds") {
      // The other set's notes in the measures named: here at their position on their lane and kind, on their
      // lane as the other kind, only on other lanes, or with no note at their position.
      if (a.size() < 6) return (fail = "needs four counts and measures", true);
      std::set<int> span = measureSet(a, 5);
      // Each note falls in the first class that fits, so the four counts add up to all notes of
      // the other set in those measures.
      long n[4] = {0, 0, 0, 0};
      for (const auto& l : o.lines) {
        if (l.kind == 'E' || !span.count(l.m)) continue;
        if (g.noteAt(l.pos, l.lane, l.kind) >= 0)
          ++n[0];
        else if (g.noteAt(l.pos, l.lane, l.kind == 'N' ? 'B' : 'N') >= 0)
          ++n[1];
        else if (g.at.count(l.pos))
          ++n[2];
        else
          ++n[3];
      }
      bool ok = true;
      for (size_t i = 0; i < 4; ++i) ok = ok && (a[i + 1] == "-" || n[i] == want(i + 1));
      if (!ok)
        fail = "of its notes " + std::to_string(n[0]) + " stand alike, " + std::to_string(n[1]) +
               " as the other kind, " + std::to_string(n[2]) + " only on other lanes, " + std::to_string(n[3]) +
               " have no note at their position";
    } else if (k == "ongrid") {
      // Notes here in the measures named on a row position of the other set's grid there, and off it.
      if (a.size() < 4) return (fail = "needs two counts and measures", true);
      std::set<int> span = measureSet(a, 3);
      long on = 0, off = 0;
      for (const auto& l : g.lines) {
        if (l.kind == 'E' || !span.count(l.m)) continue;
        // The row need not have a note in the other set. With 16 rows there the step is 12, so
        // remainder 36 is on its grid and 30 is off; testing for rows above 0 first also keeps the
        // division from meeting a zero.
        int rows = o.rowsOf(l.m);
        (rows > 0 && l.pos >= 0 && (l.pos % 192) % (192 / rows) == 0 ? on : off)++;
      }
      if (on != want(1) || off != want(2))
        fail = std::to_string(on) + " lie on its rows, " + std::to_string(off) + " between them";
    } else if (k == "sharedholdbeats") {
      // Compares exact beats instead of row positions, so holds in measures that no grid fits can
      // be told apart as well.
      std::set<std::tuple<int, float, float>> theirs;
      for (const auto& h : o.holds) theirs.insert({h.lane, o.lines[h.head].beat, o.lines[h.end].beat});
      is(std::count_if(g.holds.begin(), g.holds.end(),
                       [&](const Hold& h) {
                         return theirs.count({h.lane, g.lines[h.head].beat, g.lines[h.end].beat}) > 0;
                       }),
         1);
    } else if (k == "lostlone") {
      // Lost notes that stand alone on their row in the other set.
      is(std::count_if(o.lines.begin(), o.lines.end(),
                       [&](const Line& l) {
                         // The kind has to be tested first: ends are not filed by position, so
                         // at() could throw for one, while any other line is sure to be found.
                         return l.kind != 'E' && g.noteAt(l.pos, l.lane, l.kind) < 0 && o.at.at(l.pos).size() == 1;
                       }),
         1);
    } else if (k == "gainedkinds") {
      // Gained notes in the measures named: off the other set's grid, on an empty row of it, beside a note it
      // keeps, in the place of notes it loses.
      if (a.size() < 6) return (fail = "needs four counts and measures", true);
      std::set<int> span = measureSet(a, 5);
      long n[4] = {0, 0, 0, 0};
      for (const auto& l : g.lines) {
        if (l.kind == 'E' || !span.count(l.m) || o.noteAt(l.pos, l.lane, l.kind) >= 0) continue;
        // No row count, because the other set has no line in the measure or no grid fits it, puts
        // the note in the first class, and tested first it guards the division.
        int rows = o.rowsOf(l.m);
        auto there = o.at.find(l.pos);
        if (rows <= 0 || (l.pos % 192) % (192 / rows) != 0)
          ++n[0];
        else if (there == o.at.end())
          ++n[1];
        else if (std::any_of(there->second.begin(), there->second.end(),
                             [&](size_t i) { return g.noteAt(l.pos, o.lines[i].lane, o.lines[i].kind) >= 0; }))
          ++n[2];
        else
          ++n[3];
      }
      bool ok = true;
      for (size_t i = 0; i < 4; ++i) ok = ok && (a[i + 1] == "-" || n[i] == want(i + 1));
      if (!ok)
        fail = "the set gains " + std::to_string(n[0]) + " off the other grid, " + std::to_string(n[1]) +
               " on its empty rows, " + std::to_string(n[2]) + " beside its kept notes, " + std::to_string(n[3]) +
               " in the place of its lost ones";
    } else if (k == "lostgrid") {
      // Note rows of the other set with no note here, by the finest grid their position needs.
      long n[5] = {0, 0, 0, 0, 0};
      for (auto& [pos, idx] : o.at)
        if (pos >= 0 && !g.at.count(pos)) ++n[gridClass(pos)];
      // Without quarters five counts are expected after the set name, the measure's first row
      // apart from the other beats.
      classesAre(n, a, 1, false, fail);
    } else if (k == "sharedholds") {
      // A hold is shared when lane, head and end all agree; a changed length makes it another
      // hold.
      auto mine = g.holdKeys(), theirs = o.holdKeys();
      long n = std::count_if(mine.begin(), mine.end(), [&](const auto& h) { return theirs.count(h) > 0; });
      is(n, 1);
    } else if (k == "pairkept") {
      if (a.size() != 4) return (fail = "needs lanes, kept lanes and a count", true);
      auto mine = g.holdKeys();
      std::map<size_t, const Hold*> byHead;
      for (const auto& h : o.holds) byHead[h.head] = &h;
      long n = 0;
      for (auto& [b, idx] : o.on) {
        // Leaves out chords that hold a tap or a head without an end, since byHead knows only
        // finished holds.
        if (idx.size() != 2 || !byHead.count(idx[0]) || !byHead.count(idx[1])) continue;
        std::string lanes = o.lanesAt(o.lines[idx[0]].pos), kept;
        for (size_t i : idx) {
          const Hold* h = byHead[i];
          // Collects the lanes whose hold this set has with the same head and end. If a pair 2+3
          // keeps only its hold on lane 3, the text is "3"; if it keeps neither, "-" stands for it
          // below.
          if (mine.count({h->lane, o.lines[h->head].pos, o.lines[h->end].pos}))
            kept += (kept.empty() ? "" : "+") + std::to_string(h->lane);
        }
        if (lanes == a[1] && (kept.empty() ? "-" : kept) == a[2]) ++n;
      }
      is(n, 3);
    }
  }
  // Reached whether or not the fact held, since the key was known either way.
  return true;
}
