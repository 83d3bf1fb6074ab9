// How the notes (taps and hold heads) and measures of a set stand against another set it names. Two beats at
// most 0.24 apart are near, more than 0.25 apart far; a note whose distance lies between fails the fact. Beats
// compare as their seven digits allow (to 1e-4 of a beat). The counterpart of a note of the other set is the call
// it pairs with call for call (as "callfor" pairs them, with the dropped and extra facts of this set); a dropped
// note takes an extra tap within 0.25 beat, each extra going to one note, the nearest pair first.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "chartkit/ChartGrid.h"
#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/Pairing.h"

namespace facts {
namespace {

using Pairs = std::vector<std::pair<size_t, size_t>>;

// Beats carry seven digits: a distance that close to a limit counts as on it.
constexpr double kSlack = 1e-4;
constexpr double kNear = 0.24 + kSlack, kFar = 0.25 + kSlack;

double gap(const Call& x, const Call& y) { return std::fabs(static_cast<double>(x.beat) - y.beat); }
bool isNote(const Call& c) { return c.kind != 'E'; }

// A stated count (from 0), or -1 for "-" where the count may stay open; -2 when unreadable.
long countOf(const std::string& s, bool open) {
  if (open && s == "-") return -1;
  auto v = eng::num::parseInt(s);
  return v && *v >= 0 ? *v : -2;
}

// What each note of the other set has here: the call it pairs with, or for a dropped note the extra tap given to
// it (-1: none).
struct Counterparts {
  std::vector<long> of;
  std::vector<bool> byExtra;
};

Counterparts counterparts(const std::vector<Call>& calls, const std::vector<Call>& other, const Pairs& pairs) {
  Counterparts c{std::vector<long>(other.size(), -1), std::vector<bool>(other.size(), false)};
  std::vector<bool> paired(calls.size(), false);
  for (auto [x, y] : pairs) {
    c.of[y] = static_cast<long>(x);
    paired[x] = true;
  }
  // Every extra tap within reach of a dropped note, the nearest pairs served first.
  std::vector<std::tuple<double, size_t, size_t>> reach;  // distance, note there, tap here
  for (size_t y = 0; y < other.size(); ++y) {
    if (c.of[y] >= 0 || !isNote(other[y])) continue;
    for (size_t x = 0; x < calls.size(); ++x)
      if (!paired[x] && calls[x].kind == 'N' && gap(calls[x], other[y]) <= kFar)
        reach.push_back({gap(calls[x], other[y]), y, x});
  }
  std::sort(reach.begin(), reach.end());
  std::vector<bool> given(calls.size(), false);
  for (auto [d, y, x] : reach)
    if (c.of[y] < 0 && !given[x]) {
      c.of[y] = static_cast<long>(x);
      c.byExtra[y] = given[x] = true;
    }
  return c;
}

// The smallest row count that holds every beat of a measure, 0 when none does.
int rowsOf(int m, const std::vector<const Call*>& cs) {
  std::vector<float> beats;
  for (const Call* c : cs) beats.push_back(c->beat);
  return chartgrid::rowCountOf(m, beats);
}

void notesBy(const std::vector<std::string>& a, const Calls& calls, const Calls& other, const Pairs&,
             std::string& fail) {
  std::map<float, std::set<int>> lanesAt;  // the other set's note beats and their lanes
  for (const auto& c : other)
    if (isNote(c)) lanesAt[c.beat].insert(c.lane);
  long same = 0, otherLane = 0, nearBy = 0, far = 0;
  std::string between;
  for (const auto& c : calls) {
    if (!isNote(c)) continue;
    auto at = lanesAt.find(c.beat);
    if (at != lanesAt.end()) {
      ++(at->second.count(c.lane) ? same : otherLane);
      continue;
    }
    double d = 1e9;
    auto up = lanesAt.lower_bound(c.beat);
    if (up != lanesAt.end()) d = up->first - static_cast<double>(c.beat);
    if (up != lanesAt.begin()) d = std::min(d, c.beat - static_cast<double>(std::prev(up)->first));
    if (d <= kNear)
      ++nearBy;
    else if (d > kFar)
      ++far;
    else if (between.empty())
      between = ", line " + std::to_string(c.line) + " lies " + str(d) + " beats from the nearest";
  }
  bool ok = between.empty();
  const long got[] = {same, otherLane, nearBy, far};
  for (size_t i = 0; i < 4; ++i) ok = ok && got[i] == countOf(a[i + 1], false);
  if (!ok)
    fail = "the notes fall " + std::to_string(same) + " same, " + std::to_string(otherLane) + " on another lane, " +
           std::to_string(nearBy) + " near, " + std::to_string(far) + " far" + between;
}

void noCounterpart(const std::vector<std::string>& a, const std::vector<Call>& calls, const std::vector<Call>& other,
                   const Pairs& pairs, std::string& fail) {
  auto c = counterparts(calls, other, pairs);
  long total = 0, lane[5] = {0, 0, 0, 0, 0};
  for (size_t y = 0; y < other.size(); ++y)
    if (isNote(other[y]) && c.of[y] < 0) ++total, ++lane[other[y].lane];
  bool ok = total == countOf(a[1], false);
  for (int l = 1; l <= 4; ++l) {
    long want = countOf(a[static_cast<size_t>(l) + 1], true);
    ok = ok && (want == -1 || want == lane[l]);
  }
  if (!ok)
    fail = std::to_string(total) + " notes there have no counterpart, lanes " + std::to_string(lane[1]) + " " +
           std::to_string(lane[2]) + " " + std::to_string(lane[3]) + " " + std::to_string(lane[4]);
}

void laneFate(const std::vector<std::string>& a, const std::vector<Call>& calls, const std::vector<Call>& other,
              const Pairs& pairs, std::string& fail) {
  auto c = counterparts(calls, other, pairs);
  int lane = static_cast<int>(countOf(a[1], false));
  long sameBeat = 0, nearBy = 0, leftOut = 0;
  std::string farther;
  for (size_t y = 0; y < other.size(); ++y) {
    if (!isNote(other[y]) || other[y].lane != lane) continue;
    if (c.of[y] < 0) {
      ++leftOut;
      continue;
    }
    const Call& x = calls[static_cast<size_t>(c.of[y])];
    double d = gap(x, other[y]);
    if (d > kNear) {
      if (farther.empty())
        farther =
            ", its note on line " + std::to_string(other[y].line) + " has its counterpart " + str(d) + " beats away";
    } else if (x.beat != other[y].beat) {
      ++nearBy;
    } else if (x.lane != lane) {
      ++sameBeat;
    }
  }
  bool ok = farther.empty() && sameBeat == countOf(a[2], false) && nearBy == countOf(a[3], false) &&
            leftOut == countOf(a[4], false);
  if (!ok)
    fail = "lane " + std::to_string(lane) + ": " + std::to_string(sameBeat) + " on the same beat, " +
           std::to_string(nearBy) + " near, " + std::to_string(leftOut) + " left out" + farther;
}

void measuresBy(const std::vector<std::string>& a, const Calls& calls, const Calls& other, const Pairs&,
                std::string& fail) {
  std::map<int, std::vector<const Call*>> here, there;
  int last = -1;
  for (const auto& c : calls) here[chartgrid::measureOf(c.beat)].push_back(&c);
  for (const auto& c : other) there[chartgrid::measureOf(c.beat)].push_back(&c);
  if (!here.empty()) last = here.rbegin()->first;
  if (!there.empty()) last = std::max(last, there.rbegin()->first);
  long identical = 0, lanes = 0, leftOut = 0, differ = 0, coarser = 0;
  const std::vector<const Call*> none;
  for (int m = 0; m <= last; ++m) {
    const auto& x = here.count(m) ? here[m] : none;
    const auto& y = there.count(m) ? there[m] : none;
    auto alike = [&](bool byLane) {
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (x[i]->kind != y[i]->kind || x[i]->beat != y[i]->beat || (byLane && x[i]->lane != y[i]->lane)) return false;
      return true;
    };
    if (alike(true)) {
      ++identical;
      continue;
    }
    if (alike(false)) {
      ++lanes;
      continue;
    }
    std::multiset<float> beats;
    for (const Call* c : y) beats.insert(c->beat);
    bool among = std::all_of(x.begin(), x.end(), [&](const Call* c) {
      auto it = beats.find(c->beat);
      if (it == beats.end()) return false;
      beats.erase(it);
      return true;
    });
    if (among) {
      ++leftOut;
      continue;
    }
    ++differ;
    int n = rowsOf(m, x), n2 = y.empty() ? 0 : rowsOf(m, y);
    if (n > 0 && n2 > 0 && n < n2) ++coarser;
  }
  bool ok = true;
  const long got[] = {identical, lanes, leftOut, differ, coarser};
  for (size_t i = 0; i < 5; ++i) ok = ok && got[i] == countOf(a[i + 1], false);
  if (!ok)
    fail = "the measures: " + std::to_string(identical) + " identical, " + std::to_string(lanes) + " by lanes, " +
           std::to_string(leftOut) + " left out, " + std::to_string(differ) + " differ, " + std::to_string(coarser) +
           " of them coarser";
}

using Relation = void (*)(const std::vector<std::string>&, const Calls&, const Calls&, const Pairs&, std::string&);

// The other set named first, paired call for call where the relation needs it; then every count readable, so
// that an unreadable one never passes as a count that differs by chance (with `openFrom`, the counts from there
// may be "-"; with `lane`, the first is a lane).
template <Relation R, size_t Args, bool NeedsPairs, size_t OpenFrom = 0, bool Lane = false>
void relation(const FactLine& f, Scope& s, std::string& fail) {
  const auto& a = f.args;
  const Calls* other = s.set(a.empty() ? "" : a[0]);
  if (!other) {
    fail = "no such set";
    return;
  }
  Pairing p;
  if (NeedsPairs) p = pairWith(s, a[0], *other);
  // Unlike the facts of call for call, these report a failed pairing themselves: they cannot count without it.
  if (!p.error.empty()) {
    fail = "the sets do not pair: " + p.error;
    return;
  }
  if (a.size() != Args) {
    fail = "needs " + std::to_string(Args) + " arguments";
    return;
  }
  for (size_t i = 1; i < a.size(); ++i) {
    long c = countOf(a[i], OpenFrom > 0 && i >= OpenFrom);
    if (c == -2 || (Lane && i == 1 && (c < 1 || c > 4))) {
      fail = "\"" + a[i] + "\" is not " + (Lane && i == 1 ? "a lane" : "a count");
      return;
    }
  }
  R(a, s.calls, *other, p.pairs, fail);
}

const Kind kKinds[] = {
    {"notesby", "<set> <same> <otherlane> <near> <far>",
     "every note here: the other set has a note on its lane and beat; one on its beat, none on its lane; none on its "
     "beat but one near; none within 0.25",
     relation<notesBy, 5, false>},
    {"nocounterpart", "<set> <n> <l1> <l2> <l3> <l4>",
     "notes of the other set without a counterpart here, per lane (\"-\": open)", relation<noCounterpart, 6, true, 2>},
    {"lanefate", "<set> <lane> <samebeat> <near> <leftout>",
     "the other set's notes on that lane: with their counterpart on their beat on another lane; on another beat "
     "near; without a counterpart. On their lane and beat (a head kept as a tap there too) they count in none; a "
     "counterpart farther than 0.24 fails the fact",
     relation<laneFate, 5, true, 0, true>},
    {"measuresby", "<set> <identical> <lanes> <leftout> <differ> <coarser>",
     "measures from 0 to the last either set uses: the same calls in order (two empty ones too); else the same kinds "
     "and beats in order; else beats among the other's there (calls left out, a head kept as a tap, lanes changed; "
     "empty here); the others, and of them those whose smallest row count is smaller than the other's there (a "
     "measure that fits none is never coarser)",
     relation<measuresBy, 6, false>},
};

}  // namespace

std::span<const Kind> setRelationKinds() { return kKinds; }

}  // namespace facts
