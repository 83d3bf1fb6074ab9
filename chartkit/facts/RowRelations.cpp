// How a set compares with another (named first) row position by row position (RowGrid.h): what it keeps,
// loses and gains. The "...lane" kinds count a note kept when the other set has one at its lane and position of
// either kind.
#include <algorithm>
#include <set>
#include <tuple>

#include "chartkit/facts/Families.h"
#include "chartkit/facts/RowGrid.h"

namespace facts {
namespace {

using namespace rows;

// The arguments, this set's grid and the failure text come from RowFact; the comparisons below
// read this set as `g` and the other as `o`. `a[0]` is the other set's name, so a comparison's own
// arguments start at index 1.
struct RowRelation : RowFact {
  const Grid& o;  // the other set
  bool byLane;
  // Whether a set holds a note of another at its lane and position, of its kind or, by lane, of either.
  bool holds(const Grid& in, const Line& l) const {
    // The second lookup swaps a tap for a head or a head for a tap. Callers drop 'E' lines first:
    // `at` lists no ends, and the swap would turn an 'E' into an 'N'.
    return in.noteAt(l.pos, l.lane, l.kind) >= 0 ||
           (byLane && in.noteAt(l.pos, l.lane, l.kind == 'N' ? 'B' : 'N') >= 0);
  }
};

// Adapter from a fact line to one comparison `F`. It checks what they share, a first argument that
// names a known set, so `F` may read `a[0]` and form `a.begin() + 1` without a test. Further
// arguments are for `F` to check. `fail` is written on failure and left as it is on success.
template <auto F, bool ByLane = false, auto... P>
void relation(const FactLine& f, Scope& s, std::string& fail) {
  if (f.args.empty()) {
    fail = "needs arguments";
    return;
  }
  const Calls* other = s.set(f.args[0]);
  if (!other) {
    fail = "no such set";
    return;
  }
  // Both sets are seen as Grids, which makes their positions comparable across row counts: row 2
  // of 8 is 2 * 24 = 48 and row 4 of 16 is 4 * 12 = 48. `fail` goes in by reference, so what `F`
  // writes reaches the caller.
  F(RowRelation{{f.args, s.view<Grid>(s.calls), fail, s}, s.view<Grid>(*other), ByLane}, P...);
}

// Items come out in text order, so "10:1" stands before "2:3", each after a space. `none` is
// returned for an empty set.
std::string list(const std::set<std::string>& items, const std::string& none = "") {
  std::string s;
  for (const auto& x : items) s += " " + x;
  return s.empty() ? none : s;
}
// Counts per measure ("m:n") against the arguments after the set.
bool perMeasureIs(const RowRelation& r, const std::map<int, long>& per, std::string& got) {
  // Both sides are compared as text in sets, so the order and repetition of arguments do not
  // matter but their spelling does: "03:2" does not match "3:2". Callers enter a measure when they
  // count its first note, so an argument like "5:0" matches nothing.
  std::set<std::string> items, wanted(r.a.begin() + 1, r.a.end());
  for (auto& [m, n] : per) items.insert(std::to_string(m) + ":" + std::to_string(n));
  got = list(items);
  return items == wanted;
}

// Measures whose lines are the same (kind, lane, position), or hold every line of the other set and more.
template <bool Super>
void sameMeasures(const RowRelation& r) {
  // Ends are kept here, unlike in the note counts below, so a hold that ends elsewhere makes its
  // measure differ. A tuple's position includes the measure, so measures are compared under their
  // own number.
  std::map<int, std::vector<std::tuple<char, int, long>>> here, there;
  for (const auto& l : r.g.lines) here[l.m].push_back({l.kind, l.lane, l.pos});
  for (const auto& l : r.o.lines) there[l.m].push_back({l.kind, l.lane, l.pos});
  std::set<int> same, super;
  for (auto& [m, v] : here) {
    auto t = there.find(m);
    // A measure with lines in one set alone is neither the same nor a superset.
    if (t == there.end()) continue;
    // Vectors compare in call order, so the same lines called in another order are not the same
    // measure.
    if (v == t->second) same.insert(m);
    // A multiset makes the superset test independent of call order and respects repeats: each line
    // of the other set uses up one equal line here.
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
    // What is left is what this set has on top. Equal measures leave nothing and are not counted.
    if (all && !mine.empty()) super.insert(m);
  }
  // The plain form wants exactly the measures named, with ranges spelled out: "3-5" stands for 3,
  // 4 and 5. The superset form compares how many there are.
  if (!Super && same != measureSet(r.a, 1)) r.fail = "these measures are the same:" + listOf(same);
  if (Super) r.is(static_cast<long>(super.size()), 1);
}

void otherrows(const RowRelation& r) {
  std::set<std::string> got, wanted(r.a.begin() + 1, r.a.end());
  for (auto& [m, n] : r.g.rows) {
    int n2 = r.o.rowsOf(m);
    // `rowsOf` gives -1 for a measure the other set has no calls in, which is skipped. A count of
    // 0, where no grid fits, is compared like any other: 8 rows here and none fitting there in
    // measure 5 gives "5:8:0".
    if (n2 >= 0 && n2 != n) got.insert(std::to_string(m) + ":" + std::to_string(n) + ":" + std::to_string(n2));
  }
  if (got != wanted) r.fail = "these measures differ:" + list(got, " none");
}

void sharedrows(const RowRelation& r) {
  // `at` has one key per position with notes, so a chord counts once, and the lanes and kinds on
  // the row play no part.
  r.is(std::count_if(r.g.at.begin(), r.g.at.end(), [&](const auto& p) { return r.o.at.count(p.first) > 0; }), 1);
}

void lostrows(const RowRelation& r) {
  // Arguments: 1 is the row count, 2 to 7 the tally, and from 8 on come beats that must be among
  // the lost rows.
  const auto& a = r.a;
  long rows = 0;
  Tally t;
  for (auto& [pos, idx] : r.o.at) {
    if (r.g.at.count(pos)) continue;
    ++rows;
    // The whole row is lost here, so each of its notes in the other set enters the tally.
    for (size_t i : idx) t.add(r.o.lines[i]);
  }
  bool ok = rows == r.want(1) && t.is(a, 2);
  for (size_t i = 8; i < a.size(); ++i) {
    auto it = r.o.on.find(beatOf(a[i]));
    // The beat must equal a note's beat in the other set exactly. Its first note is enough, since
    // notes on one beat share a measure and row count and so a position. The end test comes first
    // because `it` is dereferenced after it.
    ok = ok && it != r.o.on.end() && !r.g.at.count(r.o.lines[it->second[0]].pos);
  }
  if (!ok)
    r.fail =
        std::to_string(rows) + " rows with " + t.text() + (a.size() > 8 ? ", or a named row is not among them" : "");
}

void ownrows(const RowRelation& r) {
  long n = 0;
  std::set<float> beats;
  for (auto& [pos, idx] : r.g.at)
    if (!r.o.at.count(pos)) {
      ++n;
      // A row goes by the beat of its first note; lists in `at` are made by adding a note, so
      // `idx[0]` exists.
      beats.insert(r.g.lines[idx[0]].beat);
    }
  bool ok = n == r.want(1);
  // The beats named need not be complete: they must be among the rows found, while the count
  // covers all of them.
  for (size_t i = 2; i < r.a.size(); ++i) ok = ok && beats.count(beatOf(r.a[i]));
  std::string s;
  for (float b : beats) s += " " + str(b);
  if (!ok) r.fail = "the set has " + std::to_string(n) + " rows of its own:" + s;
}

// Lanes here "-": the other set's rows of those lanes with no note here at all.
void lanemap(const RowRelation& r) {
  const auto& a = r.a;
  if (a.size() < 4) {
    r.fail = "needs lanes there, lanes here and a count";
    return;
  }
  // No measures named leaves `span` empty, which here means the whole set.
  std::set<int> span = measureSet(a, 4);
  long n = 0;
  for (auto& [pos, idx] : r.o.at) {
    // Position -1 gathers notes off every grid, which form no row, so it is skipped. Dividing by
    // 192 gives the measure back: 624 / 192 = 3. `lanesAt` sorts its lanes, so the argument must
    // read "1+4", not "4+1".
    if (pos < 0 || (!span.empty() && !span.count(static_cast<int>(pos / 192))) || r.o.lanesAt(pos) != a[1]) continue;
    bool here = r.g.at.count(pos) > 0;
    // With "-" a row counts when this set has no note there; otherwise this set's lanes must match
    // exactly, so "1" does not match a row of "1+3".
    if (a[2] == "-" ? !here : here && r.g.lanesAt(pos) == a[2]) ++n;
  }
  r.is(n, 3);
}

// Rows of the other set with a note on a lane that this set keeps, and those of them where each lane this set has
// is one the third set has there.
void lanesagree(const RowRelation& r) {
  const auto& a = r.a;
  if (a.size() < 5) {
    r.fail = "needs a lane, a third set and two counts";
    return;
  }
  const Calls* third = r.scope.set(a[2]);
  if (!third) {
    r.fail = "no such set " + a[2];
    return;
  }
  const Grid& t = r.scope.view<Grid>(*third);
  long kept = 0, same = 0;
  for (auto& [pos, idx] : r.o.at) {
    // The lane is looked for in the other set. This set keeps the row with a note on any lane,
    // which need not be the one named.
    bool onLane = std::any_of(idx.begin(), idx.end(), [&](size_t i) { return r.o.lines[i].lane == intOf(a[1]); });
    if (pos < 0 || !onLane || !r.g.at.count(pos)) continue;
    ++kept;
    auto here = r.g.at.find(pos)->second;
    auto there = t.at.find(pos);
    // A subset test, not equality: lane 1 here agrees with 1+3 in the third set, lanes 1+2 do not.
    // A position where the third set has no note does not agree. Kinds are ignored.
    bool among = there != t.at.end() && std::all_of(here.begin(), here.end(), [&](size_t i) {
                   return std::any_of(there->second.begin(), there->second.end(),
                                      [&](size_t j) { return t.lines[j].lane == r.g.lines[i].lane; });
                 });
    if (among) ++same;
  }
  if (kept != r.want(3) || same != r.want(4))
    r.fail = "it keeps " + std::to_string(kept) + " such rows, " + std::to_string(same) + " with the lanes of " + a[2];
}

void samekinds(const RowRelation& r) {
  // Kinds are compared as sets, so one tap against a chord of two taps is no change, while a tap
  // against a tap beside a head is. The first change in position order is reported and ends the
  // search.
  for (auto& [pos, idx] : r.g.at)
    if (r.o.at.count(pos) && r.g.kindsAt(pos) != r.o.kindsAt(pos)) {
      r.fail = "the row of beat " + str(r.g.lines[idx[0]].beat) + " changes kind";
      return;
    }
}

// Notes here with a note of the other set of the same lane and kind at the same position (of the same lane on the
// same beat).
template <bool OnBeat>
void kept(const RowRelation& r) {
  long n = 0;
  for (const auto& l : r.g.lines) {
    if (l.kind == 'E') continue;
    // By position the kind matters unless `byLane` is set, which `holds` takes care of.
    if (!OnBeat && r.holds(r.o, l)) ++n;
    if (OnBeat) {
      // By beat the kind and `byLane` play no part, and beats must be equal as floats. Each note
      // here counts at most once, however many notes match it.
      auto it = r.o.on.find(l.beat);
      if (it != r.o.on.end() &&
          std::any_of(it->second.begin(), it->second.end(), [&](size_t i) { return r.o.lines[i].lane == l.lane; }))
        ++n;
    }
  }
  r.is(n, 1);
}

// Notes of the other set with no such note here (in the measures named), or per measure.
template <bool PerMeasure>
void lost(const RowRelation& r) {
  Tally t;
  std::map<int, long> per;
  // Arguments 1 to 6 are the tally and measures follow from 7. An empty span, with none named or
  // in the per-measure form, lets every measure through.
  std::set<int> span = PerMeasure ? std::set<int>{} : measureSet(r.a, 7);
  // The roles are turned round from `gained`: the notes come from the other set and are looked up
  // in this one.
  for (const auto& l : r.o.lines)
    if (l.kind != 'E' && !r.holds(r.g, l) && (span.empty() || span.count(l.m))) {
      t.add(l);
      per[l.m]++;
    }
  std::string got;
  if (!PerMeasure && !t.is(r.a, 1)) r.fail = "the other set loses " + t.text();
  if (PerMeasure && !perMeasureIs(r, per, got)) r.fail = "lost per measure:" + got;
}

// Gained notes by row over this set's measures of R rows, or in the measures named.
template <bool Sum>
void gainedRows(const RowRelation& r) {
  if (r.a.size() < 2) {
    r.fail = "needs 2 arguments";
    return;
  }
  // The second argument is the expected sum in the sum form, and the row count R in the other.
  int n = intOf(r.a[1]);
  // One slot for the sum or one per row. The `max` keeps a negative argument from turning into a
  // huge size.
  std::vector<long> got(Sum ? 1 : static_cast<size_t>(std::max(n, 0)), 0);
  std::set<int> span = Sum ? measureSet(r.a, 2) : std::set<int>{};
  for (const auto& l : r.g.lines) {
    // The kind must match here: this asks `noteAt` directly, so `byLane` would have no effect.
    if (l.kind == 'E' || r.o.noteAt(l.pos, l.lane, l.kind) >= 0) continue;
    if (!Sum && r.g.rowsOf(l.m) == n) got[static_cast<size_t>(l.r)]++;
    // Unlike in `lost`, an empty span takes in nothing, so naming no measures gives a sum of 0.
    if (Sum && span.count(l.m)) got[0]++;
  }
  // The row form needs a count for each row: with R = 4 that is the set, R and four counts, six
  // arguments. The length is checked before the counts are compared.
  bool ok = Sum ? got[0] == n : r.a.size() == got.size() + 2;
  for (size_t i = 0; !Sum && ok && i < got.size(); ++i) ok = got[i] == r.want(i + 2);
  if (!ok) {
    std::string t;
    for (long x : got) t += " " + std::to_string(x);
    r.fail = "the set gains" + t;
  }
}

void gainedin(const RowRelation& r) {
  std::map<int, long> per;
  // The mirror of the per-measure `lost`: this set's notes looked up in the other. Measures
  // without a gain get no entry.
  for (const auto& l : r.g.lines)
    if (l.kind != 'E' && !r.holds(r.o, l)) per[l.m]++;
  std::string got;
  if (!perMeasureIs(r, per, got)) r.fail = "gained per measure:" + got;
}

// Notes here with none such there (in the measures named), and of them beside a note of the other set; or the
// gained notes by the finest grid they need.
template <bool ByGrid>
void gained(const RowRelation& r) {
  Tally t;
  long beside = 0, grid[4] = {0, 0, 0, 0};
  // Argument 7 is the count beside other notes, so measures start at 8, one later than in `lost`.
  std::set<int> span = ByGrid ? std::set<int>{} : measureSet(r.a, 8);
  for (const auto& l : r.g.lines)
    if (l.kind != 'E' && !r.holds(r.o, l) && (span.empty() || span.count(l.m))) {
      t.add(l);
      // Any note of the other set at the position counts, whether or not this set keeps it.
      if (r.o.at.count(l.pos)) ++beside;
      long p = l.pos % 192;
      // The coarsest grid that fits wins, so the order of the tests matters. Row 3 of 16 is 36
      // 192ths: no multiple of 48 or 24 but one of 12, a sixteenth. A measure's first row counts
      // as a quarter, unlike in `gridClass`. Position -1 divides by none of them and falls under
      // finer.
      ++grid[p % 48 == 0 ? 0 : p % 24 == 0 ? 1 : p % 12 == 0 ? 2 : 3];
    }
  // The count beside other notes is optional: it is checked when given and not "-".
  if (!ByGrid && (!t.is(r.a, 1) || (r.a.size() > 7 && r.a[7] != "-" && beside != r.want(7))))
    r.fail = "the set gains " + t.text() + ", " + std::to_string(beside) + " beside notes of the other set";
  if (ByGrid && (grid[0] != r.want(1) || grid[1] != r.want(2) || grid[2] != r.want(3) || grid[3] != r.want(4)))
    r.fail = "the gained notes lie " + std::to_string(grid[0]) + " on quarters, " + std::to_string(grid[1]) +
             " on eighths, " + std::to_string(grid[2]) + " on sixteenths, " + std::to_string(grid[3]) + " finer";
}

// Reads arguments 1 to 4 without a length check, so callers must make sure they exist. "-" leaves
// a count open.
bool fourCountsAre(const RowRelation& r, const long (&n)[4]) {
  bool ok = true;
  for (size_t i = 0; i < 4; ++i) ok = ok && (r.a[i + 1] == "-" || n[i] == r.want(i + 1));
  return ok;
}

// The other set's notes in the measures named: here at their position on their lane and kind, on their lane as
// the other kind, only on other lanes, or with no note at their position.
void keptkinds(const RowRelation& r) {
  if (r.a.size() < 6) {
    r.fail = "needs four counts and measures";
    return;
  }
  std::set<int> span = measureSet(r.a, 5);
  long n[4] = {0, 0, 0, 0};
  for (const auto& l : r.o.lines) {
    if (l.kind == 'E' || !span.count(l.m)) continue;
    // From the closest match to none, so that each note lands in one count and the four add up to
    // the other set's notes in these measures. The test for any note at the position must follow
    // the two lane tests, since it holds for those as well.
    if (r.g.noteAt(l.pos, l.lane, l.kind) >= 0)
      ++n[0];
    else if (r.g.noteAt(l.pos, l.lane, l.kind == 'N' ? 'B' : 'N') >= 0)
      ++n[1];
    else if (r.g.at.count(l.pos))
      ++n[2];
    else
      ++n[3];
  }
  if (!fourCountsAre(r, n))
    r.fail = "of its notes " + std::to_string(n[0]) + " stand alike, " + std::to_string(n[1]) + " as the other kind, " +
             std::to_string(n[2]) + " only on other lanes, " + std::to_string(n[3]) + " have no note at their position";
}

// Notes here in the measures named on a row position of the other set's grid there, and off it.
void ongrid(const RowRelation& r) {
  if (r.a.size() < 4) {
    r.fail = "needs two counts and measures";
    return;
  }
  std::set<int> span = measureSet(r.a, 3);
  long on = 0, off = 0;
  for (const auto& l : r.g.lines) {
    if (l.kind == 'E' || !span.count(l.m)) continue;
    // With 16 rows the step is 192 / 16 = 12, so 36 lies on the grid and 8 does not. An unknown
    // measure (-1) or one without a grid (0) puts its notes off; `rows > 0` has to come first, as
    // it guards the division. The other set needs no note on the row.
    int rows = r.o.rowsOf(l.m);
    (rows > 0 && l.pos >= 0 && (l.pos % 192) % (192 / rows) == 0 ? on : off)++;
  }
  if (on != r.want(1) || off != r.want(2))
    r.fail = std::to_string(on) + " lie on its rows, " + std::to_string(off) + " between them";
}

void sharedholdbeats(const RowRelation& r) {
  std::set<std::tuple<int, float, float>> theirs;
  // Holds are matched by exact beats here, whereas `sharedholds` goes by row positions, which can
  // fall on other beats in a shifted measure.
  for (const auto& h : r.o.holds) theirs.insert({h.lane, r.o.lines[h.head].beat, r.o.lines[h.end].beat});
  r.is(std::count_if(r.g.holds.begin(), r.g.holds.end(),
                     [&](const Hold& h) {
                       return theirs.count({h.lane, r.g.lines[h.head].beat, r.g.lines[h.end].beat}) > 0;
                     }),
       1);
}

// Lost notes that stand alone on their row in the other set.
void lostlone(const RowRelation& r) {
  r.is(std::count_if(r.o.lines.begin(), r.o.lines.end(),
                     [&](const Line& l) {
                       // The test for 'E' must come first: an end's position may have no entry,
                       // and `at()` would throw. For a note of the other set the entry exists,
                       // because the Grid lists each note under its position. The kind must match,
                       // so a tap turned into a head is lost.
                       return l.kind != 'E' && r.g.noteAt(l.pos, l.lane, l.kind) < 0 && r.o.at.at(l.pos).size() == 1;
                     }),
       1);
}

// Gained notes in the measures named: off the other set's grid, on an empty row of it, beside a note it keeps, in
// the place of notes it loses.
void gainedkinds(const RowRelation& r) {
  if (r.a.size() < 6) {
    r.fail = "needs four counts and measures";
    return;
  }
  std::set<int> span = measureSet(r.a, 5);
  long n[4] = {0, 0, 0, 0};
  for (const auto& l : r.g.lines) {
    if (l.kind == 'E' || !span.count(l.m) || r.o.noteAt(l.pos, l.lane, l.kind) >= 0) continue;
    int rows = r.o.rowsOf(l.m);
    auto there = r.o.at.find(l.pos);
    // The grid test guards its division with `rows <= 0`, and the end test guards the use of
    // `there` below, so the order must stay. If the other set has a tap on lane 1 and this one has
    // taps on 1 and 3, the tap on 3 is beside a kept note; with 3 alone it stands in its place. A
    // note that changed kind on its lane is also gained, and the old one does not count as kept.
    if (rows <= 0 || (l.pos % 192) % (192 / rows) != 0)
      ++n[0];
    else if (there == r.o.at.end())
      ++n[1];
    else if (std::any_of(there->second.begin(), there->second.end(),
                         [&](size_t i) { return r.g.noteAt(l.pos, r.o.lines[i].lane, r.o.lines[i].kind) >= 0; }))
      ++n[2];
    else
      ++n[3];
  }
  if (!fourCountsAre(r, n))
    r.fail = "the set gains " + std::to_string(n[0]) + " off the other grid, " + std::to_string(n[1]) +
             " on its empty rows, " + std::to_string(n[2]) + " beside its kept notes, " + std::to_string(n[3]) +
             " in the place of its lost ones";
}

// Note rows of the other set with no note here, by the finest grid their position needs.
void lostgrid(const RowRelation& r) {
  long n[5] = {0, 0, 0, 0, 0};
  for (auto& [pos, idx] : r.o.at)
    if (pos >= 0 && !r.g.at.count(pos)) ++n[gridClass(pos)];
  // Five counts must follow the set, no more and no fewer, with a measure's first row apart from
  // the other beats. `classesAre` writes the failure itself.
  classesAre(n, r.a, 1, false, r.fail);
}

void sharedholds(const RowRelation& r) {
  // Keys are sets, so holds with the same lane, head and end positions count once on either side.
  auto mine = r.g.holdKeys(), theirs = r.o.holdKeys();
  r.is(std::count_if(mine.begin(), mine.end(), [&](const auto& h) { return theirs.count(h) > 0; }), 1);
}

void pairkept(const RowRelation& r) {
  if (r.a.size() != 4) {
    r.fail = "needs lanes, kept lanes and a count";
    return;
  }
  auto mine = r.g.holdKeys();
  // Finds a hold by its head's line index. The pointers go into the other grid's `holds`, which is
  // const here and does not move.
  std::map<size_t, const Hold*> byHead;
  for (const auto& h : r.o.holds) byHead[h.head] = &h;
  long n = 0;
  for (auto& [b, idx] : r.o.on) {
    // A pair is a beat with exactly two notes, both heads of holds whose end is called. A tap
    // beside a head, or a head left open, is passed over.
    if (idx.size() != 2 || !byHead.count(idx[0]) || !byHead.count(idx[1])) continue;
    std::string lanes = r.o.lanesAt(r.o.lines[idx[0]].pos), keptLanes;
    for (size_t i : idx) {
      const Hold* h = byHead[i];
      // A hold is kept when this set has one with its lane, head and end positions; a shared head
      // with another end is not enough. If of a pair on 1+4 just lane 1 is kept, the pair counts
      // for arguments "1+4" and "1".
      if (mine.count({h->lane, r.o.lines[h->head].pos, r.o.lines[h->end].pos}))
        keptLanes += (keptLanes.empty() ? "" : "+") + std::to_string(h->lane);
    }
    if (lanes == r.a[1] && (keptLanes.empty() ? "-" : keptLanes) == r.a[2]) ++n;
  }
  r.is(n, 3);
}

// Each entry has a name, its arguments, its meaning and its check. The argument text mirrors the
// fixed indices the functions read, so the two must change together. `true` after a function sets
// `byLane`, which acts through `holds` alone and would change nothing for functions that call
// `noteAt` directly.
const Kind kKinds[] = {
    {"samemeasures", "<set> <measures>...", "exactly these measures have the same lines (kind, lane, position)",
     relation<sameMeasures<false>>},
    {"supermeasures", "<set> <n>", "measures that hold every line of the other set and more",
     relation<sameMeasures<true>>},
    {"otherrows", "<set> <m>:<R>:<R other>...", "exactly these measures have another row count", relation<otherrows>},
    {"sharedrows", "<set> <n>", "note rows of both sets", relation<sharedrows>},
    {"lostrows", "<set> <rows> <taps> <heads> <l1> <l2> <l3> <l4>",
     "note rows of the other set with no note here, and the notes the other set has on them", relation<lostrows>},
    {"ownrows", "<set> <n> [<beat>...]", "note rows here with no note of the other set; the beats among them",
     relation<ownrows>},
    {"lanemap", "<set> <lanes there> <lanes here|-> <rows> [<measures>]",
     "shared rows with those lanes (\"-\": rows of the other set with no note here), in those measures",
     relation<lanemap>},
    {"samekinds", "<set>", "on a shared row a tap row stays a tap row, a hold row a hold row", relation<samekinds>},
    {"keptpos", "<set> <n>", "notes here with a note of the other set of the same lane and kind at the same position",
     relation<kept<false>>},
    {"keptbeat", "<set> <n>", "notes here with a note of the other set of the same lane on the same beat",
     relation<kept<true>>},
    {"lost", "<set> <taps> <heads> <l1> <l2> <l3> <l4> [<measures>]",
     "notes of the other set with no such note here (in those measures)", relation<lost<false>>},
    {"lostin", "<set> <m>:<n>...", "lost notes per measure (the others have none)", relation<lost<true>>},
    {"gainedin", "<set> <m>:<n>...", "gained notes per measure (the others have none)", relation<gainedin>},
    {"gainedrows", "<set> <R> <n0> <n1>...", "gained notes by row over this set's measures of R rows",
     relation<gainedRows<false>>},
    {"gainedsum", "<set> <n> <measures>...", "gained notes in the measures named", relation<gainedRows<true>>},
    {"gained", "<set> <taps> <heads> <l1> <l2> <l3> <l4> <beside> [<measures>]",
     "notes here with none such there (in those measures); of them on rows where the other set has a note (\"-\": "
     "not counted)",
     relation<gained<false>>},
    {"gainedgrid", "<set> <quarter> <eighth> <sixteenth> <finer>", "gained notes by the finest grid they need",
     relation<gained<true>>},
    {"keptkinds", "<set> <alike> <kind> <lane> <none> <measures>...",
     "the other set's notes there: here on their position, lane and kind; on their lane as the other kind; only on "
     "other lanes; no note at their position",
     relation<keptkinds>},
    {"ongrid", "<set> <on> <off> <measures>...", "notes here on row positions of the other set's grid, and off them",
     relation<ongrid>},
    {"sharedholds", "<set> <n>", "holds of the same lane, head position and end position", relation<sharedholds>},
    {"sharedholdbeats", "<set> <n>", "holds of the same lane, head beat and end beat", relation<sharedholdbeats>},
    {"lostlone", "<set> <n>", "lost notes that stand alone on their row there", relation<lostlone>},
    {"gainedkinds", "<set> <off> <empty> <beside> <instead> <measures>...",
     "gained notes there: off the other set's grid, on a row of it without notes, beside a note it keeps, in the "
     "place of notes it loses",
     relation<gainedkinds>},
    {"lostgrid", "<set> <start> <beat> <eighth> <sixteenth> <finer>",
     "note rows of the other set with no note here, by the finest grid their position needs", relation<lostgrid>},
    {"pairkept", "<set> <lanes> <kept lanes> <n>",
     "pairs of holds of the other set on those lanes of which these holds are shared (\"-\": none)",
     relation<pairkept>},
    {"lanesagree", "<set> <lane> <third set> <kept> <same>",
     "rows of the other set with a note on that lane where this set has notes; of them those where its lanes are "
     "among the third's",
     relation<lanesagree>},
    {"keptlane", "<set> <n>", "as keptpos, a note of the other kind on its lane and position counting as kept",
     relation<kept<false>, true>},
    {"lostlane", "<set> <taps> <heads> <l1> <l2> <l3> <l4> [<measures>]",
     "as lost, a note of the other kind on its lane and position counting as kept", relation<lost<false>, true>},
    {"gainedlane", "<set> <taps> <heads> <l1> <l2> <l3> <l4> <beside> [<measures>]",
     "as gained, a note of the other kind on its lane and position counting as kept", relation<gained<false>, true>},
    {"gainedinlane", "<set> <m>:<n>...",
     "as gainedin, a note of the other kind on its lane and position counting as kept", relation<gainedin, true>},
};

}  // namespace

// The span refers to the static table without copying it and takes its length from the array, so a
// new entry needs no count updated.
std::span<const Kind> rowRelationKinds() { return kKinds; }

}  // namespace facts
