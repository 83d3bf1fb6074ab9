#include "chartkit/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "chartkit/ShapeFacts.h"
#include "engine/sys/Numbers.h"

namespace {

using namespace chartgrid;
using namespace chartmatch;
constexpr float kFar = 1e9f;

// A call the layout must have: named by a fact or plan, or a hold's head or end once placed.
struct Fixed {
  char kind;  // N, B, E; '?' a note of either kind; '*' any call
  int lane;   // 0: open
  float beat;
  long pos;  // its place in the list (from 1), 0 when none is stated
  int hold = -1;
  bool base = false;  // taken from the set this one is made from
};

struct HoldPlan {
  float head = 0, end = 0;
  int lane = 0;
  int quota = -1;  // notes of other lanes inside, -1: any
  bool named = false;
  std::string len, sec;  // a stated length whose end is still to be found
};

// Beats lo..hi where a count must hold: notes (or calls) within, `quota` of them in all.
struct Zone {
  std::vector<std::pair<float, float>> spans;  // [lo, hi), lo included only where `fromIncluded`
  bool fromIncluded = false;
  bool notes = true;
  long quota = 0;
  bool noHoldAcross = false;
  std::string what;
  bool contains(float b) const {
    for (auto [lo, hi] : spans)
      if ((b > lo || (fromIncluded && b == lo)) && b < hi) return true;
    return false;
  }
};

struct Segment {
  int m;
  float lo, hi;  // [lo, hi)
  std::vector<size_t> zones;
  long cap = 0, x = 0, chords = 0;
  long keep = 0;  // calls it must keep: the one that proves its measure's rows
};

// The steps between note beats, counted against the commonest steps and the smallest step the facts name and
// the widest gap the plan allows outside silences.
struct StepTally {
  StepTally(const std::vector<Zone>& zones, const std::pair<std::string, long>& minTarget)
      : zones(zones), minTarget(minTarget) {}
  const std::vector<Zone>& zones;
  const std::pair<std::string, long>& minTarget;
  std::vector<std::pair<std::string, long>> targets;
  std::vector<long> tc;            // steps of each target length
  std::map<std::string, long> oc;  // steps of other lengths
  long wide = 0, minCount = 0;
  float maxGap = 0;

  bool silent(float a, float b) const {
    for (const auto& z : zones)
      if (z.quota == 0)
        for (auto [lo, hi] : z.spans)
          if (lo <= a && b <= hi) return true;
    return false;
  }
  void count(float a, float b, long d) {
    float st = b - a;
    if (!minTarget.first.empty() && eng::num::formatFixed(st, 4) == eng::num::formatFixed(beatOf(minTarget.first), 4))
      minCount += d;
    bool hit = false;
    for (size_t i = 0; i < targets.size() && !hit; ++i)
      if (eng::num::formatFixed(st, 4) == eng::num::formatFixed(beatOf(targets[i].first), 4)) tc[i] += d, hit = true;
    if (!hit && !targets.empty()) oc[eng::num::formatFixed(st, 4)] += d;
    if (st > maxGap && !silent(a, b)) wide += d;
  }
  long cost() const {
    long c = 0;
    for (size_t i = 0; i < targets.size(); ++i) c += std::labs(tc[i] - targets[i].second);
    long cap = targets.empty() ? 0 : targets.back().second - 1;
    for (auto& [v, n] : oc) c += std::max(0L, n - cap);
    if (!minTarget.first.empty()) c += std::labs(minCount - minTarget.second);
    return c + 3 * wide;
  }
};

class Layout {
 public:
  Layout(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
         const std::map<std::string, ChartChecker::Song>& songs, uint64_t seed)
      : sheet_(sheet), fs_(fs), built_(built), songs_(songs), rng_{seed} {}

  bool run(std::vector<DerivedCall>& out, std::string& why) {
    if (!readCounts(why) || !readFixed(why) || !planMeasures(why) || !placeNamedHolds(why) || !placeSame(why) ||
        !placeTight(why) || !placeHolds(why) || !makeZones(why) || !distribute(why) || !placeNotes(why) ||
        !dealLanesByCounts(why) || !emit(out, why) || !verify(out, why))
      return false;
    return true;
  }

 private:
  const FactSheet& sheet_;
  const FactSet& fs_;
  const std::map<std::string, std::vector<DerivedCall>>& built_;
  const std::map<std::string, ChartChecker::Song>& songs_;
  ChartRng rng_;

  long calls_ = 0, taps_ = 0, holdCount_ = 0;
  int lanes_[5] = {}, heads_[5] = {};
  std::vector<Fixed> fixed_;
  std::vector<HoldPlan> holds_;
  std::vector<Zone> zones_;
  std::vector<int> rows_;  // per measure, 0 empty
  int last_ = -1;
  std::set<int> closed_;  // measures that take no call beyond the named ones
  float spacing_ = 0.1f;
  float limit_ = kFar;  // beats from here on lie at or after the song's end
  float firstNote_ = kNone, lastNote_ = kFar, lastCall_ = kFar;
  std::set<float> forbidden_;
  std::vector<std::pair<std::pair<float, float>, long>> chordRanges_;  // chords within a stretch
  std::vector<Segment> segs_;
  // Notes placed, by beat: how many and of which holds they are heads.
  std::map<float, int> noteCount_;
  std::set<float> callBeats_;
  long chords_ = -1;

  const FactLine* fact(const char* k) const { return fs_.fact(k); }
  const FactLine* plan(const char* k) const { return fs_.planned(k); }
  template <class F>
  void eachLine(const char* key, bool plans, F f) const {
    for (const auto& l : plans ? fs_.plan : fs_.facts)
      if (l.key == key) f(l);
  }
  float tpb() const { return 60.0f / sheet_.bpm; }

  // ---- rows ----
  mutable std::map<std::pair<int, int>, std::vector<float>> rowCache_;
  const std::vector<float>& rowsOf(int m, int n) const {
    auto& v = rowCache_[{m, n}];
    if (v.empty()) v = rowBeats(m, n);
    return v;
  }
  bool onRows(int m, int n, float b) const {
    const auto& v = rowsOf(m, n);
    return std::binary_search(v.begin(), v.end(), b);
  }
  // A beat of a measure of n rows that no smaller row count has.
  bool proves(int m, int n, float b) const {
    for (int s : kRowCounts)
      if (s < n && onRows(m, s, b)) return false;
    return onRows(m, n, b);
  }
  bool proven(int m) const {
    std::vector<float> in;
    for (float b : callBeats_)
      if (measureOf(b) == m) in.push_back(b);
    return !in.empty() && rowCountOf(m, in) == rows_[static_cast<size_t>(m)];
  }

  // ---- counts ----
  int factInt(const char* k, int dflt = -1) const {
    auto f = fact(k);
    if (!f) f = plan(k);
    return f && !f->args.empty() ? intOf(f->args[0]) : dflt;
  }
  bool readCounts(std::string& why) {
    taps_ = factInt("taps");
    holdCount_ = factInt("holds", 0);
    calls_ = factInt("calls", static_cast<int>(taps_ + 2 * holdCount_));
    if (taps_ < 0) return (why = "no tap count", false);
    auto lanes = [&](const char* key, int* q) {
      const FactLine* f = fact(key);
      const FactLine* p = plan(key);
      for (int l = 1; l <= 4; ++l) {
        const std::string* a = f && f->args.size() == 4 && f->args[l - 1] != "-" ? &f->args[l - 1] : nullptr;
        if (!a && p && p->args.size() == 4) a = &p->args[l - 1];
        q[l] = a ? intOf(*a) : -1;
      }
    };
    lanes("lanes", lanes_);
    lanes("heads", heads_);
    for (int l = 1; l <= 4; ++l) {
      if (holdCount_ == 0) heads_[l] = 0;
      if (lanes_[l] < 0 || heads_[l] < 0) return (why = "lanes or heads open without a plan", false);
    }
    if (auto s = plan("spacing"))
      spacing_ = beatOf(s->args.at(0));
    else if (auto m = fact("minstep"))
      spacing_ = beatOf(m->args.at(0));
    limit_ = (sheet_.length - sheet_.offset) / tpb();
    chords_ = factInt("chords");
    return true;
  }

  // ---- named calls ----
  void addFixed(char kind, int lane, float beat, long pos) {
    for (auto& f : fixed_) {
      if (f.beat != beat) continue;
      bool kindOk = f.kind == kind || kind == '*' || f.kind == '*' || (kind == '?' && f.kind != 'E') ||
                    (f.kind == '?' && kind != 'E');
      bool laneOk = f.lane == lane || f.lane == 0 || lane == 0;
      if (!kindOk || !laneOk) continue;
      if (f.kind == '*' || (f.kind == '?' && kind != '*')) f.kind = kind;
      if (f.lane == 0) f.lane = lane;
      if (f.pos == 0) f.pos = pos;
      return;
    }
    fixed_.push_back({kind, lane, beat, pos});
  }
  // Taps taken from the set this one is made from that change lane ("plan baselanes <from><to>:<n>..."): first
  // those whose beat a fact or a "plan call" names on the new lane, then others drawn, where the new lane is free.
  bool relaneBase(std::string& why) {
    const FactLine* p = plan("baselanes");
    if (!p) return true;
    std::map<std::pair<int, int>, long> quota;
    for (const auto& item : p->args) quota[{item[0] - '0', item[1] - '0'}] += intOf(item.substr(item.find(':') + 1));
    // The lanes the facts name on each beat.
    std::map<float, std::set<int>> named;
    for (const auto& f : fs_.facts) {
      const auto& a = f.args;
      if (f.key == "row" && a.size() == 4 && a[2] != "-") named[beatOf(a[3])].insert(intOf(a[2]));
      if ((f.key == "call" || f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3 &&
          a[1] != "-")
        named[beatOf(a[2])].insert(intOf(a[1]));
      if (f.key == "lanesat" && a.size() >= 2 && a[1] != "-")
        for (char ch : a[1]) named[beatOf(a[0])].insert(ch - '0');
    }
    // Lanes the plan chooses for a beat of that set count as named too.
    for (const auto& p2 : fs_.plan)
      if (p2.key == "call" && p2.args.size() == 3 && p2.args[1] != "-")
        named[beatOf(p2.args[2])].insert(intOf(p2.args[1]));
    auto free = [&](const Fixed& t, int lane) {
      for (const auto& f : fixed_)
        if (&f != &t && f.lane == lane && f.beat == t.beat) return false;
      for (const auto& h : holds_)
        if (h.lane == lane && h.head <= t.beat && t.beat <= h.end) return false;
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
    std::vector<Fixed*> open;
    for (auto& f : fixed_) {
      if (!f.base || f.kind != 'N') continue;
      auto nm = named.find(f.beat);
      if (nm != named.end() && !nm->second.count(f.lane)) {
        // A fact names this beat on another lane: the tap moves there.
        for (int to : nm->second) {
          auto q = quota.find({f.lane, to});
          if (q == quota.end() || q->second <= 0 || !free(f, to)) continue;
          --q->second;
          f.lane = to;
          break;
        }
        continue;
      }
      if (nm == named.end()) open.push_back(&f);
    }
    for (size_t i = open.size(); i > 1; --i)
      std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    std::set<const Fixed*> moved;
    for (auto& [key, n] : quota)
      for (Fixed* f : open) {
        if (n <= 0) break;
        if (moved.count(f) || f->lane != key.first || !free(*f, key.second)) continue;
        f->lane = key.second;
        moved.insert(f);
        --n;
      }
    for (auto& [key, n] : quota)
      if (n > 0) return (why = std::to_string(n) + " taps found no free lane " + std::to_string(key.second), false);
    return true;
  }

  Zone& zone(float lo, float hi, bool notes, long quota, const std::string& what, bool fromIncluded = false) {
    Zone z;
    z.spans = {{lo, hi}};
    z.notes = notes;
    z.quota = quota;
    z.what = what;
    z.fromIncluded = fromIncluded;
    zones_.push_back(z);
    return zones_.back();
  }

  static char kindOf(const std::string& k, char open) { return k == "-" ? open : k[0]; }
  static int laneOf(const std::string& l) { return l == "-" ? 0 : intOf(l); }
  bool readFixed(std::string& why) {
    if (!readBase(why)) return false;
    readFactCalls();
    readPlanCalls();
    // Where the facts count calls equal to another set's, new notes keep off its beats.
    if (auto sc = fact("samecalls"); sc && !sc->args.empty())
      if (auto it = built_.find(sc->args[0]); it != built_.end())
        for (const auto& c : it->second) forbidden_.insert(c.beat);
    for (const auto& f : fixed_)
      if (f.beat < 0 || f.beat >= limit_) return (why = "named beat " + text(f.beat) + " out of the song", false);
    if (firstNote_ != kNone) zone(0, firstNote_, true, 0, "first", true);
    if (lastNote_ != kFar) zone(lastNote_, kFar, true, 0, "last");
    if (lastCall_ != kFar) zone(lastCall_, kFar, false, 0, "lastcall");
    std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
    return countNumbered(why);
  }
  // The calls of the set this one is made from ("plan base"), less those the facts leave out, with its holds.
  bool readBase(std::string& why) {
    if (auto b = plan("base")) {
      auto it = built_.find(b->args.at(0));
      if (it == built_.end()) return (why = "base set " + b->args.at(0) + " is not built before", false);
      // Only the calls of the measures named, where the plan names some; a replaced call always.
      auto kept = ShapeFacts::measuresOf(b->args, 1);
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
          if (f.args.size() == 6 && f.args[0] == b->args[0] && f.args[1][0] == c.kind && laneOf(f.args[2]) == c.lane &&
              beatOf(f.args[3]) == c.beat)
            lane = laneOf(f.args[4]), beat = beatOf(f.args[5]), gone = false;
        });
        eachLine("absent", false, [&](const FactLine& f) {
          if (f.args.size() == 3 && (f.args[0] == "-" || f.args[0][0] == c.kind) && laneOf(f.args[1]) == c.lane &&
              beatOf(f.args[2]) == c.beat)
            gone = true;
        });
        if (!gone) fixed_.push_back({c.kind, lane, beat, 0, -1, true});
      }
      if (!relaneBase(why)) return false;
      for (auto& f : fixed_)
        if (f.kind == 'B') {
          HoldPlan h;
          h.head = f.beat;
          h.lane = f.lane;
          h.named = true;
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
  void readFactCalls() {
    for (const auto& f : fs_.facts) {
      const auto& a = f.args;
      const std::string& k = f.key;
      if (k == "row" && a.size() == 4) {
        long i = intOf(a[0]);
        addFixed(kindOf(a[1], '*'), laneOf(a[2]), beatOf(a[3]), i > 0 ? i : calls_ + i + 1);
      } else if (k == "call" && a.size() == 3) {
        addFixed(kindOf(a[0], '*'), laneOf(a[1]), beatOf(a[2]), 0);
      } else if ((k == "first" || k == "last" || k == "lastcall") && a.size() == 3) {
        addFixed(kindOf(a[0], k == "lastcall" ? '*' : '?'), laneOf(a[1]), beatOf(a[2]), 0);
        (k == "first" ? firstNote_ : k == "last" ? lastNote_ : lastCall_) = beatOf(a[2]);
      } else if ((k == "hold" || k == "firsthold") && a.size() == 3) {
        namedHold(laneOf(a[0]), beatOf(a[1]), beatOf(a[2]));
      } else if (k == "lanesat" && a.size() >= 2 && a[1] == "-") {
        float b = beatOf(a[0]);
        long have =
            std::count_if(fixed_.begin(), fixed_.end(), [&](const Fixed& x) { return x.beat == b && x.kind != 'E'; });
        if (have == 0) addFixed('?', 0, b, 0), ++have;
        for (; have < 2; ++have) fixed_.push_back({'?', 0, b, 0});
      } else if (k == "lanesat" && a.size() >= 2) {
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
          addFixed(kind, 0, x, 0);
          addFixed(kind, 0, y, 0);
          zone(x, y, a[0] == "notes", 0, f.text).noHoldAcross = a[0] == "idle";
        }
      } else if (k == "window" && a.size() == 3) {
        addFixed('?', 0, beatOf(a[2]), 0);
        zone(beatOf(a[2]), beatOf(a[2]) + beatOf(a[0]), true, intOf(a[1]), f.text, true);
      } else if (k == "notetime" && a.size() == 2) {
        addFixed('*', 0, beatOf(a[0]), 0);
      } else if ((k == "holdlenof" || k == "holdsecof") && a.size() == 3) {
        addFixed('B', laneOf(a[0]), beatOf(a[1]), 0);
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
        forbidden_.insert(beatOf(a[2]));
      } else if (k == "callsin" && a.size() == 2) {
        int m = intOf(a[0]);
        zone(4.0f * m, 4.0f * m + 4, false, intOf(a[1]), f.text, true);
      } else if (k == "callsover" && a.size() >= 2) {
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
        closed_.insert(intOf(a[0]));
        for (size_t i = 1; i < a.size(); ++i) addFixed('*', 0, beatOf(a[i]), 0);
      }
    }
  }
  // The calls and counted stretches the plan names where the facts leave room.
  void readPlanCalls() {
    for (const auto& p : fs_.plan) {
      const auto& a = p.args;
      if (p.key == "call" && a.size() == 3) addFixed(kindOf(a[0], '*'), laneOf(a[1]), beatOf(a[2]), 0);
      if (p.key == "hold" && a.size() == 3) namedHold(laneOf(a[0]), beatOf(a[1]), beatOf(a[2]));
      if ((p.key == "callsin" || p.key == "notesin") && a.size() == 3)
        zone(beatOf(a[0]), beatOf(a[1]), p.key == "notesin", intOf(a[2]), p.text, true);
      if (p.key == "quiet" && a.size() == 2) zone(beatOf(a[0]), beatOf(a[1]), false, 0, p.text);
      if ((p.key == "notesover" || p.key == "callsover") && a.size() >= 2) {
        Zone z;
        for (int m : ShapeFacts::measuresOf(a, 1)) z.spans.push_back({4.0f * m, 4.0f * m + 4});
        z.fromIncluded = true;
        z.notes = p.key == "notesover";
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
  bool countNumbered(std::string& why) {
    std::vector<const Fixed*> numbered;
    for (const auto& f : fixed_)
      if (f.pos > 0) numbered.push_back(&f);
    std::sort(numbered.begin(), numbered.end(), [](const Fixed* x, const Fixed* y) { return x->pos < y->pos; });
    // Named calls on the beat of a numbered one stand before or after it as the list orders a beat's calls: by
    // their numbers, else by lane; they count among the calls between.
    auto after = [](const Fixed& f, const Fixed& n) {
      return f.pos > 0 ? f.pos > n.pos : f.lane == 0 || f.lane > n.lane;
    };
    auto besides = [&](const Fixed* n, bool later) {
      long c = 0;
      if (n)
        for (const auto& f : fixed_)
          if (&f != n && f.beat == n->beat && after(f, *n) == later) ++c;
      return c;
    };
    for (size_t i = 0; i < numbered.size(); ++i) {
      if (i > 0 && numbered[i]->beat < numbered[i - 1]->beat) return (why = "numbered calls out of beat order", false);
      const Fixed* prev = i == 0 ? nullptr : numbered[i - 1];
      float lo = prev ? prev->beat : -1.0f;
      long before = prev ? prev->pos : 0;
      long between = numbered[i]->pos - before - 1;
      if (!prev || prev->beat != numbered[i]->beat) between -= besides(prev, true) + besides(numbered[i], false);
      zone(lo, numbered[i]->beat, false, between, "before call " + std::to_string(numbered[i]->pos));
    }
    if (!numbered.empty())
      zone(numbered.back()->beat, kFar, false, calls_ - numbered.back()->pos - besides(numbered.back(), true),
           "after the last numbered call");
    return true;
  }
  HoldPlan* holdAt(int lane, float head) {
    for (auto& h : holds_)
      if (h.head == head && (h.lane == lane || h.lane == 0 || lane == 0)) return &h;
    return nullptr;
  }
  void namedHold(int lane, float head, float end) {
    addFixed('B', lane, head, 0);
    addFixed('E', lane, end, 0);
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
  bool planMeasures(std::string& why) {
    float top = 0;
    for (const auto& f : fixed_) top = std::max(top, f.beat);
    last_ = factInt("measures", measureOf(top));
    rows_.assign(static_cast<size_t>(last_ + 1), -1);
    auto mark = [&](const std::vector<std::string>& a) {
      for (const auto& s : a) {
        auto [lo, hi] = rangeOf(s);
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
    for (const auto& p : g->args) hist[intOf(p.substr(0, p.find(':')))] += intOf(p.substr(p.find(':') + 1));
    if (rows_[0] != 0) {
      int n0 = factInt("grid0");
      if (n0 < 0) return (why = "no row count for measure 0", false);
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
    std::stable_sort(named.begin(), named.end(), [](auto& x, auto& y) { return x.first.size() < y.first.size(); });
    std::map<int, std::vector<float>> anchored;
    for (const auto& f : fixed_) anchored[measureOf(f.beat)].push_back(f.beat);
    auto fitsAnchors = [&](int m, int n) {
      for (float b : anchored[m])
        if (!onRows(m, n, b)) return false;
      return true;
    };
    for (auto& [group, m] : named) {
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
      return (anchored.count(x) ? choices(x) : 99) < (anchored.count(y) ? choices(y) : 99);
    });
    for (int m : open) {
      std::vector<int> ok;
      long weight = 0;
      for (auto& [n, left] : hist)
        if (left > 0 && fitsAnchors(m, n)) ok.push_back(n), weight += left;
      if (ok.empty()) return (why = "no row count left for measure " + std::to_string(m), false);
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
    for (auto& [n, left] : hist)
      if (left != 0) return (why = "row counts left over", false);
    for (const auto& f : fixed_) {
      int m = measureOf(f.beat);
      if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || !onRows(m, rows_[static_cast<size_t>(m)], f.beat))
        return (why = "named beat " + text(f.beat) + " lies on no row of its measure", false);
    }
    for (const auto& f : fixed_) callBeats_.insert(f.beat);
    return true;
  }

  // ---- holds ----
  float minLen_ = 0.25f, maxLen_ = 3.0f;
  std::vector<float> extremes_;  // lengths some hold must have

  bool findEnd(HoldPlan& h) {
    float approx = !h.len.empty() ? beatOf(h.len) : beatOf(h.sec) / tpb();
    std::vector<float> ok;
    for (int m = measureOf(h.head); m <= std::min(last_, measureOf(h.head + approx * 1.05f + 0.1f)); ++m) {
      int n = rows_[static_cast<size_t>(m)];
      if (n <= 0) continue;
      for (float b : rowsOf(m, n)) {
        if (b <= h.head || noteCount_.count(b) || b >= limit_) continue;
        float l = b - h.head;
        if (!h.len.empty() ? matchesAsBeat(l, h.len) : matchesAsBeat(l * tpb(), h.sec)) ok.push_back(b);
      }
    }
    if (ok.empty()) return false;
    h.end = ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
    return true;
  }

  bool placeNamedHolds(std::string& why) {
    for (const auto& f : fixed_) {
      bool end = f.kind == 'E' || (f.kind == '*' && std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& g) {
                                     return g.beat == f.beat && g.kind == 'E';
                                   }));
      if (!end) noteCount_[f.beat] += 1;
    }
    if (auto l = fact("holdlen")) {
      minLen_ = beatOf(l->args.at(0));
      maxLen_ = beatOf(l->args.at(1));
      extremes_ = {minLen_, maxLen_};
    } else if (auto s = fact("holdsec")) {
      minLen_ = beatOf(s->args.at(0)) / tpb();
      maxLen_ = beatOf(s->args.at(1)) / tpb();
    }
    if (auto p = plan("holdlen")) {
      if (!fact("holdlen") && !fact("holdsec")) minLen_ = beatOf(p->args.at(0)), maxLen_ = beatOf(p->args.at(1));
      planMin_ = beatOf(p->args.at(0));
      planMax_ = beatOf(p->args.at(1));
    } else {
      planMin_ = minLen_;
      planMax_ = maxLen_;
    }
    std::set<float> nextEnds;
    eachLine("endnext", false, [&](const FactLine& f) {
      for (const auto& b : f.args) nextEnds.insert(beatOf(b));
    });
    // Named heads without a named hold: the next named end of their lane, else an end of their own.
    auto endTaken = [&](const Fixed& e) {
      return std::any_of(holds_.begin(), holds_.end(), [&](const HoldPlan& h) {
        return h.end == e.beat && (h.lane == e.lane || !h.lane || !e.lane);
      });
    };
    for (const auto& f : fixed_)
      if (f.kind == 'B' && !holdAt(f.lane, f.beat)) {
        HoldPlan h;
        h.head = f.beat;
        h.lane = f.lane;
        h.named = true;
        holds_.push_back(h);
      }
    for (auto& h : holds_) {
      if (h.end > 0 || !h.lane) continue;
      for (const auto& e : fixed_)
        if (e.kind == 'E' && e.lane == h.lane && e.beat > h.head && !endTaken(e)) {
          // Only when no other head of the lane comes first.
          bool between = std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& g) {
            return g.kind == 'B' && g.lane == h.lane && g.beat > h.head && g.beat < e.beat;
          });
          if (!between) h.end = e.beat;
          break;
        }
    }
    // Named ends without a head get a head of their own, before them.
    std::vector<Fixed> headless;
    for (const auto& e : fixed_)
      if (e.kind == 'E' && !endTaken(e)) headless.push_back(e);
    for (const auto& e : headless) {
      std::vector<float> ok;
      for (float b : headRows(e.beat - planMax_, e.beat - planMin_))
        if (!overlapsAny(b - spacing_, e.beat)) ok.push_back(b);
      if (ok.empty()) return (why = "no head for the named end at " + text(e.beat), false);
      HoldPlan h;
      h.head = ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
      h.end = e.beat;
      h.lane = e.lane;
      holds_.push_back(h);
      fixed_.push_back({'B', e.lane, h.head, 0});
      noteCount_[h.head] += 1;
      callBeats_.insert(h.head);
    }
    for (auto& h : holds_) {
      if (h.end == 0 && (!h.len.empty() || !h.sec.empty())) {
        if (!findEnd(h)) return (why = "no end row for the hold at " + text(h.head), false);
        addFixed('E', h.lane, h.end, 0);
        callBeats_.insert(h.end);
      } else if (h.end == 0) {
        // Before the next named call where its end is to come next.
        float before = kFar;
        if (nextEnds.count(h.head))
          for (float b : callBeats_)
            if (b > h.head) {
              before = b;
              break;
            }
        // Not so long that more holds than the facts allow are open at once: every named head before the end
        // is open with it.
        int limit = factInt("maxopen", 2);
        auto tooMany = [&](float end) {
          int open = 0;
          for (const auto& g : fixed_)
            if (g.kind == 'B' && g.beat >= h.head && g.beat < end) ++open;
          for (const auto& g : holds_)
            if (&g != &h && g.end > 0 && g.head < h.head && g.end > h.head) ++open;
          return open > limit;
        };
        std::optional<float> e;
        for (int t = 0; t < 40 && !e; ++t) {
          float len = planMin_ + static_cast<float>(rng_.unit()) * (planMax_ - planMin_);
          e = endRow(h.head, len, nullptr, false, "");
          if (e && (*e >= before || tooMany(*e))) e.reset();
        }
        if (!e) return (why = "no end row for the hold at " + text(h.head), false);
        h.end = *e;
        addFixed('E', h.lane, h.end, 0);
        callBeats_.insert(h.end);
      }
      if (h.end <= h.head) return (why = "the hold at " + text(h.head) + " has no end", false);
    }
    for (bool plans : {false, true})
      eachLine("insideof", plans, [&](const FactLine& f) {
        if (auto h = holdAt(f.args.at(0) == "-" ? 0 : intOf(f.args[0]), beatOf(f.args.at(1))))
          h->quota = intOf(f.args.at(2));
      });
    for (float b : nextEnds)
      if (auto h = holdAt(0, b)) h->quota = 0, endNext_.insert(b);
    std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
    return true;
  }
  float planMin_ = 0.25f, planMax_ = 3.0f;
  std::set<float> endNext_;

  // Calls equal to another set's, as many as the facts count ("samecalls"): taps of that set on free rows here.
  bool placeSame(std::string& why) {
    auto sc = fact("samecalls");
    if (!sc || sc->args.size() != 2) return true;
    auto it = built_.find(sc->args[0]);
    if (it == built_.end()) return true;
    long have = 0;
    for (const auto& f : fixed_)
      have += std::any_of(it->second.begin(), it->second.end(), [&](const DerivedCall& c) {
        return c.kind == f.kind && c.lane == f.lane && c.beat == f.beat;
      });
    std::vector<DerivedCall> taps;
    for (const auto& c : it->second)
      if (c.kind == 'N') taps.push_back(c);
    for (int guard = 0; have < intOf(sc->args[1]); ++guard) {
      if (guard > 20000 || taps.empty()) return (why = "no rows for the calls equal to the other set's", false);
      const auto& c = taps[static_cast<size_t>(rng_.below(static_cast<int>(taps.size())))];
      int m = measureOf(c.beat);
      if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || closed_.count(m) ||
          !onRows(m, rows_[static_cast<size_t>(m)], c.beat))
        continue;
      if (callBeats_.count(c.beat) || !spacedNote(c.beat) || inQuiet(c.beat, true) || c.beat <= firstNote_ ||
          c.beat >= lastNote_ || c.beat >= limit_)
        continue;
      fixed_.push_back({'N', c.lane, c.beat, 0});
      noteCount_[c.beat] = 1;
      callBeats_.insert(c.beat);
      ++have;
    }
    std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
    return true;
  }

  // Pairs of notes closer than the spacing, as many as the plan asks ("plan tight <n> <beats>").
  bool placeTight(std::string& why) {
    auto t = plan("tight");
    if (!t) return true;
    long n = intOf(t->args.at(0));
    const std::string& step = t->args.at(1);
    for (int guard = 0; n > 0; ++guard) {
      if (guard > 20000) return (why = "no rows for the tight pairs", false);
      int m = rng_.below(last_ + 1);
      int rows = rows_[static_cast<size_t>(m)];
      if (rows <= 0 || closed_.count(m)) continue;
      const auto& r = rowsOf(m, rows);
      size_t i = static_cast<size_t>(rng_.below(static_cast<int>(r.size())));
      if (i + 1 >= r.size() || !matchesAsBeat(r[i + 1] - r[i], step)) continue;
      bool ok = true;
      for (float b : {r[i], r[i + 1]})
        ok = ok && b < limit_ && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) && !inQuiet(b, true) &&
             b > firstNote_ && b < lastNote_;
      if (!ok) continue;
      for (float b : {r[i], r[i + 1]}) {
        fixed_.push_back({'?', 0, b, 0});
        noteCount_[b] = 1;
        callBeats_.insert(b);
      }
      --n;
    }
    std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
    return true;
  }

  bool inQuiet(float b, bool note) const {
    for (const auto& z : zones_)
      if (z.quota == 0 && (note || !z.notes) && z.contains(b)) return true;
    return false;
  }
  bool acrossIdle(float h, float e) const {
    for (const auto& z : zones_)
      if (z.noHoldAcross)
        for (auto [lo, hi] : z.spans)
          if (h <= lo && e >= hi) return true;
    return false;
  }
  bool spacedNote(float b) const {
    auto it = noteCount_.lower_bound(b);
    if (it != noteCount_.end() && it->first - b < spacing_ * 0.999f) return false;
    if (it != noteCount_.begin() && b - std::prev(it)->first < spacing_ * 0.999f) return false;
    return true;
  }
  int openAt(float b, const HoldPlan* ignore = nullptr) const {
    int n = 0;
    for (const auto& h : holds_)
      if (&h != ignore && h.end > 0 && h.head <= b && b <= h.end) ++n;
    return n;
  }
  bool overlapsAny(float a, float b, const HoldPlan* ignore = nullptr) const {
    for (const auto& h : holds_)
      if (&h != ignore && h.end > 0 && a <= h.end && h.head <= b) return true;
    return false;
  }

  // A free row for a head: spaced from the notes, in no silence, where the holds of the set may lie.
  std::vector<float> headRows(float from, float to) const {
    std::vector<float> out;
    for (int m = std::max(0, measureOf(from)); m <= std::min(last_, measureOf(to)); ++m) {
      int n = rows_[static_cast<size_t>(m)];
      if (n <= 0 || closed_.count(m)) continue;
      for (float b : rowsOf(m, n))
        if (b >= from && b <= to && b < limit_ && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) &&
            !inQuiet(b, true) && b > firstNote_ && b < lastNote_)
          out.push_back(b);
    }
    return out;
  }
  std::optional<float> endRow(float head, float len, const HoldPlan* ignore, bool exact, const std::string& want) {
    std::vector<float> ok;
    float lo = head + (exact ? 0 : std::max(minLen_, len * 0.8f)), hi = head + (exact ? maxLen_ + 1 : len * 1.2f);
    for (int m = measureOf(lo); m <= std::min(last_, measureOf(hi)); ++m) {
      int n = rows_[static_cast<size_t>(m)];
      if (n <= 0 || closed_.count(m)) continue;
      for (float b : rowsOf(m, n)) {
        float l = b - head;
        if (b < lo || b > hi || b >= limit_ || callBeats_.count(b) || forbidden_.count(b) || inQuiet(b, false) ||
            b >= lastCall_)
          continue;
        if (exact ? !matchesAsBeat(l, want) : !(l > minLen_ && l < maxLen_)) continue;
        if (noteCount_.count(b)) continue;
        ok.push_back(b);
      }
    }
    (void)ignore;
    if (ok.empty()) return std::nullopt;
    return ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
  }

  // Named notes inside holds, each counted once, against what the facts allow.
  long insideLimit() const {
    if (auto f = fact("holdinside"); f && f->args.size() == 4) return intOf(f->args[3]);
    if (auto f = fact("inside")) return intOf(f->args.at(0));
    if (fact("insidetaps")) return factInt("insidetaps") + factInt("insideheads", 0);
    return -1;
  }
  long namedInside(const HoldPlan* extra = nullptr) const {
    long n = 0;
    for (const auto& f : fixed_) {
      if (f.kind == 'E' || f.kind == '*') continue;
      auto in = [&](const HoldPlan& h) {
        return h.end > 0 && h.head < f.beat && f.beat < h.end && (!h.lane || h.lane != f.lane);
      };
      if (std::any_of(holds_.begin(), holds_.end(), in) || (extra && in(*extra))) ++n;
    }
    return n;
  }

  bool addHold(float head, float end, std::string& why) {
    if (acrossIdle(head, end) || openAt(head) >= 2 || openAt(end) >= 2) return (why = "holds too many at once", false);
    HoldPlan probe;
    probe.head = head;
    probe.end = end;
    if (long lim = insideLimit(); lim >= 0 && namedInside(&probe) > lim) return (why = "named notes inside", false);
    HoldPlan h;
    h.head = head;
    h.end = end;
    holds_.push_back(h);
    noteCount_[head] += 1;
    callBeats_.insert(head);
    callBeats_.insert(end);
    fixed_.push_back({'B', 0, head, 0});
    fixed_.push_back({'E', 0, end, 0});
    return true;
  }

  bool placeHolds(std::string& why) {
    long left = holdCount_ - static_cast<long>(holds_.size());
    if (left < 0) return (why = "more named holds than holds", false);
    if (left == 0) return true;
    float from = 0, to = limit_;
    // Where the holds may lie: one stretch ("plan holdsin <from> <to>") or several ("<from>-<to>..."); some of
    // them in given measures first ("plan holdsover <n> <measures>").
    std::vector<std::pair<float, float>> where;
    if (auto r = plan("holdsin")) {
      if (r->args.size() == 2 && r->args[0].find('-', 1) == std::string::npos)
        where.push_back({beatOf(r->args[0]), beatOf(r->args[1])});
      else
        for (const auto& t : r->args) where.push_back(rangeOf(t));
    }
    if (!where.empty()) from = where.front().first, to = where.back().second;
    long firstN = 0;
    std::set<int> firstIn;
    if (auto o = plan("holdsover")) {
      firstN = intOf(o->args.at(0));
      for (int m : ShapeFacts::measuresOf(o->args, 1)) firstIn.insert(m);
    }
    if (auto fh = fact("firsthold")) from = std::max(from, beatOf(fh->args.at(1)) + spacing_);
    long doubles = 0, pairs = 0;
    float pairMin = 0, pairMax = kFar;
    if (auto d = plan("doubles")) doubles = intOf(d->args.at(0));
    if (auto p = plan("pairs")) {
      pairs = intOf(p->args.at(0));
      if (p->args.size() == 3) pairMin = beatOf(p->args[1]), pairMax = beatOf(p->args[2]);
    }
    // Lengths the facts name but no hold has yet.
    std::vector<std::string> wanted;
    if (auto l = fact("holdlen"))
      for (const auto& w : l->args) {
        bool have = std::any_of(holds_.begin(), holds_.end(),
                                [&](const HoldPlan& h) { return matchesAsBeat(h.end - h.head, w); });
        if (!have) wanted.push_back(w);
      }
    auto draw = [&]() { return planMin_ + static_cast<float>(rng_.unit()) * (planMax_ - planMin_); };
    int guard = 0;
    while (left > 0) {
      if (++guard > 20000) return (why = std::to_string(left) + " holds found no place", false);
      auto heads = headRows(from, to);
      if (where.size() > 1 || firstN > 0) {
        bool early = firstN > 0;
        heads.erase(std::remove_if(heads.begin(), heads.end(),
                                   [&](float b) {
                                     if (early) return !firstIn.count(measureOf(b));
                                     return std::none_of(where.begin(), where.end(),
                                                         [&](auto r) { return b >= r.first && b <= r.second; });
                                   }),
                    heads.end());
      }
      if (heads.empty()) return (why = "no rows for holds", false);
      float head = heads[static_cast<size_t>(rng_.below(static_cast<int>(heads.size())))];
      bool exact = !wanted.empty();
      float len = exact ? beatOf(wanted.back()) : draw();
      auto end = endRow(head, len, nullptr, exact, exact ? wanted.back() : "");
      if (!end || overlapsAny(head - spacing_, *end + spacing_)) continue;
      if (doubles > 0 && left >= 2) {
        // Two heads on one beat, their ends apart.
        auto end2 = endRow(head, draw(), nullptr, false, "");
        if (!end2 || *end2 == *end) continue;
        std::string w;
        if (!addHold(head, *end, w)) continue;
        HoldPlan h2;
        h2.head = head;
        h2.end = *end2;
        holds_.push_back(h2);
        noteCount_[head] += 1;
        callBeats_.insert(*end2);
        fixed_.push_back({'B', 0, head, 0});
        fixed_.push_back({'E', 0, *end2, 0});
        --doubles;
        left -= 2;
        firstN = std::max(0L, firstN - 2);
        continue;
      }
      if (pairs > 0 && left >= 2) {
        // The second begins while the first is in progress.
        std::vector<float> inner;
        for (float b : headRows(head + spacing_, *end - 0.001f))
          if (*end - b >= pairMin - 1e-4f && *end - b <= pairMax + 1e-4f) inner.push_back(b);
        if (inner.empty()) continue;
        float h2 = inner[static_cast<size_t>(rng_.below(static_cast<int>(inner.size())))];
        std::optional<float> e2;
        for (int t = 0; t < 8 && !e2; ++t) {
          e2 = endRow(h2, draw(), nullptr, false, "");
          if (e2 && *e2 <= *end) e2.reset();
        }
        if (!e2 || overlapsAny(h2, *e2 + spacing_)) continue;
        std::string w;
        if (!addHold(head, *end, w)) continue;
        if (!addHold(h2, *e2, w)) return (why = w, false);
        --pairs;
        left -= 2;
        firstN = std::max(0L, firstN - 2);
        continue;
      }
      std::string w;
      if (!addHold(head, *end, w)) continue;
      if (exact) wanted.pop_back();
      --left;
      firstN = std::max(0L, firstN - 1);
    }
    std::sort(holds_.begin(), holds_.end(), [](const HoldPlan& x, const HoldPlan& y) { return x.head < y.head; });
    std::stable_sort(fixed_.begin(), fixed_.end(), [](const Fixed& x, const Fixed& y) { return x.beat < y.beat; });
    return true;
  }

  // ---- counts within stretches ----
  bool holdQuotas(std::string& why) {
    // Where two holds are in progress together no note falls, so each note inside counts once.
    for (size_t i = 0; i < holds_.size(); ++i)
      for (size_t j = i + 1; j < holds_.size(); ++j) {
        const HoldPlan& x = holds_[i];
        const HoldPlan& y = holds_[j];
        float lo = std::max(x.head, y.head), hi = std::min(x.end, y.end);
        if (lo < hi) zone(lo, hi, true, 0, "where two holds overlap at " + text(lo));
      }
    // What the facts say of the notes within holds.
    // A count the facts leave open ("-") is the plan's.
    const FactLine* hi = fact("holdinside");
    if (!hi || std::find(hi->args.begin(), hi->args.end(), "-") != hi->args.end()) hi = plan("inside");
    long fixedIn = 0;
    std::vector<HoldPlan*> open;
    for (auto& h : holds_) {
      if (h.quota >= 0) continue;
      open.push_back(&h);
    }
    auto heldNotes = [&](const HoldPlan& h) {
      long n = 0;
      for (auto it = noteCount_.upper_bound(h.head); it != noteCount_.end() && it->first < h.end; ++it) n += it->second;
      return n;
    };
    if (hi && hi->args.size() == 4) {
      long with = intOf(hi->args[0]), lo = intOf(hi->args[1]), most = intOf(hi->args[2]), total = intOf(hi->args[3]);
      // How many holds may hold exactly so many notes ("holdswith"), less the named ones.
      std::map<long, long> exact;
      eachLine("holdswith", false, [&](const FactLine& f) {
        if (f.args.size() == 2) exact[intOf(f.args[0])] = intOf(f.args[1]);
      });
      bool haveLo = false, haveMost = false;
      for (auto& h : holds_)
        if (h.quota > 0) {
          --with, total -= h.quota;
          haveLo = haveLo || h.quota == lo;
          haveMost = haveMost || h.quota == most;
          if (exact.count(h.quota)) --exact[h.quota];
        }
      auto allowed = [&](long v) { return !exact.count(v) || exact[v] > 0; };
      for (size_t i = open.size(); i > 1; --i)
        std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      // Holds with notes inside already take notes; then the longest of the others; the rest none.
      std::stable_sort(open.begin(), open.end(), [&](HoldPlan* x, HoldPlan* y) {
        bool hx = heldNotes(*x) > 0, hy = heldNotes(*y) > 0;
        if (hx != hy) return hx;
        return x->end - x->head > y->end - y->head;
      });
      if (with < 0 || with > static_cast<long>(open.size()) ||
          (with < static_cast<long>(open.size()) && heldNotes(*open[static_cast<size_t>(with)]) > 0))
        return (why = "holds with notes inside out of reach", false);
      std::vector<long> q, cap;
      for (long i = 0; i < with; ++i) {
        HoldPlan& h = *open[static_cast<size_t>(i)];
        long base = std::max({lo, heldNotes(h), floorIn(h)});
        q.push_back(base);
        cap.push_back(std::min(most, heldNotes(h) + roomIn(h)));
        if (base > cap.back()) return (why = "a hold cannot take its notes", false);
      }
      auto take = [&](long v) {
        if (exact.count(v)) --exact[v];
      };
      long rest = total;
      for (long v : q) rest -= v;
      // The fewest and the most, where no named hold has them yet.
      if (!haveMost && !q.empty()) {
        size_t best = 0;
        for (size_t i = 0; i < q.size(); ++i)
          if (cap[i] > cap[best]) best = i;
        if (cap[best] < most) return (why = "no hold takes the most notes", false);
        rest -= most - q[best];
        q[best] = most;
      }
      (void)haveLo;
      for (int guard = 0; rest > 0 && guard < 200000; ++guard) {
        size_t i = static_cast<size_t>(rng_.below(static_cast<int>(q.size())));
        if (q[i] < cap[i] && q[i] + 1 <= most && allowed(q[i] + 1) && (q[i] + 1 < most || haveMost || q[i] + 1 == most))
          ++q[i], --rest;
      }
      if (rest != 0) return (why = "notes inside holds out of reach", false);
      for (long v : q) take(v);
      for (auto& [v, n] : exact)
        if (n < 0) return (why = "too many holds of " + std::to_string(v) + " notes inside", false);
      bool lowSeen = haveLo || with == 0 || std::find(q.begin(), q.end(), lo) != q.end();
      if (!lowSeen) return (why = "no hold takes the fewest notes", false);
      for (size_t i = 0; i < open.size(); ++i) open[i]->quota = i < q.size() ? static_cast<int>(q[i]) : 0;
    } else if (auto t = fact("inside"); t || fact("insidetaps")) {
      long total = t ? intOf(t->args.at(0)) : factInt("insidetaps") + factInt("insideheads", 0);
      for (auto& h : holds_) {
        if (h.quota >= 0) total -= h.quota;
        fixedIn += 0;
      }
      // Spread over the open holds by their lengths, at least the notes that already lie inside.
      double len = 0;
      for (auto* h : open) len += h->end - h->head;
      std::vector<long> q;
      long sum = 0;
      for (auto* h : open) {
        long base = std::max(heldNotes(*h), floorIn(*h));
        q.push_back(base);
        sum += base;
      }
      long rest = total - sum;
      if (rest < 0) return (why = "more notes lie inside holds than the count", false);
      std::vector<long> rooms;
      for (auto* h : open) rooms.push_back(heldNotes(*h) + roomIn(*h));
      for (int guard = 0; rest > 0 && guard < 1000000; ++guard) {
        double r = rng_.unit() * len;
        for (size_t i = 0; i < open.size(); ++i) {
          r -= open[i]->end - open[i]->head;
          if (r <= 0) {
            if (q[i] < rooms[i]) ++q[i], --rest;
            break;
          }
        }
      }
      if (rest != 0) return (why = "notes inside holds out of reach", false);
      for (size_t i = 0; i < open.size(); ++i) open[i]->quota = static_cast<int>(q[i]);
    }
    // Where the plan leaves the notes inside holds to the last step, no hold gets a count of its own.
    if (plan("insidefree")) return true;
    for (const auto& h : holds_) {
      if (h.quota < 0) continue;
      zone(h.head, h.end, true, h.quota, "inside the hold at " + text(h.head));
      if (endNext_.count(h.head)) zone(h.head, h.end, false, 0, "between head and end at " + text(h.head));
    }
    return true;
  }

  // Notes that still fit inside a hold: its free rows, spaced, in no silence, within what the counts of calls
  // around it leave.
  long roomIn(const HoldPlan& h) const {
    long n = 0;
    float prev = kNone;
    for (int m = std::max(0, measureOf(h.head)); m <= std::min(last_, measureOf(h.end)); ++m) {
      int rows = rows_[static_cast<size_t>(m)];
      if (rows <= 0 || closed_.count(m)) continue;
      for (float b : rowsOf(m, rows))
        if (b > h.head && b < h.end && !callBeats_.count(b) && !forbidden_.count(b) && spacedNote(b) &&
            !inQuiet(b, true) && (prev == kNone || b - prev >= spacing_ * 0.999f))
          ++n, prev = b;
    }
    for (const auto& z : zones_) {
      if (z.notes) continue;
      for (auto [lo, hi] : z.spans)
        if (lo <= h.head && h.end <= hi) {
          long left = z.quota;
          for (float b : callBeats_) left -= z.contains(b) ? 1 : 0;
          n = std::min(n, std::max(0L, left));
        }
    }
    return n;
  }

  // Notes a hold must take: the calls counted between named calls that lie inside it.
  long floorIn(const HoldPlan& h) const {
    // Measures that lie wholly inside it and need a call.
    long measures = 0;
    for (int m = measureOf(h.head) + 1; m < measureOf(h.end); ++m)
      if (rows_[static_cast<size_t>(m)] > 0 && !closed_.count(m) && !proven(m)) ++measures;
    long n = 0;
    for (const auto& z : zones_) {
      if (z.notes) continue;
      for (auto [lo, hi] : z.spans)
        if (lo >= h.head && hi <= h.end && z.quota > 0) {
          long left = z.quota;
          for (float b : callBeats_) left -= z.contains(b) ? 1 : 0;
          n += std::max(0L, left);
        }
    }
    return std::max(n, measures);
  }

  bool makeZones(std::string& why) {
    if (!holdQuotas(why)) return false;
    // New notes within stretches, beyond the notes already there ("plan addin <n> <from>-<to>...").
    eachLine("addin", true, [&](const FactLine& p) {
      if (p.args.size() < 2) return;
      Zone z;
      for (size_t i = 1; i < p.args.size(); ++i) {
        auto [lo, hi] = rangeOf(p.args[i]);
        z.spans.push_back({lo, std::nextafter(hi, kFar)});
      }
      z.fromIncluded = true;
      z.notes = true;
      z.what = p.text;
      // The notes already there from the set this one is made from, besides the new ones (named or not).
      long fromBase = 0;
      for (const auto& f : fixed_)
        if (f.base && f.kind != 'E' && z.contains(f.beat)) ++fromBase;
      z.quota = intOf(p.args[0]) + fromBase;
      zones_.push_back(z);
    });
    // Calls by row count.
    std::vector<std::pair<std::set<int>, long>> classes;
    auto take = [&](const FactLine& l) {
      for (const auto& item : l.args) {
        auto c = item.find(':');
        classes.push_back({rowGroup(item.substr(0, c)), intOf(item.substr(c + 1))});
      }
    };
    eachLine("gridcalls", false, take);
    eachLine("gridcalls", true, take);
    std::set<int> covered;
    for (auto& [g, n] : classes) covered.insert(g.begin(), g.end());
    std::set<int> rest;
    for (int m = 1; m <= last_; ++m)
      if (rows_[static_cast<size_t>(m)] > 0 && !covered.count(rows_[static_cast<size_t>(m)]))
        rest.insert(rows_[static_cast<size_t>(m)]);
    long stated = 0;
    for (auto& [g, n] : classes) stated += n;
    // Measure 0 and the row counts no total names share what is left.
    if (!rest.empty() || rows_[0] > 0) {
      Zone z;
      z.notes = false;
      z.quota = calls_ - stated;
      z.fromIncluded = true;
      z.what = "calls of the other row counts";
      for (int m = 0; m <= last_; ++m)
        if (rows_[static_cast<size_t>(m)] > 0 && (m == 0 || rest.count(rows_[static_cast<size_t>(m)])))
          z.spans.push_back({4.0f * m, 4.0f * m + 4});
      classZones_.push_back(zones_.size());
      zones_.push_back(z);
    } else if (stated != calls_) {
      return (why = "calls by row count do not add up", false);
    }
    for (auto& [g, n] : classes) {
      Zone z;
      z.notes = false;
      z.quota = n;
      z.fromIncluded = true;
      z.what = "calls of row counts";
      for (int m = 1; m <= last_; ++m)
        if (rows_[static_cast<size_t>(m)] > 0 && g.count(rows_[static_cast<size_t>(m)]))
          z.spans.push_back({4.0f * m, 4.0f * m + 4});
      classZones_.push_back(zones_.size());
      zones_.push_back(z);
    }
    return true;
  }
  std::vector<size_t> classZones_;

  // ---- dealing the calls to stretches ----
  long fixedIn(const Zone& z) const {
    long n = 0;
    for (const auto& f : fixed_)
      if ((!z.notes || f.kind != 'E') && z.contains(f.beat)) ++n;
    return n;
  }
  // A stretch lies in a zone when all of it but perhaps its first beat does (no new call goes there then).
  bool segInZone(const Segment& s, const Zone& z) const {
    for (auto [lo, hi] : z.spans)
      if (lo <= s.lo && s.hi <= hi) return true;
    return false;
  }
  // Free rows of a stretch, spaced from the notes already there.
  std::vector<float> freeRows(const Segment& s) const {
    std::vector<float> out;
    int n = rows_[static_cast<size_t>(s.m)];
    for (float b : rowsOf(s.m, n)) {
      if (b < s.lo || b >= s.hi || b >= limit_ || callBeats_.count(b) || forbidden_.count(b) || !spacedNote(b))
        continue;
      bool in = std::all_of(s.zones.begin(), s.zones.end(), [&](size_t z) { return zones_[z].contains(b); });
      if (in) out.push_back(b);
    }
    return out;
  }
  long capacity(const std::vector<float>& rows) const {
    long n = 0;
    float prev = kNone;
    for (float b : rows)
      if (prev == kNone || b - prev >= spacing_ * 0.999f) ++n, prev = b;
    return n;
  }

  bool distribute(std::string& why) {
    std::set<float> cuts;
    for (int m = 0; m <= last_ + 1; ++m) cuts.insert(4.0f * m);
    for (const auto& z : zones_)
      for (auto [lo, hi] : z.spans) {
        if (lo > 0 && lo < 4.0f * (last_ + 1)) cuts.insert(lo);
        if (hi > 0 && hi < 4.0f * (last_ + 1)) cuts.insert(hi);
      }
    for (float b : callBeats_) cuts.insert(b);
    std::vector<float> c(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      int m = measureOf(c[i]);
      if (m > last_ || rows_[static_cast<size_t>(m)] <= 0 || closed_.count(m)) continue;
      Segment s{m, c[i], c[i + 1], {}, 0, 0, 0, 0};
      for (size_t z = 0; z < zones_.size(); ++z)
        if (segInZone(s, zones_[z])) s.zones.push_back(z);
      bool quiet = false;
      for (size_t z : s.zones) quiet = quiet || zones_[z].quota == 0;
      // Where the plan says where the new notes go, they go nowhere else.
      bool outside =
          std::any_of(zones_.begin(), zones_.end(), [](const Zone& z) { return z.what.rfind("plan addin", 0) == 0; }) &&
          std::none_of(s.zones.begin(), s.zones.end(),
                       [&](size_t z) { return zones_[z].what.rfind("plan addin", 0) == 0; });
      s.cap = quiet || outside ? 0 : capacity(freeRows(s));
      segs_.push_back(s);
    }
    std::vector<long> need(zones_.size());
    for (size_t z = 0; z < zones_.size(); ++z) {
      need[z] = zones_[z].quota - fixedIn(zones_[z]);
      if (need[z] < 0) return (why = "more named calls than \"" + zones_[z].what + "\" allows", false);
    }
    auto room = [&](const Segment& s) {
      if (s.x - s.chords >= s.cap) return false;
      for (size_t z : s.zones)
        if (need[z] <= 0) return false;
      return true;
    };
    auto add = [&](Segment& s) {
      ++s.x;
      for (size_t z : s.zones) --need[z];
    };
    // Measures that no named call proves take a call first.
    for (int m = 0; m <= last_; ++m) {
      if (rows_[static_cast<size_t>(m)] <= 0 || proven(m) || closed_.count(m)) continue;
      std::vector<Segment*> in;
      for (auto& s : segs_)
        if (s.m == m && room(s) && s.cap > 0) in.push_back(&s);
      if (in.empty()) return (why = "measure " + std::to_string(m) + " gets no call", false);
      Segment* p = in[static_cast<size_t>(rng_.below(static_cast<int>(in.size())))];
      add(*p);
      ++p->keep;
    }
    // The tightest zones first: each takes its calls where every zone of a stretch still has room.
    std::vector<size_t> order(zones_.size());
    std::iota(order.begin(), order.end(), 0);
    auto width = [&](size_t z) {
      long w = 0;
      for (const auto& s : segs_)
        if (std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end()) w += s.cap;
      return w;
    };
    std::vector<long> widths(zones_.size());
    for (size_t z = 0; z < zones_.size(); ++z) widths[z] = width(z);
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return widths[x] < widths[y]; });
    // Chords within stretches the facts name take their calls first.
    std::vector<std::pair<std::pair<float, float>, long>> ranges = chordRanges_;
    for (auto& [r, n] : ranges)
      for (auto& [b, c] : noteCount_)
        if (c >= 2 && b >= r.first && b <= r.second) --n;
    for (auto& [r, n] : ranges)
      for (long i = 0; i < n; ++i) {
        std::vector<Segment*> in;
        for (auto& s : segs_)
          if (s.lo >= r.first && s.hi <= r.second + 1e-4f && s.x + 2 <= s.cap * 2 && room(s) && !heldSeg(s) &&
              s.x - s.chords + 1 <= s.cap)
            in.push_back(&s);
        if (in.empty()) {
          std::string d;
          for (auto& s : segs_)
            if (s.lo >= r.first && s.hi <= r.second + 1e-4f)
              d += " [" + text(s.lo) + " x" + std::to_string(s.x) + " c" + std::to_string(s.chords) + " cap" +
                   std::to_string(s.cap) + " room" + std::to_string(room(s)) + "]";
          return (why = "no room for the chords in " + text(r.first) + "-" + text(r.second) + d, false);
        }
        // Spread over the stretch: the fewest chords per beat first.
        Segment* s = nullptr;
        double bestScore = 0;
        for (Segment* c : in) {
          double score = (c->chords + 1) / (c->hi - c->lo + 0.05) * (1 + 0.3 * rng_.unit());
          if (!s || score < bestScore) s = c, bestScore = score;
        }
        add(*s);
        bool open = std::all_of(s->zones.begin(), s->zones.end(), [&](size_t y) { return need[y] > 0; });
        if (!open) {
          std::string d;
          for (size_t z : s->zones) d += " [" + zones_[z].what + " " + std::to_string(need[z]) + "]";
          return (why = "no room for a chord at " + text(s->lo) + d, false);
        }
        add(*s);
        ++s->chords;
      }
    // Then the tightest zones: each takes its calls where every zone of a stretch still has room, the stretch
    // of fewest calls per beat first, so the calls spread evenly.
    for (size_t z : order) {
      while (need[z] > 0) {
        Segment* best = nullptr;
        double bestScore = 0;
        for (auto& s : segs_)
          if (std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end() && room(s)) {
            double score = (s.x + 1) / (s.hi - s.lo + 0.05) * (1 + 0.5 * rng_.unit());
            if (!best || score < bestScore) best = &s, bestScore = score;
          }
        if (!best) {
          // A stretch whose rows are all taken may still double one of them, while chords are left.
          if (chordsLeft() > 0)
            for (auto& s : segs_) {
              if (inChordRange(s)) continue;
              bool in = std::find(s.zones.begin(), s.zones.end(), z) != s.zones.end();
              bool open = std::all_of(s.zones.begin(), s.zones.end(), [&](size_t y) { return need[y] > 0; });
              if (in && open && !heldSeg(s) && s.x - s.chords >= s.chords + 1 && s.cap > 0) {
                double score = (s.x + 1) / (s.hi - s.lo + 0.05) * (1 + 0.5 * rng_.unit());
                if (!best || score < bestScore) best = &s, bestScore = score;
              }
            }
          if (!best) break;  // left to the repair below
          ++best->chords;
        }
        add(*best);
      }
    }
    if (!repair(need, why)) return false;
    // Chords the facts place nowhere in particular double rows anywhere outside holds.
    long chords = chordsLeft();
    std::vector<Segment*> pool;
    for (auto& s : segs_)
      if (!heldSeg(s) && !inChordRange(s)) pool.push_back(&s);
    for (int guard = 0; chords > 0 && guard < 100000; ++guard) {
      if (pool.empty()) break;
      Segment* s = pool[static_cast<size_t>(rng_.below(static_cast<int>(pool.size())))];
      if (s->x - s->chords >= s->chords + 2 && s->x - s->chords - 1 <= s->cap) ++s->chords, --chords;
    }
    if (chords > 0) return (why = "no room for the chords", false);
    for (auto& s : segs_)
      if (s.x - s.chords > s.cap) return (why = "a stretch holds more calls than rows", false);
    return true;
  }

  // Where the stretches fill up before every count holds: single calls added, taken away or moved from one
  // stretch to another, each kept when no count gets further from what it must be.
  bool repair(std::vector<long>& need, std::string& why) {
    auto violation = [&]() {
      long v = 0;
      for (long n : need) v += std::labs(n);
      return v;
    };
    if (violation() == 0) return true;
    std::vector<std::vector<size_t>> in(zones_.size());
    for (size_t i = 0; i < segs_.size(); ++i)
      for (size_t z : segs_[i].zones) in[z].push_back(i);
    auto change = [&](size_t i, long d) {
      long delta = 0;
      for (size_t z : segs_[i].zones) delta += std::labs(need[z] - d) - std::labs(need[z]);
      return delta;
    };
    auto apply = [&](size_t i, long d) {
      segs_[i].x += d;
      for (size_t z : segs_[i].zones) need[z] -= d;
    };
    auto canAdd = [&](size_t i) { return segs_[i].x - segs_[i].chords < segs_[i].cap; };
    auto canTake = [&](size_t i) { return segs_[i].x > segs_[i].keep + 2 * segs_[i].chords; };
    long now = violation();
    for (int it = 0; it < 400000 && now > 0; ++it) {
      size_t z = static_cast<size_t>(rng_.below(static_cast<int>(zones_.size())));
      if (need[z] == 0 || in[z].empty()) continue;
      long d = need[z] > 0 ? 1 : -1;
      size_t a = in[z][static_cast<size_t>(rng_.below(static_cast<int>(in[z].size())))];
      if (d > 0 ? !canAdd(a) : !canTake(a)) continue;
      long delta = change(a, d);
      apply(a, d);
      // Make up at a stretch sharing a zone the change overshot, outside z.
      std::optional<size_t> b;
      for (size_t y : segs_[a].zones) {
        if (y == z || (d > 0 ? need[y] >= 0 : need[y] <= 0) || in[y].empty()) continue;
        size_t c = in[y][static_cast<size_t>(rng_.below(static_cast<int>(in[y].size())))];
        if (std::find(segs_[c].zones.begin(), segs_[c].zones.end(), z) != segs_[c].zones.end()) continue;
        if (d > 0 ? !canTake(c) : !canAdd(c)) continue;
        b = c;
        break;
      }
      if (b) {
        delta += change(*b, -d);
        apply(*b, -d);
      }
      if (delta <= 0 || rng_.unit() < 0.01) {
        now += delta;
        continue;
      }
      if (b) apply(*b, d);
      apply(a, -d);
    }
    if (now == 0) return true;
    std::string d;
    for (size_t z = 0; z < zones_.size(); ++z)
      if (need[z] != 0) {
        long room = 0;
        for (size_t i : in[z]) room += segs_[i].cap - (segs_[i].x - segs_[i].chords);
        d +=
            " [" + zones_[z].what.substr(0, 24) + " " + std::to_string(need[z]) + " room " + std::to_string(room) + "]";
      }
    for (size_t z = 0; z < zones_.size(); ++z)
      if (need[z] != 0) return (why = "the counts of \"" + zones_[z].what + "\" do not come out:" + d, false);
    return false;
  }

  // Chords still to make: the count the facts give, less those named and those dealt to stretches.
  long chordsLeft() const {
    long chords = chords_ < 0 ? 0 : chords_;
    for (auto& [b, n] : noteCount_)
      if (n >= 2) --chords;
    for (const auto& s : segs_) chords -= s.chords;
    return chords;
  }

  // Stretches where the facts count the chords take no chord beyond those.
  bool inChordRange(const Segment& s) const {
    for (auto& [r, n] : chordRanges_)
      if (s.hi > r.first && s.lo <= r.second) return true;
    return false;
  }

  bool heldSeg(const Segment& s) const {
    for (size_t z : s.zones)
      if (zones_[z].what.rfind("inside the hold", 0) == 0) return true;
    return false;
  }

  // ---- rows ----
  bool pickRows(Segment& s, long count, bool prove, std::vector<float>& got) {
    auto rows = freeRows(s);
    int n = rows_[static_cast<size_t>(s.m)];
    if (count == 0) return true;
    if (static_cast<long>(rows.size()) < count) return false;
    if (prove && !proven(s.m)) {
      std::vector<float> p;
      for (float b : rows)
        if (proves(s.m, n, b)) p.push_back(b);
      if (p.empty()) return false;
      float b = p[static_cast<size_t>(rng_.below(static_cast<int>(p.size())))];
      got.push_back(b);
      noteCount_[b] = 1;
      callBeats_.insert(b);
      --count;
      rows = freeRows(s);
    }
    for (long i = 0; i < count; ++i) {
      if (rows.empty()) return false;
      // Aim at an even spread over what is left, jittered.
      float lo = s.lo, hi = s.hi;
      float target = lo + (hi - lo) * static_cast<float>((static_cast<double>(i) + 0.2 + 0.6 * rng_.unit()) / count);
      const float* best = nullptr;
      for (const float& b : rows)
        if (!best || std::fabs(b - target) < std::fabs(*best - target)) best = &b;
      float b = *best;
      got.push_back(b);
      noteCount_[b] = 1;
      callBeats_.insert(b);
      rows = freeRows(s);
      if (static_cast<long>(rows.size()) < count - i - 1) return false;
    }
    return true;
  }

  std::set<float> newChords_;
  bool placeNotes(std::string& why) {
    for (auto& s : segs_) {
      std::vector<float> got;
      long distinct = s.x - s.chords;
      if (!pickRows(s, distinct, true, got))
        return (why = "no rows for the notes of measure " + std::to_string(s.m), false);
      for (size_t i = got.size(); i > 1; --i)
        std::swap(got[i - 1], got[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      for (long i = 0; i < s.chords; ++i) {
        noteCount_[got[static_cast<size_t>(i)]] = 2;
        newChords_.insert(got[static_cast<size_t>(i)]);
      }
      for (float b : got) newNotes_.push_back(b), segOf_[b] = static_cast<size_t>(&s - segs_.data());
    }
    for (int m = 0; m <= last_; ++m)
      if (rows_[static_cast<size_t>(m)] > 0 && !proven(m))
        return (why = "measure " + std::to_string(m) + " fits fewer rows", false);
    tuneSteps();
    return true;
  }
  std::vector<float> newNotes_;
  std::map<float, size_t> segOf_;
  std::pair<std::string, long> minTarget_;

  // ---- steps ----
  // Windows denser than the one the facts name, or as dense but elsewhere.
  long crowdedWindows(const FactLine* win) const {
    if (!win || win->args.size() != 3) return 0L;
    float len = beatOf(win->args[0]), from = beatOf(win->args[2]);
    long n = intOf(win->args[1]), over = 0, inWin = 0;
    std::vector<std::pair<float, int>> v(noteCount_.begin(), noteCount_.end());
    size_t hi = 0;
    for (size_t lo = 0; lo < v.size(); ++lo) {
      while (hi < v.size() && v[hi].first < v[lo].first + len) inWin += v[hi++].second;
      long cap = v[lo].first > from && v[lo].first < from + len ? n : n - 1;
      if (v[lo].first != from) over += std::max(0L, inWin - cap);
      inWin -= v[lo].second;
    }
    return over;
  }
  // Moves single new notes within their stretches toward the commonest steps the facts name ("commonsteps") and
  // no step between notes wider than the plan allows ("plan maxgap"), silences apart.
  void tuneSteps() {
    const FactLine* top = fact("commonsteps");
    const FactLine* mg = plan("maxgap");
    const FactLine* win = fact("window");
    const FactLine* least = fact("minstep");
    if (least && least->args.size() < 2) least = nullptr;
    const Near& nearSet = nearOther();
    // Notes inside holds, as many as the facts say, where the plan leaves them to this step.
    long insideWant = plan("insidefree") ? insideLimit() : -1;
    auto insideOf = [&](float b) {
      if (insideWant < 0) return 0L;
      return std::any_of(holds_.begin(), holds_.end(), [&](const HoldPlan& h) { return h.head < b && b < h.end; }) ? 1L
                                                                                                                   : 0L;
    };
    long insideCount = 0;
    if (insideWant >= 0)
      for (auto& [b, c] : noteCount_) insideCount += c * insideOf(b);
    if (!top && !mg && !win && !least && nearSet.want < 0 && insideWant < 0) return;
    // Notes near a note of the other set, as many as the facts say.
    auto nearOf = [&](float b) { return nearSet.want < 0 ? 0L : nearLanes(b).empty() ? 0L : 1L; };
    long nearCount = 0;
    if (nearSet.want >= 0)
      for (auto& [b, c] : noteCount_) nearCount += c * nearOf(b);
    StepTally tally(zones_, minTarget_);
    if (top)
      for (const auto& item : top->args)
        tally.targets.push_back({item.substr(0, item.find(':')), intOf(item.substr(item.find(':') + 1))});
    // The smallest step, as often as the facts say.
    if (least && std::none_of(tally.targets.begin(), tally.targets.end(), [&](const auto& t) {
          return eng::num::formatFixed(beatOf(t.first), 4) == eng::num::formatFixed(beatOf(least->args[0]), 4);
        }))
      minTarget_ = {least->args[0], intOf(least->args[1])};
    tally.maxGap = mg ? beatOf(mg->args.at(0)) : kFar;
    tally.tc.assign(tally.targets.size(), 0);
    auto count = [&](float a, float b, long d) { tally.count(a, b, d); };
    auto cost = [&]() {
      long c = tally.cost();
      if (nearSet.want >= 0) c += 2 * std::labs(nearCount - nearSet.want);
      if (insideWant >= 0) c += 3 * std::labs(insideCount - insideWant);
      return c + 6 * crowdedWindows(win);
    };
    std::vector<float> beats;
    for (auto& [b, n] : noteCount_) beats.push_back(b);
    for (size_t i = 1; i < beats.size(); ++i) count(beats[i - 1], beats[i], 1);
    std::vector<float> movable = newNotes_;
    long now = cost();
    long rounds = std::max(20000L, static_cast<long>(movable.size()) * 60);
    for (long r = 0; r < rounds && now > 0; ++r) {
      size_t pick = static_cast<size_t>(rng_.below(static_cast<int>(movable.size())));
      float b = movable[pick];
      int w = noteCount_[b];  // a chord moves whole
      size_t from = segOf_[b];
      // A note may move to a nearby stretch that lies in the very same zones, so every count holds; a chord
      // stays within its stretch, as chords are counted by stretch.
      size_t into = from;
      if (w == 1 && rng_.unit() < 0.3) {
        size_t i = static_cast<size_t>(rng_.below(static_cast<int>(segs_.size())));
        if (segs_[i].zones == segs_[from].zones && std::fabs(segs_[i].lo - segs_[from].lo) <= 8) into = i;
      }
      Segment& sg = segs_[into];
      Segment& home = segs_[from];
      auto it = noteCount_.find(b);
      float prev = it == noteCount_.begin() ? kNone : std::prev(it)->first;
      float next = std::next(it) == noteCount_.end() ? kNone : std::next(it)->first;
      noteCount_.erase(it);
      callBeats_.erase(b);
      auto rows = freeRows(sg);
      rows.erase(std::remove(rows.begin(), rows.end(), b), rows.end());
      auto undo = [&]() {
        noteCount_[b] = w;
        callBeats_.insert(b);
      };
      if (rows.empty()) {
        undo();
        continue;
      }
      float to = rows[static_cast<size_t>(rng_.below(static_cast<int>(rows.size())))];
      // The steps that change: around the old place and around the new one.
      if (prev != kNone) count(prev, b, -1);
      if (next != kNone) count(b, next, -1);
      if (prev != kNone && next != kNone) count(prev, next, 1);
      auto at = noteCount_.lower_bound(to);
      float p2 = at == noteCount_.begin() ? kNone : std::prev(at)->first;
      float n2 = at == noteCount_.end() ? kNone : at->first;
      if (p2 != kNone && n2 != kNone) count(p2, n2, -1);
      if (p2 != kNone) count(p2, to, 1);
      if (n2 != kNone) count(to, n2, 1);
      noteCount_[to] = w;
      callBeats_.insert(to);
      long nearBefore = nearCount, insideBefore = insideCount;
      nearCount += w * (nearOf(to) - nearOf(b));
      insideCount += w * (insideOf(to) - insideOf(b));
      long after = cost();
      if (after <= now && proven(sg.m) && proven(home.m)) {
        now = after;
        movable[pick] = to;
        segOf_.erase(b);
        segOf_[to] = into;
        home.x -= w;
        sg.x += w;
        std::replace(newNotes_.begin(), newNotes_.end(), b, to);
        if (w == 2) newChords_.erase(b), newChords_.insert(to);
        continue;
      }
      // Back as it was.
      nearCount = nearBefore;
      insideCount = insideBefore;
      noteCount_.erase(to);
      callBeats_.erase(to);
      if (p2 != kNone) count(p2, to, -1);
      if (n2 != kNone) count(to, n2, -1);
      if (p2 != kNone && n2 != kNone) count(p2, n2, 1);
      if (prev != kNone && next != kNone) count(prev, next, -1);
      if (prev != kNone) count(prev, b, 1);
      if (next != kNone) count(b, next, 1);
      undo();
    }
  }

  // ---- lanes ----
  struct Note {
    char kind;
    int lane;
    float beat;
    long pos;
    int hold;             // index into holds_ for a head
    bool pinned = false;  // its lane is named
  };
  std::vector<Note> notes_;
  std::vector<Note> ends_;
  int tapLeft_[5] = {}, headLeft_[5] = {};  // notes (hold heads) each lane still takes

  // Lanes whose holds begin only in given measures ("plan lanein <lane> <measures>").
  bool headLaneAllowed(int lane, float head) const {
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
  bool dealLanesByCounts(std::string& why) {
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
  bool gatherNotes(std::string& why) {
    std::map<float, std::vector<size_t>> headsAt;
    for (size_t i = 0; i < holds_.size(); ++i) headsAt[holds_[i].head].push_back(i);
    std::map<float, std::vector<size_t>> usedHead;
    for (const auto& f : fixed_) {
      if (f.kind == 'E' || f.kind == '*') {
        if (f.kind == '*' && !std::any_of(fixed_.begin(), fixed_.end(), [&](const Fixed& g) {
              return &g != &f && g.beat == f.beat && g.kind != '*';
            }))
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
  bool busy(int lane, float from, float to, const Note* self) const {
    for (const auto& n : notes_)
      if (&n != self && n.lane == lane && n.beat >= from && n.beat <= to) return true;
    for (const auto& h : holds_)
      if (h.lane == lane && h.head <= to && from <= h.end &&
          !(self && self->hold >= 0 && &holds_[static_cast<size_t>(self->hold)] == &h))
        return true;
    return false;
  }
  // Holds first: each takes a free lane with heads left, the more left the likelier.
  bool dealHeadLanes(std::string& why) {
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
  bool dealChordPairs(std::map<float, std::vector<Note*>>& at, std::string& why) {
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
  bool dealRestLanes(std::map<float, std::vector<Note*>>& at, std::string& why) {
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

  // ---- notes near another set's ----
  // The notes of the set the fact "neartime" names, by their hit times, and the tolerance.
  struct Near {
    std::vector<std::pair<float, int>> times;  // hit time, lane
    float tol = 0;
    long want = -1, sameLane = -1;
  };
  Near near_;
  bool nearRead_ = false;
  const Near& nearOther() {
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
  std::vector<int> nearLanes(float beat) {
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
  bool gatherLane(Busy& laneBusy, std::string& why) {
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
  void swapTowardSameLanes(Busy& laneBusy) {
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

  bool emit(std::vector<DerivedCall>& out, std::string& why) {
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

  bool verify(const std::vector<DerivedCall>& out, std::string& why) {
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
};

}  // namespace

bool layoutSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
               const std::map<std::string, ChartChecker::Song>& otherSongs, uint64_t seed,
               std::vector<DerivedCall>& out, std::string& why) {
  return Layout(sheet, fs, built, otherSongs, seed).run(out, why);
}
