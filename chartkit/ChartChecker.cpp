#include "chartkit/ChartChecker.h"

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "chartkit/ChartPatterns.h"
#include "chartkit/ChartTraits.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "chartkit/RowFacts.h"
#include "chartkit/SetRelations.h"
#include "chartkit/ShapeFacts.h"
#include "engine/sys/Numbers.h"

namespace {

using Call = ChartChecker::Call;
using chartgrid::measureOf;
using chartmatch::beatOf;

std::string str(double v) { return chartmatch::text(v); }
// A computed value matches a stated one when both read the same at the stated digits.
bool matches(double value, const std::string& stated) { return chartmatch::matchesStated(value, stated); }

struct Hold {
  int lane;
  size_t head, end;  // call indices
  float from, to;
};

// What a set is, recounted from its calls.
struct View {
  const std::vector<Call>* calls;
  std::vector<size_t> notes;  // indices of taps and heads
  std::vector<Hold> holds;
  std::map<float, std::vector<size_t>> notesAt;  // beat -> notes
  std::vector<float> noteBeats;                  // distinct, rising

  explicit View(const std::vector<Call>& c) : calls(&c) {
    std::map<int, size_t> open;
    for (size_t i = 0; i < c.size(); ++i) {
      if (c[i].kind != 'E') {
        notes.push_back(i);
        notesAt[c[i].beat].push_back(i);
      }
      if (c[i].kind == 'B') open[c[i].lane] = i;
      if (c[i].kind == 'E' && open.count(c[i].lane)) {
        size_t h = open[c[i].lane];
        holds.push_back({c[i].lane, h, i, c[h].beat, c[i].beat});
        open.erase(c[i].lane);
      }
    }
    for (auto& [b, v] : notesAt) noteBeats.push_back(b);
  }
};

struct Reporter {
  std::vector<std::string>& out;
  std::string prefix;
  const FactLine* f = nullptr;
  void fail(const std::string& why) {
    out.push_back(prefix + ": fact line " + std::to_string(f->line) + " \"" + f->text + "\": " + why);
  }
};

bool kindMatches(const std::string& want, char got) {
  if (want == "-") return true;
  if (want == "note") return got != 'E';
  return want.size() == 1 && want[0] == got;
}
bool laneMatches(const std::string& want, int got) { return want == "-" || eng::num::parseInt(want) == got; }
std::string describe(const Call& c) {
  return std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + str(c.beat);
}

// The calls of a set made from another call for call: the other's calls, less the dropped ones, pair with this
// set's calls in list order; on a run of calls that shares one beat in both sets (a chord, whose lanes must
// rise) they pair by kind, the same lane first.
struct Pairing {
  std::vector<std::pair<size_t, size_t>> pairs;  // (index here, index in the other set)
  std::string error;                             // why the sets do not pair
  const FactLine* errorFact = nullptr;           // the dropped fact that failed, if that was it
};

Pairing pairCalls(const std::vector<Call>& mine, const std::vector<Call>& other,
                  const std::vector<const FactLine*>& dropped, const std::vector<const FactLine*>& extras = {}) {
  Pairing p;
  // This set's own calls, which the other set lacks, pair with nothing.
  std::vector<bool> own(mine.size(), false);
  for (const FactLine* e : extras) {
    bool found = false;
    if (e->args.size() == 4)
      for (size_t i = 0; i < mine.size() && !found; ++i)
        if (!own[i] && kindMatches(e->args[1], mine[i].kind) && laneMatches(e->args[2], mine[i].lane) &&
            mine[i].beat == beatOf(e->args[3]))
          own[i] = found = true;
    if (!found) {
      p.error = "this set has no such call";
      p.errorFact = e;
      return p;
    }
  }
  std::vector<size_t> kept;
  for (size_t i = 0; i < mine.size(); ++i)
    if (!own[i]) kept.push_back(i);
  std::vector<bool> gone(other.size(), false);
  for (const FactLine* d : dropped) {
    bool found = false;
    if (d->args.size() == 4)
      for (size_t i = 0; i < other.size() && !found; ++i)
        if (!gone[i] && kindMatches(d->args[1], other[i].kind) && laneMatches(d->args[2], other[i].lane) &&
            other[i].beat == beatOf(d->args[3]))
          gone[i] = found = true;
    if (!found) {
      p.error = "the other set has no such call";
      p.errorFact = d;
      return p;
    }
  }
  std::vector<size_t> ref;
  for (size_t i = 0; i < other.size(); ++i)
    if (!gone[i]) ref.push_back(i);
  if (ref.size() != kept.size()) {
    p.error = "the sets have " + std::to_string(kept.size()) + " and " + std::to_string(ref.size()) + " calls to pair";
    return p;
  }
  for (size_t i = 0; i < ref.size();) {
    size_t j = i + 1;
    while (j < ref.size() && other[ref[j]].beat == other[ref[i]].beat && mine[kept[j]].beat == mine[kept[i]].beat) ++j;
    std::vector<bool> used(j - i, false), paired(j - i, false);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t a = i; a < j; ++a)
        for (size_t b = i; b < j && !paired[a - i]; ++b) {
          const Call& x = mine[kept[a]];
          const Call& y = other[ref[b]];
          if (used[b - i] || x.kind != y.kind || (pass == 0 && x.lane != y.lane)) continue;
          used[b - i] = paired[a - i] = true;
          p.pairs.push_back({kept[a], ref[b]});
        }
    if (std::find(used.begin(), used.end(), false) != used.end()) {
      p.error = "line " + std::to_string(mine[kept[i]].line) + " differs in kind from its call in the other set";
      p.pairs.clear();
      return p;
    }
    i = j;
  }
  return p;
}

float secondsAt(const ChartChecker::Song& s, float beat) {
  float tpb = 60.0f / s.bpm;
  float prod = tpb * beat;
  return s.offset + prod;
}

std::vector<int> measureList(const std::vector<std::string>& args) {
  std::vector<int> out;
  for (const auto& a : args) {
    auto dash = a.find('-');
    if (dash == std::string::npos) {
      out.push_back(eng::num::parseInt(a).value_or(-1));
    } else {
      int lo = eng::num::parseInt(a.substr(0, dash)).value_or(-1),
          hi = eng::num::parseInt(a.substr(dash + 1)).value_or(-2);
      for (int m = lo; m <= hi; ++m) out.push_back(m);
    }
  }
  return out;
}

// Row count of every measure that holds calls (0 when no count fits).
std::map<int, int> rowCounts(const std::vector<Call>& calls) {
  std::map<int, std::vector<float>> byMeasure;
  for (const auto& c : calls) byMeasure[measureOf(c.beat)].push_back(c.beat);
  std::map<int, int> out;
  for (auto& [m, beats] : byMeasure) out[m] = chartgrid::rowCountOf(m, beats);
  return out;
}

void checkSetFacts(const FactSet& fs, const std::map<std::string, std::vector<Call>>& sets,
                   const ChartChecker::Song& song, const std::map<std::string, ChartChecker::Song>& otherSongs,
                   const std::string& prefix, std::vector<std::string>& out) {
  auto it = sets.find(fs.name);
  if (it == sets.end()) {
    out.push_back(prefix + ": no note set file");
    return;
  }
  const auto& calls = it->second;
  View v(calls);
  Reporter r{out, prefix};
  RowFacts::Views views;
  auto count = [&](char k) {
    return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.kind == k; });
  };
  auto intArg = [](const FactLine& f, size_t i) {
    return i < f.args.size() ? eng::num::parseInt(f.args[i]).value_or(-1) : -1;
  };
  auto laneCounts = [&](auto pred) {
    std::vector<int> n(5, 0);
    for (const auto& c : calls)
      if (pred(c)) ++n[static_cast<size_t>(c.lane)];
    return n;
  };
  // Calls named by single-call facts, in sheet order, for the order of calls on one beat.
  std::vector<std::pair<const FactLine*, size_t>> named;
  auto findCall = [&](const std::string& k, const std::string& l, const std::string& b) -> long {
    float beat = beatOf(b);
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].beat == beat && kindMatches(k, calls[i].kind) && laneMatches(l, calls[i].lane))
        return static_cast<long>(i);
    return -1;
  };
  auto findHold = [&](const std::string& l, const std::string& h) -> const Hold* {
    for (const auto& hd : v.holds)
      if (laneMatches(l, hd.lane) && hd.from == beatOf(h)) return &hd;
    return nullptr;
  };
  auto holdSecs = [&](const Hold& h) { return (h.to - h.from) * (60.0f / song.bpm); };
  auto insideOf = [&](const Call& c) {
    for (const auto& h : v.holds)
      if (h.lane != c.lane && h.from < c.beat && c.beat < h.to) return true;
    return false;
  };
  auto gaps = [&]() {
    std::vector<std::pair<float, float>> g;
    for (size_t i = 1; i < v.noteBeats.size(); ++i) g.push_back({v.noteBeats[i - 1], v.noteBeats[i]});
    return g;
  };
  // This set call for call against another, less the calls the sheet states dropped or extra for it.
  auto pairWith = [&](const std::string& name, const std::vector<Call>& other) {
    std::vector<const FactLine*> dropped, extras;
    for (const auto& g : fs.facts)
      if ((g.key == "dropped" || g.key == "extra") && !g.args.empty() && g.args[0] == name)
        (g.key == "dropped" ? dropped : extras).push_back(&g);
    return pairCalls(calls, other, dropped, extras);
  };
  auto noteBeatSet = [](const std::vector<Call>& cs) {
    std::set<float> s;
    for (const auto& c : cs)
      if (c.kind != 'E') s.insert(c.beat);
    return s;
  };

  for (const auto& f : fs.facts) {
    r.f = &f;
    const auto& a = f.args;
    auto need = [&](size_t n) {
      if (a.size() == n) return true;
      r.fail("needs " + std::to_string(n) + " arguments");
      return false;
    };
    auto wantInt = [&](long got) {
      if (got != intArg(f, 0)) r.fail("the set has " + std::to_string(got));
    };
    const std::string& k = f.key;
    // A fact over a stretch of beats, or over the set as level 1 builds it: the same fact on those calls.
    if (k == "in" || k == "nolane4") {
      size_t skip = k == "in" ? 2 : 0;
      if (a.size() <= skip) {
        r.fail("names no fact");
        continue;
      }
      FactLine inner = f;
      inner.key = a[skip];
      inner.args.assign(a.begin() + static_cast<long>(skip) + 1, a.end());
      std::map<std::string, std::vector<Call>> part;
      for (const auto& [name, cs] : sets)
        part[name] = k == "in" ? charttraits::cut(cs, beatOf(a[0]), beatOf(a[1])) : charttraits::withoutLane4(cs);
      checkSetFacts(FactSet{fs.name, {inner}, {}}, part, song, otherSongs, prefix, out);
      continue;
    }
    if (k == "calls")
      wantInt(static_cast<long>(calls.size()));
    else if (k == "taps")
      wantInt(count('N'));
    else if (k == "holds") {
      if (count('B') != intArg(f, 0) || count('E') != intArg(f, 0))
        r.fail("the set has " + std::to_string(count('B')) + " heads and " + std::to_string(count('E')) + " ends");
    } else if (k == "notes")
      wantInt(static_cast<long>(v.notes.size()));
    else if (k == "notes3")
      wantInt(static_cast<long>(
          std::count_if(v.notes.begin(), v.notes.end(), [&](size_t i) { return calls[i].lane != 4; })));
    else if (k == "lanes" || k == "heads" || k == "taplanes") {
      if (!need(4)) continue;
      auto n = laneCounts([&](const Call& c) {
        return k == "lanes" ? c.kind != 'E' : k == "heads" ? c.kind == 'B' : c.kind == 'N';
      });
      std::string got;
      bool ok = true;
      for (int l = 1; l <= 4; ++l) {
        got += (l > 1 ? " " : "") + std::to_string(n[static_cast<size_t>(l)]);
        if (a[static_cast<size_t>(l - 1)] != "-" && intArg(f, static_cast<size_t>(l - 1)) != n[static_cast<size_t>(l)])
          ok = false;
      }
      if (!ok) r.fail("the set has " + got);
    } else if (k == "first" || k == "last" || k == "lastcall") {
      if (!need(3)) continue;
      if (calls.empty() || v.notes.empty()) {
        r.fail("the set is empty");
        continue;
      }
      const Call& c = k == "first" ? calls[v.notes.front()] : k == "last" ? calls[v.notes.back()] : calls.back();
      if (!kindMatches(a[0], c.kind) || !laneMatches(a[1], c.lane) || c.beat != beatOf(a[2]))
        r.fail("it is " + describe(c));
    } else if (k == "row") {
      if (!need(4)) continue;
      int i = intArg(f, 0);
      long idx = i > 0 ? i - 1 : static_cast<long>(calls.size()) + i;
      if (i == 0 || idx < 0 || idx >= static_cast<long>(calls.size())) {
        r.fail("no such row");
        continue;
      }
      const Call& c = calls[static_cast<size_t>(idx)];
      if (!kindMatches(a[1], c.kind) || !laneMatches(a[2], c.lane) || c.beat != beatOf(a[3]))
        r.fail("it is " + describe(c));
    } else if (k == "call") {
      if (!need(3)) continue;
      long i = findCall(a[0], a[1], a[2]);
      if (i < 0)
        r.fail("no such call");
      else
        named.push_back({&f, static_cast<size_t>(i)});
    } else if (k == "hold" || k == "firsthold") {
      if (!need(3)) continue;
      // With the lane left open, two holds may begin on the head's beat: the end tells them apart.
      const Hold* h = nullptr;
      for (const auto& hd : v.holds)
        if (!h && laneMatches(a[0], hd.lane) && hd.from == beatOf(a[1]) && hd.to == beatOf(a[2])) h = &hd;
      if (!h)
        r.fail("no such hold");
      else if (k == "firsthold" && h != &v.holds.front())
        r.fail("the first hold starts at " + str(v.holds.front().from));
    } else if (k == "notetime") {
      if (!need(2)) continue;
      if (std::none_of(calls.begin(), calls.end(), [&](const Call& c) { return c.beat == beatOf(a[0]); }))
        r.fail("no call on that beat");
      else if (!matches(secondsAt(song, beatOf(a[0])), a[1]))
        r.fail("the time is " + str(secondsAt(song, beatOf(a[0]))));
    } else if (k == "holdsecof") {
      if (!need(3)) continue;
      const Hold* h = findHold(a[0], a[1]);
      if (!h)
        r.fail("no such hold");
      else if (!matches(holdSecs(*h), a[2]))
        r.fail("it lasts " + str(holdSecs(*h)) + " s");
    } else if (k == "holdlenof") {
      if (!need(3)) continue;
      const Hold* h = findHold(a[0], a[1]);
      if (!h)
        r.fail("no such hold");
      else if (!matches(h->to - h->from, a[2]))
        r.fail("it lasts " + str(h->to - h->from) + " beats");
    } else if (k == "lastleft") {
      if (!need(1) || v.notes.empty()) continue;
      float left = song.length - secondsAt(song, calls[v.notes.back()].beat);
      if (!matches(left, a[0])) r.fail("the last note leaves " + str(left) + " s");
    } else if (k == "chords" || k == "chordheads" || k == "chordmax") {
      long chords = 0, withHead = 0, largest = v.notesAt.empty() ? 0 : 1;
      for (auto& [b, idx] : v.notesAt) {
        if (idx.size() < 2) continue;
        ++chords;
        largest = std::max<long>(largest, static_cast<long>(idx.size()));
        bool tap = false, head = false;
        for (size_t i : idx) (calls[i].kind == 'B' ? head : tap) = true;
        if (tap && head) ++withHead;
      }
      wantInt(k == "chords" ? chords : k == "chordheads" ? withHead : largest);
    } else if (k == "holdlen" || k == "holdsec") {
      if (!need(2) || v.holds.empty()) {
        if (v.holds.empty()) r.fail("the set has no hold");
        continue;
      }
      float lo = 1e9f, hi = -1e9f;
      for (const auto& h : v.holds) {
        float len = k == "holdlen" ? h.to - h.from : holdSecs(h);
        lo = std::min(lo, len);
        hi = std::max(hi, len);
      }
      if (!matches(lo, a[0]) || !matches(hi, a[1])) r.fail("the holds last " + str(lo) + " to " + str(hi));
    } else if (k == "holdlanes") {
      std::set<int> want, got;
      for (size_t i = 0; i < a.size(); ++i) want.insert(intArg(f, i));
      std::string list;
      for (const auto& h : v.holds) got.insert(h.lane);
      for (int l : got) list += " " + std::to_string(l);
      if (want != got) r.fail("the holds lie on lanes" + list);
    } else if (k == "holdpair" || k == "holdpairs") {
      // Two holds that begin on one beat, and which of them ends first (its end call comes first).
      auto pairAt = [&](float beat, const std::string& first, const std::string& second) {
        for (const auto& x : v.holds)
          for (const auto& y : v.holds)
            if (&x != &y && x.from == beat && y.from == beat && x.end < y.end && laneMatches(first, x.lane) &&
                laneMatches(second, y.lane))
              return true;
        return false;
      };
      if (k == "holdpair") {
        if (!need(3)) continue;
        if (!pairAt(beatOf(a[0]), a[1], a[2])) r.fail("no such pair of holds");
        continue;
      }
      if (!need(2)) continue;
      std::set<float> heads;
      for (const auto& h : v.holds) heads.insert(h.from);
      long n = std::count_if(heads.begin(), heads.end(), [&](float b) { return pairAt(b, a[1], "-"); });
      wantInt(n);
    } else if (k == "holdspan") {
      if (!need(3)) continue;
      const Hold* h = findHold(a[0], a[1]);
      if (!h)
        r.fail("no such hold");
      else if (static_cast<long>(h->end - h->head) - 1 != intArg(f, 2))
        r.fail(std::to_string(h->end - h->head - 1) + " calls lie between its head and its end");
    } else if (k == "notesat") {
      if (!need(2)) continue;
      auto at = v.notesAt.find(beatOf(a[0]));
      long n = at == v.notesAt.end() ? 0 : static_cast<long>(at->second.size());
      if (n != intArg(f, 1)) r.fail("the beat has " + std::to_string(n) + " notes");
    } else if (k == "maxopen") {
      int open = 0, most = 0;
      for (const auto& c : calls) {
        if (c.kind == 'B') most = std::max(most, ++open);
        if (c.kind == 'E') --open;
      }
      if (most > intArg(f, 0)) r.fail(std::to_string(most) + " holds are open at once");
    } else if (k == "inside" || k == "insidetaps" || k == "insideheads") {
      long n = 0;
      for (size_t i : v.notes)
        if ((k == "inside" || (k == "insidetaps") == (calls[i].kind == 'N')) && insideOf(calls[i])) ++n;
      wantInt(n);
    } else if (k == "overlaps") {
      long n = 0;
      for (size_t i = 0; i < v.holds.size(); ++i)
        for (size_t j = i + 1; j < v.holds.size(); ++j)
          if (v.holds[i].lane != v.holds[j].lane && v.holds[i].from < v.holds[j].to && v.holds[j].from < v.holds[i].to)
            ++n;
      wantInt(n);
    } else if (k == "endwithin") {
      if (!need(2)) continue;
      for (const auto& h : v.holds) {
        long d = static_cast<long>(h.end - h.head);
        if (d < intArg(f, 0) || d > intArg(f, 1)) {
          r.fail("the hold at line " + std::to_string(calls[h.head].line) + " ends " + std::to_string(d) +
                 " calls later");
          break;
        }
      }
    } else if (k == "endon" || k == "endonheads") {
      long n = 0;
      for (const auto& h : v.holds) {
        auto at = v.notesAt.find(h.to);
        if (at == v.notesAt.end()) continue;
        if (std::any_of(at->second.begin(), at->second.end(),
                        [&](size_t i) { return calls[i].lane != h.lane && (k == "endon" || calls[i].kind == 'B'); }))
          ++n;
      }
      wantInt(n);
    } else if (k == "gap" || k == "mingap") {
      if (!need(3)) continue;
      auto g = gaps();
      if (g.empty()) {
        r.fail("fewer than two note beats");
        continue;
      }
      auto best = k == "gap" ? std::max_element(g.begin(), g.end(),
                                                [](auto x, auto y) { return x.second - x.first < y.second - y.first; })
                             : std::min_element(g.begin(), g.end(),
                                                [](auto x, auto y) { return x.second - x.first < y.second - y.first; });
      float len = best->second - best->first;
      long ties = std::count_if(g.begin(), g.end(), [&](auto x) { return x.second - x.first == len; });
      if (best->first != beatOf(a[0]) || best->second != beatOf(a[1]) || !matches(len, a[2]) || ties > 1)
        r.fail("it runs from " + str(best->first) + " to " + str(best->second) + ", " + str(len) + " beats" +
               (ties > 1 ? ", not alone" : ""));
    } else if (k == "gapsec") {
      auto g = gaps();
      if (g.empty()) continue;
      auto best =
          *std::max_element(g.begin(), g.end(), [](auto x, auto y) { return x.second - x.first < y.second - y.first; });
      float s = (best.second - best.first) * (60.0f / song.bpm);
      if (!matches(s, a.empty() ? "" : a[0])) r.fail("the longest step lasts " + str(s) + " s");
    } else if (k == "pair") {
      if (!need(3)) continue;
      long x = findCall("N", a[0], a[1]), y = findCall("N", a[0], a[2]);
      bool ok = x >= 0 && y > x;
      for (long i = x + 1; ok && i < y; ++i)
        if (calls[static_cast<size_t>(i)].lane == calls[static_cast<size_t>(x)].lane) ok = false;
      if (!ok) r.fail("no such pair of taps");
    } else if (k == "grid0" || k == "grid" || k == "gridcount" || k == "gridset") {
      auto rc = rowCounts(calls);
      std::map<int, int> hist;
      for (auto& [m, n] : rc)
        if (m > 0) ++hist[n];
      auto show = [&] {
        std::string s;
        for (auto& [n, c] : hist) s += " " + std::to_string(n) + ":" + std::to_string(c);
        return s;
      };
      if (k == "grid0") {
        if (!rc.count(0) || rc[0] != intArg(f, 0))
          r.fail("measure 0 has " + std::to_string(rc.count(0) ? rc[0] : -1) + " rows");
      } else if (k == "grid") {
        std::map<int, int> want;
        for (const auto& p : a) {
          auto c = p.find(':');
          want[eng::num::parseInt(p.substr(0, c)).value_or(-1)] =
              eng::num::parseInt(c == std::string::npos ? "" : p.substr(c + 1)).value_or(-1);
        }
        if (want != hist) r.fail("the later measures have" + show());
      } else if (k == "gridcount") {
        if (!need(2)) continue;
        if (hist[intArg(f, 0)] != intArg(f, 1)) r.fail("the later measures have" + show());
      } else {
        std::set<int> want, got;
        for (size_t i = 0; i < a.size(); ++i) want.insert(intArg(f, i));
        for (auto& [n, c] : hist) got.insert(n);
        if (want != got) r.fail("the later measures have" + show());
      }
    } else if (k == "measures" || k == "empty") {
      auto rc = rowCounts(calls);
      int last = rc.empty() ? -1 : rc.rbegin()->first;
      if (k == "measures") {
        if (last != intArg(f, 0)) r.fail("the last measure with calls is " + std::to_string(last));
        continue;
      }
      auto list = measureList(a);
      std::set<int> want(list.begin(), list.end());
      for (int m = 0; m <= last; ++m) {
        bool has = rc.count(m) > 0;
        if (has == (want.count(m) > 0)) {
          r.fail("measure " + std::to_string(m) + (has ? " holds calls" : " is empty"));
          break;
        }
      }
    } else if (k == "endsonly") {
      int m = intArg(f, 0);
      bool any = false, onlyEnds = true;
      for (const auto& c : calls)
        if (measureOf(c.beat) == m) {
          any = true;
          if (c.kind != 'E') onlyEnds = false;
        }
      if (!any || !onlyEnds) r.fail("measure " + std::to_string(m) + (any ? " holds notes" : " is empty"));
    } else if (k == "callsin") {
      if (!need(2)) continue;
      long n =
          std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return measureOf(c.beat) == intArg(f, 0); });
      if (n != intArg(f, 1)) r.fail("the measure has " + std::to_string(n) + " calls");
    } else if (k == "beatsin") {
      if (a.empty()) continue;
      int m = intArg(f, 0);
      std::set<float> want, got;
      for (size_t i = 1; i < a.size(); ++i) want.insert(beatOf(a[i]));
      for (const auto& c : calls)
        if (measureOf(c.beat) == m) got.insert(c.beat);
      if (want != got) {
        std::string list;
        for (float b : got) list += " " + str(b);
        r.fail("measure " + std::to_string(m) + " has the beats" + list);
      }
    } else if (k == "nowhole") {
      float above = beatOf(a.empty() ? "" : a[0]);
      for (const auto& c : calls)
        if (c.beat > above && c.beat == std::floor(c.beat)) {
          r.fail("line " + std::to_string(c.line) + " lies on beat " + str(c.beat));
          break;
        }
    } else if (k == "notebeats") {
      wantInt(static_cast<long>(v.noteBeats.size()));
    } else if (k == "lanebeats") {
      if (!need(2)) continue;
      auto other = sets.find(a[0]);
      if (other == sets.end()) {
        r.fail("no such set");
        continue;
      }
      for (const auto& c : other->second)
        if (c.kind != 'E' && c.lane == intArg(f, 1) && !v.notesAt.count(c.beat)) {
          r.fail("no note on beat " + str(c.beat));
          break;
        }
    } else if (k == "shared" || k == "kindorder" || k == "samebeat" || k == "otherlane") {
      auto other = sets.find(a.empty() ? "" : a[0]);
      if (other == sets.end()) {
        r.fail("no such set");
        continue;
      }
      if (k == "shared") {
        auto x = noteBeatSet(calls), y = noteBeatSet(other->second);
        long n = std::count_if(x.begin(), x.end(), [&](float b) { return y.count(b) > 0; });
        if (n != intArg(f, 1)) r.fail(std::to_string(n) + " note beats are shared");
        continue;
      }
      View w(other->second);
      if (w.notes.size() != v.notes.size()) {
        r.fail("the sets have " + std::to_string(v.notes.size()) + " and " + std::to_string(w.notes.size()) + " notes");
        continue;
      }
      long same = 0, far = 0, lane = 0;
      size_t firstDiff = v.notes.size();
      float tol = k == "samebeat" && a.size() > 2 ? beatOf(a[2]) : 0;
      for (size_t i = 0; i < v.notes.size(); ++i) {
        const Call& x = calls[v.notes[i]];
        const Call& y = other->second[w.notes[i]];
        if (x.kind != y.kind && firstDiff == v.notes.size()) firstDiff = i;
        if (x.beat == y.beat)
          ++same;
        else if (std::fabs(x.beat - y.beat) > tol)
          ++far;
        if (x.lane != y.lane) ++lane;
      }
      if (k == "kindorder" && firstDiff != v.notes.size())
        r.fail("note " + std::to_string(firstDiff + 1) + " differs in kind");
      if (k == "samebeat" && (same != intArg(f, 1) || far > 0))
        r.fail(std::to_string(same) + " notes on the same beat, " + std::to_string(far) + " farther apart");
      if (k == "otherlane" && lane != intArg(f, 1)) r.fail(std::to_string(lane) + " notes on another lane");
    } else if (SetRelations::names(k)) {
      auto other = sets.find(a.empty() ? "" : a[0]);
      if (other == sets.end()) {
        r.fail("no such set");
        continue;
      }
      Pairing p;
      if (SetRelations::needsPairs(k)) p = pairWith(a[0], other->second);
      // Unlike the facts below, these report a failed pairing themselves: they cannot count without it.
      if (!p.error.empty()) {
        r.fail("the sets do not pair: " + p.error);
        continue;
      }
      std::string why;
      SetRelations::check(f, calls, other->second, p.pairs, why);
      if (!why.empty()) r.fail(why);
    } else if (k == "callfor" || k == "dropped" || k == "extra" || k == "relaned" || k == "relanedsame" ||
               k == "later" || k == "laterin" || k == "keptholds") {
      auto other = sets.find(a.empty() ? "" : a[0]);
      if (other == sets.end()) {
        r.fail("no such set");
        continue;
      }
      Pairing p = pairWith(a[0], other->second);
      if (k == "extra" && p.error.empty() && f.args.size() == 4 &&
          std::any_of(other->second.begin(), other->second.end(), [&](const Call& c) {
            return kindMatches(a[1], c.kind) && laneMatches(a[2], c.lane) && c.beat == beatOf(a[3]);
          }))
        r.fail("the other set has such a call too");
      if (!p.error.empty()) {
        if (k == "callfor" || p.errorFact == &f) r.fail(p.error);
        continue;
      }
      const auto& ref = other->second;
      if (k == "callfor") {
        std::set<std::pair<int, int>> stated;
        for (const auto& g : fs.facts)
          if (g.key == "relaned" && g.args.size() == 5 && g.args[0] == a[0])
            stated.insert({intArg(g, 1), intArg(g, 2)});
        std::map<size_t, size_t> partner;  // index in the other set -> index here
        for (auto [x, y] : p.pairs) partner[y] = x;
        std::string why;
        for (auto [x, y] : p.pairs) {
          if (calls[x].beat < ref[y].beat)
            why = "line " + std::to_string(calls[x].line) + " lies earlier than its call in the other set";
          else if (calls[x].lane != ref[y].lane && !stated.count({ref[y].lane, calls[x].lane}))
            why = "line " + std::to_string(calls[x].line) + " moves from lane " + std::to_string(ref[y].lane) +
                  " to lane " + std::to_string(calls[x].lane);
          if (!why.empty()) break;
        }
        if (why.empty())
          for (const auto& h : View(ref).holds)
            if (calls[partner[h.head]].lane != calls[partner[h.end]].lane) {
              why = "the hold at line " + std::to_string(calls[partner[h.head]].line) + " changes lane at its end";
              break;
            }
        if (!why.empty()) r.fail(why);
      } else if (k == "relaned" || k == "relanedsame") {
        if (!need(5)) continue;
        long taps = 0, holds = 0;
        for (auto [x, y] : p.pairs)
          if (ref[y].lane == intArg(f, 1) && calls[x].lane == intArg(f, 2) &&
              (k == "relaned" || calls[x].beat == ref[y].beat)) {
            if (calls[x].kind == 'N') ++taps;
            if (calls[x].kind == 'B') ++holds;
          }
        if (taps != intArg(f, 3) || holds != intArg(f, 4))
          r.fail(std::to_string(taps) + " taps and " + std::to_string(holds) + " holds move so");
      } else if (k == "keptholds") {
        if (!need(7)) continue;
        std::map<size_t, size_t> partner;  // index in the other set -> index here
        for (auto [x, y] : p.pairs) partner[y] = x;
        long same = 0, moved = 0, relaned = 0, endsStay = 0;
        float most = 0, lo = 1e9f, hi = -1e9f;
        for (const auto& h : View(ref).holds) {
          auto head = partner.find(h.head), end = partner.find(h.end);
          if (head == partner.end() || end == partner.end()) continue;  // left out
          float dh = calls[head->second].beat - h.from, de = calls[end->second].beat - h.to;
          if (calls[head->second].lane == h.lane) {
            if (dh == 0 && de == 0)
              ++same;
            else
              ++moved, most = std::max({most, std::fabs(dh), std::fabs(de)});
          } else {
            ++relaned, lo = std::min(lo, de), hi = std::max(hi, de);
            endsStay += de == 0;
          }
        }
        // "At most" holds at the stated digits; the ends of the holds on other lanes span the stated range.
        bool mostOk = most <= beatOf(a[3]) || matches(most, a[3]);
        bool rangeOk = relaned == 0 || (matches(lo, a[5]) && matches(hi, a[6]));
        if (same != intArg(f, 1) || moved != intArg(f, 2) || !mostOk || relaned != intArg(f, 4) || endsStay > 0 ||
            !rangeOk)
          r.fail(std::to_string(same) + " holds kept, " + std::to_string(moved) + " moved by up to " + str(most) +
                 ", " + std::to_string(relaned) + " on other lanes ending " + str(lo) + " to " + str(hi) + " off" +
                 (endsStay > 0 ? ", " + std::to_string(endsStay) + " on their own end" : ""));
      } else if (k == "later") {
        if (!need(7)) continue;
        long n = 0, byKind[3] = {0, 0, 0};
        float lo = 1e9f, hi = -1e9f;
        for (auto [x, y] : p.pairs)
          if (calls[x].beat > ref[y].beat) {
            ++n;
            ++byKind[calls[x].kind == 'E' ? 0 : calls[x].kind == 'B' ? 1 : 2];
            lo = std::min(lo, calls[x].beat - ref[y].beat);
            hi = std::max(hi, calls[x].beat - ref[y].beat);
          }
        if (n != intArg(f, 1) || byKind[0] != intArg(f, 2) || byKind[1] != intArg(f, 3) || byKind[2] != intArg(f, 4) ||
            (n > 0 && (!matches(lo, a[5]) || !matches(hi, a[6]))))
          r.fail(std::to_string(n) + " calls lie later (" + std::to_string(byKind[0]) + " ends, " +
                 std::to_string(byKind[1]) + " heads, " + std::to_string(byKind[2]) + " taps), by " + str(lo) + " to " +
                 str(hi));
      } else if (k == "laterin") {
        std::vector<std::pair<float, float>> ranges;
        for (size_t i = 1; i < a.size(); ++i) {
          auto d = a[i].find('-');
          ranges.push_back({beatOf(a[i].substr(0, d)), beatOf(d == std::string::npos ? "" : a[i].substr(d + 1))});
        }
        std::vector<bool> hit(ranges.size(), false);
        std::string why;
        for (auto [x, y] : p.pairs) {
          if (calls[x].beat <= ref[y].beat) continue;
          bool in = false;
          for (size_t i = 0; i < ranges.size(); ++i)
            if (ref[y].beat >= ranges[i].first && calls[x].beat <= ranges[i].second) in = hit[i] = true;
          if (!in && why.empty()) why = "line " + std::to_string(calls[x].line) + " lies later outside them";
        }
        for (size_t i = 0; i < ranges.size() && why.empty(); ++i)
          if (!hit[i]) why = "no call lies later in " + a[i + 1];
        if (!why.empty()) r.fail(why);
      }
    } else if (std::string why; RowFacts::check(f, calls, sets, views, why)) {
      if (!why.empty()) r.fail(why);
    } else if (charttraits::check(f, calls, sets, song, why)) {
      if (!why.empty()) r.fail(why);
    } else if (chartpatterns::check(f, calls, song, why)) {
      if (!why.empty()) r.fail(why);
    } else if (ShapeFacts::check(f, {calls, sets, song, otherSongs, &fs}, why)) {
      if (!why.empty()) r.fail(why);
    } else {
      r.fail("unknown fact");
    }
  }
  // Named calls on one beat stand in the order the sheet gives them.
  for (size_t i = 1; i < named.size(); ++i) {
    const auto& [f0, i0] = named[i - 1];
    const auto& [f1, i1] = named[i];
    if (calls[i0].beat == calls[i1].beat && i1 < i0) {
      r.f = f1;
      r.fail("stands before the call of line " + std::to_string(f0->line));
    }
  }
}

}  // namespace

std::vector<Call> ChartChecker::read(std::string_view text, std::vector<std::string>& problems) {
  std::vector<Call> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = line;
    t.erase(0, t.find_first_not_of(" \t"));
    if (t.empty() || t[0] == '#') continue;
    Call c;
    c.line = no;
    std::string lane;
    if (t.size() > 2 && (t[0] == 'N' || t[0] == 'B' || t[0] == 'E') && t[1] == ' ') {
      std::istringstream w(t.substr(2));
      std::string extra;
      w >> lane >> c.beatText;
      if (w >> extra) c.beatText.clear();
      c.kind = t[0];
    } else {
      static const std::pair<const char*, char> forms[] = {{"addNote(", 'N'}, {"beginHold(", 'B'}, {"endHold(", 'E'}};
      for (auto [name, kind] : forms) {
        std::string_view n(name);
        if (t.compare(0, n.size(), n) != 0) continue;
        auto comma = t.find(", ");
        auto close = t.rfind("f);");
        if (comma == std::string::npos || close == std::string::npos || close < comma || close + 3 != t.size()) break;
        c.kind = kind;
        lane = t.substr(n.size(), comma - n.size());
        c.beatText = t.substr(comma + 2, close - comma - 2);
      }
    }
    auto l = eng::num::parseInt(lane);
    auto b = eng::num::parseFloat(c.beatText);
    if (!l || *l < 1 || *l > 4 || !b || c.kind == 0) {
      problems.push_back("line " + std::to_string(no) + ": not a call: \"" + line + "\"");
      continue;
    }
    c.lane = *l;
    c.beat = *b;
    if (eng::num::formatPlain(c.beat, 7) != c.beatText)
      problems.push_back("line " + std::to_string(no) + ": beat \"" + c.beatText +
                         "\" is not written with seven digits");
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> ChartChecker::checkRules(const std::vector<Call>& calls, const Song* song) {
  std::vector<std::string> p;
  auto at = [](const Call& c) { return "line " + std::to_string(c.line) + ": "; };
  std::map<int, const Call*> open;
  const Call* prev = nullptr;
  std::map<std::pair<int, float>, const Call*> noteAt;
  for (const auto& c : calls) {
    if (prev && c.beat < prev->beat)
      p.push_back(at(c) + "beat " + str(c.beat) + " comes after beat " + str(prev->beat));
    if (prev && c.kind != 'E' && prev->kind != 'E' && prev->beat == c.beat && c.lane < prev->lane)
      p.push_back(at(c) + "chord notes not in rising lane order");
    auto o = open.find(c.lane);
    if (c.kind == 'E') {
      if (o == open.end())
        p.push_back(at(c) + "endHold on lane " + std::to_string(c.lane) + " with no open hold");
      else {
        if (o->second->beat == c.beat) p.push_back(at(c) + "hold of zero length");
        open.erase(o);
      }
    } else {
      if (o != open.end())
        p.push_back(at(c) + "call on lane " + std::to_string(c.lane) + " inside the hold of line " +
                    std::to_string(o->second->line));
      auto key = std::make_pair(c.lane, c.beat);
      if (noteAt.count(key))
        p.push_back(at(c) + "second note on lane " + std::to_string(c.lane) + " at beat " + str(c.beat));
      noteAt[key] = &c;
      if (c.kind == 'B') {
        open[c.lane] = &c;
        if (open.size() > 2) p.push_back(at(c) + "a third hold opens");
      }
    }
    prev = &c;
  }
  for (auto& [lane, c] : open) p.push_back(at(*c) + "hold on lane " + std::to_string(lane) + " never closed");
  std::map<int, const Call*> firstIn;
  for (const auto& c : calls) firstIn.emplace(measureOf(c.beat), &c);
  for (auto& [m, n] : rowCounts(calls))
    if (n == 0) p.push_back(at(*firstIn[m]) + "measure " + std::to_string(m) + " fits no row count");
  if (song && !calls.empty() && secondsAt(*song, calls.back().beat) >= song->length)
    p.push_back(at(calls.back()) + "last call at or after the song's end");
  return p;
}

std::vector<std::string> ChartChecker::checkFacts(const FactSheet& sheet,
                                                  const std::map<std::string, std::vector<Call>>& sets) {
  return checkFacts(sheet, sets, {});
}

std::vector<std::string> ChartChecker::checkFacts(const FactSheet& sheet,
                                                  const std::map<std::string, std::vector<Call>>& sets,
                                                  const std::map<std::string, Song>& otherSongs) {
  std::vector<std::string> out;
  Song song{sheet.bpm, sheet.offset, sheet.length};
  for (const auto& fs : sheet.sets) checkSetFacts(fs, sets, song, otherSongs, sheet.chartClass + "/" + fs.name, out);
  return out;
}

std::vector<std::string> ChartChecker::checkClass(const std::string& chartsDir, const std::string& chartClass) {
  std::vector<std::string> out;
  FactSheet sheet;
  std::string error;
  if (!FactSheet::load(chartsDir + "/" + chartClass + "/facts.txt", sheet, error))
    return {chartClass + "/facts.txt: " + error};
  std::map<std::string, std::vector<Call>> sets;
  Song song{sheet.bpm, sheet.offset, sheet.length};
  for (const auto& fs : sheet.sets) {
    // A set whose data are another's is read from there.
    std::string file = fs.data.empty() ? chartClass + "/" + fs.name : fs.data;
    std::ifstream f(chartsDir + "/" + file + ".txt", std::ios::binary);
    if (!f) continue;
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> problems;
    sets[fs.name] = read(ss.str(), problems);
    for (const auto& pr : problems) out.push_back(chartClass + "/" + fs.name + ": " + pr);
    for (const auto& pr : checkRules(sets[fs.name], &song)) out.push_back(chartClass + "/" + fs.name + ": " + pr);
  }
  std::map<std::string, Song> otherSongs;
  ShapeFacts::loadOthers(chartsDir, sheet, sets, otherSongs);
  auto facts = checkFacts(sheet, sets, otherSongs);
  out.insert(out.end(), facts.begin(), facts.end());
  return out;
}
