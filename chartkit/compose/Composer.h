#pragma once
// The stretch-by-stretch composing of one note set (ChartCompose.h): its state and its steps, which the files
// of this folder define by purpose.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

#include "chartkit/ChartChecker.h"
#include "chartkit/ChartCompose.h"
#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "engine/sys/Numbers.h"

namespace chartcompose {

using namespace chartgrid;
using namespace chartmatch;

// One note of the set being made: a tap or a hold head (with its end).
struct Note {
  float beat = 0;
  int lane = 0;  // 0: still to deal
  char kind = 'N';
  float end = 0;         // of a hold
  bool fixed = false;    // named by a fact or the plan: beat and kind stay
  bool kept = false;     // taken over from the base set as it stands
  std::string notLanes;  // lanes this note must not take
};

// Keyword options after the positional arguments of a plan line: "len 0.5 3 gap 0.1 1".
struct Options {
  std::map<std::string, std::vector<std::string>> values;
  std::set<std::string> flags;
  Options(const std::vector<std::string>& args, size_t from, const std::map<std::string, int>& arity) {
    for (size_t i = from; i < args.size(); ++i) {
      auto it = arity.find(args[i]);
      if (it == arity.end()) {
        flags.insert(args[i]);
        continue;
      }
      auto& v = values[args[i]];
      for (int j = 0; j < it->second && i + 1 < args.size(); ++j) v.push_back(args[++i]);
    }
  }
  float f(const std::string& k, size_t i, float d) const {
    auto it = values.find(k);
    return it == values.end() || i >= it->second.size() ? d : beatOf(it->second[i]);
  }
};

// One free stretch of a "plan seq": its ends (soft where nothing stands at them) and what it is to hold.
struct SeqStretch {
  float s, e;
  bool softS, softE;
  int holds = 0, taps = 0;
};
// The lengths of the holds and the gaps of a "plan seq".
struct SeqLimits {
  float lmin, lmax, gmin, gmax;
};

class Composer {
 public:
  Composer(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
           uint64_t seed)
      : sheet_(sheet), fs_(fs), built_(built), rng_{seed} {}

  bool run(std::vector<DerivedCall>& out, std::string& why) {
    if (!readQuotas(why) || !collectAnchors() || !takeBase(why) || !readAnchors(why) || !planRows(why) || !place(why) ||
        !dealLanesByPlan(why))
      return false;
    emit(out);
    return verify(out, why);
  }

 private:
  const FactSheet& sheet_;
  const FactSet& fs_;
  const std::map<std::string, std::vector<DerivedCall>>& built_;
  ChartRng rng_;
  std::vector<Note> notes_;
  std::map<int, int> rows_;
  int tapQ_[5] = {}, headQ_[5] = {};
  int moved_ = 0;  // base taps moved by regridding
  bool readQuotas(std::string& why);
  bool takeBase(std::string& why);
  std::vector<size_t> keptIn(float from, float to, bool tapsOnly);
  void shuffle(std::vector<size_t>& v);
  bool occupied(int lane, float beat, size_t self) const;
  bool baseOps(std::string& why);
  bool laneBusy(int lane, float from, float to, size_t self) const;
  bool regrid(float from, float to, int n, const std::string& mode, std::string& why);
  bool regridCount(float from, float to, int n, const std::string& mode, int target, bool atMost, std::string& why);
  bool regridMeasure(int m, int n, const std::string& mode, bool keepChords);
  bool thin(float from, float to, int keep, int one, std::string& why);
  bool nudge(float from, float to, int n, float tol, std::string& why);
  bool insideAnyHold(float b) const;

  // ---- calls named by the facts and the plan ----
  struct Anchor {
    char kind;  // N, B, E, '?' a note of open kind, '*' any call
    int lane;   // 0: open
    float beat;
  };
  std::vector<Anchor> anchors_;
  std::set<float> chordAt_;  // planned chords of lanes still open
  void anchor(char kind, int lane, float beat);
  void anchorsOf(const std::string& key, const std::vector<std::string>& a);
  bool collectAnchors();
  bool anchoredMeasure(int m) const;
  bool readAnchors(std::string& why);
  bool planRows(std::string& why);
  std::vector<float> rowsBetween(float from, float to) const;
  std::set<float> noteBeats() const;
  std::set<float> holdBeats() const;
  bool freeForTap(float b, const std::set<float>& notes, const std::set<float>& holds, bool inside) const;
  bool place(std::string& why);

  // "plan pattern <pos>,<pos>... <m>|<m>-<m>...": taps at these places (beats into the measure) of each
  // measure named, on rows of its grid; fills leave those measures alone.
  std::set<int> patterned_;
  bool pattern(const FactLine& p, std::string& why);
  void addTap(float b, bool chord);
  bool seq(const FactLine& p, std::string& why);
  std::vector<SeqStretch> seqStretches(float from, float to) const;
  bool shareSeq(std::vector<SeqStretch>& segs, const SeqLimits& lim, int holds, int tapBeats, std::string& why);
  bool layOutSeq(const std::vector<SeqStretch>& segs, const SeqLimits& lim, std::vector<std::pair<float, float>>& items,
                 std::string& why);
  bool snapSeq(const std::vector<std::pair<float, float>>& items, const std::vector<bool>& isChord,
               const SeqLimits& lim, float from, float to, std::string& why);
  bool fill(const FactLine& p, std::string& why);
  bool gapfill(const FactLine& p, std::string& why);
  bool stepfill(const FactLine& p, std::string& why);
  bool overlay(const FactLine& p, std::string& why);
  bool blocked(size_t i, int lane) const;
  float laneGap_ = fs_.planned("lanegap") ? beatOf(fs_.planned("lanegap")->args.at(0)) : 0;
  int pickLane(size_t i, int* quota);

  // Chord lane items "14:3", for the chords of a stretch.
  struct ChordPlan {
    float from, to;
    std::vector<std::string> pool;
    bool alternate = false;
  };
  bool dealLanesByPlan(std::string& why);
  bool dealSingles(int* tapLeft, int* headLeft, std::string& why);
  bool dealHolds(int* headLeft, std::string& why);
  bool dealAlternations(int* tapLeft, int* headLeft, std::string& why);
  std::vector<ChordPlan> chordPlans(ChordPlan& global) const;
  bool dealChords(int* tapLeft, int* headLeft, std::string& why);
  void matchChords(std::vector<ChordPlan>& plans, ChordPlan& global, std::map<float, std::vector<size_t>>& at,
                   int* tapLeft, int* headLeft);
  bool dealChordsInTurn(std::vector<ChordPlan>& plans, ChordPlan& global, std::map<float, std::vector<size_t>>& at,
                        int* tapLeft, int* headLeft, std::string& why);
  bool holdLanes(int* headLeft, std::string& why);

  // The note beats in order, each with its notes, for runs of single notes.
  struct Groups {
    std::vector<float> beats;
    std::vector<std::vector<size_t>> notes;
  };
  Groups groups() const;
  int singleLane(const Groups& g, long j) const;
  std::pair<long, long> runsThrough(const Groups& g, long j, int lane) const;
  bool plannedRuns(int* tapLeft, std::string& why);
  int pickLaneBy(const int* left, int not_);
  bool dealInOrder(int* tapLeft, std::string& why);
  void shuffleStrings(std::vector<std::string>& v);
  bool dealChord(const std::vector<size_t>& v, const std::string& entry, int* tapLeft, int* headLeft,
                 bool apply = true);
  bool dealChordLanes(const std::vector<size_t>& v, const std::string& lanes, int* tapLeft, int* headLeft, bool apply);
  bool swapFor(size_t i, int* left, int& lane);
  void emit(std::vector<DerivedCall>& out) const;
  bool verify(const std::vector<DerivedCall>& out, std::string& why) const;
};

}  // namespace chartcompose
