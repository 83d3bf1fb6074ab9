// Facts about the shape of a note set beyond its counts: stretches, passages, pauses, steps, lane patterns
// and how a set is made from another. "-" leaves an argument open, and a count "5+" means five or more. A
// stated number matches at the digits it is written with, so a fact keeps the precision of its statement; a
// step size (moststeps) allows for the rounding of the two beats it lies between.
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

#include "chartkit/facts/Families.h"
#include "chartkit/facts/TraitView.h"

namespace facts {
namespace {
using namespace traitview;

// One fact of this family on the set as a whole.
struct TraitFact : FactArgs {
  // The set under test, held by reference like sets and song, so a TraitFact must not outlive the
  // Scope it was built from. The indices kept in s.notes point into this vector.
  const std::vector<Call>& calls;
  const Sets& sets;
  const ChartChecker::Song& song;
  // Built from the same calls: notes gives indices into calls, beats the note beats, at the notes
  // on a beat, and holds the holds. A method that reads s.notes[i] as a call has to go through
  // calls.
  Shape s;

  const std::vector<Call>* other(const std::string& name) {
    auto it = sets.find(name);
    if (it == sets.end()) {
      why = "no such set";
      return nullptr;
    }
    return &it->second;
  }
  static float holdLen(const Hold& h) { return h.to - h.from; }
  // Takes the first hold whose lane fits and whose head is on exactly that beat. The beat
  // comparison has no tolerance, so the beat as written must parse to the very float of the head.
  const Hold* findHold(const std::string& l, const std::string& b) const {
    for (const auto& h : s.holds)
      if (laneIs(l, h.lane) && h.from == beatOf(b)) return &h;
    return nullptr;
  }
  // The verdict travels in why, not in the result: trait() and relation() drop the returned bool,
  // and an untouched why means the fact holds. The form "return why = ..., true" sets the reason
  // and leaves in one statement. This one anchors on the first call that fits the first triple and
  // compares the rest from there; it does not try a later anchor.
  bool run() {
    // Arguments come as kind, lane and beat. Without this check the lookups by 3 * j could read
    // past the end of the arguments.
    if (a.empty() || a.size() % 3 != 0) return why = "needs calls in threes", true;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (!callIs(calls[i], a[0], a[1], a[2])) continue;
      // With six arguments, j = 0 compares calls[i] with a[0..2] and j = 1 compares calls[i + 1]
      // with a[3..5]. The size test comes first, so a run that goes past the last call is reported
      // as missing instead of being read.
      for (size_t j = 0; j * 3 < a.size(); ++j)
        if (i + j >= calls.size() || !callIs(calls[i + j], a[3 * j], a[3 * j + 1], a[3 * j + 2]))
          return why = "call " + std::to_string(j + 1) + " of the run is " +
                       (i + j < calls.size() ? describe(calls[i + j]) : "missing"),
                 true;
      return true;
    }
    return why = "no first call", true;
  }
  // Counts along s.notes, not along calls, so the number is not the row of a call in the set.
  bool noterow() {
    if (!need(4)) return true;
    long i = intOf(a[0]), n = static_cast<long>(s.notes.size());
    // Positive numbers count from 1 and negative ones from the back: with 10 notes, 3 gives index
    // 2 and -1 gives index 9. Zero names no note and is refused on the next line, together with
    // indices outside the list.
    long idx = i > 0 ? i - 1 : n + i;
    if (i == 0 || idx < 0 || idx >= n) return why = "no such note", true;
    const Call& c = calls[s.notes[static_cast<size_t>(idx)]];
    if (!callIs(c, a[1], a[2], a[3])) why = "it is " + describe(c);
    return true;
  }
  // The lanes are compared as text, so they must be written in the order lanesAt puts them. An
  // open lane argument asks only for a chord, that is two or more notes on the beat.
  bool chordat() {
    if (!need(2)) return true;
    std::string got = s.lanesAt(beatOf(a[0]));
    if (open(a[1]) ? got.size() < 2 : got != a[1]) why = "the notes on that beat are on lanes \"" + got + "\"";
    return true;
  }
  // Tallies the chord beats by their lane text, then lets each item take its groups out of the
  // tally. What remains at the end is a chord that no item named, and that fails the fact too.
  bool chordsets() {
    std::map<std::string, long> byLanes;
    for (float b : s.beats)
      if (s.at.at(b).size() > 1) ++byLanes[s.lanesAt(b)];
    std::string got;
    for (auto& [l, n] : byLanes) got += " " + l + ":" + std::to_string(n);
    for (const auto& item : a) {
      auto colon = item.find(':');
      long want = intOf(colon == std::string::npos ? "" : item.substr(colon + 1)), have = 0;
      std::string group = item.substr(0, colon);
      // Walks the groups joined by '+'. For "14+23:5" with 14 on three beats and 23 on two, the
      // first pass takes "14" (have = 3), the second "23" (have = 5), and p then passes the end.
      for (size_t p = 0; p <= group.size();) {
        size_t plus = std::min(group.find('+', p), group.size());
        auto it = byLanes.find(group.substr(p, plus - p));
        // Erasing the entry keeps a group from being counted for two items and lets the final
        // check see only unnamed chords. Lanes absent from the tally add nothing.
        if (it != byLanes.end()) have += it->second, byLanes.erase(it);
        p = plus + 1;
      }
      if (have != want) return why = "the chords lie on" + got, true;
    }
    if (!byLanes.empty()) why = "the chords lie on" + got;
    return true;
  }
  // A position in the song, so it goes through seconds(), unlike duration, which only scales a
  // length by the tempo.
  bool beattime() {
    if (need(2) && !matches(seconds(song, beatOf(a[0])), a[1])) why = "it is " + str(seconds(song, beatOf(a[0])));
    return true;
  }
  bool duration() {
    // 60 / bpm is the length of one beat in seconds: at 120 bpm, 3 beats last 1.5 s. The set's
    // calls play no part here.
    if (need(2) && !matches(beatOf(a[0]) * (60.0f / song.bpm), a[1]))
      why = "it lasts " + str(beatOf(a[0]) * (60.0f / song.bpm)) + " s";
    return true;
  }
  // The beat has to carry a call of the set, of whichever kind. Otherwise the time left could be
  // right for a beat the set never uses.
  bool timeleft() {
    if (!need(2)) return true;
    float b = beatOf(a[0]);
    if (std::none_of(calls.begin(), calls.end(), [&](const Call& c) { return c.beat == b; }))
      return why = "no call on that beat", true;
    float left = song.length - seconds(song, b);
    if (!matches(left, a[1])) why = "it leaves " + str(left) + " s";
    return true;
  }
  // Both sides are joined into text with a space after each lane and compared whole, so number and
  // order of holds must agree. There is no argument check: with no arguments the fact says that
  // the set has no holds.
  bool holdorder() {
    std::string want, got;
    for (const auto& x : a) want += x + " ";
    for (const auto& h : s.holds) got += std::to_string(h.lane) + " ";
    if (want != got) why = "the holds lie on lanes " + got;
    return true;
  }
  // Collects the step before each hold but the first, takes out the pauses named as exceptions,
  // and compares the least and greatest of the rest. With V = 0 a step is negative when a hold
  // starts before the previous one ends.
  template <int V>  // 0 holdsteps, 1 headsteps
  bool holdsteps() {
    if (!need(2)) return true;
    // With "within" the first two numbers are limits that the steps must respect; without it they
    // must be the least and greatest step themselves. The word takes up a[2], so the named pauses
    // then start at index 3 instead of 2.
    bool bound = a.size() > 2 && a[2] == "within";
    std::vector<float> steps;
    for (size_t i = 1; i < s.holds.size(); ++i)
      steps.push_back(V == 0 ? s.holds[i].from - s.holds[i - 1].to : s.holds[i].from - s.holds[i - 1].from);
    // Each named pause is removed before the range is taken. Steps of 2, 2.5 and 16 with the
    // arguments 2 2.5 16 leave 2 and 2.5, which match the range.
    for (size_t i = bound ? 3 : 2; i < a.size(); ++i) {
      auto it = std::find_if(steps.begin(), steps.end(), [&](float x) { return matches(x, a[i]); });
      if (it == steps.end()) return why = "no step of " + a[i], true;
      steps.erase(it);
      // A second step that matches the same text would stay in the range or make the exception
      // ambiguous, so a named pause must occur exactly once.
      if (std::any_of(steps.begin(), steps.end(), [&](float x) { return matches(x, a[i]); }))
        return why = "two steps of " + a[i], true;
    }
    // min_element and max_element return the end of an empty range, which must not be
    // dereferenced. This covers a set with fewer than two holds as well as one whose steps were
    // all named as exceptions.
    if (steps.empty()) return why = "no steps", true;
    float lo = *std::min_element(steps.begin(), steps.end()), hi = *std::max_element(steps.begin(), steps.end());
    // Testing only the two extremes is enough for "within": if both lie inside the limits, so do
    // the steps between them.
    bool ok = bound ? within(lo, a[0], a[1]) && within(hi, a[0], a[1]) : matches(lo, a[0]) && matches(hi, a[1]);
    if (!ok) why = "the steps run from " + str(lo) + " to " + str(hi);
    return true;
  }
  // Sorts the lengths so that the n holds in question come first, longest first for V = 0 and
  // shortest first for V = 1. Everything after that works on the front of the list in both
  // variants.
  template <int V>  // 0 longholds, 1 shortholds
  bool longholds() {
    if (!need(3)) return true;
    std::vector<float> len;
    for (const auto& h : s.holds) len.push_back(holdLen(h));
    if (V == 0)
      std::sort(len.begin(), len.end(), std::greater<float>());
    else
      std::sort(len.begin(), len.end());
    size_t n = static_cast<size_t>(intOf(a[0]));
    // A negative count turns into a huge size_t and is caught by the second test. Zero must be
    // refused before len[n - 1] is read.
    if (n == 0 || n > len.size()) return why = "the set has " + std::to_string(len.size()) + " holds", true;
    // inner is the last hold of the group, next to the holds left out; outer is the extreme one.
    // Which of them is the minimum depends on the sort direction, hence the min and max below.
    float inner = len[n - 1], outer = len[0];
    float lo = std::min(inner, outer), hi = std::max(inner, outer);
    // The stated number that belongs to inner: the minimum for the longest holds, the maximum for
    // the shortest.
    const std::string& innerText = V == 0 ? a[1] : a[2];
    if (!matches(lo, a[1]) || !matches(hi, a[2]))
      return why = "they last " + str(lo) + " to " + str(hi) + " beats", true;
    // The group must stand apart from the rest, or "the n longest" would be an arbitrary choice.
    // Lengths 8, 6, 4 with n = 2 pass, since 4 is not 6; lengths 8, 6, 6 fail. A next hold that
    // merely looks equal at the stated digits fails too.
    if (n < len.size() && (len[n] == inner || matches(len[n], innerText)))
      return why = "the next hold lasts " + str(len[n]) + " beats", true;
    // The seconds are optional and are read only when both are present. They are worked out from
    // the measured lengths, not from the beats in the statement.
    if (a.size() >= 5) {
      float tpb = 60.0f / song.bpm;
      if (!matches(lo * tpb, a[3]) || !matches(hi * tpb, a[4]))
        why = "they last " + str(lo * tpb) + " to " + str(hi * tpb) + " s";
    }
    return true;
  }
  bool holdmedian() {
    // If need() has already given a reason it is kept; "no holds" is put in only when why is still
    // empty.
    if (!need(1) || s.holds.empty()) return why = why.empty() ? "no holds" : why, true;
    std::vector<float> len;
    for (const auto& h : s.holds) len.push_back(holdLen(h));
    std::sort(len.begin(), len.end());
    size_t n = len.size();
    // An even number of holds takes the mean of the middle two: lengths 1, 2, 3, 6 give 2.5.
    float m = n % 2 ? len[n / 2] : (len[n / 2 - 1] + len[n / 2]) / 2;
    if (!matches(m, a[0])) why = "the median is " + str(m);
    return true;
  }
  // Both variants compare with the same lowered limit, so each hold falls on exactly one side and
  // the two counts add up to the number of holds. The 1e-4 lets a length that rounding left just
  // short of the limit count as reaching it: with limit 2, a hold of 1.99995 is "over".
  template <int V>  // 0 holdsover, 1 holdsunder
  bool holdsover() {
    if (!need(2)) return true;
    float limit = beatOf(a[0]);
    long n = std::count_if(s.holds.begin(), s.holds.end(), [&](const Hold& h) {
      return V == 0 ? holdLen(h) >= limit - 1e-4f : holdLen(h) < limit - 1e-4f;
    });
    if (!intIs(n, a[1])) why = std::to_string(n) + " holds";
    return true;
  }
  // The lane and head beat pick the hold through findHold, so the head must be given exactly; the
  // count itself comes from tapsUnder.
  bool under() {
    if (!need(3)) return true;
    const Hold* h = findHold(a[0], a[1]);
    if (!h) return why = "no such hold", true;
    if (!intIs(s.tapsUnder(*h), a[2])) why = std::to_string(s.tapsUnder(*h)) + " taps lie within it";
    return true;
  }
  // Feeds the tap count of each hold into a HoldSpread and compares its four results.
  bool underholds() {
    if (!need(4)) return true;
    HoldSpread u;
    for (const auto& h : s.holds) u.add(s.tapsUnder(h));
    // With no tapped hold there is no least or greatest count to speak of, so a[1] and a[2] are
    // then not looked at; the message prints 0 for the least in that case.
    if (!intIs(u.with, a[0]) || (u.with > 0 && (!intIs(u.lo, a[1]) || !intIs(u.hi, a[2]))) || !intIs(u.total, a[3]))
      why = std::to_string(u.with) + " holds with " + std::to_string(u.with ? u.lo : 0) + " to " +
            std::to_string(u.hi) + " taps, " + std::to_string(u.total) + " in all";
    return true;
  }
  // For each hold with taps under it, decides whether those taps go back and forth between two
  // lanes, then compares the number of such holds.
  bool underalt() {
    if (!need(1)) return true;
    long with = 0, alt = 0;
    for (const auto& h : s.holds) {
      auto v = s.tapsUnderList(h);
      if (v.empty()) continue;
      // Counted before the size test, so a hold with a single tap enlarges the total for "mostly"
      // but cannot count as alternating.
      ++with;
      if (v.size() < 2) continue;
      // The first two taps must differ, and each later one must repeat the lane two places
      // earlier. Lanes 1 2 1 2 pass; 1 2 3 fails at the third tap, because 3 is not 1.
      bool ok = calls[v[0]].lane != calls[v[1]].lane;
      for (size_t i = 2; i < v.size() && ok; ++i) ok = calls[v[i]].lane == calls[v[i - 2]].lane;
      // Taps of one beat are a chord, which does not alternate.
      for (size_t i = 1; i < v.size() && ok; ++i) ok = calls[v[i]].beat != calls[v[i - 1]].beat;
      if (ok) ++alt;
    }
    // "mostly" needs strictly more than half: 3 of 5 holds pass, 2 of 4 do not, and neither does a
    // set where no hold has taps.
    bool ok = a[0] == "mostly" ? 2 * alt > with : intIs(alt, a[0]);
    if (!ok) why = std::to_string(alt) + " of " + std::to_string(with) + " holds";
    return true;
  }
  // The beats go into a set, so a tap on a beat where one hold ends and another begins counts
  // once. Only kind 'N' is counted, because hold heads are also in s.notes and would each match
  // their own beat.
  bool touch() {
    if (!need(1)) return true;
    std::set<float> holdBeats;
    for (const auto& h : s.holds) holdBeats.insert(h.from), holdBeats.insert(h.to);
    long n = std::count_if(s.notes.begin(), s.notes.end(),
                           [&](size_t i) { return calls[i].kind == 'N' && holdBeats.count(calls[i].beat); });
    if (!intIs(n, a[0])) why = std::to_string(n) + " taps";
    return true;
  }
  bool steprange() {
    if (!need(2)) return true;
    auto st = s.steps();
    // Guards the dereferences below, which need at least one step.
    if (st.empty()) return why = "fewer than two note beats", true;
    float lo = *std::min_element(st.begin(), st.end()), hi = *std::max_element(st.begin(), st.end());
    if (!matches(lo, a[0]) || !matches(hi, a[1])) why = "the steps run from " + str(lo) + " to " + str(hi);
    return true;
  }
  // Uses stepIs rather than matches, since a step is the difference of two rounded beats and can
  // be off in its last digit even when the statement is right.
  bool moststeps() {
    if (!need(1)) return true;
    auto st = s.steps();
    long n = std::count_if(st.begin(), st.end(), [&](float x) { return stepIs(x, a[0]); });
    // Strictly more than half is needed, so 4 of 8 steps fail. With no steps at all the test reads
    // 0 <= 0 and fails as well.
    if (2 * n <= static_cast<long>(st.size()))
      return why = std::to_string(n) + " of " + std::to_string(st.size()) + " steps", true;
    // The seconds belong to the stated step size, not to a measured one, so this checks the two
    // numbers of the statement against each other at the song's tempo.
    if (a.size() > 1 && !matches(beatOf(a[0]) * (60.0f / song.bpm), a[1]))
      why = "that is " + str(beatOf(a[0]) * (60.0f / song.bpm)) + " s";
    return true;
  }
  bool offsets() {
    // Notes at these beats past a multiple of four.
    if (!need(2)) return true;
    long n = std::count_if(s.notes.begin(), s.notes.end(), [&](size_t i) {
      // The distance past the last multiple of four: beat 13.5 gives 13.5 - 12 = 1.5. It is worked
      // out in double to add no further rounding.
      double past = calls[i].beat - 4.0 * std::floor(calls[i].beat / 4.0);
      // Starts at 1 because a[0] is the count. The first offset that fits ends the search, so a
      // note counts once even if two offsets lie close together. The tolerance lets 0.3333 stand
      // for a third of a beat.
      for (size_t j = 1; j < a.size(); ++j)
        if (std::fabs(past - beatOf(a[j])) <= 2e-4) return true;
      return false;
    });
    if (!intIs(n, a[0])) why = std::to_string(n) + " notes";
    return true;
  }
  bool crossing() {
    // Steps from one measure of four beats into the next: most of them of that size.
    if (!need(1)) return true;
    long cross = 0, n = 0;
    for (size_t i = 1; i < s.beats.size(); ++i) {
      // Two beats in the same measure have the same quotient and are skipped. From 3.5 to 4 the
      // quotient goes from 0 to 1, a crossing step of 0.5. A step over several measures still
      // counts as one crossing.
      if (std::floor(s.beats[i] / 4.0f) == std::floor(s.beats[i - 1] / 4.0f)) continue;
      ++cross;
      if (stepIs(s.beats[i] - s.beats[i - 1], a[0])) ++n;
    }
    // Half is not enough, and a set in which no step crosses a measure fails with 0 of 0.
    if (2 * n <= cross) why = std::to_string(n) + " of " + std::to_string(cross) + " steps across";
    return true;
  }
  // Groups the steps by their text at the stated digits, ranks the groups by frequency, and
  // compares the leading ones with the steps named. For "10 8 0.5 1" and steps 0.5 five times, 1
  // three times and 2 twice, the top two make 8 of 10 and the fact holds.
  bool topsteps() {
    if (!need(3)) return true;
    // The digits of the first named step serve for the measured steps and for the other named
    // ones, so write all steps of one fact to the same precision.
    int d = chartmatch::digitsOf(a[2]);
    std::map<std::string, long> byStep;
    auto st = s.steps();
    // Grouping by formatted text brings together steps that differ only by float rounding, which a
    // map keyed by float would keep apart.
    for (float x : st) ++byStep[eng::num::formatGeneral(x, d)];
    std::vector<std::pair<long, std::string>> ranked;
    for (auto& [v, n] : byStep) ranked.push_back({n, v});
    std::sort(ranked.rbegin(), ranked.rend());
    // What follows the total and the count are the step names, so their number tells how many
    // ranks are compared.
    size_t want = a.size() - 2;
    std::set<std::string> top, named;
    long count = 0;
    for (size_t i = 0; i < want && i < ranked.size(); ++i) top.insert(ranked[i].second), count += ranked[i].first;
    for (size_t i = 2; i < a.size(); ++i) named.insert(eng::num::formatGeneral(beatOf(a[i]), d));
    // If the first group left out is as frequent as the last one taken, the top list is not unique
    // and the fact fails. Order among the named steps does not matter, since they are compared as
    // sets.
    bool tie = ranked.size() > want && ranked[want].first == ranked[want - 1].first;
    if (top != named || tie || !intIs(count, a[1]) || !intIs(static_cast<long>(st.size()), a[0])) {
      std::string got;
      for (size_t i = 0; i < ranked.size() && i < want + 1; ++i)
        got += " " + ranked[i].second + ":" + std::to_string(ranked[i].first);
      why = "the most frequent of " + std::to_string(st.size()) + " steps are" + got;
    }
    return true;
  }
  // The counts come from windowCounts; only the smallest and largest are stated by the fact. The
  // number of windows appears in the message alone.
  bool windows() {
    if (!need(5)) return true;
    float from = beatOf(a[0]), to = beatOf(a[1]), size = beatOf(a[2]);
    std::vector<long> count = s.windowCounts(from, to, size);
    size_t n = count.size();
    long lo = *std::min_element(count.begin(), count.end()), hi = *std::max_element(count.begin(), count.end());
    if (!intIs(lo, a[3]) || !intIs(hi, a[4]))
      why = std::to_string(n) + " windows hold " + std::to_string(lo) + " to " + std::to_string(hi) + " notes";
    return true;
  }
  // Tries a stretch from each note beat. That is enough: a stretch starting in a gap can be moved
  // on to its first note without losing any note.
  bool busiest() {
    if (!need(2)) return true;
    float len = beatOf(a[0]);
    long most = 0;
    float at = 0;
    for (size_t i = 0; i < s.beats.size(); ++i) {
      long n = 0;
      // The end is exclusive: a stretch of 4 beats from beat 8 takes in notes before 12, not one
      // on 12.
      for (size_t j = i; j < s.beats.size() && s.beats[j] < s.beats[i] + len; ++j)
        n += static_cast<long>(s.at.at(s.beats[j]).size());
      // The strict comparison keeps the earliest of equally busy stretches, which is the one named
      // in the message.
      if (n > most) most = n, at = s.beats[i];
    }
    if (!intIs(most, a[1]))
      return why = "the busiest " + a[0] + " beats, from " + str(at) + ", hold " + std::to_string(most) + " notes",
             true;
    // The optional part shows where the maximum occurs: the named notes must number n as well. A
    // closed range includes a note on `to`, while an open one stops short of it, as the search
    // above does.
    if (a.size() >= 4) {
      // Notes from..to, or over the whole stretch from `from` when `to` is open.
      float from = beatOf(a[2]), to = open(a[3]) ? from + len : beatOf(a[3]);
      long n = std::count_if(s.notes.begin(), s.notes.end(), [&](size_t i) {
        return calls[i].beat >= from && (open(a[3]) ? calls[i].beat < to : calls[i].beat <= to);
      });
      // A range longer than the stretch is refused even if its count is right, since it would not
      // show that n notes fit into that many beats.
      if (!intIs(n, a[1]) || to - from > len) why = "beats " + a[2] + " to " + a[3] + " hold " + std::to_string(n);
    }
    return true;
  }
  // The three variants share the list of pauses: V = 0 checks the longest in beats, V = 1 the
  // longest in seconds, and V = 2 any one pause given by its two ends.
  template <int V>  // 0 pause, 1 pausesec, 2 pauseat
  bool pause() {
    auto ps = s.pauses();
    if (ps.empty()) return why = "no pause", true;
    auto longest = std::max_element(ps.begin(), ps.end(), [](auto x, auto y) { return x.to - x.from < y.to - y.from; });
    float len = longest->to - longest->from;
    if (V == 1) {
      if (need(1) && !matches(len * (60.0f / song.bpm), a[0])) why = "it lasts " + str(len * (60.0f / song.bpm)) + " s";
      return true;
    }
    if (V == 2) {
      if (!need(3)) return true;
      // Both ends must equal the pause's own exactly; only the length is compared at its written
      // digits.
      auto it =
          std::find_if(ps.begin(), ps.end(), [&](auto p) { return p.from == beatOf(a[0]) && p.to == beatOf(a[1]); });
      if (it == ps.end()) return why = "no such pause", true;
      float l = it->to - it->from;
      if (!matches(l, a[2]) || (a.size() > 3 && !matches(l * (60.0f / song.bpm), a[3])))
        why = "it lasts " + str(l) + " beats, " + str(l * (60.0f / song.bpm)) + " s";
      return true;
    }
    if (!need(1)) return true;
    if (!matches(len, a[0]))
      return why =
                 "the longest runs from " + str(longest->from) + " to " + str(longest->to) + ", " + str(len) + " beats",
             true;
    // The list must name the pauses of that length completely: one too few or too many fails,
    // while their order is free. Length is judged at the stated digits, so a pause slightly
    // shorter than the longest can belong to it.
    if (a.size() > 1) {
      std::set<std::pair<float, float>> want, got;
      for (size_t i = 1; i < a.size(); ++i) {
        auto c = a[i].find(':');
        want.insert({beatOf(a[i].substr(0, c)), beatOf(c == std::string::npos ? "" : a[i].substr(c + 1))});
      }
      for (auto p : ps)
        if (matches(p.to - p.from, a[0])) got.insert({p.from, p.to});
      if (want != got) {
        std::string list;
        for (auto [x, y] : got) list += " " + str(x) + ":" + str(y);
        why = "the pauses of that length are" + list;
      }
    }
    return true;
  }
  // Works on all calls, hold ends included, so the result can differ from the longest step between
  // notes.
  bool callgap() {
    if (!need(3)) return true;
    std::vector<float> cb;
    // Calls on one beat stand next to each other, so comparing with the last kept beat is enough
    // to enter each beat once.
    for (const auto& c : calls)
      if (cb.empty() || cb.back() != c.beat) cb.push_back(c.beat);
    if (cb.size() < 2) return why = "fewer than two call beats", true;
    size_t best = 1;
    long ties = 0;
    for (size_t i = 1; i < cb.size(); ++i)
      if (cb[i] - cb[i - 1] > cb[best] - cb[best - 1]) best = i;
    // Counts the steps as long as the best one, itself included, so 1 means that it stands alone
    // and anything above fails the fact.
    for (size_t i = 1; i < cb.size(); ++i) ties += cb[i] - cb[i - 1] == cb[best] - cb[best - 1];
    float len = cb[best] - cb[best - 1];
    if (cb[best - 1] != beatOf(a[0]) || cb[best] != beatOf(a[1]) || !matches(len, a[2]) || ties > 1)
      why = "it runs from " + str(cb[best - 1]) + " to " + str(cb[best]) + ", " + str(len) + " beats" +
            (ties > 1 ? ", not alone" : "");
    return true;
  }
  // Compares the lane text of each note beat with A and B, so a group may be a chord such as "14".
  // Without "mostly" each group has to follow the pattern strictly.
  bool alternate() {
    if (!need(2)) return true;
    bool mostly = a.size() > 2 && a[2] == "mostly", either = a.size() > 2 && a[2] == "either";
    // Under "either" the pattern may begin with B. The shift of 1 then makes i = 0 look at a[1]
    // and i = 1 at a[0].
    size_t startB = either && !s.beats.empty() && s.lanesAt(s.beats[0]) == a[1] ? 1 : 0;
    long turns = 0;
    for (size_t i = 0; i < s.beats.size(); ++i) {
      std::string l = s.lanesAt(s.beats[i]);
      if (mostly) {
        if (l != a[0] && l != a[1]) return why = "beat " + str(s.beats[i]) + " has lanes " + l, true;
        if (i > 0 && l != s.lanesAt(s.beats[i - 1])) ++turns;
      } else if (l != a[(i + startB) % 2]) {
        return why = "beat " + str(s.beats[i]) + " has lanes " + l, true;
      }
    }
    // More than half of the steps must change: 5 note beats make 4 steps and need 3 changes. The
    // cast comes before the subtraction, as an unsigned size of 0 would wrap round.
    if (mostly && 2 * turns <= static_cast<long>(s.beats.size()) - 1)
      why = std::to_string(turns) + " of " + std::to_string(s.beats.size() - 1) + " steps change";
    return true;
  }
  // Checks a run between two exact note beats and that it is maximal, so the statement cannot
  // describe just a piece of a longer alternation.
  bool altrun() {
    if (!need(5)) return true;
    float from = beatOf(a[0]), to = beatOf(a[1]);
    auto first = std::find(s.beats.begin(), s.beats.end(), from), last = std::find(s.beats.begin(), s.beats.end(), to);
    if (first == s.beats.end() || last == s.beats.end()) return why = "no notes on those beats", true;
    long n = last - first + 1;
    int want[2] = {static_cast<int>(intOf(a[3])), static_cast<int>(intOf(a[4]))};
    if (!intIs(n, a[2])) return why = std::to_string(n) + " note beats", true;
    // Each beat must hold one single note, on A at even places and B at odd ones. A chord breaks
    // the run even if it contains the right lane.
    for (auto it = first; it <= last; ++it)
      if (!s.single(*it) || s.laneOf(*it) != want[(it - first) % 2])
        return why = "beat " + str(*it) + " breaks it", true;
    // The run starts on A, so a single note on B just before it would belong to it.
    if (first != s.beats.begin() && s.single(*(first - 1)) && s.laneOf(*(first - 1)) == want[1])
      return why = "the note before carries it on", true;
    // After n notes the pattern goes on with want[n % 2]: a run of 5 ends on A, so a following
    // single note on B would extend it.
    if (last + 1 != s.beats.end() && s.single(*(last + 1)) && s.laneOf(*(last + 1)) == want[n % 2])
      why = "the note after carries it on";
    return true;
  }
  // A set without such runs has a longest run of 0.
  bool altmax() {
    if (!need(1)) return true;
    size_t most = 0;
    for (const auto& r : altRuns(s)) most = std::max(most, r.count);
    if (!intIs(static_cast<long>(most), a[0])) why = "the longest run has " + std::to_string(most) + " notes";
    return true;
  }
  // Measures the share of taps, not of notes: hold heads can be part of a run but count neither
  // above nor below the line.
  bool altshare() {
    if (!need(2)) return true;
    size_t minRun = static_cast<size_t>(intOf(a[0]));
    // Places in s.beats. It is a set so that a note shared by two runs, the last of one and the
    // first of the next, is counted once.
    std::set<size_t> in;
    for (const auto& r : altRuns(s))
      if (r.count >= minRun && std::abs(r.a - r.b) == 1)
        for (size_t i = r.first; i < r.first + r.count; ++i) in.insert(i);
    long taps = std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.kind == 'N'; });
    long inTaps = 0;
    for (size_t i : in)
      if (calls[s.at.at(s.beats[i]).front()].kind == 'N') ++inTaps;
    // A set without taps gets a share of 0 instead of a division by zero.
    double share = taps ? static_cast<double>(inTaps) / static_cast<double>(taps) : 0;
    // This is a lower bound compared directly, not at the written digits: a share of 0.7996 does
    // not satisfy 0.8. A text that is no number becomes 2, which no share can reach, so it fails.
    if (share < eng::num::parseDouble(a[1]).value_or(2)) why = "a share of " + str(share);
    return true;
  }
  // Writes each run of n calls as text, two characters per call, and looks for a text seen before.
  // Beats are left out on purpose of the comparison: the same kinds and lanes at another rhythm
  // count as a repeat. Lanes must be single digits to keep the key unambiguous.
  bool uniqueruns() {
    if (!need(1)) return true;
    size_t n = static_cast<size_t>(intOf(a[0]));
    std::map<std::string, size_t> seen;
    // Written as i + n so that a set shorter than n simply has no run; calls.size() - n would wrap
    // round. Runs may overlap: with n = 2, three equal calls in a row already repeat.
    for (size_t i = 0; i + n <= calls.size(); ++i) {
      std::string key;
      for (size_t j = i; j < i + n; ++j) key += std::string(1, calls[j].kind) + static_cast<char>('0' + calls[j].lane);
      auto [it, fresh] = seen.emplace(key, i);
      if (!fresh)
        return why = "lines " + std::to_string(calls[it->second].line) + " and " + std::to_string(calls[i].line) +
                     " begin the same run",
               true;
    }
    return true;
  }
  // Takes the notes of the range and those of the shifted range and compares them pair by pair in
  // order. With 0 7.5 16, a tap on lane 2 at beat 1.5 needs a tap on lane 2 at 17.5.
  bool repeatat() {
    if (!need(3)) return true;
    float from = beatOf(a[0]), to = beatOf(a[1]), shift = beatOf(a[2]);
    auto inRange = [&](float lo, float hi) {
      std::vector<size_t> v;
      for (size_t i : s.notes)
        if (calls[i].beat >= lo - 2e-4f && calls[i].beat <= hi + 2e-4f) v.push_back(i);
      return v;
    };
    auto x = inRange(from, to), y = inRange(from + shift, to + shift);
    // An empty range is refused, as it would otherwise repeat itself trivially. Equal sizes also
    // make y[i] valid in the loop below.
    if (x.empty() || x.size() != y.size())
      return why = std::to_string(x.size()) + " notes and " + std::to_string(y.size()) + " later", true;
    for (size_t i = 0; i < x.size(); ++i) {
      const Call &p = calls[x[i]], &q = calls[y[i]];
      if (p.kind != q.kind || p.lane != q.lane || std::fabs(p.beat + shift - q.beat) > 2e-4f)
        return why = describe(p) + " comes again as " + describe(q), true;
    }
    return true;
  }
};

// One relation of this family: the set against the other set it names first.
struct TraitRelation : TraitFact {
  // The calls of the set named in a[0], which is why the stated numbers of a relation start at
  // a[1]. Indices from o.notes belong to this vector and those from s.notes to calls; mixing them
  // up would still compile.
  const std::vector<Call>& oc;
  Shape o;
  // The keys of oc, for finding an identical call without a search through the vector.
  std::set<std::tuple<char, int, float>> otherCalls;

  // Identity of a call: kind, lane and exact beat. A tap and a hold head on the same lane and beat
  // are therefore different calls.
  static std::tuple<char, int, float> key(const Call& c) { return std::make_tuple(c.kind, c.lane, c.beat); }
  bool same() {
    // Runs to the longer of the two lengths, so a set that merely begins like the other still
    // fails. The size tests stop the condition before either vector is read past its end.
    for (size_t i = 0; i < std::max(calls.size(), oc.size()); ++i)
      if (i >= calls.size() || i >= oc.size() || key(calls[i]) != key(oc[i]))
        return why = "call " + std::to_string(i + 1) + " differs" +
                     (i < calls.size() ? " (line " + std::to_string(calls[i].line) + ")" : ""),
               true;
    return true;
  }
  // Counts calls of this set, so the head and the end of a hold count separately; sameholds is the
  // one that treats a hold as a unit.
  bool repeats() {
    if (!need(2)) return true;
    long n = std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return otherCalls.count(key(c)) > 0; });
    if (!intIs(n, a[1])) why = std::to_string(n) + " calls";
    return true;
  }
  bool sameholds() {
    if (!need(2)) return true;
    long n = 0;
    // A hold must agree in lane, head and end. any_of adds 0 or 1, so a hold here counts once
    // however many equal ones the other set has.
    for (const auto& h : s.holds)
      n += std::any_of(o.holds.begin(), o.holds.end(),
                       [&](const Hold& g) { return g.lane == h.lane && g.from == h.from && g.to == h.to; });
    if (!intIs(n, a[1])) why = std::to_string(n) + " holds";
    return true;
  }
  bool nearby() {
    if (!need(3)) return true;
    float tol = beatOf(a[2]);
    long n = 0;
    for (size_t i : s.notes) {
      const Call& c = calls[i];
      // Exact repeats are left out first. Since the key includes the kind, a tap where the other
      // set has a head on the same lane and beat is not skipped and counts as near, at distance 0.
      if (otherCalls.count(key(c))) continue;
      n += std::any_of(o.notes.begin(), o.notes.end(),
                       [&](size_t j) { return oc[j].lane == c.lane && std::fabs(oc[j].beat - c.beat) <= tol + 1e-5f; });
    }
    if (!intIs(n, a[1])) why = std::to_string(n) + " notes";
    return true;
  }
  // For each gap between neighbouring note beats here, counts the other set's note beats strictly
  // inside it. Both beat lists must be in ascending order for the binary searches.
  bool between() {
    if (!need(3)) return true;
    long gaps = static_cast<long>(s.beats.size()) - 1, one = 0;
    for (size_t i = 1; i < s.beats.size(); ++i) {
      // upper_bound passes over a beat equal to the gap's start and lower_bound stops before one
      // equal to its end. For the gap 0 to 1, other beats 0, 0.5, 1 leave only 0.5, so the gap
      // counts.
      auto lo = std::upper_bound(o.beats.begin(), o.beats.end(), s.beats[i - 1]);
      auto hi = std::lower_bound(o.beats.begin(), o.beats.end(), s.beats[i]);
      one += hi - lo == 1;
    }
    // A set without notes gives -1 gaps, which is compared as 0.
    if (!intIs(std::max(gaps, 0L), a[1]) || !intIs(one, a[2]))
      why = std::to_string(one) + " of " + std::to_string(gaps) + " gaps";
    return true;
  }
  // Splits the notes here into those with a counterpart and those without, the latter by kind. The
  // three counts add up to the number of notes.
  template <int V>  // 0 samenotes, 1 ownnotes
  bool samenotes() {
    // Lane and beat without the kind, so a tap that stands where the other set has a hold head is
    // a shared note here, unlike in repeats.
    std::set<std::pair<int, float>> at;
    for (size_t j : o.notes) at.insert({oc[j].lane, oc[j].beat});
    long same = 0, ownTaps = 0, ownHeads = 0;
    for (size_t i : s.notes) {
      if (at.count({calls[i].lane, calls[i].beat}))
        ++same;
      else
        ++(calls[i].kind == 'B' ? ownHeads : ownTaps);
    }
    if (V == 0 && need(2) && !intIs(same, a[1])) why = std::to_string(same) + " notes";
    if (V == 1 && need(3) && (!intIs(ownTaps, a[1]) || !intIs(ownHeads, a[2])))
      why = std::to_string(ownTaps) + " taps and " + std::to_string(ownHeads) + " heads";
    return true;
  }
  // coverOf finds for the other set's notes their counterparts here; covers reports on those
  // counterparts and added on the notes not used for them. The two agree only if they are given
  // the same tolerance, which is a[3] for one and a[1] for the other.
  template <int V>  // 0 covers, 1 added
  bool covers() {
    if (!need(V == 0 ? 4 : 5)) return true;
    Cover c = coverOf(s, o, beatOf(a[V == 0 ? 3 : 1]));
    if (V == 0) {
      // One missing note fails the fact, whatever the stated counts are.
      if (c.missing || !intIs(c.same, a[1]) || !intIs(c.near, a[2]))
        why = std::to_string(c.same) + " on their beat, " + std::to_string(c.near) + " near, " +
              std::to_string(c.missing) + " missing";
      return true;
    }
    long taps = 0, heads = 0, inChords = 0;
    for (size_t i = 0; i < s.notes.size(); ++i) {
      // used runs parallel to s.notes, so it is indexed by the place in that list and not by the
      // index into calls.
      if (c.used[i]) continue;
      const Call& x = calls[s.notes[i]];
      ++(x.kind == 'B' ? heads : taps);
      // A chord is judged by the whole beat in this set, including notes that cover used.
      if (s.at.at(x.beat).size() > 1) ++inChords;
    }
    if (!intIs(taps, a[2]) || !intIs(heads, a[3]) || !intIs(inChords, a[4]))
      why = std::to_string(taps) + " taps, " + std::to_string(heads) + " heads, " + std::to_string(inChords) +
            " in chords";
    return true;
  }
  // There is no pairing: one note here can answer for several nearby notes of the other set.
  bool missing() {
    if (!need(4)) return true;
    float tol = beatOf(a[1]);
    long n = 0;
    for (size_t j : o.notes)
      n += std::none_of(s.notes.begin(), s.notes.end(), [&](size_t i) {
        return calls[i].lane == oc[j].lane && std::fabs(calls[i].beat - oc[j].beat) <= tol + 1e-5f;
      });
    // The count is given as a range with both ends included, unlike the exact counts of the other
    // relations.
    if (n < intOf(a[2]) || n > intOf(a[3])) why = std::to_string(n) + " notes";
    return true;
  }
  // Cuts this set into the longest stretches that also stand uninterrupted in the other one. If
  // here is A B C D and there A B X C D, the runs are A B and C D, two calls each.
  bool keptruns() {
    if (!need(7)) return true;
    // Index the other set's calls, so a call here knows its place there.
    std::map<std::tuple<char, int, float>, size_t> place;
    for (size_t j = 0; j < oc.size(); ++j) place[key(oc[j])] = j;
    struct Run {
      size_t first, count;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < calls.size(); ++i) {
      auto p = place.find(key(calls[i]));
      if (p == place.end()) continue;
      size_t n = 1;
      while (i + n < calls.size() && p->second + n < oc.size() && key(calls[i + n]) == key(oc[p->second + n])) ++n;
      runs.push_back({i, n});
      // Together with the loop's own increment this goes on at the first call after the run, so no
      // call is in two runs.
      i += n - 1;
    }
    if (runs.empty()) return why = "no call stands alike", true;
    std::string list;
    // Only the outer edges of the first and last run are pinned down, and exactly; the runs
    // between are held by the ranges below.
    bool ok = calls[runs.front().first].beat == beatOf(a[5]) &&
              calls[runs.back().first + runs.back().count - 1].beat == beatOf(a[6]);
    for (const auto& r : runs) {
      // From the first to the last call of the run, so a run of one call spans 0 beats.
      float span = calls[r.first + r.count - 1].beat - calls[r.first].beat;
      list += " " + str(calls[r.first].beat) + "+" + std::to_string(r.count) + ":" + str(span);
      if (!within(static_cast<double>(r.count), a[1], a[2]) || !within(span, a[3], a[4])) ok = false;
    }
    if (!ok) why = "the runs are" + list;
    return true;
  }
  // Pairs the notes of both sets one to one and compares what the pairs differ in. The variants
  // share the demand for equal note counts, and for follows itself that is the whole check.
  template <int V>  // 0 follows, 1 lanemoves, 2 kinddiff, 3 beatshift
  bool follows() {
    if (s.notes.size() != o.notes.size())
      return why = "the sets have " + std::to_string(s.notes.size()) + " and " + std::to_string(o.notes.size()) +
                   " notes",
             true;
    auto pairs = pairNotes(s, o);
    if (V == 0) return true;
    if (V == 1) {
      std::map<std::string, long> moves;
      // The key reads from the other set to this one: "2:3" is a note on lane 2 there and lane 3
      // here. Unmoved notes are not recorded.
      for (auto [x, y] : pairs)
        if (calls[x].lane != oc[y].lane) ++moves[std::to_string(oc[y].lane) + ":" + std::to_string(calls[x].lane)];
      std::map<std::string, long> want;
      for (size_t i = 1; i < a.size(); ++i) {
        // The last colon is the one before the count, so "2:3:5" splits into the change "2:3" and
        // the number 5.
        auto c = a[i].rfind(':');
        want[a[i].substr(0, c)] = intOf(c == std::string::npos ? "" : a[i].substr(c + 1));
      }
      // Whole maps are compared, so a change that is not named fails the fact just as a wrong
      // count does.
      if (moves != want) {
        std::string got;
        for (auto& [m, n] : moves) got += " " + m + ":" + std::to_string(n);
        why = "the lane changes are" + got;
      }
      return true;
    }
    if (V == 2) {
      long n =
          std::count_if(pairs.begin(), pairs.end(), [&](auto p) { return calls[p.first].kind != oc[p.second].kind; });
      if (need(2) && !intIs(n, a[1])) why = std::to_string(n) + " notes";
      return true;
    }
    if (!need(4)) return true;
    long same = 0, later = 0, earlier = 0;
    // Index 0 holds the later notes and 1 the earlier ones, matching w below. The large start
    // value gives way to the first real shift; if there is none, part() does not look at it.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {0, 0};
    for (auto [x, y] : pairs) {
      float d = calls[x].beat - oc[y].beat;
      // Exactly equal beats only; even a tiny difference counts as a shift.
      if (d == 0) {
        ++same;
        continue;
      }
      int w = d > 0 ? 0 : 1;
      ++(d > 0 ? later : earlier);
      lo[w] = std::min(lo[w], std::fabs(d));
      hi[w] = std::max(hi[w], std::fabs(d));
    }
    // Reads one item of count, least and greatest shift: "3:0.25:0.5" means three notes shifted by
    // 0.25 to 0.5 beats. Both colons are required even when the count is 0, but the two sizes are
    // then not compared.
    auto part = [&](const std::string& item, long n, int w) {
      auto c1 = item.find(':'), c2 = item.rfind(':');
      if (c1 == std::string::npos || c1 == c2) return false;
      return intIs(n, item.substr(0, c1)) &&
             (n == 0 || (matches(lo[w], item.substr(c1 + 1, c2 - c1 - 1)) && matches(hi[w], item.substr(c2 + 1))));
    };
    if (!intIs(same, a[1]) || !part(a[2], later, 0) || !part(a[3], earlier, 1))
      why = std::to_string(same) + " on their beat, " + std::to_string(later) + " later by " + str(lo[0]) + " to " +
            str(hi[0]) + ", " + std::to_string(earlier) + " earlier by " + str(lo[1]) + " to " + str(hi[1]);
    return true;
  }
  // Compares only the beats that carry chords; the lanes and sizes of the chords may differ.
  bool samechords() {
    std::set<float> x, y;
    for (float b : s.beats)
      if (s.at.at(b).size() > 1) x.insert(b);
    for (float b : o.beats)
      if (o.at.at(b).size() > 1) y.insert(b);
    if (x != y) why = std::to_string(x.size()) + " and " + std::to_string(y.size()) + " chord beats, not all alike";
    return true;
  }
  bool ratio() {
    if (!need(2)) return true;
    // Notes here per note there: 150 against 100 gives 1.5. An empty other set gives 0 instead of
    // a division by zero.
    double r = o.notes.empty() ? 0 : static_cast<double>(s.notes.size()) / static_cast<double>(o.notes.size());
    if (!matches(r, a[1])) why = "the ratio is " + str(r);
    return true;
  }
};

// Turns a method into a plain function that the table can store, with the method fixed at compile
// time. Each fact gets a fresh TraitFact, so nothing carries over from one check to the next.
template <bool (TraitFact::*M)()>
void trait(const FactLine& f, Scope& scope, std::string& why) {
  // The braces fill the members in the order they are declared, the base first. A new or moved
  // field has to be followed here and in relation().
  TraitFact fact{{f.key, f.args, why}, scope.calls, scope.sets, scope.song, Shape(scope.calls)};
  (fact.*M)();
}

// The counterpart of trait() for facts about two sets: it finds the other set first, so the
// methods can rely on oc and o being there.
template <bool (TraitRelation::*M)()>
void relation(const FactLine& f, Scope& scope, std::string& why) {
  // Must come before args[0] is read. It also means that the relations can count on having at
  // least the set's name.
  if (f.args.empty()) {
    why = "names no set";
    return;
  }
  auto it = scope.sets.find(f.args[0]);
  if (it == scope.sets.end()) {
    why = "no such set";
    return;
  }
  std::set<std::tuple<char, int, float>> otherCalls;
  for (const auto& c : it->second) otherCalls.insert(TraitRelation::key(c));
  // One Shape is built for each set. The references point into the scope and into its map of sets,
  // both of which outlive this local object.
  TraitRelation fact{{{f.key, f.args, why}, scope.calls, scope.sets, scope.song, Shape(scope.calls)},
                     it->second,
                     Shape(it->second),
                     std::move(otherCalls)};
  (fact.*M)();
}

// One row per word of the fact language: the word, its arguments, its description and the check.
// Where a method serves several words, the number in the angle brackets picks the variant, and a
// wrong one would compile without complaint; the comment beside each template says which is which.
const Kind kKinds[] = {
    {"run", "<kind> <lane> <beat>...", "these calls stand one after another in this order", trait<&TraitFact::run>},
    {"noterow", "<i> <kind> <lane> <beat>", "the i-th note (from 1; -1 is the last note)", trait<&TraitFact::noterow>},
    {"chordat", "<beat> <lanes>", "the notes on that beat lie on exactly these lanes (\"14\")",
     trait<&TraitFact::chordat>},
    {"chordsets", "<lanes>[+<lanes>]:<n>...", "chord beats by their lanes; every chord is in one item",
     trait<&TraitFact::chordsets>},
    {"beattime", "<beat> <s>", "the time of a beat", trait<&TraitFact::beattime>},
    {"duration", "<beats> <s>", "so many beats last so long at the song's tempo", trait<&TraitFact::duration>},
    {"timeleft", "<beat> <s>", "the song left after a call on that beat", trait<&TraitFact::timeleft>},
    {"holdorder", "<lane>...", "the lane of each hold, in order", trait<&TraitFact::holdorder>},
    {"holdsteps", "<min> <max> [within] [<pause>...]",
     "beats from a hold's end to the next hold's head: the least and most (only bounds with \"within\"); each pause "
     "named occurs once and stands outside the range",
     trait<&TraitFact::holdsteps<0>>},
    {"headsteps", "<min> <max> [within]", "beats from a hold's head to the next hold's head",
     trait<&TraitFact::holdsteps<1>>},
    {"longholds", "<n> <min> <max> [<s min> <s max>]",
     "the n longest (shortest) holds, apart from the rest, last from min to max beats (and seconds)",
     trait<&TraitFact::longholds<0>>},
    {"shortholds", "<n> <min> <max> [<s min> <s max>]",
     "the n longest (shortest) holds, apart from the rest, last from min to max beats (and seconds)",
     trait<&TraitFact::longholds<1>>},
    {"holdmedian", "<beats>", "median length; holds at least (less than) so long", trait<&TraitFact::holdmedian>},
    {"holdsover", "<beats> <n>", "median length; holds at least (less than) so long", trait<&TraitFact::holdsover<0>>},
    {"holdsunder", "<beats> <n>", "median length; holds at least (less than) so long", trait<&TraitFact::holdsover<1>>},
    {"under", "<lane> <head> <n>", "taps on other lanes strictly within that hold", trait<&TraitFact::under>},
    {"underholds", "<with> <min> <max> <total>",
     "holds with taps within them, the fewest and most under one of those, and all of them summed (a tap under two "
     "holds twice)",
     trait<&TraitFact::underholds>},
    {"underalt", "<n>|mostly",
     "holds whose taps within them (two or more) alternate between two lanes; \"mostly\": more than half of the holds "
     "with taps",
     trait<&TraitFact::underalt>},
    {"touch", "<n>", "taps on the beat of a hold's head or end (any lane)", trait<&TraitFact::touch>},
    {"steprange", "<min> <max>",
     "steps between successive note beats: their least and most; more than half of them of that size",
     trait<&TraitFact::steprange>},
    {"moststeps", "<beats> [<s>]",
     "steps between successive note beats: their least and most; more than half of them of that size",
     trait<&TraitFact::moststeps>},
    {"offsets", "<n> <beats>...", "notes that lie so many beats past a multiple of four", trait<&TraitFact::offsets>},
    {"crossing", "<beats>", "most steps from one four-beat measure into the next are so long",
     trait<&TraitFact::crossing>},
    {"topsteps", "<total> <count> <step>...", "the most frequent step sizes are these, together count steps of total",
     trait<&TraitFact::topsteps>},
    {"windows", "<from> <to> <size> <min> <max>",
     "notes per window of size beats from `from` (a rest shorter than size joins the last window, which ends at `to`)",
     trait<&TraitFact::windows>},
    {"busiest", "<beats> <n> [<from> <to>]",
     "no stretch of that many beats holds more than n notes; the notes from..to (the stretch from `from`, to open) are "
     "n of them",
     trait<&TraitFact::busiest>},
    {"pause", "<beats> [<from>:<to>...]", "the longest pause (and every pause of that length)",
     trait<&TraitFact::pause<0>>},
    {"pausesec", "<s>", "the longest pause (and every pause of that length)", trait<&TraitFact::pause<1>>},
    {"pauseat", "<from> <to> <beats> [<s>]", "a pause from..to", trait<&TraitFact::pause<2>>},
    {"callgap", "<from> <to> <beats>", "the longest step between successive call beats, alone",
     trait<&TraitFact::callgap>},
    {"alternate", "<A> <B> [mostly|either]",
     "the groups run A, B, A, ... (\"either\": or B, A, ...); \"mostly\": every group is A or B and more than half of "
     "the steps change between them",
     trait<&TraitFact::alternate>},
    {"altrun", "<from> <to> <n> <A> <B>",
     "n single notes from..to alternate A, B, ..., and the notes around them do not carry on the alternation",
     trait<&TraitFact::altrun>},
    {"altmax", "<n>", "the longest run of single notes alternating between two lanes", trait<&TraitFact::altmax>},
    {"altshare", "<run> <share>",
     "at least that share of the taps lies in alternating runs of at least `run` notes on two neighbouring lanes",
     trait<&TraitFact::altshare>},
    {"uniqueruns", "<n>", "no n successive calls recur with the same kinds and lanes", trait<&TraitFact::uniqueruns>},
    {"repeatat", "<from> <to> <shift>", "the notes from..to come again `shift` beats later",
     trait<&TraitFact::repeatat>},
    {"same", "<set>", "the very same calls", relation<&TraitRelation::same>},
    {"repeats", "<set> <n>", "calls (holds) that stand alike in the other set", relation<&TraitRelation::repeats>},
    {"sameholds", "<set> <n>", "calls (holds) that stand alike in the other set", relation<&TraitRelation::sameholds>},
    {"nearby", "<set> <n> <tol>",
     "notes that repeat no call of the other set but lie within tol beats of one of its notes on the same lane",
     relation<&TraitRelation::nearby>},
    {"between", "<set> <gaps> <n>",
     "of the gaps between this set's note beats (`gaps` of them), n hold exactly one further note beat of the other "
     "set",
     relation<&TraitRelation::between>},
    {"samenotes", "<set> <n>", "notes with (without) a note of the other set on their lane and beat",
     relation<&TraitRelation::samenotes<0>>},
    {"ownnotes", "<set> <taps> <heads>", "notes with (without) a note of the other set on their lane and beat",
     relation<&TraitRelation::samenotes<1>>},
    {"covers", "<set> <same> <near> <tol>",
     "every note of the other set has one here on its lane, on its beat or (near) within tol beats; added <set> <tol> "
     "<taps> <heads> <inchords>: the notes here left over, and of them in chords",
     relation<&TraitRelation::covers<0>>},
    {"added", "<set> <tol> <taps> <heads> <inchords>", "the notes here that covers leaves over, and of them in chords",
     relation<&TraitRelation::covers<1>>},
    {"missing", "<set> <tol> <min> <max>", "notes of the other set with none here on their lane within tol",
     relation<&TraitRelation::missing>},
    {"keptruns", "<set> <min> <max> <span min> <span max> <first> <last>",
     "maximal runs of successive calls that stand alike and in a row in the other set: calls per run, beats spanned, "
     "the first run's first beat and the last run's last",
     relation<&TraitRelation::keptruns>},
    {"follows", "<set>", "note for note (chord notes paired on their lane first), with",
     relation<&TraitRelation::follows<0>>},
    {"lanemoves", "<set> <from>:<to>:<n>...", "every lane change of a paired note,",
     relation<&TraitRelation::follows<1>>},
    {"kinddiff", "<set> <n>", "paired notes of another kind,", relation<&TraitRelation::follows<2>>},
    {"beatshift", "<set> <same> <later>:<min>:<max> <earlier>:<min>:<max>",
     "paired notes on, after, before their beat there", relation<&TraitRelation::follows<3>>},
    {"samechords", "<set>", "chords on the same beats; notes here per note there",
     relation<&TraitRelation::samechords>},
    {"ratio", "<set> <value>", "chords on the same beats; notes here per note there", relation<&TraitRelation::ratio>},
};

}  // namespace

// The span refers to a constant array at file scope, so it stays valid while the program runs and
// the caller owns nothing.
std::span<const Kind> traitKinds() { return kKinds; }

}  // namespace facts
