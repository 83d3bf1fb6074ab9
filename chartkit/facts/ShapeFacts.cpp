// Facts about a set's shape: which measures take which row count, steps and stretches, dense windows, chords
// by lanes, what lies inside holds, and relations to another set (of the same class, or "<class>/<set>" of
// another one). Row counts are the checker's n (a later measure of n rows has its rows at 4m + 4k/(n + 1)); a
// row-count item "24+4" joins two counts. Measure lists are numbers and ranges ("12-15"), or "beats" followed
// by beat ranges ("beats 4-24 28-40" is measures 1 to 5 and 7 to 9). A stated number matches at the digits it
// is written with.
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

#include "chartkit/ShapeFacts.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/ShapeView.h"

namespace facts {
namespace {

using namespace shapeview;

using ShapeFacts::measuresOf;

// One fact of this family on the set as a whole.
struct ShapeFact {
  // The fields are filled by position in the braces in shape() at the end of this struct's code,
  // so a field moved or added here must be moved or added there as well. The references borrow
  // from the fact line, the scope and the caller's text, which must outlive this object.
  const FactLine& f;
  const std::string& k;
  const std::vector<std::string>& a;
  // This text is the verdict: a method that leaves it empty lets the fact hold. Several methods
  // append to it and test it for empty to place a heading or a comma, so they count on finding it
  // empty when they start.
  std::string& failure;
  const Scope& ctx;
  const std::vector<Call>& calls;
  // The shape of this set's own calls, built afresh for each fact; methods that compare with
  // another set build a second one, named t, from that set's calls.
  Shape s;
  // Seconds per beat, 60 / bpm, so 0.5 at 120 bpm. It turns lengths into seconds; moments within
  // the song go through secondsAt instead.
  float tpb;

  // Sets a lower bound only, since many facts take optional or repeated arguments at the end. It
  // writes the failure itself, so a caller just returns when it gets false; reading a[n - 1]
  // before this check could run past the list.
  bool need(size_t n) {
    if (a.size() >= n) return true;
    failure = "needs " + std::to_string(n) + " arguments";
    return false;
  }
  // Gives a pointer into the scope's own map, or null with the failure already written. A caller
  // must leave at once on null and not overwrite that text.
  const std::vector<Call>* other(const std::string& name) {
    auto it = ctx.sets.find(name);
    if (it == ctx.sets.end()) failure = "no set " + name;
    return it == ctx.sets.end() ? nullptr : &it->second;
  }
  // Compares two sets of measures both ways, so a measure missing from the list fails as surely as
  // one listed wrongly. With 3 to 5 stated and 3, 4 and 6 found, 6 is reported as fitting too and
  // 5 is reported with the row count it really has.
  bool gridin() {
    if (!need(2)) return true;
    auto group = rowGroup(a[0]);
    auto list = measuresOf(a, 1);
    std::set<int> want(list.begin(), list.end()), got;
    // Measure 0 is passed over here, as the row counts of this family speak of later measures. A
    // list that names measure 0 therefore cannot match.
    for (auto& [m, beats] : s.byMeasure)
      if (m > 0 && group.count(chartgrid::rowCountOf(m, beats))) got.insert(m);
    if (want != got) {
      std::string extra, lack;
      for (int m : got)
        if (!want.count(m)) extra += " " + std::to_string(m);
      for (int m : want)
        if (!got.count(m)) lack += " " + std::to_string(m) + ":" + std::to_string(s.rowsOf(m));
      failure = "measures" + (extra.empty() ? "" : extra + " fit it too") +
                (lack.empty() ? "" : "; measures" + lack + " do not");
    }
    return true;
  }
  // The one-way form of gridin: other measures may fit the row count without harm. The failure
  // text doubles as the list of misfits, which is why the closing words are added only once the
  // loop is done and something was listed.
  bool gridhas() {
    if (!need(2)) return true;
    auto group = rowGroup(a[0]);
    for (int m : measuresOf(a, 1))
      if (!group.count(s.rowsOf(m))) failure += (failure.empty() ? "measures" : "") + (" " + std::to_string(m));
    if (!failure.empty()) failure += " fit other row counts";
    return true;
  }
  // The guard on an empty set is needed because back() of an empty vector is undefined. The last
  // call is the last entry in call order, and a hold's end counts as one.
  bool lastcallleft() {
    if (!need(1) || calls.empty()) return true;
    float left = ctx.song.length - secondsAt(ctx.song, calls.back().beat);
    if (!matches(left, a[0])) failure = "the last call leaves " + str(left) + " s";
    return true;
  }
  // Each item is checked on its own: its row counts are summed over the measures after measure 0
  // and compared with the number behind the colon. Measures whose row count no item names are not
  // reported.
  bool gridcalls() {
    for (const auto& item : a) {
      auto colon = item.find(':');
      auto group = rowGroup(item.substr(0, colon));
      long n = 0;
      for (auto& [m, beats] : s.byMeasure)
        if (m > 0 && group.count(chartgrid::rowCountOf(m, beats))) n += static_cast<long>(beats.size());
      if (n != inum(item.substr(colon + 1)))
        failure += (failure.empty() ? "" : ", ") + item.substr(0, colon) + " has " + std::to_string(n);
    }
    return true;
  }
  // The counts are read from the end because the measure list has no fixed length. In "5-7 120 80
  // 10" the third word from the end is a whole number and the word before it is not "beats", so
  // three counts are taken. In "beats 16 20-24 90" the 16 stands right behind "beats" and belongs
  // to the list, so one count is taken.
  bool callsover() {
    if (!need(2)) return true;
    // The counts are the last one or three arguments.
    size_t counts = a.size() >= 4 && eng::num::parseInt(a[a.size() - 3]) && a[a.size() - 4] != "beats" ? 3 : 1;
    std::vector<std::string> list(a.begin(), a.end() - static_cast<long>(counts));
    auto ms = measuresOf(list, 0);
    std::set<int> in(ms.begin(), ms.end());
    // Calls, notes and heads. A head adds to all three, a tap to the first two, a hold's end to
    // the first alone.
    long nc = 0, nn = 0, nh = 0;
    for (const auto& c : calls)
      if (in.count(measureOf(c.beat))) {
        ++nc;
        nn += c.kind != 'E';
        nh += c.kind == 'B';
      }
    size_t at = a.size() - counts;
    // The failure text gives all three numbers even when the fact states the calls alone; notes
    // and heads are compared only when three counts were given.
    if (nc != inum(a[at]) || (counts == 3 && (nn != inum(a[at + 1]) || nh != inum(a[at + 2]))))
      failure = std::to_string(nc) + " calls, " + std::to_string(nn) + " notes, " + std::to_string(nh) + " heads";
    return true;
  }
  // The beat is looked up as the exact float that num gives. The kinds are compared whenever a
  // third argument is present, also when the lanes are left open with "-".
  bool lanesat() {
    if (!need(2)) return true;
    std::string kinds;
    std::string lanes = s.lanesAt(num(a[0]), &kinds);
    bool ok = a[1] == "-" ? lanes.size() >= 2 : lanes == a[1];
    if (!ok || (a.size() > 2 && kinds != a[2])) failure = "the notes there lie on " + lanes + " (" + kinds + ")";
    return true;
  }
  // A chord is a beat with two or more notes, whatever their kinds, and both ends of the range
  // belong to it. Hold ends are no notes and make no chord.
  bool chordspan() {
    if (!need(2)) return true;
    auto [lo, hi] = rangeOf(a[1]);
    long n = 0;
    for (auto& [b, idx] : s.notesAt) n += idx.size() >= 2 && b >= lo && b <= hi;
    if (n != inum(a[0])) failure = std::to_string(n) + " chords lie there";
    return true;
  }
  // Collects the lanes of the chords in the range in beat order, then looks at each neighbouring
  // pair. For 14, 23, 14, 14 there are three steps and two alternate: 2 * 2 is more than 3, so the
  // fact holds, but with "all" it fails because 2 is not 3.
  bool chordalt() {
    if (!need(3)) return true;
    auto [lo, hi] = rangeOf(a[0]);
    std::vector<std::string> seq;
    for (auto& [b, idx] : s.notesAt)
      if (idx.size() >= 2 && b >= lo && b <= hi) seq.push_back(s.lanesAt(b));
    long alt = 0;
    // A step counts in either direction, but staying on the same lanes or passing through a third
    // chord does not.
    for (size_t i = 1; i < seq.size(); ++i)
      alt += (seq[i - 1] == a[1] && seq[i] == a[2]) || (seq[i - 1] == a[2] && seq[i] == a[1]);
    bool every = a.size() > 3 && a[3] == "all";
    // Fewer than two chords give no step to judge and fail. Exactly half is not enough: 2 of 4
    // steps gives 4 <= 4 and fails. Doubling the count avoids a division that would round.
    if (seq.size() < 2 ||
        (every ? alt != static_cast<long>(seq.size()) - 1 : 2 * alt <= static_cast<long>(seq.size()) - 1))
      failure = std::to_string(alt) + " of " + std::to_string(seq.size() > 0 ? seq.size() - 1 : 0) + " steps alternate";
    return true;
  }
  // The two tallies are compared as whole maps, so a chord form left out of the items fails just
  // as a wrong count does.
  template <int V>  // 0 chordpairs, 1 chordkinds
  bool chordpairs() {
    std::map<std::string, long> got, want;
    for (auto& [b, idx] : s.notesAt) {
      if (idx.size() < 2) continue;
      std::string kinds, lanes = s.lanesAt(b, &kinds);
      // Sorting the kinds makes the key independent of lanes: a tap left of a head and a head left
      // of a tap both count as "BN". The lanes string is not touched.
      std::sort(kinds.begin(), kinds.end());
      ++got[V == 0 ? lanes : kinds];
    }
    for (const auto& item : a) {
      auto colon = item.find(':');
      want[item.substr(0, colon)] = inum(item.substr(colon + 1));
    }
    if (got != want) {
      failure = "the chords are";
      for (auto& [key, n] : got) failure += " " + key + ":" + std::to_string(n);
    }
    return true;
  }
  // The smallest step must match the stated text, and the optional count is of the steps that
  // match that same text, not of those exactly equal to the minimum. Steps that differ by less
  // than the written digits show therefore count together.
  bool minstep() {
    if (!need(1)) return true;
    auto st = s.steps();
    // This must come before min_element is dereferenced, as there is no smallest element of an
    // empty list. The comma sets the failure and then returns.
    if (st.empty()) return failure = "fewer than two note beats", true;
    float lo = *std::min_element(st.begin(), st.end());
    long n = std::count_if(st.begin(), st.end(), [&](float x) { return sameStep(x, a[0]); });
    if (!sameStep(lo, a[0]) || (a.size() > 1 && n != inum(a[1])))
      failure = "the smallest step is " + str(lo) + ", " + std::to_string(n) + " steps of " + a[0];
    return true;
  }
  // A step belongs to the beat it starts from, so one that begins before the stated beat and ends
  // after it is not judged. A step short by no more than kSame still passes, and the search stops
  // at the first one that fails.
  bool minstepafter() {
    if (!need(2)) return true;
    for (size_t i = 1; i < s.noteBeats.size(); ++i)
      if (s.noteBeats[i - 1] >= num(a[0]) && s.noteBeats[i] - s.noteBeats[i - 1] < num(a[1]) - kSame) {
        failure = "the step from " + str(s.noteBeats[i - 1]) + " is shorter";
        break;
      }
    return true;
  }
  // Checks three things: the count of each item, that the counts do not rise from item to item,
  // and that no step left out of the list is as common as the last item.
  bool commonsteps() {
    auto st = s.steps();
    std::vector<bool> used(st.size(), false);
    long prev = -1, last = 0;
    for (const auto& item : a) {
      auto colon = item.find(':');
      std::string v = item.substr(0, colon);
      long n = 0;
      // Each step is spent on the first item it matches, so that two items with overlapping digits
      // cannot both count it. The order of the items therefore matters for the result.
      for (size_t i = 0; i < st.size(); ++i)
        if (!used[i] && sameStep(st[i], v)) used[i] = true, ++n;
      // The found counts are compared with each other here, not the stated ones. Equal counts may
      // follow one another in either order; prev is -1 before the first item, which has nothing to
      // be measured against.
      if (n != inum(item.substr(colon + 1)) || (prev >= 0 && n > prev))
        failure += (failure.empty() ? "" : ", ") + std::to_string(n) + " steps of " + v;
      prev = last = n;
    }
    // The steps no item claimed, grouped by their text at four decimals. After "0.5:40 0.25:12", a
    // leftover step found 12 times fails because it ties with the last item, while one found 11
    // times passes.
    std::map<std::string, long> rest;
    for (size_t i = 0; i < st.size(); ++i)
      if (!used[i]) ++rest[eng::num::formatFixed(st[i], 4)];
    for (auto& [v, n] : rest)
      if (n >= last && failure.empty()) failure = std::to_string(n) + " steps of " + v + " besides";
    return true;
  }
  // All three variants start from the from-to pairs that stretches() gives for the mode in a[0],
  // and differ only in what they ask of that list.
  template <int V>  // 0 longest, 1 over, 2 stretch
  bool longest() {
    if (!need(2)) return true;
    auto st = s.stretches(a[0]);
    // Both ends must equal the stated beats exactly as floats, with no slack, unlike the
    // comparisons of lengths in the other two variants.
    if (V == 2) {
      if (!need(3)) return true;
      if (std::none_of(st.begin(), st.end(), [&](auto x) { return x.first == num(a[1]) && x.second == num(a[2]); }))
        failure = "no such stretch";
    } else if (V == 1) {
      if (!need(3)) return true;
      float lim = num(a[1]);
      // The slack keeps a stretch that is as long as the limit, give or take float error, from
      // counting as longer.
      long n = std::count_if(st.begin(), st.end(), [&](auto x) { return x.second - x.first > lim + kSame; });
      if (n != inum(a[2])) failure = std::to_string(n) + " stretches are longer";
    } else {
      // The stable sort leaves stretches of equal length in the order they were listed, so the
      // failure text comes out the same from run to run.
      std::stable_sort(st.begin(), st.end(), [](auto x, auto y) { return x.second - x.first > y.second - y.first; });
      size_t want = a.size() - 1;
      // The stated stretches and the longest found are compared as sets, so the order of the
      // arguments is not settled here; the length check in the next loop does that and lets equal
      // lengths stand either way round.
      std::set<std::pair<float, float>> stated, top;
      float prevLen = 1e9f;
      for (size_t i = 1; i < a.size(); ++i) {
        auto [x, y] = rangeOf(a[i]);
        stated.insert({x, y});
        if (y - x > prevLen + kSame) failure = a[i] + " is longer than the one before";
        prevLen = y - x;
      }
      for (size_t i = 0; i < std::min(want, st.size()); ++i) top.insert(st[i]);
      // True when the first stretch left out is as long as the last one taken, because then the
      // list breaks off in the middle of a tie. With lengths 8, 6 and 6 and two stated, st[2]
      // equals st[1] and the fact fails until all three are named. At least one is stated, so want
      // - 1 is a valid index.
      bool rest =
          st.size() > want && st[want].second - st[want].first >= st[want - 1].second - st[want - 1].first - kSame;
      if (top != stated || rest) {
        failure = "the longest are";
        // One more than was stated is shown, so that a tie at the cut can be seen in the message.
        for (size_t i = 0; i < std::min(want + 1, st.size()); ++i)
          failure += " " + str(st[i].first) + "-" + str(st[i].second);
      }
    }
    return true;
  }
  // Tries a window from each note beat. Windows that start between notes need no trial, since
  // sliding such a window forward to its first note loses none.
  bool window() {
    if (!need(3)) return true;
    float len = num(a[0]);
    long best = 0;
    std::vector<float> at;
    for (float b : s.noteBeats) {
      long n = 0;
      // The window is open at its far end: a note exactly len beats after the start is outside.
      // Notes are summed, not beats, so a chord adds each of its notes.
      for (auto it = s.notesAt.lower_bound(b); it != s.notesAt.end() && it->first < b + len; ++it)
        n += static_cast<long>(it->second.size());
      // A better window throws away the starts gathered so far; the next line then adds this
      // start, as n now equals best.
      if (n > best) best = n, at.clear();
      if (n == best) at.push_back(b);
    }
    // One dense place: the first window of the most notes begins there, and every other such window lies
    // within the stretch it covers.
    bool one = !at.empty() && at[0] == num(a[2]) && at.back() < at[0] + len;
    // With single notes on beats 0 to 4, windows of 3 beats hold 3 notes from 0, 1 and 2, and 2 <
    // 0 + 3, so this is one place. Windows of 2 beats hold 2 notes from 0, 1, 2 and 3, and 3 is
    // not below 0 + 2, so the fact fails however the count is stated.
    if (best != inum(a[1]) || !one) {
      failure = "the densest hold " + std::to_string(best) + " from";
      for (float b : at) failure += " " + str(b);
    }
    return true;
  }
  // The length in beats is matched first and its seconds, when stated, come from tpb alone; no
  // position in the song enters.
  bool span() {
    if (!need(3)) return true;
    float d = num(a[1]) - num(a[0]);
    if (!matches(d, a[2]) || (a.size() > 3 && !matches(d * tpb, a[3])))
      failure = "it is " + str(d) + " beats, " + str(d * tpb) + " s";
    return true;
  }
  // Takes the difference of two hit times as secondsAt gives them, where span multiplies the
  // distance by tpb. Keep the two apart when changing either.
  bool steptime() {
    if (!need(3)) return true;
    float d = secondsAt(ctx.song, num(a[1])) - secondsAt(ctx.song, num(a[0]));
    if (!matches(d, a[2])) failure = "the hit times lie " + str(d) + " s apart";
    return true;
  }
  bool beatsec() {
    if (!need(2)) return true;
    if (!matches(num(a[0]) * tpb, a[1])) failure = "it lasts " + str(num(a[0]) * tpb) + " s";
    return true;
  }
  // Holds with nothing inside are passed over, so they do not pull the minimum down to 0. Holds
  // with 0, 2 and 5 notes inside give 2 holds, from 2 to 5, with 7 in all. A note inside two holds
  // is counted once for each.
  bool holdinside() {
    if (!need(4)) return true;
    long with = 0, lo = 1 << 30, hi = 0, total = 0;
    for (const auto& h : s.holds) {
      int n = s.inside(h);
      if (n == 0) continue;
      ++with;
      lo = std::min<long>(lo, n);
      hi = std::max<long>(hi, n);
      total += n;
    }
    // Without a single hold that counts, lo still has its starting value of 1 << 30; it becomes 0
    // so that it can be compared and printed.
    if (with == 0) lo = 0;
    if (with != inum(a[0]) || (a[1] != "-" && lo != inum(a[1])) || (a[2] != "-" && hi != inum(a[2])) ||
        total != inum(a[3]))
      failure = std::to_string(with) + " holds, " + std::to_string(lo) + " to " + std::to_string(hi) + ", " +
                std::to_string(total) + " in all";
    return true;
  }
  // Unlike holdinside, this counts empty holds too when the stated number is 0.
  bool holdswith() {
    if (!need(2)) return true;
    long n = std::count_if(s.holds.begin(), s.holds.end(), [&](const Hold& h) { return s.inside(h) == inum(a[0]); });
    if (n != inum(a[1])) failure = std::to_string(n) + " such holds";
    return true;
  }
  bool insideof() {
    if (!need(3)) return true;
    const Hold* h = s.hold(a[0], num(a[1]));
    if (!h)
      failure = "no such hold";
    else if (s.inside(*h) != inum(a[2]))
      failure = std::to_string(s.inside(*h)) + " notes inside";
    return true;
  }
  // Both comparisons are strict, so holds that merely touch do not overlap: for 4 to 8 and 8 to
  // 12, the test 8 < 8 fails.
  bool overlap() {
    if (!need(4)) return true;
    const Hold* x = s.hold(a[0], num(a[1]));
    const Hold* y = s.hold(a[2], num(a[3]));
    if (!x || !y)
      failure = "no such holds";
    else if (!(x->from < y->to && y->from < x->to))
      failure = "they do not overlap";
    return true;
  }
  // Each hold is compared with the one directly before it in s.holds and with no earlier one. A
  // hold from 4 to 8 on lane 1 followed by one that starts at 6.5 on lane 3 is a chain with 1.5
  // beats left.
  bool chains() {
    if (!need(3)) return true;
    long n = 0;
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 1; i < s.holds.size(); ++i) {
      const Hold& p = s.holds[i - 1];
      const Hold& h = s.holds[i];
      // The second hold must begin strictly after the first begins and strictly before it ends, so
      // two heads on one beat are no chain, nor is a head on the very beat where the earlier hold
      // ends.
      if (p.lane == h.lane || !(p.from < h.from && h.from < p.to)) continue;
      ++n;
      lo = std::min(lo, p.to - h.from);
      hi = std::max(hi, p.to - h.from);
    }
    // With "within" the stated numbers are bounds that the found ones must stay inside, with
    // slack; without it they must match the smallest and largest exactly as written.
    bool within = a.size() > 3 && a[3] == "within";
    bool edges = within ? lo >= num(a[1]) - kSame && hi <= num(a[2]) + kSame : matches(lo, a[1]) && matches(hi, a[2]);
    // With no chain found, lo and hi still hold their starting values, so the edges are left out
    // and the count alone decides.
    if (n != inum(a[0]) || (n > 0 && !edges))
      failure = std::to_string(n) + " chains, " + str(lo) + " to " + str(hi) + " before the end";
    return true;
  }
  // Works on call indices, not on beats: the end must be the entry right after its head. A call
  // between them breaks this even if it shares a beat with one of the two. The failure text first
  // gathers the beats and gets its opening words at the end.
  bool endnext() {
    for (const auto& b : a) {
      const Hold* h = s.hold("-", num(b));
      if (!h || h->end != h->head + 1) failure += (failure.empty() ? "" : ", ") + b;
    }
    if (!failure.empty()) failure = "not so for " + failure;
    return true;
  }
  // A hold counts only if it lies in the range as a whole; touching either limit is allowed.
  bool holdsbetween() {
    if (!need(3)) return true;
    long n = std::count_if(s.holds.begin(), s.holds.end(),
                           [&](const Hold& h) { return h.from >= num(a[0]) && h.to <= num(a[1]); });
    if (n != inum(a[2])) failure = std::to_string(n) + " holds lie there";
    return true;
  }
  // One tally of calls per beat serves both variants. The first wants an exact number of beats,
  // the second states a ceiling, so a set that stays below it passes.
  template <int V>  // 0 endshare, 1 beatmax
  bool endshare() {
    if (!need(1)) return true;
    std::map<float, long> at;
    for (const auto& c : calls) ++at[c.beat];
    long shared = 0, most = 0;
    std::set<float> ends;
    for (const auto& c : calls)
      if (c.kind == 'E') ends.insert(c.beat);
    for (auto& [b, n] : at) {
      most = std::max(most, n);
      // Beats are counted, not calls, and the other call may be of any kind: two ends on one beat
      // make that beat shared as well.
      shared += ends.count(b) && n >= 2;
    }
    long got = V == 0 ? shared : most;
    if (V == 0 ? got != inum(a[0]) : got > inum(a[0]))
      failure = V == 0 ? std::to_string(got) + " beats" : std::to_string(got) + " calls share a beat";
    return true;
  }
  // The stated beats and the found ones must be equal as sets, so with no arguments the fact says
  // that there is no such beat.
  bool endswith() {
    std::set<float> want, got;
    for (const auto& b : a) want.insert(num(b));
    for (const auto& h : s.holds) {
      auto it = s.notesAt.find(h.to);
      if (it == s.notesAt.end()) continue;
      // A note on the hold's own lane at its end does not count. Several notes or several ends on
      // one beat add that beat once, since got is a set.
      for (size_t i : it->second)
        if (calls[i].lane != h.lane) got.insert(h.to);
    }
    if (want != got) {
      failure = "ends share their beats with notes at";
      for (float b : got) failure += " " + str(b);
    }
    return true;
  }
  // A set with several matching calls reports the last of them, as each match replaces the text
  // before it.
  bool absent() {
    if (!need(3)) return true;
    for (const auto& c : calls)
      if (kindIs(a[0], c.kind) && laneIs(a[1], c.lane) && c.beat == num(a[2])) failure = "there is " + describe(c);
    return true;
  }
  // Tests whether the other set's calls appear here in order, with whatever stands between them
  // taken as added.
  bool adds() {
    if (!need(7)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    size_t j = 0;
    std::vector<const Call*> added;
    // j points at the next call of the other set still to be found. For A, B there and A, X, B
    // here, A and B move j to 2 and X is added. Taking the earliest match costs nothing later, so
    // one pass is enough to decide whether the order holds.
    for (const auto& c : calls) {
      if (j < o->size() && sameCall(c, (*o)[j]))
        ++j;
      else
        added.push_back(&c);
    }
    // Built from the other set, since the added taps are placed against its note beats, not
    // against those of this set.
    Shape t(*o);
    long onBeats = 0, lanes[5] = {};
    bool taps = true;
    for (const Call* c : added) {
      onBeats += t.notesAt.count(c->beat) > 0;
      ++lanes[c->lane];
      taps = taps && c->kind == 'N';
    }
    // If j stopped short, some call of the other set was not found in order, and the list of added
    // calls means little; the message then names that call, counted from 1, in place of the
    // counts.
    bool ok = j == o->size() && taps && static_cast<long>(added.size()) == inum(a[1]) && onBeats == inum(a[2]);
    // Slot l of lanes answers to argument 2 + l, so lanes 1 to 4 read a[3] to a[6]; slot 0 exists
    // only so that a lane can serve as its own index.
    for (int l = 1; l <= 4; ++l) ok = ok && (a[2 + l] == "-" || lanes[l] == inum(a[2 + l]));
    if (!ok)
      failure = j < o->size()
                    ? "the other set's call " + std::to_string(j + 1) + " is not here in order"
                    : std::to_string(added.size()) + " calls added (" + (taps ? "taps" : "not all taps") + "), " +
                          std::to_string(onBeats) + " on its note beats, lanes " + std::to_string(lanes[1]) + " " +
                          std::to_string(lanes[2]) + " " + std::to_string(lanes[3]) + " " + std::to_string(lanes[4]);
    return true;
  }
  // The measures listed are exceptions in the strict sense: they must differ, just as all the
  // others must agree.
  bool samegrid() {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    auto list = measuresOf(a, 1);
    std::set<int> except(list.begin(), list.end()), all;
    for (auto& [m, b] : s.byMeasure) all.insert(m);
    for (auto& [m, b] : t.byMeasure) all.insert(m);
    for (int m : all) {
      bool same = s.rowsOf(m) == t.rowsOf(m);
      // Equal row counts on an excepted measure and unequal ones on any other are the two failing
      // cases, which this one comparison covers. Measures that neither set uses are not visited,
      // even when listed.
      if (same == (except.count(m) > 0))
        failure +=
            (failure.empty() ? "measure" : ",") + (" " + std::to_string(m)) + (same ? " has the same" : " differs");
    }
    return true;
  }
  // Asks only whether the two sets pair up with this one replacement given, and passes on the
  // error of the pairing if they do not. The other facts on the same set read these lines again in
  // keeps().
  bool replaces() {
    if (!need(6)) return true;
    const auto* o = other(a[0]);
    if (o) failure = pairUp(calls, *o, {&f}).error;
    return true;
  }
  // All six variants rest on one pairing of the two sets and read different parts of it. Their
  // counts therefore depend on the "replaces" facts stated beside them, not on their own line
  // alone.
  template <int V>  // 0 keeps, 1 unpaired, 2 extras, 3 extrasin, 4 extrasinside, 5 extrasonnotes
  bool keeps() {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    std::vector<const FactLine*> repl;
    // Gathers the replacements stated for the same set name. A line with another number of
    // arguments is passed over here, so that the pairing gets complete ones.
    for (const auto& g : ctx.factSet.facts)
      if (g.key == "replaces" && g.args.size() == 6 && g.args[0] == a[0]) repl.push_back(&g);
    Pairs p = pairUp(calls, *o, repl);
    // No count can be trusted to mean anything without a pairing, so its error ends the fact
    // before any variant is looked at.
    if (!p.error.empty()) return failure = p.error, true;
    Shape t(*o);
    if (V == 0) {
      if (p.common != inum(a[1]) || !p.inOrder)
        failure = std::to_string(p.common) + " calls in both" + (p.inOrder ? "" : ", not in the same order");
    } else if (V == 1) {
      long n = std::count(p.usedThere.begin(), p.usedThere.end(), false);
      if (n != inum(a[1])) failure = std::to_string(n) + " calls there have none here";
    } else {
      long n[3] = {}, inRange = 0, inside = 0, onNotes = 0;
      std::vector<std::pair<float, float>> ranges;
      for (size_t i = 2; i < a.size(); ++i) ranges.push_back(rangeOf(a[i]));
      for (size_t i = 0; i < calls.size(); ++i) {
        // A partner of 0 or more means that the call has its counterpart; what remains is an
        // extra.
        if (p.partner[i] >= 0) continue;
        const Call& c = calls[i];
        ++n[c.kind == 'N' ? 0 : c.kind == 'B' ? 1 : 2];
        // Extra heads and ends go into the tally by kind above and stop here; the three counts
        // below are of taps.
        if (c.kind != 'N') continue;
        inRange +=
            std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return c.beat >= r.first && c.beat <= r.second; });
        // Whether a tap lies inside a hold is asked of this set, whether its beat has a note is
        // asked of the other set, so s and t must not be swapped.
        inside += insideAny(s, c);
        onNotes += t.notesAt.count(c.beat) > 0;
      }
      long got = V == 3 ? inRange : V == 4 ? inside : onNotes;
      if (V == 2) {
        if (!need(4)) return true;
        if (n[0] != inum(a[1]) || n[1] != inum(a[2]) || n[2] != inum(a[3]))
          failure =
              std::to_string(n[0]) + " taps, " + std::to_string(n[1]) + " heads, " + std::to_string(n[2]) + " ends";
      } else if (got != inum(a[1])) {
        failure = std::to_string(got) + " such taps";
      }
    }
    return true;
  }
  // The class of each measure is worked out once for all variants, along with the moves between
  // lanes, and each variant then checks its own part.
  template <int V>  // 0 measureclasses, 1 measuresof, 2 measurelanes
  bool measureclasses() {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    // Each measure with calls in either set: the same calls ("same"), the same kinds and beats in the same
    // order with some lane changed ("lanes"), every call of the other set and more ("adds"), or else "other".
    std::map<int, std::vector<const Call*>> here, there;
    for (const auto& c : calls) here[measureOf(c.beat)].push_back(&c);
    for (const auto& c : *o) there[measureOf(c.beat)].push_back(&c);
    std::set<int> all;
    for (auto& [m, v] : here) all.insert(m);
    for (auto& [m, v] : there) all.insert(m);
    std::map<int, std::string> cls;
    std::map<std::string, long> moves;
    for (int m : all) {
      // Indexing makes an empty list for a measure that one set does not use, which is what the
      // comparison needs. References into a map stay valid while more entries are added.
      const auto& x = here[m];
      const auto& y = there[m];
      // Starts from equal sizes, so the loop may index both lists. It stops at the first
      // difference in kind or beat, while a difference in lane is noted and the loop goes on.
      bool shape = x.size() == y.size(), lanes = shape;
      for (size_t i = 0; shape && i < x.size(); ++i) {
        shape = x[i]->kind == y[i]->kind && x[i]->beat == y[i]->beat;
        lanes = lanes && x[i]->lane == y[i]->lane;
      }
      if (shape && lanes) {
        cls[m] = "same";
      } else if (shape) {
        cls[m] = "lanes";
      } else {
        // A multiset ignores order and lets each call here answer for one call there, so a call
        // that stands twice there must stand twice here. With A there and A, B here the measure is
        // "adds"; with A, C there it is "other" because C is not found.
        std::multiset<std::tuple<char, int, float>> mine;
        for (const Call* c : x) mine.insert({c->kind, c->lane, c->beat});
        // More calls than there are required, so the same calls in another order come out as
        // "other". A measure empty there is "adds", one empty here is "other".
        bool all2 = x.size() > y.size();
        for (const Call* c : y) {
          auto it = mine.find({c->kind, c->lane, c->beat});
          if (it == mine.end()) {
            all2 = false;
            break;
          }
          mine.erase(it);
        }
        cls[m] = all2 ? "adds" : "other";
      }
      // The key is the lane there followed by the lane here, so a call moved from lane 2 to lane 3
      // counts under "23". Measures of a different shape are left out because their calls have no
      // counterpart by position.
      if (shape)
        for (size_t i = 0; i < x.size(); ++i)
          if (x[i]->lane != y[i]->lane) ++moves[std::to_string(y[i]->lane) + std::to_string(x[i]->lane)];
    }
    if (V == 0) {
      std::map<std::string, long> got, want;
      for (auto& [m, c] : cls) ++got[c];
      for (size_t i = 1; i < a.size(); ++i)
        want[a[i].substr(0, a[i].find(':'))] = inum(a[i].substr(a[i].find(':') + 1));
      // Only the classes named are checked. A named class that does not occur is created with 0 by
      // the indexing, so "other:0" can be stated.
      for (auto& [c, n] : want)
        if (got[c] != n) failure += (failure.empty() ? "" : ", ") + std::to_string(got[c]) + " measures " + c;
    } else if (V == 1) {
      if (!need(3)) return true;
      auto list = measuresOf(a, 2);
      std::set<int> want(list.begin(), list.end()), got;
      for (auto& [m, c] : cls)
        if (c == a[1]) got.insert(m);
      if (want != got) {
        failure = "these measures are so:";
        for (int m : got) failure += " " + std::to_string(m);
      }
    } else {
      std::map<std::string, long> want;
      for (size_t i = 1; i < a.size(); ++i)
        want[a[i].substr(0, a[i].find(':'))] = inum(a[i].substr(a[i].find(':') + 1));
      // Here the maps are compared whole, so a move left out of the items fails.
      if (want != moves) {
        failure = "the lanes move";
        for (auto& [mv, n] : moves) failure += " " + mv + ":" + std::to_string(n);
      }
    }
    return true;
  }
  // Both variants count notes by measure and leave out hold ends; the first compares a total over
  // all listed measures, the second judges each measure by itself.
  template <int V>  // 0 notebeatsin, 1 morenotes
  bool notebeatsin() {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    if (V == 0) {
      if (!need(3)) return true;
      auto list = measuresOf(a, 2);
      std::set<int> in(list.begin(), list.end());
      long n = 0;
      // The note there may lie on any lane, and each note of a chord here counts.
      for (const auto& c : calls) n += c.kind != 'E' && in.count(measureOf(c.beat)) && t.notesAt.count(c.beat);
      if (n != inum(a[1])) failure = std::to_string(n) + " such notes";
    } else {
      for (int m : measuresOf(a, 1)) {
        long x = 0, y = 0;
        for (const auto& c : calls) x += c.kind != 'E' && measureOf(c.beat) == m;
        for (const auto& c : *o) y += c.kind != 'E' && measureOf(c.beat) == m;
        // An equal number is not more, so it fails.
        if (x <= y) failure += (failure.empty() ? "not so in measure" : ",") + (" " + std::to_string(m));
      }
    }
    return true;
  }
  // Notes are reduced to lane and beat, so a tap here and a head there on the same spot are
  // shared. For the heads variant both sides are narrowed to heads first, and then such a pair no
  // longer counts.
  template <int V>  // 0 sharednotes, 1 lostnotes, 2 addednotes, 3 sharedheads
  bool sharednotes() {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    std::set<std::pair<int, float>> mine, theirs;
    for (const auto& c : calls)
      if (c.kind != 'E' && (V != 3 || c.kind == 'B')) mine.insert({c.lane, c.beat});
    for (const auto& c : *o)
      if (c.kind != 'E' && (V != 3 || c.kind == 'B')) theirs.insert({c.lane, c.beat});
    long shared = 0, lost = 0, unused = 0, moved = 0, added = 0;
    for (auto& p : mine) shared += theirs.count(p), added += !theirs.count(p);
    // A lost note is moved if some note here stands on its beat, and unused otherwise, so the two
    // add up to the lost ones. If lane 2 on beat 8 is lost and lane 4 has a note on beat 8 here,
    // it is moved, even if that other note was there in both sets.
    for (auto& p : theirs)
      if (!mine.count(p)) ++lost, (s.notesAt.count(p.second) ? moved : unused)++;
    if (V == 0 || V == 3) {
      if (shared != inum(a[1])) failure = std::to_string(shared) + " notes on the same lane and beat";
    } else if (V == 2) {
      if (added != inum(a[1])) failure = std::to_string(added) + " notes added";
    } else {
      if (!need(4)) return true;
      if (lost != inum(a[1]) || unused != inum(a[2]) || moved != inum(a[3]))
        failure = std::to_string(lost) + " lost, " + std::to_string(unused) + " at beats left unused, " +
                  std::to_string(moved) + " on another lane";
    }
    return true;
  }
  // A hold belongs to the measure of its head, wherever it ends.
  bool laneholdsin() {
    if (!need(3)) return true;
    auto list = measuresOf(a, 2);
    std::set<int> in(list.begin(), list.end());
    long n = std::count_if(s.holds.begin(), s.holds.end(),
                           [&](const Hold& h) { return h.lane == inum(a[0]) && in.count(measureOf(h.from)); });
    if (n != inum(a[1])) failure = std::to_string(n) + " such holds";
    return true;
  }
  // Compares beats alone: a chord here may lie on other lanes or have more notes than the one
  // there. Chord beats of the other set that are missing here fail as well as new ones that are
  // not stated.
  bool chordsof() {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    std::set<float> want, got;
    for (auto& [b, idx] : t.notesAt)
      if (idx.size() >= 2) want.insert(b);
    for (size_t i = 1; i < a.size(); ++i) want.insert(num(a[i]));
    for (auto& [b, idx] : s.notesAt)
      if (idx.size() >= 2) got.insert(b);
    if (want != got) {
      failure = "the chords lie at";
      for (float b : got) failure += " " + str(b);
    }
    return true;
  }
  bool sameas() {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    // The sizes are compared first because equal() with one end given would read past the end of a
    // shorter second list.
    bool same = o->size() == calls.size() && std::equal(calls.begin(), calls.end(), o->begin(),
                                                        [](const Call& x, const Call& y) { return sameCall(x, y); });
    if (!same) failure = "the calls differ";
    return true;
  }
  // The first variant compares by index, so one call put in front shifts all the rest: X, A, B
  // against A, B gives 0, while the second variant finds A and B and gives 2.
  template <int V>  // 0 samepos, 1 samecalls
  bool samepos() {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    long n = 0;
    if (V == 0) {
      for (size_t i = 0; i < std::min(calls.size(), o->size()); ++i) n += sameCall(calls[i], (*o)[i]);
    } else {
      std::set<std::tuple<char, int, float>> there;
      for (const auto& c : *o) there.insert({c.kind, c.lane, c.beat});
      for (const auto& c : calls) n += there.count({c.kind, c.lane, c.beat}) > 0;
    }
    if (n != inum(a[1])) failure = std::to_string(n) + " such calls";
    return true;
  }
  // Both variants compare hit times in seconds, not beats, so sets with different tempos can be
  // set against each other.
  template <int V>  // 0 neartime, 1 shiftmax
  bool neartime() {
    if (!need(4)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    // A name with a slash belongs to another class, whose own timing must turn its beats into
    // seconds; a plain name shares this song's timing.
    auto cls = a[0].substr(0, a[0].find('/'));
    auto song = ctx.otherSongs.find(cls);
    const ChartChecker::Song& os = a[0].find('/') == std::string::npos ? ctx.song
                                   : song == ctx.otherSongs.end()      ? ctx.song
                                                                       : song->second;
    // Leaves before any time is computed, because this song's timing, which os falls back to,
    // would give wrong hit times for the other class.
    if (a[0].find('/') != std::string::npos && song == ctx.otherSongs.end())
      return failure = "no timing for " + cls, true;
    std::vector<std::pair<float, int>> mine, theirs;
    for (const auto& c : calls)
      if (c.kind != 'E') mine.push_back({secondsAt(ctx.song, c.beat), c.lane});
    for (const auto& c : *o)
      if (c.kind != 'E') theirs.push_back({secondsAt(os, c.beat), c.lane});
    // Needed for the binary search below; the notes of this set are walked one by one and may stay
    // as they are.
    std::sort(theirs.begin(), theirs.end());
    float tol = num(a[1]);
    if (V == 0) {
      if (!need(4)) return true;
      long n = 0, lane = 0;
      for (auto [t, l] : mine) {
        bool near = false, same = false;
        // Pairs sort by time and then by lane, so lane 0 puts the search before any note at
        // exactly t - tol on lanes 1 to 4. Both limits therefore belong to the reach. All notes in
        // it are looked at, as the nearest need not be the one on the same lane.
        for (auto it = std::lower_bound(theirs.begin(), theirs.end(), std::make_pair(t - tol, 0));
             it != theirs.end() && it->first <= t + tol; ++it)
          near = true, same = same || it->second == l;
        // Each note here adds at most one to each count, however many notes there are close to it.
        n += near;
        lane += same;
      }
      if (n != inum(a[2]) || lane != inum(a[3]))
        failure = std::to_string(n) + " notes, " + std::to_string(lane) + " of them on the same lane";
    } else {
      // For every note here the shifts that bring it near one there, joined; then the shift most of them share.
      float range = num(a[2]);
      // Starts and ends of the stretches of shift in which a note here is near one there, +1 and
      // -1, for the sweep below.
      std::vector<std::pair<double, int>> events;
      for (auto [t, l] : mine) {
        std::vector<std::pair<double, double>> iv;
        for (auto [u, m] : theirs) {
          // A shift is added to the time here: t = 10 and u = 10.1 with a tolerance of 0.05 are
          // near for shifts from 0.05 to 0.15.
          double lo = u - t - tol, hi = u - t + tol;
          // Stretches wholly beyond the allowed range are dropped; the others are cut to it, so no
          // shift outside it can win.
          if (hi < -range || lo > range) continue;
          iv.push_back({std::max<double>(lo, -range), std::min<double>(hi, range)});
        }
        // Overlapping stretches of one note must be joined, or it would count once for each
        // neighbour. A second note at 10.15 gives 0.10 to 0.20, which joins with 0.05 to 0.15 into
        // 0.05 to 0.20. Sorting by start lets one pass do it.
        std::sort(iv.begin(), iv.end());
        for (size_t i = 0; i < iv.size();) {
          double lo = iv[i].first, hi = iv[i].second;
          size_t j = i + 1;
          while (j < iv.size() && iv[j].first <= hi) hi = std::max(hi, iv[j++].second);
          events.push_back({lo, 1});
          events.push_back({hi, -1});
          i = j;
        }
      }
      // At an equal shift the starts come before the ends, so stretches that merely touch count as
      // shared at that point.
      std::sort(events.begin(), events.end(),
                [](auto x, auto y) { return x.first < y.first || (x.first == y.first && x.second > y.second); });
      long cur = 0, most = 0;
      double at = 0;
      // The running sum is the number of notes near at the current shift. It can rise only at a
      // start, so testing the starts is enough to find the peak, and the first shift that reaches
      // it is kept for the message.
      for (auto [x, d] : events) {
        cur += d;
        if (cur > most) most = cur, at = x;
      }
      // The stated number is a ceiling, so fewer notes pass.
      if (most > inum(a[3])) failure = std::to_string(most) + " notes come near at a shift of " + str(at) + " s";
    }
    return true;
  }
};

// Turns a method into a plain function for the table. The method is a template argument, so each
// row gets its own function and no lookup by name is needed. The bool returned is dropped, since
// the failure text carries the result.
template <bool (ShapeFact::*M)()>
void shape(const FactLine& f, Scope& scope, std::string& failure) {
  // Braces fill the fields in the order they are declared. The temporary fact lasts for this one
  // call, so nothing computed for one fact is carried over to the next.
  ShapeFact fact{f, f.key, f.args, failure, scope, scope.calls, Shape(scope.calls), 60.0f / scope.song.bpm};
  (fact.*M)();
}

// Each row ties a fact's name to its arguments, its meaning and its check. Where several names
// share a method, the number in angle brackets picks the variant and must agree with the list
// beside that method: "over" is longest<1>, "stretch" is longest<2>. A new fact needs a method of
// ShapeFact and a row here.
const Kind kKinds[] = {
    {"gridin", "<n>[+<n>] <measures>", "exactly these measures fit that row count (or one of those) best",
     shape<&ShapeFact::gridin>},
    {"gridhas", "<n>[+<n>] <measures>", "these measures (and perhaps others) fit that row count best",
     shape<&ShapeFact::gridhas>},
    {"lastcallleft", "<s>", "the song's length left after the last call", shape<&ShapeFact::lastcallleft>},
    {"gridcalls", "<n>[+<n>]:<calls>...", "calls in the measures that fit that row count best",
     shape<&ShapeFact::gridcalls>},
    {"callsover", "<measures> <calls> [<notes> <heads>]", "calls (notes, hold heads) in those measures",
     shape<&ShapeFact::callsover>},
    {"lanesat", "<beat> <lanes> [<kinds>]",
     "the notes of that beat lie on exactly these lanes (\"14\"; \"-\": two notes or more, any lanes), kinds in lane "
     "order (\"BN\": a head on the lower lane, a tap on the higher)",
     shape<&ShapeFact::lanesat>},
    {"chordspan", "<n> <from>-<to>", "chords within from..to", shape<&ShapeFact::chordspan>},
    {"chordalt", "<from>-<to> <lanes> <lanes> [all]",
     "the chords there mostly alternate between these two: more than half of the steps from one chord to the next go "
     "from one to the other (\"all\": every step does)",
     shape<&ShapeFact::chordalt>},
    {"chordpairs", "<lanes>:<n>...", "chords by their lanes; every chord is in one item",
     shape<&ShapeFact::chordpairs<0>>},
    {"chordkinds", "<kinds>:<n>...", "chords by their kinds, sorted (\"BN\", \"NN\", \"BB\", \"BNN\")",
     shape<&ShapeFact::chordpairs<1>>},
    {"minstep", "<beats> [<n>]", "the smallest step between successive note beats (n times)",
     shape<&ShapeFact::minstep>},
    {"minstepafter", "<beat> <beats>", "no step from a note beat there or later is shorter",
     shape<&ShapeFact::minstepafter>},
    {"commonsteps", "<beats>:<n>...",
     "the commonest steps, in order, with their counts (steps are compared at four decimals: \"0.8\" is 0.8000)",
     shape<&ShapeFact::commonsteps>},
    {"longest", "<mode> <from>-<to>...", "the longest stretches, longest first; every other one is shorter",
     shape<&ShapeFact::longest<0>>},
    {"over", "<mode> <beats> <n>", "stretches longer than that", shape<&ShapeFact::longest<1>>},
    {"stretch", "<mode> <from> <to>", "one stretch of that mode", shape<&ShapeFact::longest<2>>},
    {"window", "<beats> <n> <from>",
     "the densest windows of that many beats ([b, b + beats) from a note beat b) hold n notes; the first begins there, "
     "the others within it",
     shape<&ShapeFact::window>},
    {"span", "<from> <to> <beats> [<s>]", "beats (and seconds) from..to", shape<&ShapeFact::span>},
    {"steptime", "<from> <to> <s>", "seconds between the hit times of those two beats", shape<&ShapeFact::steptime>},
    {"beatsec", "<beats> <s>", "seconds of that many beats", shape<&ShapeFact::beatsec>},
    {"holdinside", "<with> <min> <max> <total>",
     "holds with notes of other lanes inside (head < beat < end), the fewest and most inside one of them, all of them "
     "summed (\"-\": open)",
     shape<&ShapeFact::holdinside>},
    {"holdswith", "<n> <count>", "holds with exactly n notes of other lanes inside", shape<&ShapeFact::holdswith>},
    {"insideof", "<lane> <head> <n>", "notes of other lanes inside that hold", shape<&ShapeFact::insideof>},
    {"overlap", "<lane> <head> <lane> <head>", "these two holds are in progress together", shape<&ShapeFact::overlap>},
    {"chains", "<n> <min> <max> [within]",
     "holds that begin on another lane while the hold begun before them is in progress, and by how much before its end "
     "(fewest, most; with \"within\", all between them)",
     shape<&ShapeFact::chains>},
    {"endnext", "<head>...", "the hold of that head ends in the next call", shape<&ShapeFact::endnext>},
    {"holdsbetween", "<from> <to> <n>", "holds from..to, head and end", shape<&ShapeFact::holdsbetween>},
    {"endshare", "<n>", "beats where a hold end shares its beat with another call; at most n calls on one beat",
     shape<&ShapeFact::endshare<0>>},
    {"beatmax", "<n>", "beats where a hold end shares its beat with another call; at most n calls on one beat",
     shape<&ShapeFact::endshare<1>>},
    {"endswith", "<beat>...", "exactly these beats hold a hold's end and a note of another lane",
     shape<&ShapeFact::endswith>},
    {"absent", "<kind> <lane> <beat>", "no such call", shape<&ShapeFact::absent>},
    {"adds", "<set> <n> <onbeats> <l1> <l2> <l3> <l4>",
     "the other set's calls in order, and n taps more: of them on beats where the other set has a note, and per lane "
     "(\"-\": open)",
     shape<&ShapeFact::adds>},
    {"samegrid", "<set> [<measures>]", "every measure fits the same row count best in both, but these",
     shape<&ShapeFact::samegrid>},
    {"replaces", "<set> <kind> <lane> <beat> <lane> <beat>", "a call there stands here on that lane and beat",
     shape<&ShapeFact::replaces>},
    {"keeps", "<set> <n>", "calls of both (same kind, lane and beat), in the same order in both",
     shape<&ShapeFact::keeps<0>>},
    {"unpaired", "<set> <n>", "calls there with no call here, the replaced ones apart", shape<&ShapeFact::keeps<1>>},
    {"extras", "<set> <taps> <heads> <ends>", "calls here with none there, the replacements apart",
     shape<&ShapeFact::keeps<2>>},
    {"extrasin", "<set> <n> <from>-<to>...", "of the extra taps, within these stretches", shape<&ShapeFact::keeps<3>>},
    {"extrasinside", "<set> <n>", "extra taps inside holds of other lanes; on beats where the other set has a note",
     shape<&ShapeFact::keeps<4>>},
    {"extrasonnotes", "<set> <n>", "extra taps inside holds of other lanes; on beats where the other set has a note",
     shape<&ShapeFact::keeps<5>>},
    {"measureclasses", "<set> <class>:<n>...",
     "measures with calls in either set, by how this set's calls there stand to the other's: \"same\" calls, the same "
     "kinds and beats with \"lanes\" changed, every call of the other and more (\"adds\"), \"other\"",
     shape<&ShapeFact::measureclasses<0>>},
    {"measuresof", "<set> <class> <measures>", "exactly these measures are of that class",
     shape<&ShapeFact::measureclasses<1>>},
    {"measurelanes", "<set> <from><to>:<n>...",
     "in the measures of the same kinds and beats, calls moved from one lane to another, every move listed",
     shape<&ShapeFact::measureclasses<2>>},
    {"notebeatsin", "<set> <n> <measures>", "notes here in those measures on beats where the other has a note",
     shape<&ShapeFact::notebeatsin<0>>},
    {"morenotes", "<set> <measures>", "each of those measures holds more notes here than there",
     shape<&ShapeFact::notebeatsin<1>>},
    {"sharednotes", "<set> <n>", "notes (heads) of the same lane and beat in both", shape<&ShapeFact::sharednotes<0>>},
    {"lostnotes", "<set> <n> <unused> <moved>",
     "notes there with none of that lane and beat here: of them on beats with no note here, on beats with a note of "
     "another lane here",
     shape<&ShapeFact::sharednotes<1>>},
    {"addednotes", "<set> <n>", "notes here with none of that lane and beat there", shape<&ShapeFact::sharednotes<2>>},
    {"sharedheads", "<set> <n>", "notes (heads) of the same lane and beat in both", shape<&ShapeFact::sharednotes<3>>},
    {"laneholdsin", "<lane> <n> <measures>", "holds of that lane begun in those measures",
     shape<&ShapeFact::laneholdsin>},
    {"chordsof", "<set> [<beat>...]", "the chords lie on the other's chord beats and these",
     shape<&ShapeFact::chordsof>},
    {"sameas", "<set>", "the very same calls, entry for entry", shape<&ShapeFact::sameas>},
    {"samepos", "<set> <n>",
     "calls that equal the other set's call at the same position; calls equal to any call of the other set",
     shape<&ShapeFact::samepos<0>>},
    {"samecalls", "<set> <n>",
     "calls that equal the other set's call at the same position; calls equal to any call of the other set",
     shape<&ShapeFact::samepos<1>>},
    {"neartime", "<set> <s> <n> <samelane>",
     "notes within s seconds of a note of the other set (of them, with one on the same lane)",
     shape<&ShapeFact::neartime<0>>},
    {"shiftmax", "<set> <s> <range> <n>",
     "shifted against the other set by up to range seconds either way, at most n notes come within s seconds of one of "
     "its notes",
     shape<&ShapeFact::neartime<1>>},
};

}  // namespace

// The span points at the static table, so it stays valid for the whole run and the caller need not
// copy it.
std::span<const Kind> shapeKinds() { return kKinds; }

}  // namespace facts
