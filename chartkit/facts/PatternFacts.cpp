// Facts about lane runs, steps, measures, hold starts and rates. "-" leaves an argument open; a stated number
// matches at the digits it is written with.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

#include "chartkit/facts/Families.h"
#include "chartkit/facts/TraitView.h"

namespace facts {
namespace {
namespace {

using Call = ChartChecker::Call;
using traitview::altRuns;
using traitview::beatOf;
using traitview::intOf;
using traitview::laneIs;
using traitview::open;
using traitview::Shape;
using traitview::str;

// Unlike the trait facts', a stated number here matches only when rounded once (no seven-digit time read in two
// steps), and a count takes no "+".
bool matches(double value, const std::string& stated) {
  return open(stated) || chartmatch::matchesDirectly(value, stated);
}
// Bounds are inclusive, and a value that falls just short still passes if it rounds to the bound
// as written, such as 2.996 against "3.00". An unreadable bound fails the test.
bool within(double value, const std::string& lo, const std::string& hi) {
  auto l = eng::num::parseDouble(lo), h = eng::num::parseDouble(hi);
  if (!l || !h) return false;
  return (value >= *l || matches(value, lo)) && (value <= *h || matches(value, hi));
}
bool intIs(long got, const std::string& stated) { return open(stated) || got == intOf(stated); }
// The lower lane comes first, so a step from 3 to 2 and one from 2 to 3 share the key "23". Each
// lane takes one character, which requires lanes 0 to 9.
std::string pairKey(int a, int b) {
  return std::string(1, static_cast<char>('0' + std::min(a, b))) + static_cast<char>('0' + std::max(a, b));
}

// Runs of single notes on one lane: (index of the first note beat, count).
std::vector<std::pair<size_t, size_t>> laneRuns(const Shape& s) {
  std::vector<std::pair<size_t, size_t>> runs;
  // A chord ends a run and belongs to none. Jumping to j keeps the runs from overlapping: lanes 2,
  // 2, a chord, then 2 give the runs (0, 2) and (3, 1), so a lone note is a run of one.
  for (size_t i = 0; i < s.beats.size();) {
    if (!s.single(s.beats[i])) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < s.beats.size() && s.single(s.beats[j]) && s.laneOf(s.beats[j]) == s.laneOf(s.beats[i])) ++j;
    runs.push_back({i, j - i});
    i = j;
  }
  return runs;
}

// A beat's place in its measure as a reduced fraction of the measure's grid, the same in every measure.
std::string position(float beat) {
  int m = chartgrid::measureOf(beat);
  // The first row count in the list that has a row for this beat is used.
  for (int n : chartgrid::kRowCounts) {
    int r = chartgrid::rowOf(m, n, beat);
    if (r < 0) continue;
    // Reducing by the common divisor makes the text independent of the row count that matched: 2/8
    // and 1/4 both read "1/4". At the start of a measure k is 0, the divisor is d itself, and the
    // result is "0/1".
    int k = chartgrid::rowNumerator(m, r), d = chartgrid::rowDenominator(m, n), g = std::gcd(k, d);
    return std::to_string(k / g) + "/" + std::to_string(d / g);
  }
  // A beat on no known grid still needs a text to compare, so its distance from the start of the
  // measure is used, at four beats a measure.
  return str(beat - 4.0 * m);
}

}  // namespace

// One fact of this family on the set as a whole.
struct PatternFact : traitview::FactArgs {
  // The members are references into the scope and so valid only during one check. Their order is
  // the order in which the pattern wrapper fills them, so moving one means changing that
  // initializer too.
  const std::vector<Call>& calls;
  const ChartChecker::Song& song;
  Shape s;

  // The first argument is searched as text, so "23" takes in lanes 2 and 3. Notes are counted, not
  // beats, and a chord on both lanes adds two.
  bool lanesum() {
    if (!need(2)) return true;
    long n = std::count_if(s.notes.begin(), s.notes.end(), [&](size_t i) {
      return a[0].find(static_cast<char>('0' + calls[i].lane)) != std::string::npos;
    });
    if (!intIs(n, a[1])) why = "those lanes carry " + std::to_string(n) + " notes";
    return true;
  }
  bool holdalt() {
    if (!need(2)) return true;
    int x = static_cast<int>(intOf(a[0])), y = static_cast<int>(intOf(a[1]));
    // Holds on other lanes are dropped first, so a change is judged between neighbours among the
    // two lanes even if another hold began in between.
    std::vector<int> lanes;
    for (const auto& h : s.holds)
      if (h.lane == x || h.lane == y) lanes.push_back(h.lane);
    long turns = 0;
    for (size_t i = 1; i < lanes.size(); ++i) turns += lanes[i] != lanes[i - 1];
    // More than half must change, and exactly half fails: five holds make four steps, so two
    // changes are too few and three suffice. Fewer than two holds have no step to judge.
    if (lanes.size() < 2 || 2 * turns <= static_cast<long>(lanes.size()) - 1)
      why = std::to_string(turns) + " of " + std::to_string(lanes.size() > 0 ? lanes.size() - 1 : 0) + " steps change";
    return true;
  }
  bool holdsabove() {
    if (!need(2)) return true;
    // The small allowance keeps a hold of just the stated length from counting as longer through
    // rounding.
    float limit = beatOf(a[0]);
    long n =
        std::count_if(s.holds.begin(), s.holds.end(), [&](const Hold& h) { return h.to - h.from > limit + 1e-4f; });
    if (!intIs(n, a[1])) why = std::to_string(n) + " holds";
    return true;
  }
  bool holdstarts() {
    if (!need(2)) return true;
    static const std::set<std::string> kindsOf = {"under", "within", "outlast", "pair", "touch", "all"};
    // The comma form, used throughout this struct, sets why and then returns true. The verdict is
    // in why, not in the returned value.
    if (!kindsOf.count(a[0])) return why = "no such kind of start", true;
    std::vector<float> heads;
    for (const auto& h : s.holds) {
      std::string got;
      // A hold counts as open when its head comes no later, and its end no earlier, in the call
      // list. Going by list position and not by beat makes only the later head of a pair count,
      // and makes "touch" mean an end called after this head on the same beat.
      for (const auto& o : s.holds) {
        if (&o == &h || o.lane == h.lane || o.head > h.head || o.end < h.head) continue;
        // The order of these tests matters: a shared head beat is a pair whatever the ends are,
        // and a touch must be ruled out before the ends are compared, or it would count as
        // "outlast".
        if (o.from == h.from)
          got = "pair";
        else if (o.to == h.from)
          got = "touch";
        else
          got = h.to <= o.to ? "within" : "outlast";
        // The first open hold in s.holds settles the kind, even if another one open at the same
        // time would give a different answer.
        break;
      }
      // A head with no other hold open is left out of every kind, "all" included.
      if (got.empty()) continue;
      bool counts = a[0] == "all" || a[0] == got || (a[0] == "under" && (got == "within" || got == "outlast"));
      if (counts) heads.push_back(h.from);
    }
    std::string list;
    for (float b : heads) list += " " + str(b);
    // The count is checked first and its message lists the beats found. The beat arguments are
    // compared only when the count agrees.
    if (!intIs(static_cast<long>(heads.size()), a[1]))
      return why = std::to_string(heads.size()) + " such holds, at" + list, true;
    if (a.size() > 2) {
      // Two counted holds can begin on one beat, so a multiset is used: that beat must then be
      // stated twice. The order of the arguments is free.
      std::multiset<float> want, got(heads.begin(), heads.end());
      for (size_t i = 2; i < a.size(); ++i) want.insert(beatOf(a[i]));
      if (want != got) why = "they begin at" + list;
    }
    return true;
  }
  template <int V>  // 0 endlenof, 1 endsecof
  bool endlenof() {
    if (!need(3)) return true;
    // The hold is looked up by its end, unlike in the other length facts, and with an open lane
    // the first one in s.holds that ends there is taken.
    auto h = std::find_if(s.holds.begin(), s.holds.end(),
                          [&](const Hold& x) { return laneIs(a[0], x.lane) && x.to == beatOf(a[1]); });
    if (h == s.holds.end()) return why = "no hold ends there", true;
    double len = (h->to - h->from) * (V == 1 ? 60.0f / song.bpm : 1.0f);
    if (!matches(len, a[2])) why = "it lasts " + str(len);
    return true;
  }
  bool pairendgap() {
    if (!need(1)) return true;
    // Requiring o's head to come later visits each pair once. With a maximum of 2, ends at 8 and 9
    // pass, while 8 and 8 or 8 and 10 fail. A set without such pairs passes.
    for (const auto& h : s.holds)
      for (const auto& o : s.holds)
        if (&o != &h && o.from == h.from && o.head > h.head && (o.to == h.to || std::fabs(o.to - h.to) >= beatOf(a[0])))
          return why = "the holds from " + str(h.from) + " end at " + str(h.to) + " and " + str(o.to), true;
    return true;
  }
  bool holdgroup() {
    // Four bounds and at least one head are needed; with a head present the starting extremes
    // below are sure to be replaced.
    if (!need(5)) return true;
    double lo = 1e9, hi = -1e9;
    long ulo = 1L << 30, uhi = -1;
    for (size_t i = 4; i < a.size(); ++i) {
      // The lane is left open, so each head is named by its beat alone. One that cannot be found
      // fails the whole group.
      const Hold* h = s.hold("-", a[i]);
      if (!h) return why = "no hold begins at " + a[i], true;
      lo = std::min(lo, static_cast<double>(h->to - h->from));
      hi = std::max(hi, static_cast<double>(h->to - h->from));
      // The false flag takes in hold heads as well as taps; underlanes passes true to get the taps
      // alone.
      long u = static_cast<long>(s.under(*h, false).size());
      ulo = std::min(ulo, u);
      uhi = std::max(uhi, u);
    }
    if (!matches(lo, a[0]) || !matches(hi, a[1]) || !intIs(ulo, a[2]) || !intIs(uhi, a[3]))
      why = "they last " + str(lo) + " to " + str(hi) + " beats with " + std::to_string(ulo) + " to " +
            std::to_string(uhi) + " notes under them";
    return true;
  }
  bool overlapby() {
    if (!need(2)) return true;
    // The overlap runs from the later head to the earlier end: holds 0 to 8 and 6 to 10 overlap by
    // 2. A hold that ends with or before the other does not outlast it and is skipped.
    double lo = 1e9, hi = -1e9;
    for (const auto& h : s.holds)
      for (const auto& o : s.holds)
        if (&o != &h && o.lane != h.lane && o.from < h.from && h.from < o.to && h.to > o.to) {
          lo = std::min(lo, static_cast<double>(o.to - h.from));
          hi = std::max(hi, static_cast<double>(o.to - h.from));
        }
    // Any overlap found is above zero because h begins before o ends, so a negative maximum means
    // that no such pair exists.
    if (hi < 0) return why = "no hold begins under another and outlasts it", true;
    if (!matches(lo, a[0]) || !matches(hi, a[1])) why = "they overlap by " + str(lo) + " to " + str(hi) + " beats";
    return true;
  }
  bool underof() {
    if (!need(3)) return true;
    const Hold* h = s.hold(a[0], a[1]);
    if (!h) return why = "no such hold", true;
    long n = static_cast<long>(s.under(*h, false).size());
    // With a fourth argument the count must lie in an inclusive range; otherwise the third is the
    // exact count.
    bool ok = a.size() > 3 ? within(static_cast<double>(n), a[2], a[3]) : intIs(n, a[2]);
    if (!ok) why = std::to_string(n) + " notes lie within it";
    return true;
  }
  bool undernotes() {
    if (!need(4)) return true;
    traitview::HoldSpread u;
    for (const auto& h : s.holds) u.add(static_cast<long>(s.under(h, false).size()));
    // When no hold has notes under it there is no fewest or most to compare, so those two
    // arguments are passed over. The number of holds and the total are still checked.
    if (!intIs(u.with, a[0]) || (u.with > 0 && (!intIs(u.lo, a[1]) || !intIs(u.hi, a[2]))) || !intIs(u.total, a[3]))
      why = std::to_string(u.with) + " holds with " + std::to_string(u.with ? u.lo : 0) + " to " +
            std::to_string(u.hi) + " notes, " + std::to_string(u.total) + " in all";
    return true;
  }
  bool underlanes() {
    if (!need(4)) return true;
    const Hold* h = s.hold(a[0], a[1]);
    if (!h) return why = "no such hold", true;
    auto v = s.under(*h, true);
    int want[2] = {static_cast<int>(intOf(a[2])), static_cast<int>(intOf(a[3]))};
    // One tap cannot show an alternation, so at least two are required.
    if (v.size() < 2) return why = std::to_string(v.size()) + " taps lie within it", true;
    // Even places must lie on the first lane and odd places on the second, so B, A, B fails where
    // A, B, A passes. A tap that shares its beat with another note fails as well.
    for (size_t i = 0; i < v.size(); ++i)
      if (calls[v[i]].lane != want[i % 2] || !s.single(calls[v[i]].beat))
        return why = "line " + std::to_string(calls[v[i]].line) + " breaks the alternation", true;
    return true;
  }
  bool lanerun() {
    if (!need(4)) return true;
    // Both ends must be beats that carry notes, matched exactly. A reversed stretch is refused
    // before the distance between them is used.
    auto first = std::find(s.beats.begin(), s.beats.end(), beatOf(a[0]));
    auto last = std::find(s.beats.begin(), s.beats.end(), beatOf(a[1]));
    if (first == s.beats.end() || last == s.beats.end() || last < first) return why = "no notes on those beats", true;
    // Both ends are included, and a chord counts as one beat here; the loop below is what rejects
    // it.
    long n = last - first + 1;
    int lane = static_cast<int>(intOf(a[3]));
    if (!intIs(n, a[2])) return why = std::to_string(n) + " note beats", true;
    for (auto it = first; it <= last; ++it)
      if (!s.single(*it) || s.laneOf(*it) != lane) return why = "beat " + str(*it) + " breaks it", true;
    // The run must be complete, so a single note of the same lane just outside fails it. The test
    // against begin, and the one against end below, must come first to keep the iterator in range.
    if (first != s.beats.begin() && s.single(*(first - 1)) && s.laneOf(*(first - 1)) == lane)
      return why = "the note before carries it on", true;
    if (last + 1 != s.beats.end() && s.single(*(last + 1)) && s.laneOf(*(last + 1)) == lane)
      why = "the note after carries it on";
    return true;
  }
  template <int V>  // 0 laneruns, 1 lanerunmax
  bool laneruns() {
    if (!need(V == 0 ? 2 : 1)) return true;
    auto runs = laneRuns(s);
    // The longest run needs no minimum, so this variant reads its count from the first argument
    // and leaves before that argument would be taken as a length. A set without single notes gives
    // 0.
    if (V == 1) {
      size_t most = 0;
      for (auto [i, n] : runs) most = std::max(most, n);
      if (!intIs(static_cast<long>(most), a[0])) why = "the longest run has " + std::to_string(most) + " notes";
      return true;
    }
    size_t min = static_cast<size_t>(intOf(a[0]));
    std::string list;
    long n = 0;
    // Each run is listed as its first beat and its length, so five notes from beat 8 show as
    // "8+5".
    for (auto [i, c] : runs)
      if (c >= min) ++n, list += " " + str(s.beats[i]) + "+" + std::to_string(c);
    if (!intIs(n, a[1])) why = std::to_string(n) + " runs:" + list;
    return true;
  }
  bool altruns() {
    if (!need(2)) return true;
    size_t min = static_cast<size_t>(intOf(a[0]));
    std::map<std::string, long> byLanes;
    long n = 0;
    // One pass keeps the total and the tally by lane pair; a run on lanes 3 and 2 is tallied under
    // "23".
    for (const auto& r : altRuns(s))
      if (r.count >= min) ++n, ++byLanes[pairKey(r.a, r.b)];
    std::string got;
    for (auto& [l, c] : byLanes) got += " " + l + ":" + std::to_string(c);
    if (!intIs(n, a[1])) return why = std::to_string(n) + " runs," + got, true;
    for (size_t i = 2; i < a.size(); ++i) {
      auto c = a[i].find(':');
      if (c == std::string::npos) return why = "\"" + a[i] + "\" names no count", true;
      // Indexing gives 0 for a pair without runs, so "23:0" can be stated. The pair must be
      // written lower lane first, as pairKey builds it. The message text was built earlier, so
      // these inserted zeros do not show in it.
      if (!intIs(byLanes[a[i].substr(0, c)], a[i].substr(c + 1))) return why = "the runs lie on" + got, true;
    }
    return true;
  }
  bool stepcount() {
    if (!need(2)) return true;
    long n = 0;
    // Steps run between note beats, so a chord is one stop and adds no step of 0. Each comparison
    // adds 0 or 1.
    for (size_t i = 1; i < s.beats.size(); ++i) n += matches(s.beats[i] - s.beats[i - 1], a[0]);
    if (!intIs(n, a[1])) why = std::to_string(n) + " steps of that size";
    return true;
  }
  template <int V>  // 0 notesteps, 1 lanesteps
  bool notesteps() {
    if (!need(3)) return true;
    // The test for an empty set comes before the subtraction because the size is unsigned and
    // would wrap around. Otherwise n notes make n - 1 steps.
    long total = s.notes.empty() ? 0 : static_cast<long>(s.notes.size()) - 1;
    std::map<std::string, long> byPair;
    long n = 0;
    for (size_t i = 1; i < s.notes.size(); ++i) {
      const Call &x = calls[s.notes[i - 1]], &y = calls[s.notes[i]];
      // The size variant measures beats, where the notes of a chord are 0 apart. The lane variant
      // tallies lane pairs, and a repeated lane gets a key such as "22".
      if (V == 0)
        n += matches(y.beat - x.beat, a[0]);
      else
        ++byPair[pairKey(x.lane, y.lane)];
    }
    if (V == 1) n = byPair[a[0]];
    if (!intIs(n, a[1]) || !intIs(total, a[2]))
      return why = std::to_string(n) + " of " + std::to_string(total) + " steps", true;
    // A tie is not enough for "most": another pair with the same count fails the fact. Repeated
    // lanes such as "22" compete too.
    if (V == 1 && a.size() > 3 && a[3] == "most")
      for (auto& [p, c] : byPair)
        if (p != a[0] && c >= n) return why = "lanes " + p + " take " + std::to_string(c) + " steps", true;
    return true;
  }
  bool pattern() {
    if (!need(2)) return true;
    std::map<int, std::vector<size_t>> byMeasure;
    // Only measures with notes get an entry, so an empty measure is never counted. Hold ends are
    // not notes and do not disturb a match.
    for (size_t i : s.notes) byMeasure[chartgrid::measureOf(calls[i].beat)].push_back(i);
    long n = 0;
    for (auto& [m, v] : byMeasure) {
      // The first argument is the count, so a measure must have one note for each remaining
      // argument; extra notes rule it out.
      if (v.size() != a.size() - 1) continue;
      bool alike = true;
      // Notes and positions are compared in order, with beats taken from the start of the measure:
      // beat 9.5 in measure 2 is position 1.5. The loop stops at the first difference.
      for (size_t j = 0; j < v.size() && alike; ++j)
        alike = s.single(calls[v[j]].beat) && matches(calls[v[j]].beat - 4.0 * m, a[j + 1]);
      n += alike;
    }
    if (!intIs(n, a[0])) why = std::to_string(n) + " measures";
    return true;
  }
  bool distinct() {
    if (!need(2)) return true;
    static const std::set<std::string> forms = {"lanepos", "calls", "kindlane", "kindpos"};
    if (!forms.count(a[1])) return why = "no such form", true;
    std::map<int, std::string> form;
    for (const auto& c : calls) {
      // Each form leaves out one part, except "calls", which keeps all three. A call of kind N on
      // lane 2 a quarter into its measure reads "N2@1/4" in full, "2@1/4" as lanepos, "N2" as
      // kindlane and "N@1/4" as kindpos.
      std::string item;
      if (a[1] != "lanepos") item += c.kind;
      if (a[1] != "kindpos") item += static_cast<char>('0' + c.lane);
      if (a[1] != "kindlane") item += "@" + position(c.beat);
      form[chartgrid::measureOf(c.beat)] += item + " ";
    }
    long span = intOf(a[0]);
    std::map<std::string, int> seen;
    for (auto& [m, text] : form) {
      std::string key;
      bool whole = true;
      // The key joins the texts of successive measures. If one of them holds no calls the stretch
      // is dropped, since a gap would break the run. The bar after each measure keeps its
      // boundaries part of the comparison.
      for (int j = 0; j < span && whole; ++j) {
        auto it = form.find(m + j);
        whole = it != form.end();
        if (whole) key += it->second + "| ";
      }
      if (!whole) continue;
      // The insertion fails when the key is already there, and the stored value then names the
      // earlier starting measure for the message. Stretches may overlap: with a span of 2,
      // measures 0 and 1 are compared with 1 and 2.
      auto [it, fresh] = seen.emplace(key, m);
      if (!fresh)
        return why = "measures from " + std::to_string(it->second) + " and from " + std::to_string(m) + " are alike",
               true;
    }
    return true;
  }
  bool rate() {
    if (!need(3)) return true;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    bool holds = a.size() > 3 && a[3] == "holds";
    // Both ends of the stretch are inclusive, so a note on the closing beat counts. With "holds"
    // as the fourth argument only heads are counted.
    long n = std::count_if(s.notes.begin(), s.notes.end(), [&](size_t i) {
      return calls[i].beat >= from && calls[i].beat <= to && (!holds || calls[i].kind == 'B');
    });
    // The divisor is the length in beats: 16 notes from beat 0 to beat 8 give 2 a beat.
    double r = static_cast<double>(n) / (to - from);
    if (!matches(r, a[2])) why = std::to_string(n) + " notes, " + str(r) + " a beat";
    return true;
  }
  bool rates() {
    if (!need(5)) return true;
    float from = beatOf(a[0]), to = beatOf(a[1]), size = beatOf(a[2]);
    std::vector<long> count = s.windowCounts(from, to, size);
    int n = static_cast<int>(count.size());
    long all = std::accumulate(count.begin(), count.end(), 0L);
    std::string list;
    double lo = 1e9, hi = -1e9;
    for (int w = 0; w < n; ++w) {
      // The last window takes whatever remains: three windows of 4 over beats 0 to 10 leave it 2
      // beats. Dividing by the full size would understate its rate.
      double len = w + 1 < n ? size : to - (from + size * static_cast<float>(n - 1));
      double r = static_cast<double>(count[static_cast<size_t>(w)]) / len;
      list += " " + eng::num::formatGeneral(r, 3);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    // This is the rate of the whole stretch, not the average of the window rates, which would give
    // a short last window too much weight. It is checked only when a sixth argument is given.
    double mean = static_cast<double>(all) / (to - from);
    bool ok = matches(lo, a[3]) && matches(hi, a[4]) && (a.size() <= 5 || matches(mean, a[5]));
    if (!ok) why = "the windows hold" + list + " notes a beat, " + str(mean) + " over all";
    return true;
  }
  bool chordseq() {
    std::string want, got;
    // Both sides are built as text with a space after each chord, so the order and number of
    // chords must agree. No arguments match a set without chords.
    for (const auto& x : a) want += x + " ";
    for (float b : s.beats)
      if (!s.single(b)) {
        std::vector<int> l;
        for (size_t i : s.at.at(b)) l.push_back(calls[i].lane);
        // Sorting makes the text independent of the order of the calls, so each argument must name
        // its lanes in rising order.
        std::sort(l.begin(), l.end());
        for (int x : l) got += static_cast<char>('0' + x);
        got += " ";
      }
    if (want != got) why = "the chords lie on " + got;
    return true;
  }
  bool chordrun() {
    if (!need(1)) return true;
    long best = 0, cur = 0;
    for (float b : s.beats) {
      // A single note resets the run, but empty time between two chords does not, since only note
      // beats are walked.
      cur = s.single(b) ? 0 : cur + 1;
      best = std::max(best, cur);
    }
    if (!intIs(best, a[0])) why = "the longest run of chords has " + std::to_string(best);
    return true;
  }
  bool chordgroups() {
    if (!need(2)) return true;
    float gap = beatOf(a[0]);
    std::vector<float> chords;
    for (float b : s.beats)
      if (!s.single(b)) chords.push_back(b);
    std::map<long, long> sizes;
    for (size_t i = 0; i < chords.size();) {
      // Each chord is measured from the one before it, not from the first of the group, so a group
      // can be longer than the gap: chords on 0, 2 and 4 with a gap of 2 form one group of three.
      // Single notes in between do not split it.
      size_t j = i + 1;
      while (j < chords.size() && chords[j] - chords[j - 1] <= gap) ++j;
      ++sizes[static_cast<long>(j - i)];
      i = j;
    }
    // Every size that occurs must be named with its number of groups, as the maps are compared
    // whole. "3:2" states two groups of three chords.
    std::map<long, long> want;
    for (size_t i = 1; i < a.size(); ++i) {
      auto c = a[i].find(':');
      want[intOf(a[i].substr(0, c))] = intOf(c == std::string::npos ? "" : a[i].substr(c + 1));
    }
    if (want != sizes) {
      std::string got;
      for (auto& [z, n] : sizes) got += " " + std::to_string(z) + ":" + std::to_string(n);
      why = "the groups are" + got;
    }
    return true;
  }
};

// Turns a method of PatternFact into the plain function that the table stores. The set's Shape is
// built afresh for each fact, and the method's return value is dropped because the result is in
// why.
template <bool (PatternFact::*M)()>
void pattern(const FactLine& f, Scope& scope, std::string& why) {
  PatternFact fact{{f.key, f.args, why}, scope.calls, scope.song, Shape(scope.calls)};
  (fact.*M)();
}

// Where one method serves two keys, the template number picks the variant and both rows share one
// text. The number must agree with the argument form beside it, since the method reads its
// arguments by that number.
const Kind kKinds[] = {
    {"lanesum", "<lanes> <n>", "notes on the lanes named, together (\"23\")", pattern<&PatternFact::lanesum>},
    {"holdalt", "<A> <B>",
     "of the holds on these lanes, in order of their heads, more than half change lane from one to the next",
     pattern<&PatternFact::holdalt>},
    {"holdsabove", "<beats> <n>", "holds longer than so many beats", pattern<&PatternFact::holdsabove>},
    {"holdstarts", "<kind> <n> [<beat>...]",
     "holds whose head is called while a hold on another lane is open, and (when given) their head beats: \"under\" "
     "(after that hold's head, before its end), \"within\" (under, ending no later than it), \"outlast\" (under, "
     "ending after it), \"pair\" (on its head's beat), \"touch\" (on its end's beat, called before that end), \"all\"",
     pattern<&PatternFact::holdstarts>},
    {"endlenof", "<lane> <end> <x>", "the length in beats (seconds) of the hold that ends there",
     pattern<&PatternFact::endlenof<0>>},
    {"endsecof", "<lane> <end> <x>", "the length in beats (seconds) of the hold that ends there",
     pattern<&PatternFact::endlenof<1>>},
    {"pairendgap", "<max>", "two holds that begin on one beat end apart, less than max beats",
     pattern<&PatternFact::pairendgap>},
    {"holdgroup", "<len lo> <len hi> <lo> <hi> <head>...",
     "the holds that begin on these beats: the shortest and longest of them, and the fewest and most notes of other "
     "lanes under one",
     pattern<&PatternFact::holdgroup>},
    {"overlapby", "<min> <max>",
     "of holds that begin under another and outlast it, by how much the two overlap, the least and the most",
     pattern<&PatternFact::overlapby>},
    {"underof", "<lane> <head> <min> [<max>]", "notes (taps and heads) of other lanes strictly within that hold",
     pattern<&PatternFact::underof>},
    {"undernotes", "<with> <min> <max> <total>",
     "holds with notes of other lanes within them, the fewest and most under one of those, and all of them summed",
     pattern<&PatternFact::undernotes>},
    {"underlanes", "<lane> <head> <A> <B>",
     "the taps within that hold stand one at a time and alternate A, B, ... (a head of \"-\" names the lane's only "
     "hold, here and in underof)",
     pattern<&PatternFact::underlanes>},
    {"lanerun", "<from> <to> <n> <lane>",
     "the n single notes from..to lie on that lane, and the notes around them do not carry the run on",
     pattern<&PatternFact::lanerun>},
    {"laneruns", "<min> <n>", "runs of at least min successive single notes on one lane; the longest such run",
     pattern<&PatternFact::laneruns<0>>},
    {"lanerunmax", "<n>", "runs of at least min successive single notes on one lane; the longest such run",
     pattern<&PatternFact::laneruns<1>>},
    {"altruns", "<min> <n> [<lanes>:<n>...]",
     "runs of at least min single notes alternating between two lanes (counted as altmax counts them), and of them on "
     "these lanes (\"23\")",
     pattern<&PatternFact::altruns>},
    {"stepcount", "<beats> <n>", "steps between successive note beats of that size", pattern<&PatternFact::stepcount>},
    {"notesteps", "<beats> <n> <total>", "steps from one note to the next (the notes of a chord: a step of 0)",
     pattern<&PatternFact::notesteps<0>>},
    {"lanesteps", "<lanes> <n> <total> [most]",
     "steps from one note to the next between the two lanes, either way; \"most\": more than between any other two "
     "lanes or within one lane",
     pattern<&PatternFact::notesteps<1>>},
    {"pattern", "<n> <pos>...",
     "measures whose notes are single notes at exactly these positions (beats into the measure)",
     pattern<&PatternFact::pattern>},
    {"distinct", "<span> <form>",
     "no run of span successive measures that all hold calls recurs elsewhere alike: \"lanepos\" (the lanes and "
     "positions of the calls), \"calls\" (kinds, lanes and positions), \"kindlane\" (kinds and lanes in order), "
     "\"kindpos\" (kinds and positions)",
     pattern<&PatternFact::distinct>},
    {"rate", "<from> <to> <per beat> [holds]", "notes (hold heads) per beat over from..to",
     pattern<&PatternFact::rate>},
    {"rates", "<from> <to> <size> <lo> <hi> [<mean>]",
     "notes per beat in windows made as \"windows\" makes them: the least and the most of the windows, and over the "
     "whole stretch",
     pattern<&PatternFact::rates>},
    {"chordseq", "<lanes>...", "the lanes of every chord, in order (\"23\")", pattern<&PatternFact::chordseq>},
    {"chordrun", "<n>", "the longest run of successive note beats that each hold a chord",
     pattern<&PatternFact::chordrun>},
    {"chordgroups", "<gap> <size>:<n>...",
     "chords whose beats lie within gap beats of the next form a group; the groups by their size",
     pattern<&PatternFact::chordgroups>},
};

}  // namespace

// The span points at the static table above, so callers may keep it.
std::span<const Kind> patternKinds() { return kKinds; }

}  // namespace facts
