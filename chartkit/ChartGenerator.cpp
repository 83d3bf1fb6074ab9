#include "chartkit/ChartGenerator.h"

#include "chartkit/ChartCompose.h"
#include "chartkit/ChartDerive.h"
#include "chartkit/ChartGrid.h"
#include "chartkit/ChartLayout.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartRng.h"
#include "chartkit/ShapeFacts.h"
#include "chartkit/WrittenSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include "engine/sys/Numbers.h"

namespace {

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

  bool readCounts(std::string& why) {
    taps_ = factInt("taps");
    holds_ = factInt("holds", 0);
    if (taps_ < 0) return (why = "no tap count", false);
    notes_ = taps_ + holds_;
    auto lanes = [&](const char* key, int* q) {
      const FactLine* f = fact(key);
      const FactLine* p = plan(key);
      for (int l = 1; l <= 4; ++l) {
        const std::string* a = f && f->args.size() == 4 && f->args[l - 1] != "-" ? &f->args[l - 1] : nullptr;
        if (!a && p && p->args.size() == 4) a = &p->args[l - 1];
        q[l] = a ? intOf(*a) : -1;
      }
    };
    lanes("lanes", laneQ_);
    lanes("heads", headQ_);
    lanes("taplanes", tapQ_);
    for (int l = 1; l <= 4; ++l) {
      if (holds_ == 0) headQ_[l] = 0;
      if (laneQ_[l] < 0 || headQ_[l] < 0) return (why = "lanes or heads open without a plan", false);
      if (tapQ_[l] < 0) tapQ_[l] = laneQ_[l] - headQ_[l];
      if (tapQ_[l] != laneQ_[l] - headQ_[l]) return (why = "taps, heads and notes per lane disagree", false);
    }
    return true;
  }

  void addAnchor(char kind, int lane, float beat, int order) {
    for (auto& a : anchors_) {
      if (a.beat != beat || kind == '*' || a.kind == '*') continue;
      bool kindOk = a.kind == kind || (kind == '?' && a.kind != 'E') || (a.kind == '?' && kind != 'E');
      bool laneOk = a.lane == lane || a.lane == 0 || lane == 0;
      if (!kindOk || !laneOk) continue;
      if (a.kind == '?') a.kind = kind;
      if (a.lane == 0) a.lane = lane;
      if (a.order < 0) a.order = order;
      return;
    }
    anchors_.push_back({kind, lane, beat, order, {}, {}});
  }

  bool readAnchors(std::string& why) {
    int order = 0;
    auto kindOf = [](const std::string& k) { return k == "-" ? '?' : k[0]; };
    auto laneOf = [](const std::string& l) { return l == "-" ? 0 : intOf(l); };
    int maxRow = 0, minRow = 0;
    std::vector<const FactLine*> lines;
    for (const auto& f : fs_.facts) lines.push_back(&f);
    // Calls the plan places where a set made from this one needs them.
    for (const auto& p : fs_.plan)
      if (p.key == "call" || p.key == "hold" || p.key == "beatsin") lines.push_back(&p);
    for (const FactLine* line : lines) {
      const FactLine& f = *line;
      const auto& a = f.args;
      ++order;
      if (f.key == "row" && a.size() == 4) {
        int i = intOf(a[0]);
        addAnchor(kindOf(a[1]), laneOf(a[2]), beatOf(a[3]), i > 0 ? i : 100000 + i);
        if (i > maxRow) maxRow = i, prefixBeat_ = beatOf(a[3]);
        if (i < minRow) minRow = i, suffixBeat_ = std::min(suffixBeat_, beatOf(a[3]));
      } else if (f.key == "call" && a.size() == 3) {
        addAnchor(a[0] == "-" && a[1] == "-" ? '*' : kindOf(a[0]), laneOf(a[1]), beatOf(a[2]), 1000 + order);
      } else if ((f.key == "first" || f.key == "last" || f.key == "lastcall") && a.size() == 3) {
        addAnchor(kindOf(a[0]), laneOf(a[1]), beatOf(a[2]), -1);
        (f.key == "first" ? firstNote_ : f.key == "last" ? lastNote_ : lastCall_) = beatOf(a[2]);
      } else if ((f.key == "hold" || f.key == "firsthold") && a.size() == 3) {
        addAnchor('B', laneOf(a[0]), beatOf(a[1]), -1);
        addAnchor('E', laneOf(a[0]), beatOf(a[2]), -1);
      } else if (f.key == "pair" && a.size() == 3) {
        addAnchor('N', laneOf(a[0]), beatOf(a[1]), -1);
        addAnchor('N', laneOf(a[0]), beatOf(a[2]), -1);
      } else if (f.key == "notetime" && a.size() == 2) {
        addAnchor('*', 0, beatOf(a[0]), -1);
      } else if ((f.key == "gap" || f.key == "mingap") && a.size() == 3) {
        addAnchor('?', 0, beatOf(a[0]), -1);
        addAnchor('?', 0, beatOf(a[1]), -1);
        (f.key == "gap" ? gapA_ : minA_) = beatOf(a[0]);
        (f.key == "gap" ? gapB_ : minB_) = beatOf(a[1]);
        if (f.key == "mingap") spacing_ = beatOf(a[1]) - beatOf(a[0]);
      } else if (f.key == "beatsin" && !a.empty()) {
        fixedMeasures_.insert(intOf(a[0]));
        for (size_t i = 1; i < a.size(); ++i) addAnchor('*', 0, beatOf(a[i]), -1);
      } else if ((f.key == "holdlenof" || f.key == "holdsecof") && a.size() == 3) {
        addAnchor('B', laneOf(a[0]), beatOf(a[1]), -1);
        for (auto& x : anchors_)
          if (x.kind == 'B' && x.beat == beatOf(a[1])) (f.key == "holdlenof" ? x.targetLen : x.targetSec) = a[2];
      } else if (f.key == "nowhole" && !a.empty()) {
        wholeAbove_ = beatOf(a[0]);
      } else if (f.key == "empty") {
        for (const auto& s : a) {
          auto d = s.find('-');
          int lo = intOf(s.substr(0, d)), hi = d == std::string::npos ? lo : intOf(s.substr(d + 1));
          for (int m = lo; m <= hi; ++m) empty_.insert(m);
        }
      } else if (f.key == "endsonly" && !a.empty()) {
        endsOnly_.insert(intOf(a[0]));
      }
    }
    if (auto p = plan("spacing")) spacing_ = beatOf(p->args.at(0));
    if (auto p = plan("lastbeat")) lastNote_ = std::min(lastNote_, beatOf(p->args.at(0)));
    // A beat that only needs some call keeps whatever else lies there, else becomes a note.
    std::vector<Anchor> kept;
    for (const auto& a : anchors_) {
      if (a.kind != '*') {
        kept.push_back(a);
        continue;
      }
      bool other = std::any_of(anchors_.begin(), anchors_.end(),
                               [&](const Anchor& x) { return x.kind != '*' && x.beat == a.beat; });
      bool dup = std::any_of(kept.begin(), kept.end(), [&](const Anchor& x) { return x.beat == a.beat; });
      if (!other && !dup) kept.push_back({'?', 0, a.beat, a.order, {}, {}});
    }
    anchors_ = kept;
    for (const auto& a : anchors_)
      if (a.beat <= kNone + 1) return (why = "unreadable anchor beat", false);
    std::stable_sort(anchors_.begin(), anchors_.end(),
                     [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
    for (size_t i = 0; i < anchors_.size(); ++i)
      if (anchors_[i].kind != 'E') noteAnchors_[anchors_[i].beat].push_back(i);
    return true;
  }

  // ---- grid ----
  mutable std::map<std::pair<int, int>, std::vector<float>> rowCache_;
  bool fits(int m, int n, float b) const {
    auto& v = rowCache_[{m, n}];
    if (v.empty()) v = rowBeats(m, n);
    return std::binary_search(v.begin(), v.end(), b);
  }

  bool planGrid(std::string& why) {
    float top = 0;
    for (const auto& a : anchors_) top = std::max(top, a.beat);
    last_ = factInt("measures", measureOf(top));
    std::map<int, int> hist;
    const FactLine* g = fact("grid");
    if (!g) g = plan("grid");
    if (!g) return (why = "no row counts", false);
    for (const auto& p : g->args) hist[intOf(p.substr(0, p.find(':')))] += intOf(p.substr(p.find(':') + 1));
    int n0 = factInt("grid0");
    if (!empty_.count(0)) {
      if (n0 < 0) return (why = "no row count for measure 0", false);
      rows_[0] = n0;
    }
    std::map<int, std::vector<float>> anchored;
    for (const auto& a : anchors_) anchored[measureOf(a.beat)].push_back(a.beat);
    std::vector<int> open;
    for (int m = 1; m <= last_; ++m) {
      if (empty_.count(m)) continue;
      if (!anchored.count(m)) {
        open.push_back(m);
        continue;
      }
      bool done = false;
      for (int n : kRowCounts) {
        if (hist[n] <= 0) continue;
        bool all = std::all_of(anchored[m].begin(), anchored[m].end(), [&](float b) { return fits(m, n, b); });
        if (all) {
          rows_[m] = n;
          --hist[n];
          done = true;
          break;
        }
      }
      if (!done) return (why = "no row count left for the named beats of measure " + std::to_string(m), false);
    }
    for (size_t i = open.size(); i > 1; --i)
      std::swap(open[i - 1], open[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    // Beats shared with another set need the same rows there (or rows that contain them).
    if (auto s = fact("shared")) {
      auto ref = built_.find(s->args.at(0));
      if (ref == built_.end()) return (why = "shared set " + s->args.at(0) + " is not built before", false);
      for (const auto& c : ref->second.calls)
        if (c.kind != 'E') sharedRef_.insert(c.beat);
      for (int pass = 0; pass < 2; ++pass)
        for (int& m : open) {
          if (m < 0) continue;
          auto r = ref->second.rows.find(m);
          if (r == ref->second.rows.end()) continue;
          for (int n : kRowCounts) {
            bool ok = pass == 0 ? n == r->second : (n + 1) % (r->second + 1) == 0;
            if (ok && hist[n] > 0) {
              rows_[m] = n;
              --hist[n];
              m = -1;
              break;
            }
          }
        }
    }
    for (int m : open) {
      if (m < 0) continue;
      bool done = false;
      for (auto& [n, c] : hist)
        if (c > 0) {
          rows_[m] = n;
          --c;
          done = true;
          break;
        }
      if (!done) return (why = "more measures than row counts", false);
    }
    // Spread the row counts: the loop above hands them out in rising order over shuffled measures.
    for (auto& [n, c] : hist)
      if (c != 0) return (why = "row counts left over", false);
    for (auto& [m, n] : rows_) {
      if (fixedMeasures_.count(m) || endsOnly_.count(m)) continue;
      for (int r = 0; r < n; ++r) {
        float b = rowBeat(m, n, r);
        if (b > wholeAbove_ && b == std::floor(b)) continue;
        bool cop = std::gcd(rowNumerator(m, r), rowDenominator(m, n)) == 1;
        cands_.push_back({b, m, r, cop});
      }
    }
    std::sort(cands_.begin(), cands_.end(), [](const Cand& x, const Cand& y) { return x.beat < y.beat; });
    return true;
  }

  bool noteAllowed(float b) const {
    return b > std::max(prefixBeat_, firstNote_) && b < std::min(lastNote_, suffixBeat_) && b < lastCall_ &&
           !(b > gapA_ && b < gapB_) && !(b > minA_ && b < minB_);
  }
  bool endAllowed(float b) const { return b > prefixBeat_ && b < std::min(suffixBeat_, lastCall_); }
  float beatLimit() const { return (sheet_.length - sheet_.offset) / (60.0f / sheet_.bpm); }

  // ---- holds of the stated extreme lengths ----
  // Holds that share only an end beat with a head beat do not overlap.
  bool overlapsHold(float h, float e, const Hold* ignore = nullptr) const {
    for (const auto& x : holdsPlaced_)
      if (&x != ignore && h < x.end && x.head < e) return true;
    return false;
  }
  bool anchorsWithin(float h, float e) const {
    for (const auto& a : anchors_)
      if (a.beat >= h && a.beat <= e) return true;
    return false;
  }
  std::optional<float> findEnd(float head, const std::string& len, const std::string& sec) {
    float tpb = 60.0f / sheet_.bpm;
    std::vector<float> hits;
    float approx = !len.empty() ? beatOf(len) : beatOf(sec) / tpb;
    auto from = std::lower_bound(cands_.begin(), cands_.end(), head + approx * 0.98f - 0.01f,
                                 [](const Cand& c, float v) { return c.beat < v; });
    for (auto it = from; it != cands_.end() && it->beat <= head + approx * 1.02f + 0.01f; ++it) {
      const Cand& c = *it;
      if (c.beat <= head || !endAllowed(c.beat) || noteAnchors_.count(c.beat)) continue;
      float l = c.beat - head;
      if (!len.empty() ? matchesAsBeat(l, len) : matchesAsBeat(l * tpb, sec)) hits.push_back(c.beat);
    }
    if (hits.empty()) return std::nullopt;
    return hits[static_cast<size_t>(rng_.below(static_cast<int>(hits.size())))];
  }

  bool extremeHolds(std::string& why) {
    const FactLine* f = fact("holdlen");
    if (!f) f = plan("holdlen");
    std::string maxText;
    if (f && f->args.size() == 2) {
      minLen_ = beatOf(f->args[0]);
      maxLen_ = beatOf(f->args[1]);
      maxText = f->args[1];
    }
    // A stated longest length is rounded: a hold that reads as it at its digits is not longer.
    auto tooLong = [&](float len) {
      return len > maxLen_ * 1.0001f && (maxText.empty() || !matchesAsBeat(len, maxText));
    };
    // Pair the named heads and ends; heads with a stated length get their end now.
    std::map<int, size_t> open;
    std::vector<float> achieved;
    for (size_t i = 0; i < anchors_.size(); ++i) {
      Anchor& a = anchors_[i];
      if (a.kind == 'B') {
        if (!a.targetLen.empty() || !a.targetSec.empty()) {
          bool closed = false;
          for (size_t j = i + 1; j < anchors_.size(); ++j)
            if (anchors_[j].lane == a.lane && a.lane != 0) {
              closed = anchors_[j].kind == 'E';
              break;
            }
          if (!closed) {
            auto e = findEnd(a.beat, a.targetLen, a.targetSec);
            if (!e) return (why = "no end row for the hold at " + eng::num::formatGeneral(a.beat, 7), false);
            pendingEnds_.push_back({a.beat, *e, a.lane});
          }
        }
        auto prev = open.find(a.lane);
        if (prev != open.end() && anchors_[prev->second].targetLen.empty() && anchors_[prev->second].targetSec.empty())
          openHeads_.push_back(anchors_[prev->second].beat);
        open[a.lane] = i;
      }
      if (a.kind == 'E') {
        auto o = open.find(a.lane);
        // An end too far from the lane's named head belongs to a head of its own.
        if (o == open.end() || tooLong(a.beat - anchors_[o->second].beat)) {
          pendingHeads_.push_back(a);
          continue;
        }
        holdsPlaced_.push_back({anchors_[o->second].beat, a.beat, a.lane});
        open.erase(o);
      }
    }
    for (auto& [lane, i] : open)
      if (anchors_[i].targetLen.empty() && anchors_[i].targetSec.empty()) openHeads_.push_back(anchors_[i].beat);
    for (auto& p : pendingEnds_) {
      holdsPlaced_.push_back(p);
      addAnchor('E', p.lane, p.end, -1);
    }
    std::stable_sort(anchors_.begin(), anchors_.end(),
                     [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
    rebuildNoteAnchors();
    if (!fact("holdlen")) return true;
    for (const auto& h : holdsPlaced_) achieved.push_back(h.end - h.head);
    for (int which = 0; which < 2; ++which) {
      const std::string& want = fact("holdlen")->args[static_cast<size_t>(which)];
      bool have = std::any_of(achieved.begin(), achieved.end(), [&](float l) { return matchesAsBeat(l, want); });
      if (have) continue;
      std::vector<size_t> order(cands_.size());
      std::iota(order.begin(), order.end(), 0);
      for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      bool placed = false;
      for (size_t oi : order) {
        const Cand& h = cands_[oi];
        if (!h.coprime || !noteAllowed(h.beat) || noteAnchors_.count(h.beat)) continue;
        auto e = findEnd(h.beat, want, "");
        if (!e || overlapsHold(h.beat - 0.5f, *e + 0.5f) || anchorsWithin(h.beat - spacing_, *e)) continue;
        addAnchor('B', 0, h.beat, -1);
        addAnchor('E', 0, *e, -1);
        holdsPlaced_.push_back({h.beat, *e, 0});
        achieved.push_back(*e - h.beat);
        placed = true;
        break;
      }
      if (!placed) return (why = "no rows for a hold of " + want + " beats", false);
      std::stable_sort(anchors_.begin(), anchors_.end(),
                       [](const Anchor& x, const Anchor& y) { return x.beat < y.beat; });
      rebuildNoteAnchors();
    }
    minLen_ = *std::min_element(achieved.begin(), achieved.end());
    maxLen_ = *std::max_element(achieved.begin(), achieved.end());
    return true;
  }
  std::vector<Hold> pendingEnds_;
  std::vector<Anchor> pendingHeads_;  // anchored ends whose head is still to be chosen
  std::vector<float> openHeads_;      // anchored heads whose end is still to be chosen

  void rebuildNoteAnchors() {
    noteAnchors_.clear();
    for (size_t i = 0; i < anchors_.size(); ++i)
      if (anchors_[i].kind != 'E') noteAnchors_[anchors_[i].beat].push_back(i);
  }

  // ---- note beats ----
  std::vector<int> chordPlan_;
  bool spacedFrom(float b) const {
    auto it = noteBeats_.lower_bound(b);
    if (it != noteBeats_.end() && *it - b <= spacing_) return false;
    if (it != noteBeats_.begin() && b - *std::prev(it) <= spacing_) return false;
    return true;
  }

  bool placeNoteBeats(std::string& why) {
    // Chords: sizes from the plan, or pairs.
    int chords = factInt("chords");
    if (auto p = plan("chordsizes")) {
      for (const auto& s : p->args)
        for (int i = 0; i < intOf(s.substr(s.find(':') + 1)); ++i)
          chordPlan_.push_back(intOf(s.substr(0, s.find(':'))));
    } else {
      if (chords < 0 && fact("notebeats")) chords = notes_ - factInt("notebeats");
      for (int i = 0; i < std::max(chords, 0); ++i) chordPlan_.push_back(2);
    }
    for (auto& [b, idx] : noteAnchors_) {
      if (idx.size() < 2) continue;
      auto it = std::find(chordPlan_.begin(), chordPlan_.end(), static_cast<int>(idx.size()));
      if (it == chordPlan_.end()) return (why = "named chord beyond the chord count", false);
      chordPlan_.erase(it);
      chordSize_[b] = static_cast<int>(idx.size());
    }
    int extra = 0;
    for (int s : chordPlan_) extra += s - 1;
    for (auto& [b, s] : chordSize_) extra += s - 1;
    int distinct = notes_ - extra;
    for (auto& [b, idx] : noteAnchors_) noteBeats_.insert(b);
    for (const auto& a : anchors_) anchorBeats_.insert(a.beat);
    int free = distinct - static_cast<int>(noteBeats_.size());
    if (free < 0) return (why = "more named note beats than notes", false);
    int sharedFree = 0;
    if (auto s = fact("shared")) {
      int anchoredShared = 0;
      for (float b : noteBeats_) anchoredShared += sharedRef_.count(b) ? 1 : 0;
      sharedFree = intOf(s->args.at(1)) - anchoredShared;
      if (sharedFree < 0 || sharedFree > free) return (why = "shared count out of reach", false);
    }
    float hi = std::min({lastNote_, suffixBeat_, lastCall_, beatLimit() - 4.0f});
    // Shared beats first, on rows that prove their measure's row count by themselves.
    auto pickShared = [&](bool needCoprime, int want) {
      std::vector<size_t> order;
      for (size_t i = 0; i < cands_.size(); ++i)
        if (sharedRef_.count(cands_[i].beat) && (cands_[i].coprime || !needCoprime)) order.push_back(i);
      for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      int got = 0;
      for (size_t i : order) {
        if (got >= want) break;
        const Cand& c = cands_[i];
        if (!noteAllowed(c.beat) || c.beat >= hi || noteBeats_.count(c.beat) || !spacedFrom(c.beat) ||
            anchorBeats_.count(c.beat))
          continue;
        if (!c.coprime && !measureProven(c.m)) continue;
        noteBeats_.insert(c.beat);
        ++got;
      }
      return got;
    };
    // Beats where another set has a note on a given lane come first (the three-lane set keeps them).
    if (auto lb = fact("lanebeats")) {
      auto ref = built_.find(lb->args.at(0));
      if (ref == built_.end()) return (why = "set " + lb->args.at(0) + " is not built before", false);
      int lane = intOf(lb->args.at(1));
      for (const auto& c : ref->second.calls) {
        if (c.kind == 'E' || c.lane != lane || noteBeats_.count(c.beat) || !noteAllowed(c.beat) || c.beat >= hi)
          continue;
        if (!std::binary_search(cands_.begin(), cands_.end(), Cand{c.beat, 0, 0, false},
                                [](const Cand& x, const Cand& y) { return x.beat < y.beat; }))
          continue;
        noteBeats_.insert(c.beat);
        if (sharedRef_.count(c.beat)) --sharedFree;
        --free;
      }
      if (sharedFree < 0 || free < 0) return (why = "lane beats beyond the shared count", false);
    }
    int shared1 = pickShared(true, sharedFree);
    // The rest by filling the widest gaps.
    int rest = free - sharedFree;
    float lo = std::max(prefixBeat_, firstNote_);
    const bool keepHoldsClear = fact("endwithin") != nullptr;
    for (int i = 0; i < rest; ++i) {
      // Gaps between neighbouring note beats, measured from note to note; the ends of the free range count as
      // notes only where no note lies beyond them.
      std::vector<std::pair<float, float>> gaps;
      float prev = kNone;
      for (float b : noteBeats_) {
        if (prev == kNone && b > lo) gaps.push_back({lo, b});
        if (prev != kNone && b > lo && prev < hi) gaps.push_back({prev, b});
        prev = b;
      }
      if (prev == kNone || prev < hi) gaps.push_back({prev == kNone ? lo : prev, hi});
      std::stable_sort(gaps.begin(), gaps.end(),
                       [](auto x, auto y) { return x.second - x.first > y.second - y.first; });
      bool done = false;
      for (auto [a, b] : gaps) {
        if (a == gapA_ && b == gapB_) continue;
        float a0 = std::max(a, lo), b0 = std::min(b, hi);
        if (b0 <= a0) continue;
        float target = static_cast<float>(a0 + (b0 - a0) * (0.3 + 0.4 * rng_.unit()));
        auto it =
            std::lower_bound(cands_.begin(), cands_.end(), a0, [](const Cand& c, float v) { return c.beat <= v; });
        const Cand* best = nullptr;
        for (; it != cands_.end() && it->beat < b; ++it) {
          if (!it->coprime || !noteAllowed(it->beat) || sharedRef_.count(it->beat) || !spacedFrom(it->beat) ||
              anchorBeats_.count(it->beat) || (keepHoldsClear && inNamedHold(it->beat)))
            continue;
          if (!best || std::fabs(it->beat - target) < std::fabs(best->beat - target)) best = &*it;
        }
        if (best) {
          noteBeats_.insert(best->beat);
          done = true;
          break;
        }
      }
      if (!done) return (why = "no room for note beat " + std::to_string(i + 1) + " of " + std::to_string(rest), false);
    }
    if (shared1 < sharedFree && pickShared(false, sharedFree - shared1) < sharedFree - shared1)
      return (why = "too few shared beats", false);
    return true;
  }

  bool inNamedHold(float b) const {
    for (const auto& h : holdsPlaced_)
      if (h.head < b && b < h.end) return true;
    return false;
  }

  bool measureProven(int m) const {
    int n = rows_.at(m);
    for (float b : noteBeats_) {
      if (measureOf(b) != m) continue;
      bool smaller = false;
      for (int s : kRowCounts)
        if (s < n && fits(m, s, b)) smaller = true;
      if (!smaller) return true;
    }
    return false;
  }

  // ---- chords ----
  bool placeChords(std::string& why) {
    std::vector<float> pool;
    for (float b : noteBeats_)
      if (!noteAnchors_.count(b)) pool.push_back(b);
    for (size_t i = pool.size(); i > 1; --i)
      std::swap(pool[i - 1], pool[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
    if (chordPlan_.size() > pool.size()) return (why = "too few beats for the chords", false);
    for (size_t i = 0; i < chordPlan_.size(); ++i) chordSize_[pool[i]] = chordPlan_[i];
    int heads = factInt("chordheads", 0);
    for (auto& [b, s] : chordSize_) {
      if (heads <= 0) break;
      if (s == 2 && !noteAnchors_.count(b)) {
        headChords_.insert(b);
        --heads;
      }
    }
    return true;
  }

  int sizeAt(float b) const {
    auto it = chordSize_.find(b);
    if (it != chordSize_.end()) return it->second;
    return 1;
  }

  // ---- holds ----
  // Named holds first, then the rest while walking the note beats, opening holds at a steady rate toward the
  // counts of notes inside holds, nested holds and ends on note beats the facts give.
  bool placeHolds(std::string& why) {
    HoldWalk w;
    w.beats.assign(noteBeats_.begin(), noteBeats_.end());
    for (const auto& h : holdsPlaced_) w.heads.insert(h.head), endBeats_.insert(h.end);
    if (auto within = fact("endwithin")) w.maxCalls = intOf(within->args.at(1)) - 1;
    if (!placeNamedHolds(w, why) || !readHoldCounts(w, why)) return false;
    for (float b : w.beats) w.eligible += freeNote(w, b) ? 1 : 0;
    w.endsOnHeads = fact("endonheads") != nullptr;
    if (auto fh = fact("firsthold")) w.firstHold = beatOf(fh->args.at(1));
    if (!placeChordHeads(w, why)) return false;
    walkHolds(w);
    if (w.remaining > 0) return (why = std::to_string(w.remaining) + " holds found no place", false);
    for (float f : w.forced)
      if (!w.heads.count(f)) return (why = "an end on a note beat found no head there", false);

    if (w.insideTarget >= 0 && w.inside != w.insideTarget) return (why = "inside count missed", false);
    if (w.countEndOn && w.endOn != 0) return (why = "ends on note beats missed", false);
    std::sort(holdsPlaced_.begin(), holdsPlaced_.end(), [](const Hold& x, const Hold& y) { return x.head < y.head; });
    return true;
  }
  bool freeNote(const HoldWalk& w, float b) const {
    return !noteAnchors_.count(b) && !w.heads.count(b) && (sizeAt(b) == 1 || headChords_.count(b));
  }
  bool insideHold(float b) const {
    for (const auto& x : holdsPlaced_)
      if (x.head <= b && b <= x.end) return true;
    return false;
  }
  int holdInside(const Hold& h, const std::vector<float>& beats) const {
    int n = 0;
    for (float b : beats)
      if (b > h.head && b < h.end) n += sizeAt(b);
    return n;
  }
  // Named ends without a head take the nearest fitting note beat before them; named heads an end.
  bool placeNamedHolds(HoldWalk& w, std::string& why) {
    for (const Anchor& e : pendingHeads_) {
      std::vector<float> ok;
      for (float b : w.beats)
        if (b < e.beat && e.beat - b > minLen_ && e.beat - b < maxLen_ && freeNote(w, b) && sizeAt(b) == 1 &&
            !overlapsHold(b, e.beat))
          ok.push_back(b);
      if (ok.empty()) return (why = "no head for the named end at " + eng::num::formatGeneral(e.beat, 7), false);
      float b = ok.back();  // the nearest: as few notes inside as can be
      holdsPlaced_.push_back({b, e.beat, e.lane});
      w.heads.insert(b);
      endBeats_.insert(e.beat);
    }
    for (float hb : openHeads_) {
      size_t i = static_cast<size_t>(std::lower_bound(w.beats.begin(), w.beats.end(), hb) - w.beats.begin());
      std::optional<float> e;
      for (int c : {0, 1, 2, 3})
        if (c <= w.maxCalls && (e = chooseEnd(w.beats, i, c, false))) break;
      if (!e) return (why = "no end for the named head at " + eng::num::formatGeneral(hb, 7), false);
      int lane = 0;
      for (const auto& a : anchors_)
        if (a.kind == 'B' && a.beat == hb) lane = a.lane;
      holdsPlaced_.push_back({hb, *e, lane});
      w.heads.insert(hb);
      endBeats_.insert(*e);
    }
    return true;
  }
  bool readHoldCounts(HoldWalk& w, std::string& why) {
    int total = holds_;
    w.remaining = total - static_cast<int>(holdsPlaced_.size());
    if (w.remaining < 0) return (why = "more named holds than holds", false);
    w.nested = std::max(factInt("insideheads", 0), factInt("overlaps", 0));
    for (const auto& h : holdsPlaced_)
      for (const auto& g : holdsPlaced_)
        if (&h != &g && h.head < g.head && g.head < h.end) --w.nested;
    w.nested = std::max(w.nested, 0);
    if (fact("inside"))
      w.insideTarget = factInt("inside");
    else if (fact("insidetaps"))
      w.insideTarget = factInt("insidetaps") + factInt("insideheads", 0);
    w.countEndOn = fact("endon") != nullptr;
    w.endOn = factInt("endon", 0);
    for (const auto& h : holdsPlaced_) {
      w.inside += holdInside(h, w.beats);
      if (noteBeats_.count(h.end)) --w.endOn;
    }
    return true;
  }
  // Chords of a tap beside a head first: each takes the first chord beat, in shuffled order, that fits.
  bool placeChordHeads(HoldWalk& w, std::string& why) {
    if (!headChords_.empty()) {
      size_t want = headChords_.size();
      headChords_.clear();
      std::vector<float> pool;
      for (auto& [b, sz] : chordSize_)
        if (sz == 2 && !noteAnchors_.count(b)) pool.push_back(b);
      for (size_t i = pool.size(); i > 1; --i)
        std::swap(pool[i - 1], pool[static_cast<size_t>(rng_.below(static_cast<int>(i)))]);
      for (float b : pool) {
        if (want == 0 || w.remaining == 0) break;
        if (insideHold(b) || b <= w.firstHold) continue;
        size_t i = static_cast<size_t>(std::lower_bound(w.beats.begin(), w.beats.end(), b) - w.beats.begin());
        for (int c = 0; c <= std::min(3, w.maxCalls); ++c) {
          auto e = chooseEnd(w.beats, i, c, false);
          if (!e) continue;
          holdsPlaced_.push_back({b, *e, 0});
          w.heads.insert(b);
          endBeats_.insert(*e);
          w.inside += c;
          --w.remaining;
          --want;
          break;
        }
      }
      if (want > 0) return (why = "chord heads found no end", false);
    }
    return true;
  }
  void walkHolds(HoldWalk& w) {
    for (int pass = 0; pass < 4 && w.remaining > 0; ++pass)
      for (size_t i = 0; i < w.beats.size() && w.remaining > 0; ++i) {
        float b = w.beats[i];
        if (!freeNote(w, b)) continue;
        --w.eligible;
        bool must = (headChords_.count(b) > 0 && pass > 0) || w.forced.count(b) > 0;
        if ((insideHold(b) && !w.forced.count(b)) || (headChords_.count(b) && pass == 0) || b <= w.firstHold) continue;
        double p = pass == 0 ? 1.6 * w.remaining / std::max(1, w.eligible + 1) : pass == 1 ? 0.5 : 1.0;
        if (!must && rng_.unit() > p) continue;
        bool nest = w.nested > 0 && w.remaining >= 2 && i + 2 < w.beats.size() && freeNote(w, w.beats[i + 1]) &&
                    sizeAt(w.beats[i + 1]) == 1 && !headChords_.count(w.beats[i + 1]) && !must;
        int c;
        if (nest)
          c = 1;
        else if (w.insideTarget >= 0) {
          int left = w.insideTarget - w.inside - w.nested;
          double want = static_cast<double>(left) / w.remaining;
          c = static_cast<int>(want) + (rng_.unit() < want - std::floor(want) ? 1 : 0);
          if (w.remaining == 1) c = left;
        } else
          c = rng_.below(3);
        c = std::min(c, w.maxCalls);
        bool onNote = w.countEndOn && w.endOn > 0 && !nest && !w.forced.count(b) &&
                      w.remaining >= (w.endsOnHeads ? 2 : 1) &&
                      rng_.unit() < static_cast<double>(w.endOn) / w.remaining * 1.5;
        auto end = chooseEnd(w.beats, i, c, onNote);
        if (onNote && end && w.endsOnHeads && (!freeNote(w, *end) || sizeAt(*end) != 1)) end.reset();
        if (!end && !nest) {
          for (int alt : {c - 1, c + 1, c - 2, c + 2}) {
            if (alt < 0 || alt > w.maxCalls || (w.insideTarget >= 0 && w.remaining == 1)) continue;
            end = chooseEnd(w.beats, i, alt, onNote);
            if (end) {
              c = alt;
              break;
            }
          }
        }
        if (!end) continue;
        Hold h{b, *end, 0, nest};
        holdsPlaced_.push_back(h);
        w.heads.insert(b);
        endBeats_.insert(*end);
        w.inside += c;
        if (onNote) --w.endOn;
        if (onNote && w.endsOnHeads) w.forced.insert(*end);  // the note on the end beat opens the next hold
        --w.remaining;
        if (headChords_.count(b)) headChords_.erase(b);
        if (nest) {
          --w.nested;
          // The inner hold begins on the next beat, inside this one, and ends after it.
          float y = w.beats[i + 1];
          --w.eligible;
          int cy = 0;
          if (w.insideTarget >= 0 && w.remaining == 1)
            cy = w.insideTarget - w.inside;
          else if (w.insideTarget >= 0)
            cy = std::max(0, (w.insideTarget - w.inside - w.nested) / std::max(1, w.remaining));
          cy = std::min(cy, w.maxCalls - 1);
          std::optional<float> e2;
          for (int alt : {cy, cy + 1, cy - 1, cy + 2}) {
            if (alt < 0 || alt > std::max(0, w.maxCalls - 1)) continue;
            e2 = chooseEnd(w.beats, i + 1, alt, false, *end, &holdsPlaced_.back());
            if (e2) {
              cy = alt;
              break;
            }
          }
          if (!e2) {  // take the outer hold back and go on
            holdsPlaced_.pop_back();
            endBeats_.erase(*end);
            w.heads.erase(b);
            w.inside -= c;
            ++w.remaining;
            ++w.nested;
            ++w.eligible;
            continue;
          }
          holdsPlaced_.push_back({y, *e2, 0, false});
          w.heads.insert(y);
          endBeats_.insert(*e2);
          w.inside += cy;
          --w.remaining;
          ++i;
        }
      }
  }

  // An end for the hold at beats[i] with exactly `c` notes strictly inside; on the next note beat when asked.
  std::optional<float> chooseEnd(const std::vector<float>& beats, size_t i, int c, bool onNote, float after = kNone,
                                 const Hold* ignore = nullptr) {
    float head = beats[i];
    int n = 0;
    size_t j = i + 1;
    while (j < beats.size() && n < c) n += sizeAt(beats[j++]);
    if (n != c) return std::nullopt;
    float lo = std::max(j == i + 1 ? head : beats[j - 1], after);
    float hi = j < beats.size() ? beats[j] : std::min(suffixBeat_, lastCall_);
    for (size_t q = i + 1; q < j; ++q)
      if (sizeAt(beats[q]) > 2) return std::nullopt;
    auto fine = [&](float e) {
      float len = e - head;
      return len > minLen_ && len < maxLen_ && endAllowed(e) && !endBeats_.count(e) && !overlapsHold(head, e, ignore) &&
             !anchorsInside(head, e);
    };
    if (onNote) {
      if (j < beats.size() && fine(hi) && sizeAt(hi) < 4 && !noteAnchors_.count(hi)) return hi;
      return std::nullopt;
    }
    std::vector<float> ok;
    auto it = std::upper_bound(cands_.begin(), cands_.end(), lo, [](float v, const Cand& c) { return v < c.beat; });
    for (; it != cands_.end() && it->beat < hi; ++it)
      if (fine(it->beat) && !noteBeats_.count(it->beat)) ok.push_back(it->beat);
    if (ok.empty()) return std::nullopt;
    return ok[static_cast<size_t>(rng_.below(static_cast<int>(ok.size())))];
  }
  bool anchorsInside(float h, float e) const {
    for (const auto& a : anchors_)
      if (a.beat > h && a.beat <= e && a.lane != 0 && a.kind != '?') return true;
    return false;
  }

  // ---- lanes ----
  // Deals the lanes in beat order: each note takes the free lane with the most of its kind left (near ties
  // drawn), off the lanes a hold runs on and those a named call needs before the note is done.
  bool dealLanesInBeatOrder(std::string& why) {
    struct Note {
      char kind;
      int lane;
      int order;
      float end;
    };
    std::map<float, std::vector<Note>> at;
    std::map<float, const Hold*> holdAt;
    for (const auto& h : holdsPlaced_) holdAt[h.head] = &h;
    std::map<float, std::vector<size_t>> holdHeadsAt;
    for (size_t i = 0; i < holdsPlaced_.size(); ++i) holdHeadsAt[holdsPlaced_[i].head].push_back(i);
    std::vector<Hold> holds = holdsPlaced_;
    for (float b : noteBeats_) {
      auto& v = at[b];
      auto na = noteAnchors_.find(b);
      std::vector<size_t> hs = holdHeadsAt.count(b) ? holdHeadsAt[b] : std::vector<size_t>{};
      if (na != noteAnchors_.end()) {
        for (size_t ai : na->second) {
          const Anchor& a = anchors_[ai];
          Note n{a.kind == '?' ? 'N' : a.kind, a.lane, a.order, kNone};
          if (n.kind == 'B' || (a.kind == '?' && !hs.empty())) {
            n.kind = 'B';
            // The hold of this head: the one with the same lane, else any at this beat.
            for (size_t k = 0; k < hs.size(); ++k)
              if (holds[hs[k]].lane == a.lane || holds[hs[k]].lane == 0 || a.lane == 0) {
                n.end = holds[hs[k]].end;
                if (n.lane == 0) n.lane = holds[hs[k]].lane;
                hs.erase(hs.begin() + static_cast<long>(k));
                break;
              }
            if (n.end == kNone) return (why = "named head without an end", false);
          }
          v.push_back(n);
        }
      } else {
        int size = sizeAt(b);
        for (int s = 0; s < size; ++s) v.push_back({'N', 0, -1, kNone});
        for (size_t k = 0; k < hs.size() && k < v.size(); ++k) {
          v[k].kind = 'B';
          v[k].end = holds[hs[k]].end;
          v[k].lane = holds[hs[k]].lane;
        }
      }
    }
    int tapLeft[5], headLeft[5];
    for (int l = 1; l <= 4; ++l) tapLeft[l] = tapQ_[l], headLeft[l] = headQ_[l];
    for (auto& [b, v] : at)
      for (auto& n : v)
        if (n.lane) --(n.kind == 'B' ? headLeft : tapLeft)[n.lane];
    std::map<int, float> openUntil;                          // lane -> end beat of its open hold
    std::map<float, std::vector<std::pair<int, int>>> ends;  // beat -> (lane, order)
    auto laneTakenLater = [&](int lane, float from, float to) {
      for (const auto& a : anchors_)
        if (a.lane == lane && a.beat > from && a.beat <= to) return true;
      return false;
    };
    for (auto& [b, v] : at) {
      for (auto it = openUntil.begin(); it != openUntil.end();)
        it = it->second < b ? openUntil.erase(it) : std::next(it);
      std::set<int> used;
      for (auto& n : v)
        if (n.lane) {
          if (openUntil.count(n.lane)) return (why = "a named note falls in a hold of its lane", false);
          used.insert(n.lane);
        }
      for (auto& n : v) {
        if (n.lane) continue;
        int best = 0, bestLeft = 0;
        for (int l = 1; l <= 4; ++l) {
          if (used.count(l) || openUntil.count(l)) continue;
          if (n.kind == 'B' && laneTakenLater(l, b, n.end)) continue;
          if (n.kind == 'N' && laneTakenLater(l, b - 1e-6f, b)) continue;
          int left = (n.kind == 'B' ? headLeft : tapLeft)[l];
          if (left <= 0) continue;
          int score = left * 16 + rng_.below(16);
          if (!best || score > bestLeft) best = l, bestLeft = score;
        }
        if (!best) return (why = "no lane left at beat " + eng::num::formatGeneral(b, 7), false);
        n.lane = best;
        used.insert(best);
        --(n.kind == 'B' ? headLeft : tapLeft)[best];
      }
      for (auto& n : v)
        if (n.kind == 'B') {
          openUntil[n.lane] = n.end;
          ends[n.end].push_back({n.lane, -1});
        }
      std::sort(v.begin(), v.end(), [](const Note& x, const Note& y) { return x.lane < y.lane; });
      for (auto& n : v) out_.push_back({n.kind, n.lane, b, n.order});
    }
    for (int l = 1; l <= 4; ++l)
      if (tapLeft[l] != 0 || headLeft[l] != 0) return (why = "lane counts missed", false);
    // Ends keep the order the facts give them on a shared beat; otherwise they come before the notes.
    for (auto& [b, list] : ends)
      for (auto [lane, o] : list) {
        int order = -1;
        for (const auto& a : anchors_)
          if (a.kind == 'E' && a.beat == b && (a.lane == lane || a.lane == 0)) order = a.order;
        out_.push_back({'E', lane, b, order});
      }
    std::stable_sort(out_.begin(), out_.end(), [](const OutCall& x, const OutCall& y) {
      if (x.beat != y.beat) return x.beat < y.beat;
      if (x.order >= 0 && y.order >= 0) return x.order < y.order;
      auto rank = [](const OutCall& c) { return c.kind == 'E' ? 0 : 1; };
      if (rank(x) != rank(y)) return rank(x) < rank(y);
      return x.lane < y.lane;
    });
    return true;
  }

  bool verify(std::string& why) {
    int n = 0, b = 0, e = 0;
    for (const auto& c : out_) (c.kind == 'N' ? n : c.kind == 'B' ? b : e)++;
    if (n != taps_ || b != holds_ || e != holds_) return (why = "call counts missed", false);
    if (auto f = fact("calls"); f && intOf(f->args.at(0)) != static_cast<int>(out_.size()))
      return (why = "call total missed", false);
    if (gapA_ != kNone) {
      std::vector<float> nb;
      for (const auto& c : out_)
        if (c.kind != 'E' && (nb.empty() || nb.back() != c.beat)) nb.push_back(c.beat);
      for (size_t i = 1; i < nb.size(); ++i)
        if (nb[i - 1] != gapA_ && nb[i] - nb[i - 1] >= gapB_ - gapA_)
          return (why = "a wider gap than the longest", false);
    }
    for (auto& [m, rows] : rows_) {
      std::vector<float> in;
      for (const auto& c : out_)
        if (measureOf(c.beat) == m) in.push_back(c.beat);
      if (in.empty()) return (why = "measure " + std::to_string(m) + " got no call", false);
      for (int s : kRowCounts) {
        if (s >= rows) break;
        if (std::all_of(in.begin(), in.end(), [&](float x) { return fits(m, s, x); }))
          return (why = "measure " + std::to_string(m) + " fits fewer rows", false);
      }
    }
    return true;
  }
};

Built builtOf(const std::vector<DerivedCall>& out) {
  Built b;
  std::map<int, std::vector<float>> byMeasure;
  for (const auto& c : out) {
    b.calls.push_back({c.kind, c.lane, c.beat, -1});
    byMeasure[measureOf(c.beat)].push_back(c.beat);
  }
  for (auto& [m, beats] : byMeasure)
    if (int n = rowCountOf(m, beats)) b.rows[m] = n;
  return b;
}

// A derived set whose sheet writes some measures out ("plan measure") takes those measures as written, in the
// place of what it made of the other set's calls there.
bool withWrittenMeasures(const FactSet& fs, std::vector<DerivedCall>& calls, std::string& why) {
  std::vector<DerivedCall> own;
  if (!writtenSet(fs, own, why)) return false;
  std::set<int> anew;
  for (const auto& p : fs.plan)
    if (p.key == "measure" && !p.args.empty()) anew.insert(intOf(p.args[0]));
  auto measureOf = [](float b) { return static_cast<int>(std::floor(b / 4.0f)); };
  std::vector<DerivedCall> out;
  size_t j = 0;
  for (const auto& c : calls) {
    if (anew.count(measureOf(c.beat))) continue;
    while (j < own.size() && own[j].beat < c.beat) out.push_back(own[j++]);
    out.push_back(c);
  }
  out.insert(out.end(), own.begin() + static_cast<long>(j), own.end());
  // Every hold still closed on its own lane, where a written measure cut one off.
  std::map<int, float> open;
  for (const auto& c : out) {
    std::string at = " at beat " + eng::num::formatGeneral(c.beat, 7);
    if (c.kind == 'E' && !open.erase(c.lane)) return (why = "an end without its head" + at, false);
    if (c.kind != 'E' && open.count(c.lane)) return (why = "a call inside a hold of its lane" + at, false);
    if (c.kind == 'B') open[c.lane] = c.beat;
  }
  if (!open.empty()) return (why = "a head without its end", false);
  calls = std::move(out);
  return true;
}

std::optional<Built> derived(const FactSet& fs, const Built& from, uint64_t seed, std::string& why) {
  std::vector<DerivedCall> in, out;
  for (const auto& c : from.calls) in.push_back({c.kind, c.lane, c.beat});
  if (!deriveSet(fs, in, seed, out, why)) return std::nullopt;
  if (fs.planned("measure") && !withWrittenMeasures(fs, out, why)) return std::nullopt;
  return builtOf(out);
}

std::optional<Built> composed(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, Built>& built,
                              uint64_t seed, std::string& why) {
  std::map<std::string, std::vector<DerivedCall>> before;
  for (const auto& [name, b] : built)
    for (const auto& c : b.calls) before[name].push_back({c.kind, c.lane, c.beat});
  std::vector<DerivedCall> out;
  if (!composeSet(sheet, fs, before, seed, out, why)) return std::nullopt;
  return builtOf(out);
}

std::optional<Built> written(const FactSet& fs, std::string& why) {
  std::vector<DerivedCall> out;
  if (!writtenSet(fs, out, why)) return std::nullopt;
  return builtOf(out);
}

// A set laid out measure by measure, against the sets built before and those of other classes it names.
std::optional<Built> laidOut(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, Built>& built,
                             const std::map<std::string, std::vector<DerivedCall>>& others,
                             const std::map<std::string, ChartChecker::Song>& songs, uint64_t seed, std::string& why) {
  std::map<std::string, std::vector<DerivedCall>> sets = others;
  for (const auto& [name, b] : built)
    for (const auto& c : b.calls) sets[name].push_back({c.kind, c.lane, c.beat});
  std::vector<DerivedCall> out;
  if (!layoutSet(sheet, fs, sets, songs, seed, out, why)) return std::nullopt;
  return builtOf(out);
}

}  // namespace

bool ChartGenerator::generate(const FactSheet& sheet, std::map<std::string, std::string>& texts, std::string& error,
                              std::map<std::string, uint64_t>* seeds) {
  std::map<std::string, Built> built;
  // Sets of other classes the facts name, for a set laid out against them.
  std::map<std::string, std::vector<ChartChecker::Call>> otherCalls;
  std::map<std::string, ChartChecker::Song> otherSongs;
  if (!sheet.chartsDir.empty()) ShapeFacts::loadOthers(sheet.chartsDir, sheet, otherCalls, otherSongs);
  std::map<std::string, std::vector<DerivedCall>> others;
  for (const auto& [name, calls] : otherCalls)
    for (const auto& c : calls) others[name].push_back({c.kind, c.lane, c.beat});
  for (const auto& fs : sheet.sets) {
    if (!fs.data.empty()) continue;  // played from another class's data, written there
    uint64_t base = 1;
    if (auto p = fs.planned("seed")) base = static_cast<uint64_t>(intOf(p->args.at(0)));
    std::optional<Built> got;
    std::map<std::string, int> reasons;
    const FactLine* derive = fs.planned("derive");
    if (derive && (derive->args.empty() || !built.count(derive->args[0]))) {
      error = sheet.chartClass + "/" + fs.name + ": the set to derive from is not built before";
      return false;
    }
    // A composed set is checked whole at every try, so it may take more of them; a written one takes one.
    const bool isWritten = !derive && fs.planned("measure");
    const bool compose = !derive && !isWritten && fs.planned("compose") != nullptr;
    uint64_t tries = isWritten ? 1 : compose ? 5000 : 300;
    if (auto t = fs.planned("tries"); t && !t->args.empty()) tries = static_cast<uint64_t>(intOf(t->args[0]));
    for (uint64_t attempt = 0; attempt < tries && !got; ++attempt) {
      std::string why;
      got = derive                 ? derived(fs, built.at(derive->args[0]), base + attempt, why)
            : isWritten            ? written(fs, why)
            : compose              ? composed(sheet, fs, built, base + attempt, why)
            : fs.planned("layout") ? laidOut(sheet, fs, built, others, otherSongs, base + attempt, why)
                                   : SetBuilder(sheet, fs, built, base + attempt).run(why);
      if (got && seeds) (*seeds)[fs.name] = base + attempt;
      if (!got) ++reasons[why];
    }
    if (!got) {
      std::string most;
      int n = 0;
      for (auto& [w, c] : reasons)
        if (c > n) most = w, n = c;
      error = sheet.chartClass + "/" + fs.name + ": " + most + " (" + std::to_string(n) + " of " +
              std::to_string(reasons.size()) + " kinds)";
      // The next most frequent reasons, which a sheet's author often needs as well.
      std::vector<std::pair<int, std::string>> next;
      for (auto& [w, c] : reasons)
        if (w != most) next.push_back({c, w});
      std::sort(next.rbegin(), next.rend());
      for (size_t i = 0; i < next.size() && i < 3; ++i)
        error += "; then " + next[i].second + " (" + std::to_string(next[i].first) + ")";
      return false;
    }
    std::string text = "# " + sheet.chartClass + " " + fs.name + ", written by chartgen from facts.txt\n";
    for (const auto& c : got->calls)
      text += std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + eng::num::formatGeneral(c.beat, 7) + "\n";
    texts[fs.name] = text;
    built[fs.name] = std::move(*got);
  }
  return true;
}
