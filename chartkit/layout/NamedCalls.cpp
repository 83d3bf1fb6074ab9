// The calls the facts and plans name, and the row count of every measure.
#include "chartkit/layout/Layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace chartlayout {

// ---- named calls ----
void Layout::addFixed(char kind, int lane, float beat, long pos) {
  // Beats match by exact float equality, so a beat must come out of the same conversion in both
  // places to count as one call. The first entry whose kind and lane both agree takes the new
  // details. Without one, a call is added, which is how a chord on two stated lanes becomes two
  // entries.
  for (auto& f : fixed_) {
    if (f.beat != beat) continue;
    // '*' agrees with any kind, while '?' agrees with heads and taps but not with an end. So an
    // end and a note on one beat stay two calls.
    bool kindOk = f.kind == kind || kind == '*' || f.kind == '*' || (kind == '?' && f.kind != 'E') ||
                  (f.kind == '?' && kind != 'E');
    bool laneOk = f.lane == lane || f.lane == 0 || lane == 0;
    if (!kindOk || !laneOk) continue;
    // Merging only narrows: '*' gives way to any kind and '?' to a stated one, while a stated N, B
    // or E stays as it is. For example, '?' on lane 0 merged with N on lane 3 becomes a tap on
    // lane 3.
    if (f.kind == '*' || (f.kind == '?' && kind != '*')) f.kind = kind;
    if (f.lane == 0) f.lane = lane;
    if (f.pos == 0) f.pos = pos;
    return;
  }
  fixed_.push_back({kind, lane, beat, pos});
}

// Taps taken from the set this one is made from that change lane ("plan baselanes <from><to>:<n>..."): first
// those whose beat a fact or a "plan call" names on the new lane, then others drawn, where the new lane is free.
bool Layout::relaneBase(std::string& why) {
  const FactLine* p = plan("baselanes");
  if (!p) return true;
  std::map<std::pair<int, int>, long> quota;
  // An item "12:3" asks for three taps to go from lane 1 to lane 2. Items repeated for one pair of
  // lanes add up.
  for (const auto& item : p->args) quota[{item[0] - '0', item[1] - '0'}] += intOf(item.substr(item.find(':') + 1));
  // The lanes the facts name on each beat.
  std::map<float, std::set<int>> named;
  for (const auto& f : fs_.facts) {
    const auto& a = f.args;
    if (f.key == "row" && a.size() == 4 && a[2] != "-") named[beatOf(a[3])].insert(intOf(a[2]));
    if ((f.key == "call" || f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3 && a[1] != "-")
      named[beatOf(a[2])].insert(intOf(a[1]));
    if (f.key == "lanesat" && a.size() >= 2 && a[1] != "-")
      for (char ch : a[1]) named[beatOf(a[0])].insert(ch - '0');
  }
  // Lanes the plan chooses for a beat of that set count as named too.
  for (const auto& p2 : fs_.plan)
    if (p2.key == "call" && p2.args.size() == 3 && p2.args[1] != "-")
      named[beatOf(p2.args[2])].insert(intOf(p2.args[1]));
  // A lane is free for a tap when no other call sits on it at that beat and no hold covers the
  // beat, head and end included.
  auto free = [&](const Fixed& t, int lane) {
    for (const auto& f : fixed_)
      if (&f != &t && f.lane == lane && f.beat == t.beat) return false;
    for (const auto& h : holds_)
      if (h.lane == lane && h.head <= t.beat && t.beat <= h.end) return false;
    // While readBase runs this, the base set's holds are not in holds_ yet, so their stretches are
    // read from the B and E calls. The first later end on the lane in list order closes the hold,
    // so the list must be in beat order here.
    for (const auto& f : fixed_)
      if (f.kind == 'B' && f.lane == lane && f.beat <= t.beat) {
        for (const auto& e : fixed_)
          if (e.kind == 'E' && e.lane == lane && e.beat > f.beat) {
            if (t.beat <= e.beat) return false;
            break;
          }
      }
    return true;
  };
  // Pointers into fixed_ are kept from here on, so no call may be added to it before the moves are
  // done.
  std::vector<Fixed*> open;
  for (auto& f : fixed_) {
    if (!f.base || f.kind != 'N') continue;
    auto nm = named.find(f.beat);
    // A tap whose own lane is among the named ones stays put. Otherwise the first named lane with
    // quota left and room takes it, and that move is paid from the same quota the draw below uses:
    // of three taps from 1 to 2, one moved here leaves two to draw.
    if (nm != named.end() && !nm->second.count(f.lane)) {
      // A fact names this beat on another lane: the tap moves there.
      for (int to : nm->second) {
        auto q = quota.find({f.lane, to});
        if (q == quota.end() || q->second <= 0 || !free(f, to)) continue;
        --q->second;
        f.lane = to;
        break;
      }
      // Whether it moved or not, a tap on a beat with named lanes stays out of the random draw,
      // which could put it on a lane nobody named.
      continue;
    }
    if (nm == named.end()) open.push_back(&f);
  }
  // A shuffle from the layout's own generator, so the choice of taps follows from the seed.
  for (size_t i = open.size(); i > 1; --i)
    std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  std::set<const Fixed*> moved;
  for (auto& [key, n] : quota)
    for (Fixed* f : open) {
      if (n <= 0) break;
      // A tap moves once at most. Without the moved set, a tap sent from lane 1 to 2 could be
      // picked again by a quota from 2 to 3, and lane 2 would end up short.
      if (moved.count(f) || f->lane != key.first || !free(*f, key.second)) continue;
      f->lane = key.second;
      moved.insert(f);
      --n;
    }
  // A quota that is only partly met fails the layout, since the lane counts of the plan rest on
  // all its moves.
  for (auto& [key, n] : quota)
    if (n > 0) return (why = std::to_string(n) + " taps found no free lane " + std::to_string(key.second), false);
  return true;
}

Zone& Layout::zone(float lo, float hi, bool notes, long quota, const std::string& what, bool fromIncluded) {
  Zone z;
  z.spans = {{lo, hi}};
  z.notes = notes;
  z.quota = quota;
  z.what = what;
  z.fromIncluded = fromIncluded;
  zones_.push_back(z);
  // The reference points into zones_ and holds only until the next zone is added, so use it at
  // once.
  return zones_.back();
}

char Layout::kindOf(const std::string& k, char open) { return k == "-" ? open : k[0]; }

int Layout::laneOf(const std::string& l) { return l == "-" ? 0 : intOf(l); }

bool Layout::readFixed(std::string& why) {
  // The base comes first because its calls have definite kinds and lanes; facts and then plan
  // lines merge into them through addFixed instead of adding doubles.
  if (!readBase(why)) return false;
  readFactCalls();
  readPlanCalls();
  // Where the facts count calls equal to another set's, new notes keep off its beats.
  if (auto sc = fact("samecalls"); sc && !sc->args.empty())
    if (auto it = built_.find(sc->args[0]); it != built_.end())
      for (const auto& c : it->second) forbidden_.insert(c.beat);
  // limit_ comes from readCounts, which therefore has to run earlier. A call exactly at the song's
  // end is refused too.
  for (const auto& f : fixed_)
    if (f.beat < 0 || f.beat >= limit_) return (why = "named beat " + text(f.beat) + " out of the song", false);
  // No note may come before the first one. Beat 0 is included here, and the first note itself is
  // left out because a zone's upper bound is open.
  if (firstNote_ != kNone) zone(0, firstNote_, true, 0, "first", true);
  // The lower bound is open, so the last note is not counted against its own zone. This zone
  // counts notes only, so a hold may still end later; the one for the last call admits nothing at
  // all.
  if (lastNote_ != kFar) zone(lastNote_, kFar, true, 0, "last");
  if (lastCall_ != kFar) zone(lastCall_, kFar, false, 0, "lastcall");
  // Sorting moves the entries, so it has to come before countNumbered takes pointers to them. The
  // hold plans keep copies of beats and lanes and are not affected.
  std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
  return countNumbered(why);
}

// The calls of the set this one is made from ("plan base"), less those the facts leave out, with its holds.
bool Layout::readBase(std::string& why) {
  if (auto b = plan("base")) {
    auto it = built_.find(b->args.at(0));
    if (it == built_.end()) return (why = "base set " + b->args.at(0) + " is not built before", false);
    // Only the calls of the measures named, where the plan names some; a replaced call always.
    auto kept = ShapeFacts::measuresOf(b->args, 1);
    // An empty set means that no measures were named and the whole base set is taken.
    std::set<int> keep(kept.begin(), kept.end());
    for (const auto& c : it->second) {
      bool gone = !keep.empty() && !keep.count(measureOf(c.beat));
      eachLine("absent", false, [&](const FactLine& f) {
        if (f.args.size() == 3 && (f.args[0] == "-" || f.args[0][0] == c.kind) && laneOf(f.args[1]) == c.lane &&
            beatOf(f.args[2]) == c.beat)
          gone = true;
      });
      float beat = c.beat;
      int lane = c.lane;
      eachLine("replaces", false, [&](const FactLine& f) {
        // A replacement gives the call a new lane and beat, and clears gone, so it survives even
        // when its old measure is not among those kept.
        if (f.args.size() == 6 && f.args[0] == b->args[0] && f.args[1][0] == c.kind && laneOf(f.args[2]) == c.lane &&
            beatOf(f.args[3]) == c.beat)
          lane = laneOf(f.args[4]), beat = beatOf(f.args[5]), gone = false;
      });
      // The replacement may have cleared gone, so absence is tested again, still against the old
      // lane and beat: a call both replaced and absent is left out.
      eachLine("absent", false, [&](const FactLine& f) {
        if (f.args.size() == 3 && (f.args[0] == "-" || f.args[0][0] == c.kind) && laneOf(f.args[1]) == c.lane &&
            beatOf(f.args[2]) == c.beat)
          gone = true;
      });
      // Added directly, not through addFixed, so base calls are not merged with each other. The
      // last value marks them as base calls, the only ones relaneBase may move.
      if (!gone) fixed_.push_back({c.kind, lane, beat, 0, -1, true});
    }
    // This needs the full list of base calls, since a lane is free only in view of all of them. It
    // moves taps alone, so heads and ends still pair up by lane afterwards.
    if (!relaneBase(why)) return false;
    for (auto& f : fixed_)
      if (f.kind == 'B') {
        HoldPlan h;
        h.head = f.beat;
        h.lane = f.lane;
        h.named = true;
        // The first later end on the head's lane closes the hold. If there is none, the end stays
        // 0.
        for (const auto& e : fixed_)
          if (e.kind == 'E' && e.lane == f.lane && e.beat > f.beat) {
            h.end = e.beat;
            break;
          }
        holds_.push_back(h);
      }
  }
  return true;
}

// The calls, holds and counted stretches the facts name.
void Layout::readFactCalls() {
  for (const auto& f : fs_.facts) {
    const auto& a = f.args;
    const std::string& k = f.key;
    if (k == "row" && a.size() == 4) {
      // Numbers below zero count from the end of the list: with 200 calls, -1 is call 200 and -3
      // is call 198.
      long i = intOf(a[0]);
      addFixed(kindOf(a[1], '*'), laneOf(a[2]), beatOf(a[3]), i > 0 ? i : calls_ + i + 1);
    } else if (k == "call" && a.size() == 3) {
      addFixed(kindOf(a[0], '*'), laneOf(a[1]), beatOf(a[2]), 0);
    } else if ((k == "first" || k == "last" || k == "lastcall") && a.size() == 3) {
      // The first and last note cannot be a hold's end, so an unstated kind becomes '?'; the last
      // call may be one, hence '*'.
      addFixed(kindOf(a[0], k == "lastcall" ? '*' : '?'), laneOf(a[1]), beatOf(a[2]), 0);
      (k == "first" ? firstNote_ : k == "last" ? lastNote_ : lastCall_) = beatOf(a[2]);
    } else if ((k == "hold" || k == "firsthold") && a.size() == 3) {
      namedHold(laneOf(a[0]), beatOf(a[1]), beatOf(a[2]));
    } else if (k == "lanesat" && a.size() >= 2 && a[1] == "-") {
      float b = beatOf(a[0]);
      // A chord with unstated lanes needs two notes on the beat. Those already named count towards
      // it, so only the difference is added.
      long have =
          std::count_if(fixed_.begin(), fixed_.end(), [&](const Fixed& x) { return x.beat == b && x.kind != 'E'; });
      if (have == 0) addFixed('?', 0, b, 0), ++have;
      // Pushed directly because addFixed would merge the second note of open lane into the first
      // and leave one note.
      for (; have < 2; ++have) fixed_.push_back({'?', 0, b, 0});
    } else if (k == "lanesat" && a.size() >= 2) {
      // Lanes and kinds are matched by position: "13" with "NB" is a tap on lane 1 and a head on
      // lane 3. Lanes beyond the kinds given become '?'.
      for (size_t i = 0; i < a[1].size(); ++i)
        addFixed(a.size() > 2 && i < a[2].size() ? a[2][i] : '?', a[1][i] - '0', beatOf(a[0]), 0);
    } else if (k == "chordspan" && a.size() == 2) {
      chordRanges_.push_back({rangeOf(a[1]), intOf(a[0])});
    } else if ((k == "longest" || k == "stretch") && a.size() >= 2) {
      std::vector<std::pair<float, float>> spans;
      if (k == "stretch" && a.size() == 3) spans.push_back({beatOf(a[1]), beatOf(a[2])});
      for (size_t i = 1; k == "longest" && i < a.size(); ++i) spans.push_back(rangeOf(a[i]));
      for (auto [x, y] : spans) {
        char kind = a[0] == "notes" ? '?' : '*';
        // A gap is proved by the calls at its two edges, so both are fixed. The zone between them
        // has a quota of 0 and leaves out both edges; for "idle" no hold may run across it either.
        addFixed(kind, 0, x, 0);
        addFixed(kind, 0, y, 0);
        zone(x, y, a[0] == "notes", 0, f.text).noHoldAcross = a[0] == "idle";
      }
    } else if (k == "window" && a.size() == 3) {
      addFixed('?', 0, beatOf(a[2]), 0);
      // The window starts on a note, and that note counts. With length 4, count 12 and start 32,
      // the beats from 32 up to but not including 36 hold 12 notes, the one on 32 among them.
      zone(beatOf(a[2]), beatOf(a[2]) + beatOf(a[0]), true, intOf(a[1]), f.text, true);
    } else if (k == "notetime" && a.size() == 2) {
      addFixed('*', 0, beatOf(a[0]), 0);
    } else if ((k == "holdlenof" || k == "holdsecof") && a.size() == 3) {
      addFixed('B', laneOf(a[0]), beatOf(a[1]), 0);
      // Only the head is known here. The stated length is kept as text, and a new plan's end stays
      // 0 until it is worked out from that text.
      HoldPlan* h = holdAt(laneOf(a[0]), beatOf(a[1]));
      if (!h) {
        HoldPlan n;
        n.head = beatOf(a[1]);
        n.lane = laneOf(a[0]);
        n.named = true;
        holds_.push_back(n);
        h = &holds_.back();
      }
      (k == "holdlenof" ? h->len : h->sec) = a[2];
    } else if (k == "endswith") {
      // An end and a note of another lane on each of these beats.
      for (const auto& b : a) {
        addFixed('E', 0, beatOf(b), 0);
        fixed_.push_back({'?', 0, beatOf(b), 0});
      }
    } else if (k == "absent" && a.size() == 3) {
      // The whole beat is barred to new notes, whatever kind and lane the fact gives.
      forbidden_.insert(beatOf(a[2]));
    } else if (k == "callsin" && a.size() == 2) {
      int m = intOf(a[0]);
      // Measures count from 0 and have four beats, so measure 3 covers beats 12 up to but not
      // including 16.
      zone(4.0f * m, 4.0f * m + 4, false, intOf(a[1]), f.text, true);
    } else if (k == "callsover" && a.size() >= 2) {
      // The line ends in one count or in three. It is three when the third argument from the end
      // is a whole number and the one before it is not "beats". The first of these counts is the
      // quota, and none of them may reach the list of measures.
      size_t counts = a.size() >= 4 && eng::num::parseInt(a[a.size() - 3]) && a[a.size() - 4] != "beats" ? 3 : 1;
      std::vector<std::string> list(a.begin(), a.end() - static_cast<long>(counts));
      Zone z;
      for (int m : ShapeFacts::measuresOf(list, 0)) z.spans.push_back({4.0f * m, 4.0f * m + 4});
      z.fromIncluded = true;
      z.notes = false;
      z.quota = intOf(a[a.size() - counts]);
      z.what = f.text;
      zones_.push_back(z);
    } else if (k == "beatsin" && !a.empty()) {
      // The beats listed are all this measure has, so it is closed to further calls.
      closed_.insert(intOf(a[0]));
      for (size_t i = 1; i < a.size(); ++i) addFixed('*', 0, beatOf(a[i]), 0);
    }
  }
}

// The calls and counted stretches the plan names where the facts leave room.
void Layout::readPlanCalls() {
  for (const auto& p : fs_.plan) {
    const auto& a = p.args;
    // The facts are already in the list, so a plan call on the same beat can settle a kind or lane
    // they left open.
    if (p.key == "call" && a.size() == 3) addFixed(kindOf(a[0], '*'), laneOf(a[1]), beatOf(a[2]), 0);
    if (p.key == "hold" && a.size() == 3) namedHold(laneOf(a[0]), beatOf(a[1]), beatOf(a[2]));
    // Unlike the fact of the same name, which gives a measure, these lines give the two beats
    // themselves, the first included.
    if ((p.key == "callsin" || p.key == "notesin") && a.size() == 3)
      zone(beatOf(a[0]), beatOf(a[1]), p.key == "notesin", intOf(a[2]), p.text, true);
    // The starting beat is not part of the quiet stretch, so a call may still sit on it.
    if (p.key == "quiet" && a.size() == 2) zone(beatOf(a[0]), beatOf(a[1]), false, 0, p.text);
    if ((p.key == "notesover" || p.key == "callsover") && a.size() >= 2) {
      Zone z;
      for (int m : ShapeFacts::measuresOf(a, 1)) z.spans.push_back({4.0f * m, 4.0f * m + 4});
      z.fromIncluded = true;
      z.notes = p.key == "notesover";
      // Here the quota comes first and the measures follow, the reverse of the fact "callsover".
      z.quota = intOf(a[0]);
      z.what = p.text;
      zones_.push_back(z);
    }
    if (p.key == "chordspan" && a.size() == 2) chordRanges_.push_back({rangeOf(a[1]), intOf(a[0])});
    if (p.key == "endswith")
      for (const auto& b : a) {
        addFixed('E', 0, beatOf(b), 0);
        fixed_.push_back({'?', 0, beatOf(b), 0});
      }
    if (p.key == "free")
      for (const auto& b : a) forbidden_.insert(beatOf(b));
  }
}

// Numbered calls: the calls before, between and after them are counted.
bool Layout::countNumbered(std::string& why) {
  std::vector<const Fixed*> numbered;
  for (const auto& f : fixed_)
    if (f.pos > 0) numbered.push_back(&f);
  std::sort(numbered.begin(), numbered.end(), [](const Fixed* x, const Fixed* y) { return x->pos < y->pos; });
  // Named calls on the beat of a numbered one stand before or after it as the list orders a beat's calls: by
  // their numbers, else by lane; they count among the calls between.
  auto after = [](const Fixed& f, const Fixed& n) {
    // Two numbered calls compare by number. Otherwise the higher lane comes later, and a call
    // whose lane is still open is taken to come later as well.
    return f.pos > 0 ? f.pos > n.pos : f.lane == 0 || f.lane > n.lane;
  };
  auto besides = [&](const Fixed* n, bool later) {
    long c = 0;
    // The first numbered call has no predecessor; a null pointer then counts nothing.
    if (n)
      for (const auto& f : fixed_)
        if (&f != n && f.beat == n->beat && after(f, *n) == later) ++c;
    return c;
  };
  for (size_t i = 0; i < numbered.size(); ++i) {
    // The list runs in beat order, so a higher number on an earlier beat cannot be met by any
    // layout.
    if (i > 0 && numbered[i]->beat < numbered[i - 1]->beat) return (why = "numbered calls out of beat order", false);
    const Fixed* prev = i == 0 ? nullptr : numbered[i - 1];
    // The lower bound of these zones is open, so the first one starts at -1 to take in a call on
    // beat 0.
    float lo = prev ? prev->beat : -1.0f;
    long before = prev ? prev->pos : 0;
    long between = numbered[i]->pos - before - 1;
    // The zone leaves out both edge beats, so calls sharing them must come off the count. Between
    // call 5 on beat 8 and call 9 on beat 10 lie three calls; if one of them is named on beat 8 on
    // a higher lane, the zone must hold two.
    if (!prev || prev->beat != numbered[i]->beat) between -= besides(prev, true) + besides(numbered[i], false);
    zone(lo, numbered[i]->beat, false, between, "before call " + std::to_string(numbered[i]->pos));
  }
  if (!numbered.empty())
    zone(numbered.back()->beat, kFar, false, calls_ - numbered.back()->pos - besides(numbered.back(), true),
         "after the last numbered call");
  return true;
}

HoldPlan* Layout::holdAt(int lane, float head) {
  // Lane 0 on either side matches any lane. The pointer holds only until holds_ grows.
  for (auto& h : holds_)
    if (h.head == head && (h.lane == lane || h.lane == 0 || lane == 0)) return &h;
  return nullptr;
}

void Layout::namedHold(int lane, float head, float end) {
  addFixed('B', lane, head, 0);
  addFixed('E', lane, end, 0);
  // The plan may exist already, from the base set or from a stated length. It then gets the end,
  // and its lane only if that was open, so one hold does not become two.
  HoldPlan* h = holdAt(lane, head);
  if (!h) {
    HoldPlan n;
    n.head = head;
    n.end = end;
    n.lane = lane;
    n.named = true;
    holds_.push_back(n);
  } else {
    h->end = end;
    if (!h->lane) h->lane = lane;
  }
}

// ---- measures ----
bool Layout::planMeasures(std::string& why) {
  float top = 0;
  for (const auto& f : fixed_) top = std::max(top, f.beat);
  // A stated number takes precedence over the measure of the latest named beat. It is the index of
  // the last measure, so rows_ gets one entry more.
  last_ = factInt("measures", measureOf(top));
  // -1 marks a measure still undecided, and 0 one that is empty.
  rows_.assign(static_cast<size_t>(last_ + 1), -1);
  auto mark = [&](const std::vector<std::string>& a) {
    for (const auto& s : a) {
      auto [lo, hi] = rangeOf(s);
      // Both ends of a range are included, and whatever lies outside the chart is ignored.
      for (int m = static_cast<int>(lo); m <= static_cast<int>(hi) && m <= last_; ++m)
        if (m >= 0) rows_[static_cast<size_t>(m)] = 0;
    }
  };
  if (auto e = fact("empty")) mark(e->args);
  if (auto e = plan("empty")) mark(e->args);
  std::map<int, int> hist;
  const FactLine* g = fact("grid");
  if (!g) g = plan("grid");
  if (!g) return (why = "no row counts", false);
  // An item "16:12" leaves twelve measures of 16 rows to hand out. Each measure given a count
  // below takes one from this stock.
  for (const auto& p : g->args) hist[intOf(p.substr(0, p.find(':')))] += intOf(p.substr(p.find(':') + 1));
  if (rows_[0] != 0) {
    int n0 = factInt("grid0");
    if (n0 < 0) return (why = "no row count for measure 0", false);
    // Measure 0 has its own fact and takes nothing from the stock, which covers the measures from
    // 1 on.
    rows_[0] = n0;
  }
  // Measures named with their row counts: single counts first, then the joined ones.
  std::vector<std::pair<std::set<int>, int>> named;
  auto take = [&](const FactLine& l) {
    if (l.args.size() < 2) return;
    auto group = rowGroup(l.args[0]);
    for (int m : ShapeFacts::measuresOf(l.args, 1))
      if (m > 0 && m <= last_) named.push_back({group, m});
  };
  eachLine("gridin", false, take);
  eachLine("gridin", true, take);
  eachLine("gridhas", false, take);
  for (size_t i = named.size(); i > 1; --i)
    std::swap(named[i - 1], named[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  // A measure with several possible counts could use up the one another depends on. If one measure
  // of 8 rows is left, a measure that may have 8 or 16 must not take it before one that needs 8.
  // The sort is stable, so groups of equal size keep their shuffled order.
  std::stable_sort(named.begin(), named.end(), [](auto& x, auto& y) { return x.first.size() < y.first.size(); });
  std::map<int, std::vector<float>> anchored;
  for (const auto& f : fixed_) anchored[measureOf(f.beat)].push_back(f.beat);
  auto fitsAnchors = [&](int m, int n) {
    // Each named beat must fall exactly on a row, or its call could not be written. A measure
    // without named beats fits any count.
    for (float b : anchored[m])
      if (!onRows(m, n, b)) return false;
    return true;
  };
  for (auto& [group, m] : named) {
    // A measure named by several lines keeps the count it got first.
    if (rows_[static_cast<size_t>(m)] > 0) continue;
    std::vector<int> ok;
    for (int n : group)
      if (hist[n] > 0 && fitsAnchors(m, n)) ok.push_back(n);
    if (ok.empty()) return (why = "no row count left for measure " + std::to_string(m), false);
    int n = ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
    rows_[static_cast<size_t>(m)] = n;
    --hist[n];
  }
  std::vector<int> open;
  for (int m = 1; m <= last_; ++m)
    if (rows_[static_cast<size_t>(m)] < 0) open.push_back(m);
  for (size_t i = open.size(); i > 1; --i)
    std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
  // Measures whose named beats allow few row counts first.
  auto choices = [&](int m) {
    int c = 0;
    for (auto& [n, left] : hist) c += left > 0 && fitsAnchors(m, n);
    return c;
  };
  std::stable_sort(open.begin(), open.end(), [&](int x, int y) {
    // Counts the named beats would allow are scarcer for some measures, so those with the fewest
    // choices go first. Measures without named beats fit anything and come last, by the value 99.
    return (anchored.count(x) ? choices(x) : 99) < (anchored.count(y) ? choices(y) : 99);
  });
  for (int m : open) {
    std::vector<int> ok;
    long weight = 0;
    for (auto& [n, left] : hist)
      if (left > 0 && fitsAnchors(m, n)) ok.push_back(n), weight += left;
    if (ok.empty()) return (why = "no row count left for measure " + std::to_string(m), false);
    // The draw is weighted by what is left. With two measures of 8 rows and six of 16, r runs from
    // 0 to 7: 0 and 1 give 8 rows, 2 to 7 give 16.
    long r = rng_.below(static_cast<int>(weight));
    int n = ok.back();
    for (int c : ok) {
      if (r < hist[c]) {
        n = c;
        break;
      }
      r -= hist[c];
    }
    rows_[static_cast<size_t>(m)] = n;
    --hist[n];
  }
  // The stock must come out exactly even; a remainder means there were fewer open measures than
  // the stated counts need.
  for (auto& [n, left] : hist)
    if (left != 0) return (why = "row counts left over", false);
  for (const auto& f : fixed_) {
    int m = measureOf(f.beat);
    // The draws checked only the measures they filled. This also catches named beats in empty
    // measures, in measure 0 and past the last one; that last test comes first so that rows_ is
    // not read out of range.
    if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || !onRows(m, rows_[static_cast<size_t>(m)], f.beat))
      return (why = "named beat " + text(f.beat) + " lies on no row of its measure", false);
  }
  // The named beats are the first call beats, and proven() judges a measure's row count by this
  // set. A chord enters it once.
  for (const auto& f : fixed_) callBeats_.insert(f.beat);
  return true;
}

}  // namespace chartlayout
