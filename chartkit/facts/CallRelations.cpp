// Facts that relate a set to another of its class (named first): note for note, beat for beat, or call for call
// as a set made from the other one (the other's calls less its dropped ones, this set's less its extra ones,
// paired in order; see Pairing.h).
#include <algorithm>
#include <cmath>
#include <set>

#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"
#include "chartkit/facts/Pairing.h"
#include "chartkit/facts/SetView.h"

namespace facts {
namespace {

// Checks facts that compare the set in scope with the other set named by a fact's first argument.
// Each check gets the fact, the scope and a string why, and reports a failure by filling why. The
// simpler checks read the calls or their SetView directly, while those that follow single calls go
// through paired and stop when it returns null. The table at the end ties each fact key to its
// check, and callRelationKinds hands that table out.
bool matches(double value, const std::string& stated) { return chartmatch::matchesStated(value, stated); }

// The other set the fact names first, or null with the failure said.
const Calls* otherSet(const FactLine& f, const Scope& s, std::string& why) {
  const Calls* o = s.set(f.args.empty() ? "" : f.args[0]);
  if (!o) why = "no such set";
  return o;
}
// A chord puts its beat in once, and hold ends add nothing, so the size is a count of beats and
// not of notes.
std::set<float> noteBeatSet(const Calls& cs) {
  std::set<float> s;
  for (const auto& c : cs)
    if (c.kind != 'E') s.insert(c.beat);
  return s;
}

void lanebeats(const FactLine& f, Scope& s, std::string& why) {
  // The argument count is checked first because the lane is read from the second argument below.
  if (!needExactly(f, 2, why)) return;
  const Calls* o = otherSet(f, s, why);
  if (!o) return;
  const auto& v = s.view<SetView>(s.calls);
  // The note found here may be on any lane, as only its beat is looked up, and the beats must be
  // exactly equal. The first missing beat ends the check, and a lane without notes in the other
  // set passes.
  for (const auto& c : *o)
    if (c.kind != 'E' && c.lane == intArg(f, 1) && !v.notesAt.count(c.beat)) {
      why = "no note on beat " + str(c.beat);
      return;
    }
}

void shared(const FactLine& f, Scope& s, std::string& why) {
  const Calls* o = otherSet(f, s, why);
  if (!o) return;
  // With note beats 1, 2, 3 here and 2, 3, 5 there, n is 2.
  auto x = noteBeatSet(s.calls), y = noteBeatSet(*o);
  long n = std::count_if(x.begin(), x.end(), [&](float b) { return y.count(b) > 0; });
  if (n != intArg(f, 1)) why = std::to_string(n) + " note beats are shared";
}

// The notes of both sets, note for note in order.
enum class NoteForNote { KindOrder, SameBeat, OtherLane };
template <NoteForNote What>
void noteForNote(const FactLine& f, Scope& s, std::string& why) {
  // Walks both note lists by position, not by beat. All three instances gather the same tallies,
  // and What only picks which of them is tested at the end.
  const Calls* o = otherSet(f, s, why);
  if (!o) return;
  const auto& v = s.view<SetView>(s.calls);
  const auto& w = s.view<SetView>(*o);
  // One index runs through both lists below, so unequal lengths must stop here.
  if (w.notes.size() != v.notes.size()) {
    why = "the sets have " + std::to_string(v.notes.size()) + " and " + std::to_string(w.notes.size()) + " notes";
    return;
  }
  long same = 0, far = 0, lane = 0;
  // The note count stands for "no difference found", since no valid index reaches it.
  size_t firstDiff = v.notes.size();
  // Without a third argument the tolerance is 0, so any note off its partner's beat counts as
  // farther apart.
  float tol = What == NoteForNote::SameBeat && f.args.size() > 2 ? beatOf(f.args[2]) : 0;
  for (size_t i = 0; i < v.notes.size(); ++i) {
    const Call& x = s.calls[v.notes[i]];
    const Call& y = (*o)[w.notes[i]];
    if (x.kind != y.kind && firstDiff == v.notes.size()) firstDiff = i;
    // With a tolerance of 0.5, beats 4 and 4 count as same, 4 and 4.5 count as neither, and 4 and
    // 5 count as far. A note within the tolerance thus lowers same without failing the fact by
    // itself.
    if (x.beat == y.beat)
      ++same;
    else if (std::fabs(x.beat - y.beat) > tol)
      ++far;
    if (x.lane != y.lane) ++lane;
  }
  if (What == NoteForNote::KindOrder && firstDiff != v.notes.size())
    why = "note " + std::to_string(firstDiff + 1) + " differs in kind";
  if (What == NoteForNote::SameBeat && (same != intArg(f, 1) || far > 0))
    why = std::to_string(same) + " notes on the same beat, " + std::to_string(far) + " farther apart";
  if (What == NoteForNote::OtherLane && lane != intArg(f, 1)) why = std::to_string(lane) + " notes on another lane";
}

// The pairing of the two sets, call for call; a failed pairing is reported by the fact that failed in it, or by
// "callfor", which states that the sets pair.
const Pairing* paired(const FactLine& f, Scope& s, std::string& why, Pairing& p, const Calls*& o) {
  // Callers read the other set through o after a good pairing, so it is set before anything can
  // fail.
  o = otherSet(f, s, why);
  if (!o) return nullptr;
  p = pairWith(s, f.args[0], *o);
  // A call stated as extra must not also stand in the other set with that kind, lane and beat.
  // This fills why but still returns the pairing.
  if (f.key == "extra" && p.error.empty() && f.args.size() == 4 &&
      std::any_of(o->begin(), o->end(), [&](const Call& c) {
        return kindMatches(f.args[1], c.kind) && laneMatches(f.args[2], c.lane) && c.beat == beatOf(f.args[3]);
      }))
    why = "the other set has such a call too";
  // Other facts get null with why still empty, so a caller must stop on null and not take an empty
  // why for a usable pairing.
  if (!p.error.empty()) {
    if (f.key == "callfor" || p.errorFact == &f) why = p.error;
    return nullptr;
  }
  // The result points at the caller's own Pairing and is valid only as long as that is.
  return &p;
}

// Dropped and extra calls only need to pair.
void pairs(const FactLine& f, Scope& s, std::string& why) {
  // The returned pointer is not needed, because paired has already put into why whatever this fact
  // has to report.
  Pairing p;
  const Calls* o;
  paired(f, s, why, p, o);
}

void callfor(const FactLine& f, Scope& s, std::string& why) {
  Pairing p;
  const Calls* o;
  if (!paired(f, s, why, p, o)) return;
  const auto& calls = s.calls;
  const Calls& ref = *o;
  // Holds the lane changes, as from and to, that relaned facts on the same other set allow. Facts
  // with the key relanedsame do not count here.
  std::set<std::pair<int, int>> stated;
  for (const auto& g : s.factSet.facts)
    if (g.key == "relaned" && g.args.size() == 5 && g.args[0] == f.args[0]) stated.insert({intArg(g, 1), intArg(g, 2)});
  std::map<size_t, size_t> partner;  // index in the other set -> index here
  for (auto [x, y] : p.pairs) partner[y] = x;
  // A call moved from lane 2 to lane 3 passes only if the pair 2, 3 was stated. A call that lies
  // earlier is reported before its lane is looked at, and the first failure ends the check.
  for (auto [x, y] : p.pairs) {
    if (calls[x].beat < ref[y].beat)
      why = "line " + std::to_string(calls[x].line) + " lies earlier than its call in the other set";
    else if (calls[x].lane != ref[y].lane && !stated.count({ref[y].lane, calls[x].lane}))
      why = "line " + std::to_string(calls[x].line) + " moves from lane " + std::to_string(ref[y].lane) + " to lane " +
            std::to_string(calls[x].lane);
    if (!why.empty()) return;
  }
  for (const auto& h : s.view<SetView>(ref).ended)
    if (calls[partner[h.head]].lane != calls[partner[h.end]].lane) {
      why = "the hold at line " + std::to_string(calls[partner[h.head]].line) + " changes lane at its end";
      return;
    }
}

// Calls moved from one lane to another (on the same beat).
template <bool SameBeat>
void relaned(const FactLine& f, Scope& s, std::string& why) {
  Pairing p;
  const Calls* o;
  if (!paired(f, s, why, p, o) || !needExactly(f, 5, why)) return;
  long taps = 0, holds = 0;
  // The from lane is compared in the other set and the to lane in this one. The SameBeat instance
  // also leaves out calls whose beat changed.
  for (auto [x, y] : p.pairs)
    if ((*o)[y].lane == intArg(f, 1) && s.calls[x].lane == intArg(f, 2) &&
        (!SameBeat || s.calls[x].beat == (*o)[y].beat)) {
      if (s.calls[x].kind == 'N') ++taps;
      // A hold is counted by its head alone, so its end moving along does not count it twice.
      if (s.calls[x].kind == 'B') ++holds;
    }
  if (taps != intArg(f, 3) || holds != intArg(f, 4))
    why = std::to_string(taps) + " taps and " + std::to_string(holds) + " holds move so";
}

void keptholds(const FactLine& f, Scope& s, std::string& why) {
  Pairing p;
  const Calls* o;
  if (!paired(f, s, why, p, o) || !needExactly(f, 7, why)) return;
  const auto& a = f.args;
  const auto& calls = s.calls;
  std::map<size_t, size_t> partner;  // index in the other set -> index here
  for (auto [x, y] : p.pairs) partner[y] = x;
  long same = 0, moved = 0, relaned = 0, endsStay = 0;
  // The extremes start far outside real offsets so that the first hold on another lane replaces
  // both.
  float most = 0, lo = 1e9f, hi = -1e9f;
  for (const auto& h : s.view<SetView>(*o).ended) {
    auto head = partner.find(h.head), end = partner.find(h.end);
    if (head == partner.end() || end == partner.end()) continue;  // left out
    // Offsets are this set's beat less the other's, so a positive value means later here.
    float dh = calls[head->second].beat - h.from, de = calls[end->second].beat - h.to;
    // Take a hold on lane 2 from beat 4 to 8. Kept on lane 2 from 4.5 to 8, it counts as moved
    // with most at 0.5. Put on lane 3 and ending at 7, it counts as relaned with an end offset of
    // -1.
    if (calls[head->second].lane == h.lane) {
      if (dh == 0 && de == 0)
        ++same;
      else
        ++moved, most = std::max({most, std::fabs(dh), std::fabs(de)});
    } else {
      ++relaned, lo = std::min(lo, de), hi = std::max(hi, de);
      // Counts holds on another lane that still end on their old beat; one of them fails the fact.
      endsStay += de == 0;
    }
  }
  // "At most" holds at the stated digits; the ends of the holds on other lanes span the stated range.
  bool mostOk = most <= beatOf(a[3]) || matches(most, a[3]);
  // With no hold on another lane, lo and hi still have their starting values, so the stated range
  // is not compared.
  bool rangeOk = relaned == 0 || (matches(lo, a[5]) && matches(hi, a[6]));
  if (same != intArg(f, 1) || moved != intArg(f, 2) || !mostOk || relaned != intArg(f, 4) || endsStay > 0 || !rangeOk)
    why = std::to_string(same) + " holds kept, " + std::to_string(moved) + " moved by up to " + str(most) + ", " +
          std::to_string(relaned) + " on other lanes ending " + str(lo) + " to " + str(hi) + " off" +
          (endsStay > 0 ? ", " + std::to_string(endsStay) + " on their own end" : "");
}

void later(const FactLine& f, Scope& s, std::string& why) {
  Pairing p;
  const Calls* o;
  if (!paired(f, s, why, p, o) || !needExactly(f, 7, why)) return;
  const auto& a = f.args;
  const auto& calls = s.calls;
  long n = 0, byKind[3] = {0, 0, 0};
  float lo = 1e9f, hi = -1e9f;
  for (auto [x, y] : p.pairs)
    if (calls[x].beat > (*o)[y].beat) {
      ++n;
      // The slots follow the order of the fact's arguments: ends, heads, taps.
      ++byKind[calls[x].kind == 'E' ? 0 : calls[x].kind == 'B' ? 1 : 2];
      lo = std::min(lo, calls[x].beat - (*o)[y].beat);
      hi = std::max(hi, calls[x].beat - (*o)[y].beat);
    }
  // The three kind counts add up to n, so a fact whose own numbers do not add up cannot pass. The
  // smallest and largest delay are compared only when some call is later.
  if (n != intArg(f, 1) || byKind[0] != intArg(f, 2) || byKind[1] != intArg(f, 3) || byKind[2] != intArg(f, 4) ||
      (n > 0 && (!matches(lo, a[5]) || !matches(hi, a[6]))))
    why = std::to_string(n) + " calls lie later (" + std::to_string(byKind[0]) + " ends, " + std::to_string(byKind[1]) +
          " heads, " + std::to_string(byKind[2]) + " taps), by " + str(lo) + " to " + str(hi);
}

void laterin(const FactLine& f, Scope& s, std::string& why) {
  Pairing p;
  const Calls* o;
  if (!paired(f, s, why, p, o)) return;
  const auto& a = f.args;
  std::vector<std::pair<float, float>> ranges;
  for (size_t i = 1; i < a.size(); ++i) {
    // The range is split at its first dash, so "16-24" becomes 16 and 24.
    auto d = a[i].find('-');
    ranges.push_back({beatOf(a[i].substr(0, d)), beatOf(d == std::string::npos ? "" : a[i].substr(d + 1))});
  }
  std::vector<bool> hit(ranges.size(), false);
  for (auto [x, y] : p.pairs) {
    if (s.calls[x].beat <= (*o)[y].beat) continue;
    bool in = false;
    // The whole shift must fit: in 16-24 a call going from 17 to 18 is inside, but one going from
    // 23 to 25 is not. The loop does not stop at a hit, so one call can satisfy several
    // overlapping ranges.
    for (size_t i = 0; i < ranges.size(); ++i)
      if ((*o)[y].beat >= ranges[i].first && s.calls[x].beat <= ranges[i].second) in = hit[i] = true;
    if (!in && why.empty()) why = "line " + std::to_string(s.calls[x].line) + " lies later outside them";
  }
  // Unused ranges are looked for only if no call fell outside. Range i came from argument i + 1,
  // as argument 0 is the set.
  for (size_t i = 0; i < ranges.size() && why.empty(); ++i)
    if (!hit[i]) why = "no call lies later in " + a[i + 1];
}

// Keys are also compared by text in the code above: paired looks for "callfor" and "extra", and
// callfor looks for "relaned". Renaming one of these here means changing it there too.
const Kind kKinds[] = {
    {"lanebeats", "<set> <lane>", "every beat with a note on that lane in the other set has a note", lanebeats},
    {"shared", "<set> <n>", "note beats shared with the other set", shared},
    {"kindorder", "<set>", "note for note the kinds of the other set's notes", noteForNote<NoteForNote::KindOrder>},
    {"samebeat", "<set> <n> <tol>", "notes on the beat of the other set's note, the others within tol",
     noteForNote<NoteForNote::SameBeat>},
    {"otherlane", "<set> <n>", "notes on another lane than the other set's note", noteForNote<NoteForNote::OtherLane>},
    {"callfor", "<set>",
     "call for call the other set, less its dropped calls: no call earlier, a hold on one lane, every lane change a "
     "relaned one",
     callfor},
    {"dropped", "<set> <kind> <lane> <beat>", "a call of the other set that this set lacks", pairs},
    {"extra", "<set> <kind> <lane> <beat>", "a call of this set that the other set lacks", pairs},
    {"relaned", "<set> <from> <to> <taps> <holds>", "calls moved from one lane to another", relaned<false>},
    {"relanedsame", "<set> <from> <to> <taps> <holds>", "calls moved from one lane to another on the same beat",
     relaned<true>},
    {"later", "<set> <n> <ends> <heads> <taps> <min> <max>", "calls later than in the other set, by how much", later},
    {"keptholds", "<set> <same> <moved> <most> <relaned> <from> <to>",
     "the other set's holds kept call for call: on their lane and beats, on their lane moved by at most <most> "
     "beats, on another lane each ending elsewhere, from <from> to <to> beats off (earlier is negative)",
     keptholds},
    {"laterin", "<set> <a-b>...", "every later call lies in one of these beat ranges, each holds one", laterin},
};

}  // namespace

// The span refers to a static table, so callers may hold on to it without copying.
std::span<const Kind> callRelationKinds() { return kKinds; }

}  // namespace facts
