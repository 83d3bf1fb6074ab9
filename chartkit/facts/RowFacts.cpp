// Facts about a set's rows: where its calls lie on the row grid of their measures (RowGrid.h). Rows count from
// 0; kinds N tap, B hold head, E hold end, "-" any; lanes "2+3" name the notes of a row or chord.
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/facts/Families.h"
#include "chartkit/facts/RowGrid.h"

namespace facts {
namespace {

using namespace rows;
using chartgrid::measureOf;

// The fact's arguments are never none.
template <auto F, auto... P>
void rowFact(const FactLine& f, Scope& s, std::string& fail) {
  // Facts such as rowsin and rowcounts read a[0] without a check of their own, so an empty list
  // has to stop here.
  if (f.args.empty()) {
    fail = "needs arguments";
    return;
  }
  // The pack P is handed on after the RowFact, so one function can serve several kinds: countIn
  // runs with In::Notes, In::Chords or In::Holds. A fact reports only by writing fail; returning
  // with it still empty means that the fact holds.
  F(RowFact{f.args, s.view<Grid>(s.calls), fail, s}, P...);
}

// Compares neighbours only, which is enough while lines of one beat stand together. The test is
// <=, so two lines of one lane on one beat fail as well: lanes 1, 3, 3 are refused at the third
// line.
void laneorder(const FactLine&, Scope& s, std::string& fail) {
  const auto& lines = s.view<Grid>(s.calls).lines;
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].beat == lines[i - 1].beat && lines[i].lane <= lines[i - 1].lane) {
      fail = "lines on beat " + str(lines[i].beat) + " are not in rising lanes";
      return;
    }
}

// Gathers the measures whose row count is among those given and compares them with the named
// measures as sets, so a measure too many fails just like one too few.
void rowsOf(const RowFact& r) {
  const auto& a = r.a;
  std::set<int> ns;
  // Splits at the slashes. For "12/16", p=0 finds q=2 and stores 12, then p=3 finds no slash, q
  // becomes 5 and 16 is stored; p=6 ends the loop.
  for (size_t p = 0, q; p <= a[0].size(); p = q + 1) {
    q = a[0].find('/', p);
    if (q == std::string::npos) q = a[0].size();
    ns.insert(intOf(a[0].substr(p, q - p)));
  }
  std::set<int> got;
  for (auto& [m, n] : r.g.rows)
    if (ns.count(n)) got.insert(m);
  if (got != measureSet(a, 1)) r.fail = "these measures have it:" + listOf(got);
}

// Looks for the given calls as one unbroken run of lines. Only after that fails does it look for
// each call alone, to tell a missing call from a wrong order.
void seq(const RowFact& r) {
  const auto& a = r.a;
  const auto& lines = r.g.lines;
  if (a.size() % 3 != 0) {
    r.fail = "needs kind, lane and beat per call";
    return;
  }
  size_t n = a.size() / 3;
  // Tells whether line i is the j-th call of the arguments, which lie in threes from a[3 * j]. The
  // beat is compared exactly after parsing, and the row only when the text has an "@": "12.5@6"
  // asks for beat 12.5 and row 6, "12.5" for the beat alone.
  auto matchAt = [&](size_t i, size_t j) {
    const Line& l = lines[i];
    std::string b = a[3 * j + 2];
    auto at = b.find('@');
    if (!kindIs(a[3 * j], l.kind) || !laneMatches(a[3 * j + 1], l.lane) || l.beat != beatOf(b.substr(0, at)))
      return false;
    return at == std::string::npos || l.r == intOf(b.substr(at + 1));
  };
  // The bound i + n keeps the whole run inside lines. With 10 lines and 3 calls, i goes up to 7,
  // and with more calls than lines the loop is never entered.
  for (size_t i = 0; i + n <= lines.size(); ++i) {
    size_t j = 0;
    while (j < n && matchAt(i + j, j)) ++j;
    if (j == n) return;
  }
  // Name the first call that is missing or off its row, else the order.
  for (size_t j = 0; j < n; ++j) {
    bool any = false;
    for (size_t i = 0; i < lines.size() && !any; ++i) any = matchAt(i, j);
    if (!any) {
      r.fail = "no call " + a[3 * j] + " " + a[3 * j + 1] + " " + a[3 * j + 2];
      return;
    }
  }
  // Reached when every call exists somewhere but no place in lines has them next to each other in
  // this order.
  r.fail = "the calls do not stand one after another";
}

// Chords, notes or holds begun in the measures named before the count.
enum class In { Chords, Notes, Holds };
// The last argument is the expected count and those before it name the measures, hence the minimum
// of two arguments and the index size() - 1 at the end.
void countIn(const RowFact& r, In what) {
  const Grid& g = r.g;
  if (r.a.size() < 2) {
    r.fail = "needs measures and a count";
    return;
  }
  std::set<int> span = measuresBeforeCount(r.a);
  long n = 0;
  // A chord is a beat of g.on with more than one entry and counts once, however many notes it has.
  // Notes leave out hold ends, so a hold counts once, and a hold belongs to the measure of its
  // head even when it ends in a later one.
  if (what == In::Chords)
    n = std::count_if(g.on.begin(), g.on.end(),
                      [&](const auto& p) { return p.second.size() > 1 && span.count(measureOf(p.first)); });
  else if (what == In::Notes)
    n = std::count_if(g.lines.begin(), g.lines.end(), [&](const Line& l) { return span.count(l.m) && l.kind != 'E'; });
  else
    n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) { return span.count(g.lines[h.head].m); });
  r.is(n, r.a.size() - 1);
}

// lanesin <kind> <l1> <l2> <l3> <l4> <measures>...: notes of that kind per lane there; mostlanes <lanes>
// <measures>...: more than half of the notes there lie on those lanes.
template <bool Most>
void lanesIn(const RowFact& r) {
  const auto& a = r.a;
  // The measures start after the lane list for mostlanes, but after the kind and four lane counts
  // for lanesin.
  size_t from = Most ? 1 : 5;
  if (a.size() <= from) {
    r.fail = "needs measures";
    return;
  }
  std::set<int> span = measureSet(a, from);
  // Lanes run from 1 to 4 and index n directly; n[0] stays unused.
  long n[5] = {0, 0, 0, 0, 0}, all = 0, on = 0;
  for (const auto& l : r.g.lines) {
    if (l.kind == 'E' || !span.count(l.m)) continue;
    ++all;
    // The lane becomes a digit that is searched for in a[0], so "23" takes in lanes 2 and 3. Only
    // mostlanes uses this count; in lanesin a[0] is the kind.
    if (a[0].find(static_cast<char>('0' + l.lane)) != std::string::npos) ++on;
    if (kindIs(a[0], l.kind)) ++n[l.lane];
  }
  // Exactly half is not enough: 3 of 6 fails and 4 of 6 holds. With no notes there, 0 <= 0 fails
  // too, so the fact cannot hold over empty measures.
  if (Most && 2 * on <= all) r.fail = std::to_string(on) + " of " + std::to_string(all) + " notes lie on lanes " + a[0];
  if (!Most) {
    bool ok = true;
    // A "-" leaves that lane open, and its count is then not compared.
    for (size_t i = 1; i <= 4; ++i) ok = ok && (a[i] == "-" || n[i] == r.want(i));
    if (!ok)
      r.fail = "the lanes hold " + std::to_string(n[1]) + " " + std::to_string(n[2]) + " " + std::to_string(n[3]) +
               " " + std::to_string(n[4]);
  }
}

// Counts hold ends as well, unlike notesin: a tap and a whole hold inside one measure give 3 here
// and 2 there.
void linesin(const RowFact& r) {
  if (r.a.size() < 2) {
    r.fail = "needs measures and a count";
    return;
  }
  std::set<int> span = measuresBeforeCount(r.a);
  r.is(std::count_if(r.g.lines.begin(), r.g.lines.end(), [&](const Line& l) { return span.count(l.m) > 0; }),
       r.a.size() - 1);
}

// Every measure of more than R rows holds a hold line off the sixteenths of its measure (a hold end).
template <bool Ends>
void fineLines(const RowFact& r) {
  const Grid& g = r.g;
  for (auto& [m, n] : g.rows) {
    // A measure of exactly R rows is exempt; only finer ones must have such a line.
    if (n <= r.want(0)) continue;
    // Positions are in 192ths of a measure, so a sixteenth is 12 of them: position 36 lies on the
    // sixteenths and 40 does not. Without Ends both heads and ends qualify, while taps never do.
    bool has = std::any_of(g.lines.begin(), g.lines.end(), [&, m = m](const Line& l) {
      return l.m == m && (Ends ? l.kind == 'E' : l.kind != 'N' && l.pos % 12 != 0);
    });
    if (!has) {
      r.fail = "measure " + std::to_string(m) + " of " + std::to_string(n) + " rows holds no " +
               (Ends ? "hold end" : "hold line off the sixteenths");
      return;
    }
  }
}

// Holds with from min to max calls between their head and their end (head in the measures named, if any).
void holdspans(const RowFact& r) {
  const auto& a = r.a;
  const Grid& g = r.g;
  if (a.size() < 3) {
    r.fail = "needs min, max and a count";
    return;
  }
  // The measures are optional here and come last; an empty span lets holds of every measure count.
  std::set<int> span = measureSet(a, 3);
  long n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) {
    // Head and end are indices into g.lines, so the difference less one is the number of lines
    // between them. A head at 4 and an end at 7 have 2 calls between, and neighbours have 0.
    long between = static_cast<long>(h.end - h.head) - 1;
    return (span.empty() || span.count(g.lines[h.head].m)) && between >= intOf(a[0]) &&
           (a[1] == "-" || between <= intOf(a[1]));
  });
  r.is(n, 2);
}

// Of the holds begun in the measures named, taken in order, at least this many follow one on another lane.
void holdturns(const RowFact& r) {
  const Grid& g = r.g;
  if (r.a.size() < 2) {
    r.fail = "needs measures and a count";
    return;
  }
  std::set<int> span = measuresBeforeCount(r.a);
  std::vector<int> lanes;
  for (const auto& h : g.holds)
    if (span.count(g.lines[h.head].m)) lanes.push_back(h.lane);
  long turns = 0;
  // Each comparison that differs adds 1. Lanes 1, 1, 3, 2 give 2 turns, and the first hold has
  // none before it to turn from. Holds outside the named measures are already gone, so the two
  // compared may be far apart.
  for (size_t i = 1; i < lanes.size(); ++i) turns += lanes[i] != lanes[i - 1];
  // This is a lower bound, not an exact count as in most of the other facts.
  if (turns < r.want(r.a.size() - 1))
    r.fail = std::to_string(turns) + " of " + std::to_string(lanes.size()) + " holds follow one on another lane";
}

// Notes per measure, from 0 to the last measure with calls.
std::map<int, long> notesPerMeasure(const Grid& g) {
  // A measure without notes gets no entry. Callers read the result with per[m], which yields 0 for
  // such a measure.
  std::map<int, long> per;
  for (const auto& l : g.lines)
    if (l.kind != 'E') per[l.m]++;
  return per;
}
// With no rows this is -1, so loops that run from 0 up to it do nothing.
int lastMeasure(const Grid& g) { return g.rows.empty() ? -1 : g.rows.rbegin()->first; }

void measurecount(const RowFact& r) {
  const auto& a = r.a;
  if (a.size() != 3) {
    r.fail = "needs rows, notes and a count";
    return;
  }
  auto per = notesPerMeasure(r.g);
  long n = 0;
  // Walks the measure numbers and not the map, so that measures without notes are seen and can
  // match an expected count of 0. The test for "all" comes first, which keeps that word away from
  // intOf.
  for (int m = 0; m <= lastMeasure(r.g); ++m)
    if (per[m] == r.want(1) && (a[0] == "all" || r.g.rowsOf(m) == intOf(a[0]))) ++n;
  r.is(n, 2);
}

// Notes in every measure (or of those named) from min to max; for a range, some measure holds min and some max.
template <bool Range>
void measureNotes(const RowFact& r) {
  const auto& a = r.a;
  auto per = notesPerMeasure(r.g);
  std::set<int> span = a.size() > 2 ? measureSet(a, 2) : std::set<int>{};
  bool lo = false, hi = false;
  // Stops once fail is set, so the message names the first measure out of range. An unnamed
  // measure in the middle with no notes counts as 0 and fails when min is above 0.
  for (int m = 0; m <= lastMeasure(r.g) && r.fail.empty(); ++m) {
    if (!span.empty() && !span.count(m)) continue;
    if (per[m] < r.want(0) || per[m] > r.want(1))
      r.fail = "measure " + std::to_string(m) + " holds " + std::to_string(per[m]) + " notes";
    lo = lo || per[m] == r.want(0);
    hi = hi || per[m] == r.want(1);
  }
  // Keeps the range tight. For 3 to 8, counts of 3, 5 and 7 lie within it, but nothing reaches 8,
  // so measurerange fails and names 8 while measurenotes holds.
  if (r.fail.empty() && Range && !(lo && hi)) r.fail = std::string("no measure holds ") + (lo ? a[1] : a[0]) + " notes";
}

// Matches the whole chord: "1+4" is not found inside a chord on lanes 1, 2 and 4, and one note of
// another kind rules the chord out.
void chordlanes(const RowFact& r) {
  const auto& a = r.a;
  const Grid& g = r.g;
  long n = 0;
  for (auto& [b, idx] : g.on) {
    if (idx.size() < 2) continue;
    std::vector<int> ls;
    bool kinds = true;
    for (size_t i : idx) {
      ls.push_back(g.lines[i].lane);
      kinds = kinds && kindIs(a[0], g.lines[i].kind);
    }
    // Sorting gives each chord one spelling, so the argument must name its lanes in rising order:
    // lanes 4 and 1 read "1+4".
    std::sort(ls.begin(), ls.end());
    std::string s;
    for (int l : ls) s += (s.empty() ? "" : "+") + std::to_string(l);
    std::set<int> span = measureSet(a, 3);
    if (kinds && a.size() > 1 && s == a[1] && (span.empty() || span.count(measureOf(b)))) ++n;
  }
  r.is(n, 2);
}

void holdcount(const RowFact& r) {
  const auto& a = r.a;
  const Grid& g = r.g;
  if (a.size() != 3) {
    r.fail = "needs from, below and a count";
    return;
  }
  // The lower bound is included and the upper is not, so neighbouring ranges such as 1 to 2 and 2
  // to 4 count a hold of 2 beats once, in the second.
  long n = std::count_if(g.holds.begin(), g.holds.end(), [&](const Hold& h) {
    float len = g.length(h);
    return (a[0] == "-" || len >= beatOf(a[0])) && (a[1] == "-" || len < beatOf(a[1]));
  });
  r.is(n, 2);
}

// Sorts pairs of holds with a common head beat by how their ends lie to each other. Beats with a
// third note, or with a tap beside the head, are not pairs here.
void pairends(const RowFact& r) {
  const Grid& g = r.g;
  if (r.a.size() != 5) {
    r.fail = "needs five counts";
    return;
  }
  std::map<size_t, const Hold*> byHead;
  // The pointers refer to g.holds, which is const and stays in place while they are used.
  for (const auto& h : g.holds) byHead[h.head] = &h;
  long same = 0, apart = 0, atLo = 0, lowerLater = 0, lo = 1 << 30, hi = -1;
  for (auto& [b, idx] : g.on) {
    if (idx.size() != 2 || g.lines[idx[0]].kind != 'B' || g.lines[idx[1]].kind != 'B') continue;
    const Hold* x = byHead[idx[0]];
    const Hold* y = byHead[idx[1]];
    // operator[] gives a null pointer for a head that belongs to no hold, and such a pair is
    // passed over.
    if (!x || !y) continue;
    // Puts the lower lane in x, which the test px > py below relies on.
    if (x->lane > y->lane) std::swap(x, y);
    long px = g.lines[x->end].pos, py = g.lines[y->end].pos;
    if (px == py) {
      ++same;
      continue;
    }
    // For ends at 96 in lane 1 and 84 in lane 2 the gap is 12, and the lower lane ends later.
    long gap = std::labs(px - py);
    ++apart;
    lo = std::min(lo, gap);
    hi = std::max(hi, gap);
    // Compares with the given lo and not the running minimum, which may still fall as later pairs
    // are read.
    if (gap == r.want(1)) ++atLo;
    if (px > py) ++lowerLater;
  }
  // lo and hi keep their starting values when no pair ends apart, so they are compared only when
  // apart is above 0.
  if (same != r.want(0) || (apart > 0 && (lo != r.want(1) || hi != r.want(2))) || atLo != r.want(3) ||
      lowerLater != r.want(4))
    r.fail = std::to_string(same) + " pairs end on one row; " + std::to_string(apart) + " end " + std::to_string(lo) +
             " to " + std::to_string(hi) + " apart, " + std::to_string(atLo) + " of them " + r.a[1] +
             "; the lower lane ends later in " + std::to_string(lowerLater);
}

// Calls of each kind in measures of R rows ("16s": shifted only), or of those off the sixteenths.
template <bool OffSixteenths>
void callsInRows(const RowFact& r) {
  const auto& a = r.a;
  if (a.size() != 4) {
    r.fail = "needs rows and three counts";
    return;
  }
  long n[3] = {0, 0, 0};
  for (const auto& l : r.g.lines) {
    // A trailing "s" is cut off before the number is read and leaves out measure 0: "16s" means
    // measures of 16 rows from measure 1 on.
    bool shifted = !a[0].empty() && a[0].back() == 's';
    if (a[0] != "all" &&
        (r.g.rowsOf(l.m) != intOf(shifted ? a[0].substr(0, a[0].size() - 1) : a[0]) || (shifted && l.m == 0)))
      continue;
    // A line with a negative position is not dropped here, so it counts among those off the
    // sixteenths.
    if (OffSixteenths && l.pos >= 0 && l.pos % 12 == 0) continue;
    ++n[l.kind == 'N' ? 0 : l.kind == 'B' ? 1 : 2];
  }
  bool ok = true;
  for (size_t i = 0; i < 3; ++i) ok = ok && (a[i + 1] == "-" || n[i] == r.want(i + 1));
  if (!ok)
    r.fail = "there are " + std::to_string(n[0]) + " taps, " + std::to_string(n[1]) + " heads and " +
             std::to_string(n[2]) + " ends";
}

// Notes of a kind (or note rows) by the finest grid their row position needs.
void notegrid(const RowFact& r) {
  // gridClass gives the index into these five counters. The expected counts start at a[1] here,
  // after the kind, and at a[0] in rowgrid, which counts a row once however many notes it has.
  long n[5] = {0, 0, 0, 0, 0};
  for (const auto& l : r.g.lines)
    if (l.kind != 'E' && (r.a[0] == "-" || r.a[0][0] == l.kind) && l.pos >= 0) ++n[gridClass(l.pos)];
  classesAre(n, r.a, 1, true, r.fail);
}
void rowgrid(const RowFact& r) {
  long n[5] = {0, 0, 0, 0, 0};
  for (auto& [pos, idx] : r.g.at)
    if (pos >= 0) ++n[gridClass(pos)];
  classesAre(n, r.a, 0, false, r.fail);
}

// Successive note rows by row position (across measures, in 192ths of a measure): exactly d apart, or closer.
template <bool Closer>
void rowSteps(const RowFact& r) {
  // A prev of -1 means that no row has been seen yet, which works because negative positions are
  // skipped. For rows at 0, 12 and 36 the steps are 12 and 24: rowstep with 12 counts one, and
  // rowsunder with 24 also counts one, since 24 is not closer than 24.
  long n = 0, prev = -1, d = r.want(0);
  for (auto& [pos, idx] : r.g.at) {
    if (pos < 0) continue;
    if (prev >= 0 && (Closer ? pos - prev < d : pos - prev == d)) ++n;
    prev = pos;
  }
  r.is(n, 1);
}

// Works in two passes: first the beats that have such a tap, then the taps on each of them.
// Counting hold by hold would take a tap twice where two holds end on its beat.
void endtaps(const RowFact& r) {
  const auto& a = r.a;
  const Grid& g = r.g;
  std::map<float, long> taps;
  for (const auto& h : g.holds) {
    auto it = g.on.find(g.lines[h.end].beat);
    if (it == g.on.end()) continue;
    for (size_t i : it->second)
      if (g.lines[i].kind == 'N' && g.lines[i].lane != h.lane) taps[g.lines[i].beat] = 0;
  }
  long total = 0;
  for (auto& [b, n] : taps) {
    // at() finds the beat because the keys of taps were taken from lines listed in g.on. A tap
    // counts once if at least one hold of another lane ends there.
    for (size_t i : g.on.at(b))
      if (g.lines[i].kind == 'N' && std::any_of(g.holds.begin(), g.holds.end(), [&, b = b](const Hold& h) {
            return g.lines[h.end].beat == b && h.lane != g.lines[i].lane;
          }))
        ++n;
    total += n;
  }
  std::string list;
  for (auto& [b, n] : taps) list += " " + str(b) + ":" + std::to_string(n);
  // Both the number of taps and the number of beats must agree; the beat:n entries that follow are
  // optional and may name just some of the beats.
  bool ok = total == r.want(0) && static_cast<long>(taps.size()) == r.want(1);
  for (size_t i = 2; i < a.size(); ++i) {
    auto c = a[i].find(':');
    auto it = taps.find(beatOf(a[i].substr(0, c)));
    // An entry without a colon fails, as does a beat that has no such tap.
    if (it == taps.end() || c == std::string::npos || it->second != intOf(a[i].substr(c + 1))) ok = false;
  }
  if (!ok) r.fail = std::to_string(total) + " taps on " + std::to_string(taps.size()) + " beats:" + list;
}

void nocall(const RowFact& r) {
  const auto& a = r.a;
  if (a.size() != 3) {
    r.fail = "needs kind, lane and beat";
    return;
  }
  // The beat must be equal after parsing; a call close to it does not count.
  for (const auto& l : r.g.lines)
    if (kindIs(a[0], l.kind) && laneMatches(a[1], l.lane) && l.beat == beatOf(a[2])) r.fail = "there is such a call";
}

// Rows of the shifted measures of R rows: those without a line, or the lines off the named rows.
template <bool Off>
void shiftedRows(const RowFact& r) {
  const auto& a = r.a;
  if (Off && a.size() < 2) {
    r.fail = "needs 2 arguments";
    return;
  }
  int n = intOf(a[0]);
  // Only offrows fills this, from a list such as "0,4,8,12".
  std::set<int> named;
  if (Off && a.size() > 1)
    for (size_t p = 0, q; p <= a[1].size(); p = q + 1) {
      q = a[1].find(',', p);
      if (q == std::string::npos) q = a[1].size();
      named.insert(intOf(a[1].substr(p, q - p)));
    }
  // A multiset, so the order of the arguments does not matter but repeats do: two lines on row 6
  // of measure 3 need "3:6" twice.
  std::multiset<std::string> got, wanted(a.begin() + (Off ? 2 : 1), a.end());
  for (auto& [m, rows] : r.g.rows) {
    // Shifted measures are those after measure 0, here with exactly R rows.
    if (m == 0 || rows != n) continue;
    std::set<int> used;
    for (const auto& l : r.g.lines)
      if (l.m == m) {
        // Hold ends mark their row as used too, so emptyrows lists only rows with no line of
        // whatever kind.
        used.insert(l.r);
        if (Off && !named.count(l.r)) got.insert(std::to_string(m) + ":" + std::to_string(l.r));
      }
    if (!Off)
      for (int k = 0; k < n; ++k)
        if (!used.count(k)) got.insert(std::to_string(m) + ":" + std::to_string(k));
  }
  if (got != wanted) r.fail = "they are" + joined(got, " none");
}

// The note rows of one measure, each with its lanes ("r:14") or its number of notes ("r:x2") where given.
void rowsin(const RowFact& r) {
  const auto& a = r.a;
  const Grid& g = r.g;
  int m = intOf(a[0]);
  std::vector<std::pair<int, std::string>> got;
  // The test for pos >= 0 is needed because integer division rounds towards zero: -1 / 192 is 0
  // and would land in measure 0.
  for (auto& [pos, idx] : g.at)
    if (pos >= 0 && pos / 192 == m) {
      std::string lanes = g.lanesAt(pos);
      lanes.erase(std::remove(lanes.begin(), lanes.end(), '+'), lanes.end());
      got.push_back({g.lines[idx[0]].r, lanes});
    }
  // One argument is needed per note row, in order. The check also keeps got[i - 1] below within
  // bounds.
  bool ok = got.size() + 1 == a.size();
  for (size_t i = 1; ok && i < a.size(); ++i) {
    auto c = a[i].find(':');
    ok = intOf(a[i].substr(0, c)) == got[i - 1].first;
    if (ok && c != std::string::npos) {
      std::string w = a[i].substr(c + 1);
      // Once the plus signs are gone each lane is one character, so the length is the number of
      // notes: "14" matches both "14" and "x2".
      ok = w[0] == 'x' ? intOf(w.substr(1)) == static_cast<int>(got[i - 1].second.size()) : w == got[i - 1].second;
    }
  }
  if (!ok) {
    std::string s;
    for (const auto& [row, ls] : got) s += " " + std::to_string(row) + ":" + ls;
    r.fail = "the rows are" + s;
  }
}

// Notes by row over the measures of R rows (measure 0 among them when it has R rows).
void rowcounts(const RowFact& r) {
  int n = intOf(r.a[0]);
  std::vector<long> got(static_cast<size_t>(std::max(n, 0)), 0);
  // The row is used directly as an index, so it must lie from 0 to R - 1 in a measure of R rows.
  for (const auto& l : r.g.lines)
    if (l.kind != 'E' && r.g.rowsOf(l.m) == n) got[static_cast<size_t>(l.r)]++;
  // Each row needs its own count, zeros included: R = 16 takes 17 arguments.
  bool ok = r.a.size() == got.size() + 1;
  for (size_t i = 0; ok && i < got.size(); ++i) ok = got[i] == r.want(i + 1);
  if (!ok) {
    std::string t;
    for (long x : got) t += " " + std::to_string(x);
    r.fail = "the rows hold" + t;
  }
}

// The shortest step between successive notes (on one lane), or the longest while no hold runs, read at the
// digits given, and how often.
enum class Step { Closest, OnLane, HoldFree };
// Collects the steps one way or the other, picks the extreme one and checks that it reads like
// a[0]. Steps between beats come from g.on, where a chord is a single entry and so adds no step of
// 0.
void steps(const RowFact& r, Step which) {
  const auto& a = r.a;
  const Grid& g = r.g;
  std::vector<float> steps;
  if (which != Step::OnLane) {
    float prev = 0;
    bool first = true;
    for (auto& [b, idx] : g.on) {
      // A hold spoils the step when it starts before b and ends after prev. A hold from 4 to 6
      // leaves the steps 2 to 4 and 6 to 8 free, since touching at an end does not count.
      bool held = std::any_of(g.holds.begin(), g.holds.end(), [&, b = b](const Hold& h) {
        return g.lines[h.head].beat < b && g.lines[h.end].beat > prev;
      });
      if (!first && (which == Step::Closest || !held)) steps.push_back(b - prev);
      prev = b, first = false;
    }
  } else {
    // Steps on a lane run from note to note. Hold ends are left out, so the step after a hold is
    // measured from its head.
    std::map<int, float> last;
    for (const auto& l : g.lines) {
      if (l.kind == 'E') continue;
      if (last.count(l.lane)) steps.push_back(l.beat - last[l.lane]);
      last[l.lane] = l.beat;
    }
  }
  // The minimum or maximum of an empty list cannot be dereferenced, so this return must come
  // before it.
  if (steps.empty()) {
    r.fail = "fewer than two notes";
    return;
  }
  // Despite its name, lo is the longest step for HoldFree.
  float lo = which == Step::HoldFree ? *std::max_element(steps.begin(), steps.end())
                                     : *std::min_element(steps.begin(), steps.end());
  auto same = [&](float x, const std::string& t) {
    // A fraction of a beat ("8/17") matches within the rounding of two stored beats.
    if (auto slash = t.find('/'); slash != std::string::npos)
      return std::fabs(x - static_cast<double>(intOf(t.substr(0, slash))) / intOf(t.substr(slash + 1))) < 3e-4;
    return chartmatch::readAlike(x, beatOf(t), chartmatch::digitsOf(t));
  };
  // Counts the steps that read like a[0], which may differ slightly from one another and from lo.
  long n = std::count_if(steps.begin(), steps.end(), [&](float x) { return same(x, a[0]); });
  if (!same(lo, a[0]) || (a.size() > 1 && n != r.want(1)))
    r.fail = std::string(which == Step::HoldFree ? "the longest" : "the shortest") + " step is " + str(lo) + ", " +
             std::to_string(n) + " steps read " + a[0];
}

void rowseq(const RowFact& r) {
  const Grid& g = r.g;
  // Only the first argument names measures; those after it are the expected rows.
  std::set<int> span = measureSet({r.a[0]}, 0);
  std::vector<std::string> got;
  for (auto& [pos, idx] : g.at) {
    if (pos < 0 || !span.count(static_cast<int>(pos / 192))) continue;
    std::set<char> kinds = g.kindsAt(pos);
    std::string lanes = g.lanesAt(pos);
    lanes.erase(std::remove(lanes.begin(), lanes.end(), '+'), lanes.end());
    // Two heads on lanes 1 and 4 read "B14"; a row that mixes kinds reads "?14".
    got.push_back((kinds.size() == 1 ? std::string(1, *kinds.begin()) : std::string("?")) + lanes);
  }
  std::vector<std::string> wanted(r.a.begin() + 1, r.a.end());
  // The vectors are compared in order and length, so a row that is missing, extra or out of place
  // fails.
  if (got != wanted) {
    std::string s;
    for (const auto& x : got) s += " " + x;
    r.fail = "the rows are" + s;
  }
}

// Each entry gives the name, the argument pattern, the meaning and the function to run. laneorder
// stands without rowFact because it takes no arguments, which rowFact would refuse. A new fact
// with arguments goes through rowFact, with its variant as a template argument.
const Kind kKinds[] = {
    {"laneorder", "", "lines of one beat stand in rising lanes, whatever their kinds", laneorder},
    {"rows", "<R>[/<R>...] <measures>...", "exactly these measures have that row count (or one of them)",
     rowFact<rowsOf>},
    {"seq", "<kind> <lane> <beat>[@<r>]...", "these calls stand one after another; @r: on row r of its measure",
     rowFact<seq>},
    {"notesin", "<measures>... <n>", "notes in those measures", rowFact<countIn, In::Notes>},
    {"chordsin", "<measures>... <n>", "chords in those measures", rowFact<countIn, In::Chords>},
    {"holdsin", "<measures>... <n>", "holds begun in those measures", rowFact<countIn, In::Holds>},
    {"holdspans", "<min> <max|-> <n> [<measures>]",
     "holds (begun in those measures) with min to max calls between head and end", rowFact<holdspans>},
    {"holdturns", "<measures>... <n>", "of the holds begun there, at least n follow one on another lane",
     rowFact<holdturns>},
    {"lanesin", "<kind> <l1> <l2> <l3> <l4> <measures>...", "notes of that kind per lane in those measures",
     rowFact<lanesIn<false>>},
    {"mostlanes", "<lanes> <measures>...", "more than half of the notes there lie on those lanes (\"23\")",
     rowFact<lanesIn<true>>},
    {"linesin", "<measures>... <n>", "calls in those measures", rowFact<linesin>},
    {"fineoff", "<R>", "every measure of more than R rows holds a hold line off the sixteenths",
     rowFact<fineLines<false>>},
    {"fineends", "<R>", "every measure of more than R rows holds a hold end", rowFact<fineLines<true>>},
    {"measurenotes", "<min> <max> [<measures>]", "notes in every measure from 0 to the last (or of those named)",
     rowFact<measureNotes<false>>},
    {"measurerange", "<min> <max> [<measures>]", "the same, and some measure holds min notes and some max",
     rowFact<measureNotes<true>>},
    {"measurecount", "<R|all> <notes> <n>", "measures (of R rows) that hold exactly that many notes",
     rowFact<measurecount>},
    {"emptyrows", "<R> <m>:<r>...", "the rows of the shifted R-row measures that carry no line",
     rowFact<shiftedRows<false>>},
    {"offrows", "<R> <r>,<r>... <m>:<r>...", "the lines of the shifted R-row measures off the rows named",
     rowFact<shiftedRows<true>>},
    {"rowsin", "<m> <r>[:<lanes>|:x<n>]...", "the note rows of a measure, with their lanes or note counts",
     rowFact<rowsin>},
    {"rowcounts", "<R> <n0> <n1>...", "notes by row over the measures of R rows", rowFact<rowcounts>},
    {"gapfree", "<beats> [<n>]", "the longest step between successive notes while no hold runs",
     rowFact<steps, Step::HoldFree>},
    {"closest", "<beats> [<n>]",
     "the shortest step between successive notes, as read at the digits given (\"8/17\": that fraction of a beat), "
     "and how often",
     rowFact<steps, Step::Closest>},
    {"lanegap", "<beats> [<n>]", "the shortest step between successive notes of one lane, and how often",
     rowFact<steps, Step::OnLane>},
    {"chordlanes", "<kind> <lanes> <n> [<measures>]", "chords of exactly these lanes, all notes of that kind",
     rowFact<chordlanes>},
    {"holdcount", "<from> <below> <n>", "holds at least <from> and less than <below> beats long (\"-\": open)",
     rowFact<holdcount>},
    {"pairends", "<same> <lo> <hi> <atlo> <lowerlater>",
     "pairs of holds begun on one beat: ends on one row; the others lo to hi 192ths of a measure apart, atlo of them "
     "lo apart; of those, the lower lane ends later in lowerlater",
     rowFact<pairends>},
    {"inrows", "<R> <taps> <heads> <ends>", "calls of each kind in measures of R rows (\"16s\": shifted only)",
     rowFact<callsInRows<false>>},
    {"offsixteenth", "<R|all> <taps> <heads> <ends>", "of those, calls off the sixteenths of their measure",
     rowFact<callsInRows<true>>},
    {"endtaps", "<taps> <beats> [<beat>:<n>...]", "taps on beats where a hold of another lane ends", rowFact<endtaps>},
    {"nocall", "<kind> <lane> <beat>", "no such call", rowFact<nocall>},
    {"notegrid", "<kind> <beat> <eighth> <sixteenth> <finer>",
     "notes of that kind by the finest grid their position needs: beats, eighths, sixteenths, finer (\"-\": not "
     "counted)",
     rowFact<notegrid>},
    {"rowgrid", "<start> <beat> <eighth> <sixteenth> <finer>",
     "note rows the same way, a measure's first row apart from its other beats", rowFact<rowgrid>},
    {"rowstep", "<d> <n>", "successive note rows (across measures) exactly d 192ths of a measure apart",
     rowFact<rowSteps<false>>},
    {"rowsunder", "<d> <n>", "successive note rows (across measures) closer than d 192ths of a measure",
     rowFact<rowSteps<true>>},
    {"rowseq", "<measures> <row>...", "the note rows of those measures in order, each kind and lanes (\"N2\", \"B14\")",
     rowFact<rowseq>},
};

}  // namespace

// The span views a static table, so it stays valid for as long as the program runs.
std::span<const Kind> rowKinds() { return kKinds; }

}  // namespace facts
