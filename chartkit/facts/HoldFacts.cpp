// Facts of a set's holds: which there are, how long they last, how they overlap and what lies inside them.
// Holds are taken in the order their ends are called.
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/SetView.h"

namespace facts {
namespace {

bool matches(double value, const std::string& stated) { return chartmatch::matchesStated(value, stated); }
// An unset why means the fact holds, so a mismatch is reported by filling it. A missing or
// unreadable argument reads as -1, which no tally equals, so such a fact fails with the true count
// in its message.
void wantCount(const FactLine& f, long got, std::string& why) {
  if (got != intArg(f, 0)) why = "the set has " + std::to_string(got);
}
// Returns the first match in the order of v.ended, or null when none fits. With the lane open as
// "-", two holds may begin on the same beat and the one ended first wins. Beats are compared
// exactly, and the pointer refers into the view, so it must not outlive it.
const Hold* findHold(const SetView& v, const std::string& lane, const std::string& head) {
  for (const auto& h : v.ended)
    if (laneMatches(lane, h.lane) && h.from == beatOf(head)) return &h;
  return nullptr;
}
// The song's offset cancels out of a difference, so only the tempo counts: at 120 bpm a beat takes
// 0.5 s and a hold from beat 4 to beat 7 lasts 1.5 s.
float holdSecs(const Scope& s, const Hold& h) { return (h.to - h.from) * (60.0f / s.song.bpm); }

// A hold of that lane, head and end (with the lane open, two holds may begin on the head's beat: the end tells
// them apart); the first hold of the set.
template <bool First>
void hold(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  const auto& v = s.view<SetView>(s.calls);
  const auto& a = f.args;
  const Hold* h = nullptr;
  // The !h test keeps the first match while the loop runs on.
  for (const auto& hd : v.ended)
    if (!h && laneMatches(a[0], hd.lane) && hd.from == beatOf(a[1]) && hd.to == beatOf(a[2])) h = &hd;
  // First compares addresses with the front of v.ended, which is ordered by end calls. Of holds 0
  // to 8 and 2 to 4, the second is therefore the first hold, although its head is called later.
  if (!h)
    why = "no such hold";
  else if (First && h != &v.ended.front())
    why = "the first hold starts at " + str(v.ended.front().from);
}

// Seconds picks the unit at compile time, for the comparison and for the message alike. A hold
// that cannot be found is reported before its length is looked at.
template <bool Seconds>
void holdLengthOf(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  const Hold* h = findHold(s.view<SetView>(s.calls), f.args[0], f.args[1]);
  if (!h)
    why = "no such hold";
  else if (Seconds && !matches(holdSecs(s, *h), f.args[2]))
    why = "it lasts " + str(holdSecs(s, *h)) + " s";
  else if (!Seconds && !matches(h->to - h->from, f.args[2]))
    why = "it lasts " + str(h->to - h->from) + " beats";
}

template <bool Seconds>
void holdLengths(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  const auto& v = s.view<SetView>(s.calls);
  // Without this exit the starting bounds below would be compared and printed as if they were
  // lengths.
  if (v.ended.empty()) {
    why = "the set has no hold";
    return;
  }
  // The bounds start beyond plausible lengths, so the first hold replaces both. A set with one
  // hold has the same minimum and maximum, and both arguments must then match that length.
  float lo = 1e9f, hi = -1e9f;
  for (const auto& h : v.ended) {
    float len = Seconds ? holdSecs(s, h) : h.to - h.from;
    lo = std::min(lo, len);
    hi = std::max(hi, len);
  }
  if (!matches(lo, f.args[0]) || !matches(hi, f.args[1])) why = "the holds last " + str(lo) + " to " + str(hi);
}

// Both sides are sets, so neither the order of the arguments nor a repeated lane matters. No
// arguments at all match a set without holds.
void holdlanes(const FactLine& f, Scope& s, std::string& why) {
  std::set<int> want, got;
  for (size_t i = 0; i < f.args.size(); ++i) want.insert(intArg(f, i));
  std::string list;
  for (const auto& h : s.view<SetView>(s.calls).ended) got.insert(h.lane);
  for (int l : got) list += " " + std::to_string(l);
  if (want != got) why = "the holds lie on lanes" + list;
}

// Two holds that begin on one beat, and which of them ends first (its end call comes first).
bool pairAt(const SetView& v, float beat, const std::string& first, const std::string& second) {
  // Each pair is tried both ways round, so the end test alone decides which hold is x. It compares
  // positions in the call list, not beats, and so still orders two holds that end on the same
  // beat.
  for (const auto& x : v.ended)
    for (const auto& y : v.ended)
      if (&x != &y && x.from == beat && y.from == beat && x.end < y.end && laneMatches(first, x.lane) &&
          laneMatches(second, y.lane))
        return true;
  return false;
}
void holdpair(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  if (!pairAt(s.view<SetView>(s.calls), beatOf(f.args[0]), f.args[1], f.args[2])) why = "no such pair of holds";
}
void holdpairs(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  const auto& v = s.view<SetView>(s.calls);
  // Collecting the heads in a set makes a beat count once, however many holds begin there. The
  // open second lane in the pairAt call lets the later end lie on any other hold.
  std::set<float> heads;
  for (const auto& h : v.ended) heads.insert(h.from);
  wantCount(f, std::count_if(heads.begin(), heads.end(), [&](float b) { return pairAt(v, b, f.args[1], "-"); }), why);
}

void holdspan(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 3, why)) return;
  const Hold* h = findHold(s.view<SetView>(s.calls), f.args[0], f.args[1]);
  // Head and end are positions in the call list, and neither is counted: a head at 4 and an end at
  // 9 leave the four calls 5 to 8 between them.
  if (!h)
    why = "no such hold";
  else if (static_cast<long>(h->end - h->head) - 1 != intArg(f, 2))
    why = std::to_string(h->end - h->head - 1) + " calls lie between its head and its end";
}

// This is an upper bound, not an exact count: a set that reaches two open holds also passes with 3
// stated.
void maxopen(const FactLine& f, Scope& s, std::string& why) {
  int open = 0, most = 0;
  // List order decides what happens on a shared beat. An end listed before a new head frees its
  // place first, so the peak stays at 1; listed after that head, it gives 2.
  for (const auto& c : s.calls) {
    if (c.kind == 'B') most = std::max(most, ++open);
    if (c.kind == 'E') --open;
  }
  if (most > intArg(f, 0)) why = std::to_string(most) + " holds are open at once";
}

// Notes (taps, heads) that begin while a hold of another lane runs.
enum class Inside { Notes, Taps, Heads };
template <Inside What>
void inside(const FactLine& f, Scope& s, std::string& why) {
  const auto& v = s.view<SetView>(s.calls);
  // Both comparisons are strict, so a note on the very beat where the other hold begins or ends is
  // not inside it. The return at the first match makes a note count once even under several holds.
  auto insideOf = [&](const Call& c) {
    for (const auto& h : v.ended)
      if (h.lane != c.lane && h.from < c.beat && c.beat < h.to) return true;
    return false;
  };
  long n = 0;
  // For Taps the inner comparison asks for kind 'N', for Heads it asks for a note that is not 'N',
  // and Notes skips it.
  for (size_t i : v.notes)
    if ((What == Inside::Notes || (What == Inside::Taps) == (s.calls[i].kind == 'N')) && insideOf(s.calls[i])) ++n;
  wantCount(f, n, why);
}

void overlaps(const FactLine& f, Scope& s, std::string& why) {
  const auto& h = s.view<SetView>(s.calls).ended;
  long n = 0;
  // Starting j after i counts each pair once. Touching holds do not overlap: 0 to 4 and 4 to 8
  // fail the strict test, while 0 to 4 and 3 to 8 pass it.
  for (size_t i = 0; i < h.size(); ++i)
    for (size_t j = i + 1; j < h.size(); ++j)
      if (h[i].lane != h[j].lane && h[i].from < h[j].to && h[j].from < h[i].to) ++n;
  wantCount(f, n, why);
}

void endwithin(const FactLine& f, Scope& s, std::string& why) {
  if (!needExactly(f, 2, why)) return;
  // The distance includes the end call itself, so an end right after its head is 1 call later,
  // where holdspan would count 0. Both bounds are inclusive, the first hold outside them is
  // reported, and a set without holds passes.
  for (const auto& h : s.view<SetView>(s.calls).ended) {
    long d = static_cast<long>(h.end - h.head);
    if (d < intArg(f, 0) || d > intArg(f, 1)) {
      why = "the hold at line " + std::to_string(s.calls[h.head].line) + " ends " + std::to_string(d) + " calls later";
      return;
    }
  }
}

// Holds that end on a beat with a note (a hold head) of another lane.
template <bool HeadsOnly>
void endon(const FactLine& f, Scope& s, std::string& why) {
  const auto& v = s.view<SetView>(s.calls);
  long n = 0;
  // Holds are counted, not notes: a hold whose end meets a chord adds one. The lane test keeps a
  // new note on the hold's own lane from counting.
  for (const auto& h : v.ended) {
    auto at = v.notesAt.find(h.to);
    if (at == v.notesAt.end()) continue;
    if (std::any_of(at->second.begin(), at->second.end(),
                    [&](size_t i) { return s.calls[i].lane != h.lane && (!HeadsOnly || s.calls[i].kind == 'B'); }))
      ++n;
  }
  wantCount(f, n, why);
}

// Each row gives a key, its argument form, its meaning and its check. Variants that share a
// function differ only in the template argument, so a swapped flag would compile and silently
// check the wrong unit or kind.
const Kind kKinds[] = {
    {"hold", "<lane> <head> <end>", "such a hold", hold<false>},
    {"firsthold", "<lane> <head> <end>", "the first hold of the set", hold<true>},
    {"holdsecof", "<lane> <head> <s>", "the length of that hold in seconds", holdLengthOf<true>},
    {"holdlenof", "<lane> <head> <beats>", "the length of that hold in beats", holdLengthOf<false>},
    {"holdlen", "<min> <max>", "the shortest and longest hold in beats", holdLengths<false>},
    {"holdsec", "<min> <max>", "the shortest and longest hold in seconds", holdLengths<true>},
    {"holdlanes", "<lane>...", "the lanes that carry holds, each at least one, and no other", holdlanes},
    {"holdpair", "<beat> <lane> <lane>", "two holds begin on that beat, the first named ends first", holdpair},
    {"holdpairs", "<n> <lane>", "beats where two holds begin and the one on that lane ends first", holdpairs},
    {"holdspan", "<lane> <head> <n>", "calls between a hold's head and its end", holdspan},
    {"maxopen", "<n>", "holds open at once, at most", maxopen},
    {"inside", "<n>", "notes that begin while a hold of another lane runs", inside<Inside::Notes>},
    {"insidetaps", "<n>", "taps that begin while a hold of another lane runs", inside<Inside::Taps>},
    {"insideheads", "<n>", "hold heads that begin while a hold of another lane runs", inside<Inside::Heads>},
    {"overlaps", "<n>", "pairs of holds of two lanes that overlap", overlaps},
    {"endwithin", "<a> <b>", "every hold ends a to b calls after its head", endwithin},
    {"endon", "<n>", "holds that end on a beat with a note of another lane", endon<false>},
    {"endonheads", "<n>", "holds that end on a beat with a hold head of another lane", endon<true>},
};

}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const Kind> holdKinds() { return kKinds; }

}  // namespace facts
