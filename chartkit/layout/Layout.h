#pragma once
// The measure-by-measure layout of one note set (ChartLayout.h): its plan, its state and its steps, which the
// files of this folder define by purpose.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartLayout.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "chartkit/ShapeFacts.h"
#include "engine/sys/Numbers.h"

namespace chartlayout {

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
    auto lanes = [&](const char* key, int* q) { fs_.laneCounts(key, q); };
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
  void addFixed(char kind, int lane, float beat, long pos);
  bool relaneBase(std::string& why);
  Zone& zone(float lo, float hi, bool notes, long quota, const std::string& what, bool fromIncluded = false);
  static char kindOf(const std::string& k, char open);
  static int laneOf(const std::string& l);
  bool readFixed(std::string& why);
  bool readBase(std::string& why);
  void readFactCalls();
  void readPlanCalls();
  bool countNumbered(std::string& why);
  HoldPlan* holdAt(int lane, float head);
  void namedHold(int lane, float head, float end);
  bool planMeasures(std::string& why);

  // ---- holds ----
  float minLen_ = 0.25f, maxLen_ = 3.0f;
  std::vector<float> extremes_;  // lengths some hold must have
  bool findEnd(HoldPlan& h);
  bool placeNamedHolds(std::string& why);
  float planMin_ = 0.25f, planMax_ = 3.0f;
  std::set<float> endNext_;
  bool placeSame(std::string& why);
  bool placeTight(std::string& why);
  bool inQuiet(float b, bool note) const;
  bool acrossIdle(float h, float e) const;
  bool spacedNote(float b) const;
  int openAt(float b, const HoldPlan* ignore = nullptr) const;
  bool overlapsAny(float a, float b, const HoldPlan* ignore = nullptr) const;
  std::vector<float> headRows(float from, float to) const;
  std::optional<float> endRow(float head, float len, const HoldPlan* ignore, bool exact, const std::string& want);
  long insideLimit() const;
  long namedInside(const HoldPlan* extra = nullptr) const;
  bool addHold(float head, float end, std::string& why);
  bool placeHolds(std::string& why);
  bool holdQuotas(std::string& why);
  long roomIn(const HoldPlan& h) const;
  long floorIn(const HoldPlan& h) const;
  bool makeZones(std::string& why);
  std::vector<size_t> classZones_;
  long fixedIn(const Zone& z) const;
  bool segInZone(const Segment& s, const Zone& z) const;
  std::vector<float> freeRows(const Segment& s) const;
  long capacity(const std::vector<float>& rows) const;
  bool distribute(std::string& why);
  bool repair(std::vector<long>& need, std::string& why);
  long chordsLeft() const;
  bool inChordRange(const Segment& s) const;
  bool heldSeg(const Segment& s) const;
  bool pickRows(Segment& s, long count, bool prove, std::vector<float>& got);

  std::set<float> newChords_;
  bool placeNotes(std::string& why);
  std::vector<float> newNotes_;
  std::map<float, size_t> segOf_;
  std::pair<std::string, long> minTarget_;
  long crowdedWindows(const FactLine* win) const;
  void tuneSteps();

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
  bool headLaneAllowed(int lane, float head) const;
  bool dealLanesByCounts(std::string& why);
  bool gatherNotes(std::string& why);
  bool busy(int lane, float from, float to, const Note* self) const;
  bool dealHeadLanes(std::string& why);
  bool dealChordPairs(std::map<float, std::vector<Note*>>& at, std::string& why);
  bool dealRestLanes(std::map<float, std::vector<Note*>>& at, std::string& why);

  // ---- notes near another set's ----
  // The notes of the set the fact "neartime" names, by their hit times, and the tolerance.
  struct Near {
    std::vector<std::pair<float, int>> times;  // hit time, lane
    float tol = 0;
    long want = -1, sameLane = -1;
  };
  Near near_;
  bool nearRead_ = false;
  const Near& nearOther();
  std::vector<int> nearLanes(float beat);
  template <class Busy>
  bool gatherLane(Busy& laneBusy, std::string& why);
  template <class Busy>
  void swapTowardSameLanes(Busy& laneBusy);
  bool emit(std::vector<DerivedCall>& out, std::string& why);
  bool verify(const std::vector<DerivedCall>& out, std::string& why);
};

}  // namespace chartlayout
