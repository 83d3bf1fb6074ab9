// The lanes: dealt by the counts per lane, per hold lane and per chord pair; then free taps trade lanes toward
// the near notes of another set and the measures a lane is to lie in.
#include "chartkit/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace chartlayout {

// Lanes whose holds begin only in given measures ("plan lanein <lane> <measures>").
bool Layout::headLaneAllowed(int lane, float head) const {
  bool ok = true;
  eachLine("lanein", true, [&](const FactLine& p) {
    if (p.args.empty() || intOf(p.args[0]) != lane) return;
    auto ms = ShapeFacts::measuresOf(p.args, 1);
    if (std::find(ms.begin(), ms.end(), measureOf(head)) == ms.end()) ok = false;
  });
  return ok;
}

// Deals the lanes by the counts per lane, per hold lane and per chord pair the facts give: the named notes
// keep theirs, then holds, the chords by pairs and the rest.
bool Layout::dealLanesByCounts(std::string& why) {
  if (!gatherNotes(why)) return false;
  for (int l = 1; l <= 4; ++l) headLeft_[l] = heads_[l], tapLeft_[l] = lanes_[l] - heads_[l];
  for (const auto& n : notes_)
    if (n.lane) --(n.kind == 'B' ? headLeft_ : tapLeft_)[n.lane];
  if (!dealHeadLanes(why)) return false;
  std::map<float, std::vector<Note*>> at;
  for (auto& n : notes_) at[n.beat].push_back(&n);
  if (!dealChordPairs(at, why) || !dealRestLanes(at, why)) return false;
  auto laneBusy = [this](int lane, float from, float to, const Note* self) { return busy(lane, from, to, self); };
  swapTowardSameLanes(laneBusy);
  if (!gatherLane(laneBusy, why)) return false;
  for (const auto& h : holds_) ends_.push_back({'E', h.lane, h.end, 0, -1});
  for (const auto& f : fixed_)
    if (f.kind == 'E' && f.pos > 0)
      for (auto& e : ends_)
        if (e.beat == f.beat && (f.lane == 0 || f.lane == e.lane)) e.pos = f.pos;
  return true;
}

// The notes: named ones (a '?' becomes a tap unless a hold begins there), then the new ones.
bool Layout::gatherNotes(std::string& why) {
  std::map<float, std::vector<size_t>> headsAt;
  for (size_t i = 0; i < holds_.size(); ++i) headsAt[holds_[i].head].push_back(i);
  std::map<float, std::vector<size_t>> usedHead;
  for (const auto& f : fixed_) {
    if (f.kind == 'E' || f.kind == '*') {
      if (f.kind == '*' && !std::any_of(fixed_.begin(), fixed_.end(),
                                        [&](const Fixed& g) { return &g != &f && g.beat == f.beat && g.kind != '*'; }))
        notes_.push_back({'N', f.lane, f.beat, f.pos, -1});
      continue;
    }
    Note n{f.kind == '?' ? 'N' : f.kind, f.lane, f.beat, f.pos, -1};
    if (f.kind == 'B' || (f.kind == '?' && headsAt.count(f.beat))) {
      auto& hs = headsAt[f.beat];
      for (size_t k = 0; k < hs.size(); ++k) {
        HoldPlan& h = holds_[hs[k]];
        if (h.lane == f.lane || h.lane == 0 || f.lane == 0) {
          n.kind = 'B';
          n.hold = static_cast<int>(hs[k]);
          if (!n.lane) n.lane = h.lane;
          h.lane = n.lane;
          hs.erase(hs.begin() + static_cast<long>(k));
          break;
        }
      }
      if (n.hold < 0 && f.kind == 'B') return (why = "a named head without its hold", false);
    }
    notes_.push_back(n);
  }
  for (auto& [b, hs] : headsAt)
    for (size_t h : hs) notes_.push_back({'B', holds_[h].lane, b, 0, static_cast<int>(h)});
  for (float b : newNotes_) {
    notes_.push_back({'N', 0, b, 0, -1});
    if (newChords_.count(b)) notes_.push_back({'N', 0, b, 0, -1});
  }
  std::stable_sort(notes_.begin(), notes_.end(), [](const Note& x, const Note& y) { return x.beat < y.beat; });
  for (auto& n : notes_) n.pinned = n.lane != 0;
  return true;
}

// A hold keeps its lane free from head to end.
bool Layout::busy(int lane, float from, float to, const Note* self) const {
  for (const auto& n : notes_)
    if (&n != self && n.lane == lane && n.beat >= from && n.beat <= to) return true;
  for (const auto& h : holds_)
    if (h.lane == lane && h.head <= to && from <= h.end &&
        !(self && self->hold >= 0 && &holds_[static_cast<size_t>(self->hold)] == &h))
      return true;
  return false;
}

// Holds first: each takes a free lane with heads left, the more left the likelier.
bool Layout::dealHeadLanes(std::string& why) {
  for (auto& n : notes_) {
    if (n.kind != 'B' || n.lane) continue;
    HoldPlan& h = holds_[static_cast<size_t>(n.hold)];
    int best = 0;
    double bestScore = -1;
    for (int l = 1; l <= 4; ++l) {
      if (headLeft_[l] <= 0 || busy(l, h.head, h.end, &n) || !headLaneAllowed(l, h.head)) continue;
      double score = headLeft_[l] + rng_.unit() * 2;
      if (score > bestScore) best = l, bestScore = score;
    }
    if (!best) return (why = "no lane for the hold at " + text(h.head), false);
    n.lane = h.lane = best;
    --headLeft_[best];
  }
  for (int l = 1; l <= 4; ++l)
    if (headLeft_[l] != 0) return (why = "head lanes missed", false);
  return true;
}

// Chords by lanes, where the facts name them.
bool Layout::dealChordPairs(std::map<float, std::vector<Note*>>& at, std::string& why) {
  std::vector<std::string> pairs;
  const FactLine* cp = fact("chordpairs");
  if (!cp) cp = plan("chordpairs");
  if (!cp) return true;
  std::map<std::string, long> want;
  for (const auto& item : cp->args) want[item.substr(0, item.find(':'))] = intOf(item.substr(item.find(':') + 1));
  std::vector<std::vector<Note*>*> open;
  for (auto& [b, v] : at) {
    if (v.size() < 2) continue;
    bool all = true;
    std::string lanes;
    for (Note* n : v) all = all && n->lane, lanes += n->lane ? std::to_string(n->lane) : "";
    if (all) {
      std::sort(lanes.begin(), lanes.end());
      --want[lanes];
    } else {
      open.push_back(&v);
    }
  }
  for (auto& [k, n] : want)
    for (long i = 0; i < n; ++i) pairs.push_back(k);
  for (size_t i = pairs.size(); i > 1; --i)
    std::swap(pairs[i - 1], pairs[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  if (pairs.size() != open.size()) return (why = "chords by lanes do not match the chords", false);
  // Where the chords alternate between two pairs, the open ones there take them in turn.
  if (const FactLine* alt = fact("chordalt"); alt && alt->args.size() >= 3) {
    auto [lo, hi] = rangeOf(alt->args[0]);
    // Begin with the pair more of which are left, so the turns come out even.
    long a0 = std::count(pairs.begin(), pairs.end(), alt->args[1]);
    long a1 = std::count(pairs.begin(), pairs.end(), alt->args[2]);
    int turn = a0 == a1 ? rng_.below(2) : a0 > a1 ? 0 : 1;
    for (size_t i = 0; i < open.size(); ++i) {
      float b = (*open[i])[0]->beat;
      if (b < lo || b > hi) continue;
      const std::string& want = alt->args[1 + static_cast<size_t>(turn)];
      turn ^= 1;
      for (size_t j = i; j < pairs.size(); ++j)
        if (pairs[j] == want) {
          std::swap(pairs[i], pairs[j]);
          break;
        }
    }
  }
  // A chord whose pair would put a note on a held lane trades pairs with a later chord.
  auto fits = [&](const std::vector<Note*>& v, const std::string& pair) {
    for (const Note* n : v) {
      if (n->lane) {
        if (pair.find(static_cast<char>('0' + n->lane)) == std::string::npos) return false;
        continue;
      }
    }
    for (char ch : pair) {
      int l = ch - '0';
      bool named = std::any_of(v.begin(), v.end(), [&](const Note* n) { return n->lane == l; });
      if (!named &&
          std::any_of(v.begin(), v.end(), [&](const Note* n) { return !n->lane && busy(l, n->beat, n->beat, n); }))
        return false;
    }
    return true;
  };
  for (size_t i = 0; i < open.size(); ++i)
    if (!fits(*open[i], pairs[i]))
      for (size_t j = i + 1; j < open.size(); ++j)
        if (fits(*open[i], pairs[j]) && fits(*open[j], pairs[i])) {
          std::swap(pairs[i], pairs[j]);
          break;
        }
  for (size_t i = 0; i < open.size(); ++i) {
    auto& v = *open[i];
    // A chord's free notes take the lanes its pair leaves.
    std::string need = pairs[i];
    for (Note* n : v)
      if (n->lane) {
        auto p = need.find(static_cast<char>('0' + n->lane));
        if (p == std::string::npos) return (why = "a named chord lane outside its pair", false);
        need.erase(p, 1);
      }
    size_t k = 0;
    for (Note* n : v)
      if (!n->lane) {
        int l = need[k++] - '0';
        if (busy(l, n->beat, n->beat, n)) return (why = "a chord lane held at " + text(n->beat), false);
        n->lane = l;
        --(n->kind == 'B' ? headLeft_ : tapLeft_)[l];
      }
  }
  return true;
}

bool Layout::dealRestLanes(std::map<float, std::vector<Note*>>& at, std::string& why) {
  // The rest, in beat order, by what each lane still needs against the notes still to come.
  std::vector<Note*> rest;
  for (auto& n : notes_)
    if (!n.lane) rest.push_back(&n);
  // Notes with fewer lanes open (inside holds) first, so they find one.
  auto openLanes = [&](const Note* n) {
    int c = 0;
    for (int l = 1; l <= 4; ++l) c += !busy(l, n->beat, n->beat, n);
    return c;
  };
  std::vector<int> opens;
  for (const Note* n : rest) opens.push_back(openLanes(n));
  std::vector<size_t> order(rest.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return opens[x] < opens[y]; });
  std::vector<Note*> sorted;
  for (size_t i : order) sorted.push_back(rest[i]);
  rest = sorted;
  // The lanes of the notes just before, so a lane seldom runs three times.
  auto laneBefore = [&](float b, int back) {
    int seen = 0;
    for (auto it = at.lower_bound(b); it != at.begin();) {
      --it;
      if (it->second.size() != 1 || !it->second[0]->lane) return 0;
      if (++seen == back) return it->second[0]->lane;
    }
    return 0;
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    Note* n = rest[i];
    const auto& here = at[n->beat];
    int best = 0;
    double bestScore = -1;
    int l1 = here.size() == 1 ? laneBefore(n->beat, 1) : 0, l2 = here.size() == 1 ? laneBefore(n->beat, 2) : 0;
    for (int l = 1; l <= 4; ++l) {
      if (tapLeft_[l] <= 0) continue;
      bool taken = std::any_of(here.begin(), here.end(), [&](const Note* o) { return o != n && o->lane == l; });
      if (taken || busy(l, n->beat, n->beat, n)) continue;
      double score = static_cast<double>(tapLeft_[l]) * (0.6 + 0.8 * rng_.unit());
      if (l == l1) score *= l == l2 ? 0.15 : 0.6;
      if (score > bestScore) best = l, bestScore = score;
    }
    if (!best) return (why = "no lane left at beat " + text(n->beat), false);
    n->lane = best;
    --tapLeft_[best];
  }
  for (int l = 1; l <= 4; ++l)
    if (tapLeft_[l] != 0) return (why = "lane counts missed", false);
  return true;
}

const Layout::Near& Layout::nearOther() {
  if (nearRead_) return near_;
  nearRead_ = true;
  const FactLine* f = fact("neartime");
  if (!f || f->args.size() != 4) return near_;
  auto it = built_.find(f->args[0]);
  std::string cls = f->args[0].substr(0, f->args[0].find('/'));
  auto song = songs_.find(cls);
  if (it == built_.end()) return near_;
  ChartChecker::Song os = song != songs_.end() ? song->second : ChartChecker::Song{sheet_.bpm, sheet_.offset, 0};
  for (const auto& c : it->second)
    if (c.kind != 'E') near_.times.push_back({os.offset + (60.0f / os.bpm) * c.beat, c.lane});
  std::sort(near_.times.begin(), near_.times.end());
  near_.tol = beatOf(f->args[1]);
  near_.want = intOf(f->args[2]);
  near_.sameLane = intOf(f->args[3]);
  return near_;
}

// The lanes of the other set's notes near a beat of this one (empty when none is near).
std::vector<int> Layout::nearLanes(float beat) {
  const Near& n = nearOther();
  std::vector<int> out;
  float t = sheet_.offset + tpb() * beat;
  for (auto it = std::lower_bound(n.times.begin(), n.times.end(), std::make_pair(t - n.tol, 0));
       it != n.times.end() && it->first <= t + n.tol; ++it)
    out.push_back(it->second);
  return out;
}

// The taps of one lane gathered into (or spread over) exactly so many of the measures named ("plan
// lanemeasures <lane> <n> <measures>"): free taps there trade lanes two at a time while that brings the count
// of measures holding such a tap closer.
template <class Busy>
bool Layout::gatherLane(Busy& laneBusy, std::string& why) {
  const FactLine* p = plan("lanemeasures");
  if (!p) return true;
  if (p->args.size() < 3) return (why = "plan lanemeasures wants a lane, a count and measures", false);
  const int lane = intOf(p->args[0]);
  const long want = intOf(p->args[1]);
  auto list = ShapeFacts::measuresOf(p->args, 2);
  std::set<int> in(list.begin(), list.end());
  auto holding = [&]() {
    std::set<int> ms;
    for (const auto& x : notes_)
      if (x.kind == 'N' && x.lane == lane && in.count(measureOf(x.beat))) ms.insert(measureOf(x.beat));
    return static_cast<long>(ms.size());
  };
  std::vector<size_t> free;
  for (size_t i = 0; i < notes_.size(); ++i)
    if (!notes_[i].pinned && notes_[i].kind == 'N' && in.count(measureOf(notes_[i].beat))) free.push_back(i);
  auto canTake = [&](const Note& x, int l) {
    for (const auto& o : notes_)
      if (&o != &x && o.beat == x.beat && o.lane == l) return false;
    return !laneBusy(l, x.beat, x.beat, &x);
  };
  long have = holding();
  for (int r = 0; r < 40000 && have != want && free.size() >= 2; ++r) {
    Note& a = notes_[free[static_cast<size_t>(rng_.below(static_cast<int>(free.size())))]];
    Note& b = notes_[free[static_cast<size_t>(rng_.below(static_cast<int>(free.size())))]];
    if ((a.lane == lane) == (b.lane == lane)) continue;
    int la = a.lane, lb = b.lane;
    if (!canTake(a, lb) || !canTake(b, la)) continue;
    std::swap(a.lane, b.lane);
    long now = holding();
    if (std::labs(now - want) < std::labs(have - want))
      have = now;
    else
      std::swap(a.lane, b.lane);
  }
  if (have != want)
    return (why = "lane-" + std::to_string(lane) + " taps in " + std::to_string(have) + " of the measures", false);
  return true;
}

// Swaps the lanes of pairs of free taps until as many near notes share a lane with the other set's as the
// facts say; the counts per lane stay.
template <class Busy>
void Layout::swapTowardSameLanes(Busy& laneBusy) {
  const Near& n = nearOther();
  if (n.sameLane < 0) return;
  std::map<float, int> notesAt;
  for (const auto& x : notes_) ++notesAt[x.beat];
  std::vector<size_t> free;
  for (size_t i = 0; i < notes_.size(); ++i)
    if (!notes_[i].pinned && notes_[i].kind == 'N' && notesAt[notes_[i].beat] == 1) free.push_back(i);
  if (free.size() < 2) return;
  auto sameAt = [&](const Note& x) {
    auto l = nearLanes(x.beat);
    return std::find(l.begin(), l.end(), x.lane) != l.end() ? 1L : 0L;
  };
  long same = 0;
  for (const auto& x : notes_) same += sameAt(x);
  for (int r = 0; r < 20000 && same != n.sameLane; ++r) {
    Note& a = notes_[free[static_cast<size_t>(rng_.below(static_cast<int>(free.size())))]];
    Note& b = notes_[free[static_cast<size_t>(rng_.below(static_cast<int>(free.size())))]];
    if (a.lane == b.lane) continue;
    long before = sameAt(a) + sameAt(b);
    std::swap(a.lane, b.lane);
    long after = sameAt(a) + sameAt(b);
    bool ok = !laneBusy(a.lane, a.beat, a.beat, &a) && !laneBusy(b.lane, b.beat, b.beat, &b) &&
              std::labs(same - before + after - n.sameLane) < std::labs(same - n.sameLane);
    if (ok) {
      same += after - before;
    } else {
      std::swap(a.lane, b.lane);
    }
  }
}

bool Layout::emit(std::vector<DerivedCall>& out, std::string& why) {
  std::vector<Note> all = notes_;
  all.insert(all.end(), ends_.begin(), ends_.end());
  std::stable_sort(all.begin(), all.end(), [](const Note& x, const Note& y) {
    if (x.beat != y.beat) return x.beat < y.beat;
    if (x.pos > 0 && y.pos > 0) return x.pos < y.pos;
    return x.lane < y.lane;
  });
  out.clear();
  for (const auto& n : all) out.push_back({n.kind, n.lane, n.beat});
  if (static_cast<long>(out.size()) != calls_) return (why = "call total missed", false);
  return true;
}

bool Layout::verify(const std::vector<DerivedCall>& out, std::string& why) {
  auto toCalls = [](const std::vector<DerivedCall>& v) {
    std::vector<ChartChecker::Call> c;
    for (const auto& d : v) c.push_back({d.kind, d.lane, d.beat, eng::num::formatGeneral(d.beat, 7), 0});
    for (size_t i = 0; i < c.size(); ++i) c[i].line = static_cast<int>(i + 1);
    return c;
  };
  std::map<std::string, std::vector<ChartChecker::Call>> sets;
  for (const auto& [name, v] : built_) sets[name] = toCalls(v);
  sets[fs_.name] = toCalls(out);
  ChartChecker::Song song{sheet_.bpm, sheet_.offset, sheet_.length};
  auto problems = ChartChecker::checkRules(sets[fs_.name], &song);
  FactSheet one = sheet_;
  one.sets = {fs_};
  auto facts = ChartChecker::checkFacts(one, sets, songs_);
  problems.insert(problems.end(), facts.begin(), facts.end());
  if (!problems.empty()) return (why = problems.front(), false);
  return true;
}

}  // namespace chartlayout
