#pragma once
// The generator's builder of one note set from its facts (ChartGenerator.h): its state and its steps, which
// the files of this folder define by purpose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "chartkit/FactSheet.h"
#include "engine/sys/Numbers.h"

namespace chartgen {

using namespace chartgrid;
using namespace chartmatch;

struct Anchor {
  char kind;  // 'N', 'B', 'E', or '?' for a note of open kind
  int lane;   // 0: open
  float beat;
  int order;                         // position among the facts that fix the order of calls on one beat, or -1
  std::string targetLen, targetSec;  // a head whose end is to be found at this length
};

struct Cand {
  float beat;
  int m, r;  // measure and row
  bool coprime;
};

struct Hold {
  float head, end;
  int lane;  // 0 until the lanes are dealt
  bool nested = false;
};

struct OutCall {
  char kind;
  int lane;
  float beat;
  int order;
};

struct Built {
  std::vector<OutCall> calls;
  std::map<int, int> rows;
};

// The state of placing the holds: the note beats, the heads taken, and the counts still to meet.
struct HoldWalk {
  std::vector<float> beats;
  std::set<float> heads;
  int maxCalls = 1000;  // notes inside a hold at most
  int remaining = 0, nested = 0, insideTarget = -1, endOn = 0, inside = 0, eligible = 0;
  bool countEndOn = false, endsOnHeads = false;
  std::set<float> forced;  // note beats on a hold's end that must open the next hold
  float firstHold = kNone;
};

class SetBuilder {
 public:
  SetBuilder(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, Built>& built, uint64_t seed)
      : sheet_(sheet), fs_(fs), built_(built), rng_{seed} {}

  std::optional<Built> run(std::string& why) {
    if (!readCounts(why) || !readAnchors(why) || !planGrid(why) || !extremeHolds(why) || !placeNoteBeats(why) ||
        !placeChords(why) || !placeHolds(why) || !dealLanesInBeatOrder(why) || !verify(why))
      return std::nullopt;
    Built b;
    b.calls = out_;
    b.rows = rows_;
    return b;
  }

 private:
  const FactSheet& sheet_;
  const FactSet& fs_;
  const std::map<std::string, Built>& built_;
  ChartRng rng_;

  int taps_ = 0, holds_ = 0, notes_ = 0;
  int laneQ_[5] = {}, headQ_[5] = {}, tapQ_[5] = {};
  std::vector<Anchor> anchors_;
  float prefixBeat_ = kNone, suffixBeat_ = 1e9f, firstNote_ = kNone, lastNote_ = 1e9f, lastCall_ = 1e9f;
  float gapA_ = kNone, gapB_ = kNone, minA_ = kNone, minB_ = kNone;
  float spacing_ = 0.1f;
  float wholeAbove_ = 1e9f;
  int last_ = 0;
  std::set<int> empty_, fixedMeasures_, endsOnly_;
  std::map<int, int> rows_;
  std::vector<Cand> cands_;
  float minLen_ = 0.25f, maxLen_ = 3.0f;
  std::vector<Hold> holdsPlaced_;
  std::map<float, std::vector<size_t>> noteAnchors_;  // beat -> anchors that are notes
  std::set<float> noteBeats_;
  std::set<float> sharedRef_;
  std::map<float, int> chordSize_;
  std::set<float> headChords_;
  std::set<float> endBeats_;
  std::set<float> anchorBeats_;
  std::vector<OutCall> out_;

  const FactLine* fact(const char* k) const { return fs_.fact(k); }
  const FactLine* plan(const char* k) const { return fs_.planned(k); }
  int factInt(const char* k, int dflt = -1) const {
    auto f = fact(k);
    if (!f) f = plan(k);
    return f && !f->args.empty() ? intOf(f->args[0]) : dflt;
  }
  bool readCounts(std::string& why);
  void addAnchor(char kind, int lane, float beat, int order);
  bool readAnchors(std::string& why);

  // ---- grid ----
  mutable std::map<std::pair<int, int>, std::vector<float>> rowCache_;
  bool fits(int m, int n, float b) const;
  bool planGrid(std::string& why);
  bool noteAllowed(float b) const;
  bool endAllowed(float b) const;
  float beatLimit() const;
  bool overlapsHold(float h, float e, const Hold* ignore = nullptr) const;
  bool anchorsWithin(float h, float e) const;
  std::optional<float> findEnd(float head, const std::string& len, const std::string& sec);
  bool extremeHolds(std::string& why);
  std::vector<Hold> pendingEnds_;
  std::vector<Anchor> pendingHeads_;  // anchored ends whose head is still to be chosen
  std::vector<float> openHeads_;      // anchored heads whose end is still to be chosen
  void rebuildNoteAnchors();

  // ---- note beats ----
  std::vector<int> chordPlan_;
  bool spacedFrom(float b) const;
  bool placeNoteBeats(std::string& why);
  bool inNamedHold(float b) const;
  bool measureProven(int m) const;
  bool placeChords(std::string& why);
  int sizeAt(float b) const;
  bool placeHolds(std::string& why);
  bool freeNote(const HoldWalk& w, float b) const;
  bool insideHold(float b) const;
  int holdInside(const Hold& h, const std::vector<float>& beats) const;
  bool placeNamedHolds(HoldWalk& w, std::string& why);
  bool readHoldCounts(HoldWalk& w, std::string& why);
  bool placeChordHeads(HoldWalk& w, std::string& why);
  void walkHolds(HoldWalk& w);
  std::optional<float> chooseEnd(const std::vector<float>& beats, size_t i, int c, bool onNote, float after = kNone,
                                 const Hold* ignore = nullptr);
  bool anchorsInside(float h, float e) const;
  bool dealLanesInBeatOrder(std::string& why);
  bool verify(std::string& why);
};

}  // namespace chartgen
