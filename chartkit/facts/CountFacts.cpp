// Facts of a set's counts, its named calls, its chords and the steps between its note beats. Beats and seconds
// match to the digits the fact gives; "-" leaves a lane or kind open; kinds are N tap, B hold head, E hold end.
#include <algorithm>
#include <cmath>

#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/SetView.h"

namespace facts {
namespace {

// Checks facts about one set alone: how many calls of some sort it has, which call stands at a
// given place, and how its note beats are spaced. Each check reads the scope's calls directly or
// through their SetView, compares the result with the fact's arguments and fills why when they
// differ. Plain counts end in wantCount, and named calls are looked up by findCall. The check for
// call also records what it found in the scope's named list. The table at the end binds keys to
// checks, and countKinds hands it out.
bool matches(double value, const std::string& stated) { return chartmatch::matchesStated(value, stated); }

// The stated count is taken from the first argument, so this serves only facts that give their
// number there.
void wantCount(const FactLine& f, long got, std::string& why) {
  if (got != intArg(f, 0)) why = "the set has " + std::to_string(got);
}
long countOf(const Calls& calls, char kind) {
  return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.kind == kind; });
}
// The first call of that kind, lane and beat, or -1.
long findCall(const Calls& calls, const std::string& k, const std::string& l, const std::string& b) {
  // The beat is parsed once before the search and must be equal exactly, not just to the stated
  // digits. When several calls fit, the lowest index wins.
  float beat = beatOf(b);
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].beat == beat && kindMatches(k, calls[i].kind) && laneMatches(l, calls[i].lane))
      return static_cast<long>(i);
  return -1;
}

void calls(const FactLine& f, Scope& s, std::string& why) { wantCount(f, static_cast<long>(s.calls.size()), why); }
void taps(const FactLine& f, Scope& s, std::string& why) { wantCount(f, countOf(s.calls, 'N'), why); }
void holds(const FactLine& f, Scope& s, std::string& why) {
  // Both counts must equal the one stated number, so 5 heads with 4 ends fail whether the fact
  // says 5 or 4.
  long heads = countOf(s.calls, 'B'), ends = countOf(s.calls, 'E');
  if (heads != intArg(f, 0) || ends != intArg(f, 0))
    why = "the set has " + std::to_string(heads) + " heads and " + std::to_string(ends) + " ends";
}
void notes(const FactLine& f, Scope& s, std::string& why) {
  wantCount(f, static_cast<long>(s.view<SetView>(s.calls).notes.size()), why);
}
void notes3(const FactLine& f, Scope& s, std::string& why) {
  const auto& v = s.view<SetView>(s.calls);
  // The view's notes are indexes into the calls, hence the lookup of the lane through s.calls.
  wantCount(f, std::count_if(v.notes.begin(), v.notes.end(), [&](size_t i) { return s.calls[i].lane != 4; }), why);
}

// Calls per lane that pass a test, against the four counts ("-" open).
template <bool (*Counts)(const Call&)>
void perLane(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 4, why)) return;
  // Five slots let lanes 1 to 4 index directly, with slot 0 never reported. A lane outside 0 to 4
  // would write past the vector.
  std::vector<int> n(5, 0);
  for (const auto& c : s.calls)
    if (Counts(c)) ++n[static_cast<size_t>(c.lane)];
  std::string got;
  bool ok = true;
  // All four counts go into the message, open lanes included, so a failure shows the full row,
  // such as "3 0 2 1".
  for (int l = 1; l <= 4; ++l) {
    got += (l > 1 ? " " : "") + std::to_string(n[static_cast<size_t>(l)]);
    if (f.args[static_cast<size_t>(l - 1)] != "-" && intArg(f, static_cast<size_t>(l - 1)) != n[static_cast<size_t>(l)])
      ok = false;
  }
  if (!ok) why = "the set has " + got;
}
bool isNote(const Call& c) { return c.kind != 'E'; }
bool isHead(const Call& c) { return c.kind == 'B'; }
bool isTap(const Call& c) { return c.kind == 'N'; }

// The first note, the last note or the last call is the one named.
enum class End { FirstNote, LastNote, LastCall };
template <End Which>
void endCall(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  const auto& v = s.view<SetView>(s.calls);
  // The notes are tested as well as the calls, because a set of hold ends alone has calls but no
  // first or last note to read.
  if (s.calls.empty() || v.notes.empty()) {
    why = "the set is empty";
    return;
  }
  // The last call can be a hold end, which the last note cannot, so the two facts may name
  // different calls.
  const Call& c = Which == End::FirstNote  ? s.calls[v.notes.front()]
                  : Which == End::LastNote ? s.calls[v.notes.back()]
                                           : s.calls.back();
  const auto& a = f.args;
  if (!kindMatches(a[0], c.kind) || !laneMatches(a[1], c.lane) || c.beat != beatOf(a[2])) why = "it is " + describe(c);
}

void row(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 4, why)) return;
  const auto& a = f.args;
  int i = intArg(f, 0);
  // Positive rows count from the front and negative ones from the back. With 10 calls, row 1 gives
  // index 0, row -1 gives 9 and row -10 gives 0, while row -11 gives -1 and is refused below.
  long idx = i > 0 ? i - 1 : static_cast<long>(s.calls.size()) + i;
  // Row 0 is refused by name, since the formula above would turn it into an index one past the
  // end.
  if (i == 0 || idx < 0 || idx >= static_cast<long>(s.calls.size())) {
    why = "no such row";
    return;
  }
  const Call& c = s.calls[static_cast<size_t>(idx)];
  if (!kindMatches(a[1], c.kind) || !laneMatches(a[2], c.lane) || c.beat != beatOf(a[3])) why = "it is " + describe(c);
}

void call(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  // Only the first fitting call is found, so two facts with the same arguments record the same
  // index.
  long i = findCall(s.calls, f.args[0], f.args[1], f.args[2]);
  if (i < 0)
    why = "no such call";
  else
    s.named.push_back({&f, static_cast<size_t>(i)});
}

void notetime(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  const auto& a = f.args;
  // Any kind of call will do here, a hold end included. The time is worked out only once the beat
  // is known to carry a call.
  if (std::none_of(s.calls.begin(), s.calls.end(), [&](const Call& c) { return c.beat == beatOf(a[0]); }))
    why = "no call on that beat";
  else if (!matches(secondsAt(s.song, beatOf(a[0])), a[1]))
    why = "the time is " + str(secondsAt(s.song, beatOf(a[0])));
}

void lastleft(const FactLine& f, Scope& s, std::string& why) {
  const auto& v = s.view<SetView>(s.calls);
  // A set without notes passes without a word, as there is no last note to measure from.
  if (!needExactly(f, 1, why) || v.notes.empty()) return;
  // The time runs from the beat of the last note, so for a hold it counts from the head and not
  // from the end. A last note at 117.5 s in a song of 120 s leaves 2.5 s.
  float left = s.song.length - secondsAt(s.song, s.calls[v.notes.back()].beat);
  if (!matches(left, f.args[0])) why = "the last note leaves " + str(left) + " s";
}

// Beats with several notes, of them those with a tap beside a head, and the largest chord.
enum class Chords { Count, WithHead, Largest };
template <Chords What>
void chords(const FactLine& f, Scope& s, std::string& why) {
  const auto& v = s.view<SetView>(s.calls);
  // The largest chord starts at 1 when some beat has a note, because the loop skips beats with a
  // single note. A set of lone taps thus gives 1, and an empty one 0.
  long n = 0, withHead = 0, largest = v.notesAt.empty() ? 0 : 1;
  for (auto& [b, idx] : v.notesAt) {
    if (idx.size() < 2) continue;
    ++n;
    largest = std::max<long>(largest, static_cast<long>(idx.size()));
    bool tap = false, head = false;
    // The kind picks which flag is set. A beat with a tap and a head sets both and counts, while
    // one with two heads does not.
    for (size_t i : idx) (s.calls[i].kind == 'B' ? head : tap) = true;
    if (tap && head) ++withHead;
  }
  wantCount(f, What == Chords::Count ? n : What == Chords::WithHead ? withHead : largest, why);
}

void notesat(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  const auto& v = s.view<SetView>(s.calls);
  auto at = v.notesAt.find(beatOf(f.args[0]));
  // A beat missing from the map counts as 0 notes, so a fact can state that a beat is empty.
  long n = at == v.notesAt.end() ? 0 : static_cast<long>(at->second.size());
  if (n != intArg(f, 1)) why = "the beat has " + std::to_string(n) + " notes";
}

void notebeats(const FactLine& f, Scope& s, std::string& why) {
  wantCount(f, static_cast<long>(s.view<SetView>(s.calls).noteBeats.size()), why);
}

void pair(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  const auto& a = f.args;
  // Both taps must exist and the second must come after the first in the set. Naming the same beat
  // twice finds one index for both and fails.
  long x = findCall(s.calls, "N", a[0], a[1]), y = findCall(s.calls, "N", a[0], a[2]);
  bool ok = x >= 0 && y > x;
  // A call of any kind on that lane between the two breaks the pair, hold ends included.
  for (long i = x + 1; ok && i < y; ++i)
    if (s.calls[static_cast<size_t>(i)].lane == s.calls[static_cast<size_t>(x)].lane) ok = false;
  if (!ok) why = "no such pair of taps";
}

// Neighbouring beats are joined, so 0, 1, 3 gives the steps 0 to 1 and 1 to 3. Fewer than two note
// beats give no steps, which callers must test before taking an extreme.
std::vector<std::pair<float, float>> gaps(const SetView& v) {
  std::vector<std::pair<float, float>> g;
  for (size_t i = 1; i < v.noteBeats.size(); ++i) g.push_back({v.noteBeats[i - 1], v.noteBeats[i]});
  return g;
}
bool shorter(std::pair<float, float> x, std::pair<float, float> y) { return x.second - x.first < y.second - y.first; }

// The longest (shortest) step between note beats runs from..to, alone.
template <bool Longest>
void gap(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  auto g = gaps(s.view<SetView>(s.calls));
  if (g.empty()) {
    why = "fewer than two note beats";
    return;
  }
  auto best = Longest ? std::max_element(g.begin(), g.end(), shorter) : std::min_element(g.begin(), g.end(), shorter);
  float len = best->second - best->first;
  // The best step counts itself, so ties is at least 1 and more than 1 means it is not alone.
  // Steps of 1, 2 and 2 beats give 2 for the longest and fail the fact even if its beats are
  // right.
  long ties = std::count_if(g.begin(), g.end(), [&](auto x) { return x.second - x.first == len; });
  const auto& a = f.args;
  if (best->first != beatOf(a[0]) || best->second != beatOf(a[1]) || !matches(len, a[2]) || ties > 1)
    why = "it runs from " + str(best->first) + " to " + str(best->second) + ", " + str(len) + " beats" +
          (ties > 1 ? ", not alone" : "");
}

void gapsec(const FactLine& f, Scope& s, std::string& why) {
  auto g = gaps(s.view<SetView>(s.calls));
  // With no step to measure, nothing is reported here, unlike in gap, which fails on the same set.
  if (g.empty()) return;
  auto best = *std::max_element(g.begin(), g.end(), shorter);
  // One tempo is used for the whole song: at 120 bpm a beat lasts 0.5 s, so a step of 4 beats
  // lasts 2 s.
  float sec = (best.second - best.first) * (60.0f / s.song.bpm);
  if (!matches(sec, f.args.empty() ? "" : f.args[0])) why = "the longest step lasts " + str(sec) + " s";
}

// Several keys share one template and differ only in its argument, so a change to perLane,
// endCall, chords or gap reaches every key bound to it.
const Kind kKinds[] = {
    {"calls", "<n>", "calls", calls},
    {"taps", "<n>", "taps", taps},
    {"holds", "<n>", "holds (heads, and as many ends)", holds},
    {"notes", "<n>", "notes (taps and heads)", notes},
    {"notes3", "<n>", "notes not on lane 4", notes3},
    {"lanes", "<l1> <l2> <l3> <l4>", "notes per lane", perLane<isNote>},
    {"heads", "<l1> <l2> <l3> <l4>", "hold heads per lane", perLane<isHead>},
    {"taplanes", "<l1> <l2> <l3> <l4>", "taps per lane", perLane<isTap>},
    {"first", "<kind> <lane> <beat>", "the first note", endCall<End::FirstNote>},
    {"last", "<kind> <lane> <beat>", "the last note", endCall<End::LastNote>},
    {"lastcall", "<kind> <lane> <beat>", "the last call", endCall<End::LastCall>},
    {"row", "<i> <kind> <lane> <beat>", "the i-th call (from 1; -1 is the last)", row},
    {"call", "<kind> <lane> <beat>", "such a call exists; such facts on one beat keep their order", call},
    {"notetime", "<beat> <s>", "the hit time of a call on that beat", notetime},
    {"lastleft", "<s>", "the song left after the last note", lastleft},
    {"chords", "<n>", "beats with several notes", chords<Chords::Count>},
    {"chordheads", "<n>", "chords with a tap beside a hold head", chords<Chords::WithHead>},
    {"chordmax", "<n>", "the most notes on one beat", chords<Chords::Largest>},
    {"notesat", "<beat> <n>", "notes on that beat (a chord of n, or none)", notesat},
    {"notebeats", "<n>", "beats carrying notes", notebeats},
    {"pair", "<lane> <a> <b>", "two taps on a lane with no call of that lane between", pair},
    {"gap", "<from> <to> <beats>", "the longest step between note beats, alone", gap<true>},
    {"mingap", "<from> <to> <beats>", "the shortest step between note beats, alone", gap<false>},
    {"gapsec", "<s>", "the longest step between note beats, in seconds", gapsec},
};

}  // namespace

std::span<const Kind> countKinds() { return kKinds; }

}  // namespace facts
