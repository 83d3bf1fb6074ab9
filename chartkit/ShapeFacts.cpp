#include "chartkit/ShapeFacts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "chartkit/ChartGrid.h"
#include "chartkit/ChartMatch.h"
#include "engine/sys/Numbers.h"

namespace {

using Call = ChartChecker::Call;
// Beats are seven-digit values of exact rows; two stretches this close are one length.
constexpr float kSame = 5e-5f;

using chartgrid::measureOf;
using chartmatch::rangeOf;
using chartmatch::rowGroup;
std::string str(double v) { return chartmatch::text(v); }
float num(const std::string& s) { return chartmatch::beatOf(s); }
int inum(const std::string& s) { return chartmatch::intOf(s); }
bool matches(double value, const std::string& stated) { return chartmatch::matchesDirectly(value, stated); }

// Step sizes are written to four decimals ("0.8" is 0.8000, "0.3077" is 4/13).
bool sameStep(double value, const std::string& stated) {
  auto s = eng::num::parseDouble(stated);
  return s && eng::num::formatFixed(value, 4) == eng::num::formatFixed(*s, 4);
}

std::string describe(const Call& c) {
  return std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + str(c.beat);
}
bool kindIs(const std::string& want, char got) { return want == "-" || (want.size() == 1 && want[0] == got); }
bool laneIs(const std::string& want, int got) { return want == "-" || inum(want) == got; }

struct Hold {
  int lane;
  size_t head, end;
  float from, to;
};

// A set recounted: its notes by beat, its holds, its stretches.
struct Shape {
  const std::vector<Call>& c;
  std::map<float, std::vector<size_t>> notesAt;
  std::vector<float> noteBeats, callBeats;
  std::vector<Hold> holds;
  std::map<int, std::vector<float>> byMeasure;

  explicit Shape(const std::vector<Call>& calls) : c(calls) {
    std::map<int, size_t> open;
    std::set<float> cb;
    for (size_t i = 0; i < c.size(); ++i) {
      cb.insert(c[i].beat);
      byMeasure[measureOf(c[i].beat)].push_back(c[i].beat);
      if (c[i].kind != 'E') notesAt[c[i].beat].push_back(i);
      if (c[i].kind == 'B') open[c[i].lane] = i;
      if (c[i].kind == 'E' && open.count(c[i].lane)) {
        size_t h = open[c[i].lane];
        holds.push_back({c[i].lane, h, i, c[h].beat, c[i].beat});
        open.erase(c[i].lane);
      }
    }
    for (auto& [b, v] : notesAt) noteBeats.push_back(b);
    callBeats.assign(cb.begin(), cb.end());
    std::sort(holds.begin(), holds.end(), [](const Hold& x, const Hold& y) { return x.head < y.head; });
  }

  int rowsOf(int m) const {
    auto it = byMeasure.find(m);
    return it == byMeasure.end() ? -1 : chartgrid::rowCountOf(m, it->second);
  }
  const Hold* hold(const std::string& lane, float head) const {
    for (const auto& h : holds)
      if (laneIs(lane, h.lane) && h.from == head) return &h;
    return nullptr;
  }
  int inside(const Hold& h) const {
    int n = 0;
    for (auto& [b, idx] : notesAt)
      if (b > h.from && b < h.to)
        for (size_t i : idx) n += c[i].lane != h.lane ? 1 : 0;
    return n;
  }
  std::vector<std::pair<float, float>> stretches(const std::string& mode) const {
    std::vector<std::pair<float, float>> out;
    const auto& beats = mode == "notes" ? noteBeats : callBeats;
    for (size_t i = 1; i < beats.size(); ++i) {
      float a = beats[i - 1], b = beats[i];
      if (mode == "idle" &&
          std::any_of(holds.begin(), holds.end(), [&](const Hold& h) { return h.from <= a && h.to >= b; }))
        continue;
      out.push_back({a, b});
    }
    return out;
  }
  std::vector<float> steps() const {
    std::vector<float> s;
    for (size_t i = 1; i < noteBeats.size(); ++i) s.push_back(noteBeats[i] - noteBeats[i - 1]);
    return s;
  }
  std::string lanesAt(float b, std::string* kinds = nullptr) const {
    std::string l;
    auto it = notesAt.find(b);
    if (it == notesAt.end()) return l;
    std::vector<size_t> idx = it->second;
    std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return c[x].lane < c[y].lane; });
    for (size_t i : idx) {
      l += std::to_string(c[i].lane);
      if (kinds) *kinds += c[i].kind;
    }
    return l;
  }
};

float secondsAt(const ChartChecker::Song& s, float beat) { return s.offset + (60.0f / s.bpm) * beat; }

bool sameCall(const Call& x, const Call& y) { return x.kind == y.kind && x.lane == y.lane && x.beat == y.beat; }

// The calls of this set and another paired: equal calls first, then the replacements the sheet states.
struct Pairs {
  std::vector<long> partner;  // index in the other set per call here, -1 for none
  std::vector<bool> replaced;
  std::vector<bool> usedThere;
  long common = 0;
  bool inOrder = true;
  std::string error;
};

Pairs pairUp(const std::vector<Call>& here, const std::vector<Call>& there, const std::vector<const FactLine*>& repl) {
  Pairs p;
  p.partner.assign(here.size(), -1);
  p.replaced.assign(here.size(), false);
  p.usedThere.assign(there.size(), false);
  std::map<std::tuple<char, int, float>, size_t> index;
  for (size_t j = 0; j < there.size(); ++j)
    index.emplace(std::make_tuple(there[j].kind, there[j].lane, there[j].beat), j);
  long last = -1;
  for (size_t i = 0; i < here.size(); ++i) {
    auto it = index.find({here[i].kind, here[i].lane, here[i].beat});
    if (it == index.end() || p.usedThere[it->second]) continue;
    p.partner[i] = static_cast<long>(it->second);
    p.usedThere[it->second] = true;
    ++p.common;
    if (static_cast<long>(it->second) < last) p.inOrder = false;
    last = static_cast<long>(it->second);
  }
  for (const FactLine* r : repl) {
    const auto& a = r->args;
    long j = -1, i = -1;
    for (size_t k = 0; k < there.size() && j < 0; ++k)
      if (!p.usedThere[k] && kindIs(a[1], there[k].kind) && laneIs(a[2], there[k].lane) && there[k].beat == num(a[3]))
        j = static_cast<long>(k);
    for (size_t k = 0; k < here.size() && i < 0; ++k)
      if (p.partner[k] < 0 && kindIs(a[1], here[k].kind) && laneIs(a[4], here[k].lane) && here[k].beat == num(a[5]))
        i = static_cast<long>(k);
    if (i < 0 || j < 0) {
      p.error = "\"" + r->text + "\" pairs no such calls";
      return p;
    }
    p.partner[static_cast<size_t>(i)] = j;
    p.replaced[static_cast<size_t>(i)] = true;
    p.usedThere[static_cast<size_t>(j)] = true;
  }
  return p;
}

bool insideAny(const Shape& s, const Call& c) {
  return std::any_of(s.holds.begin(), s.holds.end(),
                     [&](const Hold& h) { return h.lane != c.lane && h.from < c.beat && c.beat < h.to; });
}

}  // namespace

std::vector<int> ShapeFacts::measuresOf(const std::vector<std::string>& tokens, size_t from) {
  std::vector<int> out;
  bool beats = false;
  for (size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i] == "beats") {
      beats = true;
      continue;
    }
    auto [a, b] = rangeOf(tokens[i]);
    if (beats) {
      for (int m = static_cast<int>(std::lround(a / 4)); m < static_cast<int>(std::lround(b / 4)); ++m)
        out.push_back(m);
    } else {
      for (int m = static_cast<int>(a); m <= static_cast<int>(b); ++m) out.push_back(m);
    }
  }
  return out;
}

void ShapeFacts::loadOthers(const std::string& chartsDir, const FactSheet& sheet,
                            std::map<std::string, std::vector<Call>>& sets,
                            std::map<std::string, ChartChecker::Song>& songs) {
  for (const auto& fs : sheet.sets)
    for (const auto& f : fs.facts)
      for (const auto& a : f.args) {
        auto slash = a.find('/');
        if (slash == std::string::npos || sets.count(a)) continue;
        std::ifstream data(chartsDir + "/" + a + ".txt", std::ios::binary);
        FactSheet other;
        std::string error;
        std::string cls = a.substr(0, slash);
        if (!data || !FactSheet::load(chartsDir + "/" + cls + "/facts.txt", other, error)) continue;
        std::stringstream ss;
        ss << data.rdbuf();
        std::vector<std::string> problems;
        sets[a] = ChartChecker::read(ss.str(), problems);
        songs[cls] = {other.bpm, other.offset, other.length};
      }
}

bool ShapeFacts::check(const FactLine& f, const Context& ctx, std::string& failure) {
  const auto& a = f.args;
  const auto& calls = ctx.calls;
  const std::string& k = f.key;
  auto need = [&](size_t n) {
    if (a.size() >= n) return true;
    failure = "needs " + std::to_string(n) + " arguments";
    return false;
  };
  auto other = [&](const std::string& name) -> const std::vector<Call>* {
    auto it = ctx.sets.find(name);
    if (it == ctx.sets.end()) failure = "no set " + name;
    return it == ctx.sets.end() ? nullptr : &it->second;
  };
  Shape s(calls);
  float tpb = 60.0f / ctx.song.bpm;

  if (k == "gridin") {
    if (!need(2)) return true;
    auto group = rowGroup(a[0]);
    auto list = measuresOf(a, 1);
    std::set<int> want(list.begin(), list.end()), got;
    for (auto& [m, beats] : s.byMeasure)
      if (m > 0 && group.count(chartgrid::rowCountOf(m, beats))) got.insert(m);
    if (want != got) {
      std::string extra, lack;
      for (int m : got)
        if (!want.count(m)) extra += " " + std::to_string(m);
      for (int m : want)
        if (!got.count(m)) lack += " " + std::to_string(m) + ":" + std::to_string(s.rowsOf(m));
      failure = "measures" + (extra.empty() ? "" : extra + " fit it too") +
                (lack.empty() ? "" : "; measures" + lack + " do not");
    }
  } else if (k == "gridhas") {
    if (!need(2)) return true;
    auto group = rowGroup(a[0]);
    for (int m : measuresOf(a, 1))
      if (!group.count(s.rowsOf(m))) failure += (failure.empty() ? "measures" : "") + (" " + std::to_string(m));
    if (!failure.empty()) failure += " fit other row counts";
  } else if (k == "lastcallleft") {
    if (!need(1) || calls.empty()) return true;
    float left = ctx.song.length - secondsAt(ctx.song, calls.back().beat);
    if (!matches(left, a[0])) failure = "the last call leaves " + str(left) + " s";
  } else if (k == "gridcalls") {
    for (const auto& item : a) {
      auto colon = item.find(':');
      auto group = rowGroup(item.substr(0, colon));
      long n = 0;
      for (auto& [m, beats] : s.byMeasure)
        if (m > 0 && group.count(chartgrid::rowCountOf(m, beats))) n += static_cast<long>(beats.size());
      if (n != inum(item.substr(colon + 1)))
        failure += (failure.empty() ? "" : ", ") + item.substr(0, colon) + " has " + std::to_string(n);
    }
  } else if (k == "callsover") {
    if (!need(2)) return true;
    // The counts are the last one or three arguments.
    size_t counts = a.size() >= 4 && eng::num::parseInt(a[a.size() - 3]) && a[a.size() - 4] != "beats" ? 3 : 1;
    std::vector<std::string> list(a.begin(), a.end() - static_cast<long>(counts));
    auto ms = measuresOf(list, 0);
    std::set<int> in(ms.begin(), ms.end());
    long nc = 0, nn = 0, nh = 0;
    for (const auto& c : calls)
      if (in.count(measureOf(c.beat))) {
        ++nc;
        nn += c.kind != 'E';
        nh += c.kind == 'B';
      }
    size_t at = a.size() - counts;
    if (nc != inum(a[at]) || (counts == 3 && (nn != inum(a[at + 1]) || nh != inum(a[at + 2]))))
      failure = std::to_string(nc) + " calls, " + std::to_string(nn) + " notes, " + std::to_string(nh) + " heads";
  } else if (k == "lanesat") {
    if (!need(2)) return true;
    std::string kinds;
    std::string lanes = s.lanesAt(num(a[0]), &kinds);
    bool ok = a[1] == "-" ? lanes.size() >= 2 : lanes == a[1];
    if (!ok || (a.size() > 2 && kinds != a[2])) failure = "the notes there lie on " + lanes + " (" + kinds + ")";
  } else if (k == "chordspan") {
    if (!need(2)) return true;
    auto [lo, hi] = rangeOf(a[1]);
    long n = 0;
    for (auto& [b, idx] : s.notesAt) n += idx.size() >= 2 && b >= lo && b <= hi;
    if (n != inum(a[0])) failure = std::to_string(n) + " chords lie there";
  } else if (k == "chordalt") {
    if (!need(3)) return true;
    auto [lo, hi] = rangeOf(a[0]);
    std::vector<std::string> seq;
    for (auto& [b, idx] : s.notesAt)
      if (idx.size() >= 2 && b >= lo && b <= hi) seq.push_back(s.lanesAt(b));
    long alt = 0;
    for (size_t i = 1; i < seq.size(); ++i)
      alt += (seq[i - 1] == a[1] && seq[i] == a[2]) || (seq[i - 1] == a[2] && seq[i] == a[1]);
    bool every = a.size() > 3 && a[3] == "all";
    if (seq.size() < 2 ||
        (every ? alt != static_cast<long>(seq.size()) - 1 : 2 * alt <= static_cast<long>(seq.size()) - 1))
      failure = std::to_string(alt) + " of " + std::to_string(seq.size() > 0 ? seq.size() - 1 : 0) + " steps alternate";
  } else if (k == "chordpairs" || k == "chordkinds") {
    std::map<std::string, long> got, want;
    for (auto& [b, idx] : s.notesAt) {
      if (idx.size() < 2) continue;
      std::string kinds, lanes = s.lanesAt(b, &kinds);
      std::sort(kinds.begin(), kinds.end());
      ++got[k == "chordpairs" ? lanes : kinds];
    }
    for (const auto& item : a) {
      auto colon = item.find(':');
      want[item.substr(0, colon)] = inum(item.substr(colon + 1));
    }
    if (got != want) {
      failure = "the chords are";
      for (auto& [key, n] : got) failure += " " + key + ":" + std::to_string(n);
    }
  } else if (k == "minstep") {
    if (!need(1)) return true;
    auto st = s.steps();
    if (st.empty()) return failure = "fewer than two note beats", true;
    float lo = *std::min_element(st.begin(), st.end());
    long n = std::count_if(st.begin(), st.end(), [&](float x) { return sameStep(x, a[0]); });
    if (!sameStep(lo, a[0]) || (a.size() > 1 && n != inum(a[1])))
      failure = "the smallest step is " + str(lo) + ", " + std::to_string(n) + " steps of " + a[0];
  } else if (k == "minstepafter") {
    if (!need(2)) return true;
    for (size_t i = 1; i < s.noteBeats.size(); ++i)
      if (s.noteBeats[i - 1] >= num(a[0]) && s.noteBeats[i] - s.noteBeats[i - 1] < num(a[1]) - kSame) {
        failure = "the step from " + str(s.noteBeats[i - 1]) + " is shorter";
        break;
      }
  } else if (k == "commonsteps") {
    auto st = s.steps();
    std::vector<bool> used(st.size(), false);
    long prev = -1, last = 0;
    for (const auto& item : a) {
      auto colon = item.find(':');
      std::string v = item.substr(0, colon);
      long n = 0;
      for (size_t i = 0; i < st.size(); ++i)
        if (!used[i] && sameStep(st[i], v)) used[i] = true, ++n;
      if (n != inum(item.substr(colon + 1)) || (prev >= 0 && n > prev))
        failure += (failure.empty() ? "" : ", ") + std::to_string(n) + " steps of " + v;
      prev = last = n;
    }
    std::map<std::string, long> rest;
    for (size_t i = 0; i < st.size(); ++i)
      if (!used[i]) ++rest[eng::num::formatFixed(st[i], 4)];
    for (auto& [v, n] : rest)
      if (n >= last && failure.empty()) failure = std::to_string(n) + " steps of " + v + " besides";
  } else if (k == "longest" || k == "over" || k == "stretch") {
    if (!need(2)) return true;
    auto st = s.stretches(a[0]);
    if (k == "stretch") {
      if (!need(3)) return true;
      if (std::none_of(st.begin(), st.end(), [&](auto x) { return x.first == num(a[1]) && x.second == num(a[2]); }))
        failure = "no such stretch";
    } else if (k == "over") {
      if (!need(3)) return true;
      float lim = num(a[1]);
      long n = std::count_if(st.begin(), st.end(), [&](auto x) { return x.second - x.first > lim + kSame; });
      if (n != inum(a[2])) failure = std::to_string(n) + " stretches are longer";
    } else {
      std::stable_sort(st.begin(), st.end(), [](auto x, auto y) { return x.second - x.first > y.second - y.first; });
      size_t want = a.size() - 1;
      std::set<std::pair<float, float>> stated, top;
      float prevLen = 1e9f;
      for (size_t i = 1; i < a.size(); ++i) {
        auto [x, y] = rangeOf(a[i]);
        stated.insert({x, y});
        if (y - x > prevLen + kSame) failure = a[i] + " is longer than the one before";
        prevLen = y - x;
      }
      for (size_t i = 0; i < std::min(want, st.size()); ++i) top.insert(st[i]);
      bool rest =
          st.size() > want && st[want].second - st[want].first >= st[want - 1].second - st[want - 1].first - kSame;
      if (top != stated || rest) {
        failure = "the longest are";
        for (size_t i = 0; i < std::min(want + 1, st.size()); ++i)
          failure += " " + str(st[i].first) + "-" + str(st[i].second);
      }
    }
  } else if (k == "window") {
    if (!need(3)) return true;
    float len = num(a[0]);
    long best = 0;
    std::vector<float> at;
    for (float b : s.noteBeats) {
      long n = 0;
      for (auto it = s.notesAt.lower_bound(b); it != s.notesAt.end() && it->first < b + len; ++it)
        n += static_cast<long>(it->second.size());
      if (n > best) best = n, at.clear();
      if (n == best) at.push_back(b);
    }
    // One dense place: the first window of the most notes begins there, and every other such window lies
    // within the stretch it covers.
    bool one = !at.empty() && at[0] == num(a[2]) && at.back() < at[0] + len;
    if (best != inum(a[1]) || !one) {
      failure = "the densest hold " + std::to_string(best) + " from";
      for (float b : at) failure += " " + str(b);
    }
  } else if (k == "span") {
    if (!need(3)) return true;
    float d = num(a[1]) - num(a[0]);
    if (!matches(d, a[2]) || (a.size() > 3 && !matches(d * tpb, a[3])))
      failure = "it is " + str(d) + " beats, " + str(d * tpb) + " s";
  } else if (k == "steptime") {
    if (!need(3)) return true;
    float d = secondsAt(ctx.song, num(a[1])) - secondsAt(ctx.song, num(a[0]));
    if (!matches(d, a[2])) failure = "the hit times lie " + str(d) + " s apart";
  } else if (k == "beatsec") {
    if (!need(2)) return true;
    if (!matches(num(a[0]) * tpb, a[1])) failure = "it lasts " + str(num(a[0]) * tpb) + " s";
  } else if (k == "holdinside") {
    if (!need(4)) return true;
    long with = 0, lo = 1 << 30, hi = 0, total = 0;
    for (const auto& h : s.holds) {
      int n = s.inside(h);
      if (n == 0) continue;
      ++with;
      lo = std::min<long>(lo, n);
      hi = std::max<long>(hi, n);
      total += n;
    }
    if (with == 0) lo = 0;
    if (with != inum(a[0]) || (a[1] != "-" && lo != inum(a[1])) || (a[2] != "-" && hi != inum(a[2])) ||
        total != inum(a[3]))
      failure = std::to_string(with) + " holds, " + std::to_string(lo) + " to " + std::to_string(hi) + ", " +
                std::to_string(total) + " in all";
  } else if (k == "holdswith") {
    if (!need(2)) return true;
    long n = std::count_if(s.holds.begin(), s.holds.end(), [&](const Hold& h) { return s.inside(h) == inum(a[0]); });
    if (n != inum(a[1])) failure = std::to_string(n) + " such holds";
  } else if (k == "insideof") {
    if (!need(3)) return true;
    const Hold* h = s.hold(a[0], num(a[1]));
    if (!h)
      failure = "no such hold";
    else if (s.inside(*h) != inum(a[2]))
      failure = std::to_string(s.inside(*h)) + " notes inside";
  } else if (k == "overlap") {
    if (!need(4)) return true;
    const Hold* x = s.hold(a[0], num(a[1]));
    const Hold* y = s.hold(a[2], num(a[3]));
    if (!x || !y)
      failure = "no such holds";
    else if (!(x->from < y->to && y->from < x->to))
      failure = "they do not overlap";
  } else if (k == "chains") {
    if (!need(3)) return true;
    long n = 0;
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 1; i < s.holds.size(); ++i) {
      const Hold& p = s.holds[i - 1];
      const Hold& h = s.holds[i];
      if (p.lane == h.lane || !(p.from < h.from && h.from < p.to)) continue;
      ++n;
      lo = std::min(lo, p.to - h.from);
      hi = std::max(hi, p.to - h.from);
    }
    bool within = a.size() > 3 && a[3] == "within";
    bool edges = within ? lo >= num(a[1]) - kSame && hi <= num(a[2]) + kSame : matches(lo, a[1]) && matches(hi, a[2]);
    if (n != inum(a[0]) || (n > 0 && !edges))
      failure = std::to_string(n) + " chains, " + str(lo) + " to " + str(hi) + " before the end";
  } else if (k == "endnext") {
    for (const auto& b : a) {
      const Hold* h = s.hold("-", num(b));
      if (!h || h->end != h->head + 1) failure += (failure.empty() ? "" : ", ") + b;
    }
    if (!failure.empty()) failure = "not so for " + failure;
  } else if (k == "holdsbetween") {
    if (!need(3)) return true;
    long n = std::count_if(s.holds.begin(), s.holds.end(),
                           [&](const Hold& h) { return h.from >= num(a[0]) && h.to <= num(a[1]); });
    if (n != inum(a[2])) failure = std::to_string(n) + " holds lie there";
  } else if (k == "endshare" || k == "beatmax") {
    if (!need(1)) return true;
    std::map<float, long> at;
    for (const auto& c : calls) ++at[c.beat];
    long shared = 0, most = 0;
    std::set<float> ends;
    for (const auto& c : calls)
      if (c.kind == 'E') ends.insert(c.beat);
    for (auto& [b, n] : at) {
      most = std::max(most, n);
      shared += ends.count(b) && n >= 2;
    }
    long got = k == "endshare" ? shared : most;
    if (k == "endshare" ? got != inum(a[0]) : got > inum(a[0]))
      failure = k == "endshare" ? std::to_string(got) + " beats" : std::to_string(got) + " calls share a beat";
  } else if (k == "endswith") {
    std::set<float> want, got;
    for (const auto& b : a) want.insert(num(b));
    for (const auto& h : s.holds) {
      auto it = s.notesAt.find(h.to);
      if (it == s.notesAt.end()) continue;
      for (size_t i : it->second)
        if (calls[i].lane != h.lane) got.insert(h.to);
    }
    if (want != got) {
      failure = "ends share their beats with notes at";
      for (float b : got) failure += " " + str(b);
    }
  } else if (k == "absent") {
    if (!need(3)) return true;
    for (const auto& c : calls)
      if (kindIs(a[0], c.kind) && laneIs(a[1], c.lane) && c.beat == num(a[2])) failure = "there is " + describe(c);
  } else if (k == "adds") {
    if (!need(7)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    size_t j = 0;
    std::vector<const Call*> added;
    for (const auto& c : calls) {
      if (j < o->size() && sameCall(c, (*o)[j]))
        ++j;
      else
        added.push_back(&c);
    }
    Shape t(*o);
    long onBeats = 0, lanes[5] = {};
    bool taps = true;
    for (const Call* c : added) {
      onBeats += t.notesAt.count(c->beat) > 0;
      ++lanes[c->lane];
      taps = taps && c->kind == 'N';
    }
    bool ok = j == o->size() && taps && static_cast<long>(added.size()) == inum(a[1]) && onBeats == inum(a[2]);
    for (int l = 1; l <= 4; ++l) ok = ok && (a[2 + l] == "-" || lanes[l] == inum(a[2 + l]));
    if (!ok)
      failure = j < o->size()
                    ? "the other set's call " + std::to_string(j + 1) + " is not here in order"
                    : std::to_string(added.size()) + " calls added (" + (taps ? "taps" : "not all taps") + "), " +
                          std::to_string(onBeats) + " on its note beats, lanes " + std::to_string(lanes[1]) + " " +
                          std::to_string(lanes[2]) + " " + std::to_string(lanes[3]) + " " + std::to_string(lanes[4]);
  } else if (k == "samegrid") {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    auto list = measuresOf(a, 1);
    std::set<int> except(list.begin(), list.end()), all;
    for (auto& [m, b] : s.byMeasure) all.insert(m);
    for (auto& [m, b] : t.byMeasure) all.insert(m);
    for (int m : all) {
      bool same = s.rowsOf(m) == t.rowsOf(m);
      if (same == (except.count(m) > 0))
        failure +=
            (failure.empty() ? "measure" : ",") + (" " + std::to_string(m)) + (same ? " has the same" : " differs");
    }
  } else if (k == "replaces") {
    if (!need(6)) return true;
    const auto* o = other(a[0]);
    if (o) failure = pairUp(calls, *o, {&f}).error;
  } else if (k == "keeps" || k == "unpaired" || k == "extras" || k == "extrasin" || k == "extrasinside" ||
             k == "extrasonnotes") {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    std::vector<const FactLine*> repl;
    if (ctx.facts)
      for (const auto& g : ctx.facts->facts)
        if (g.key == "replaces" && g.args.size() == 6 && g.args[0] == a[0]) repl.push_back(&g);
    Pairs p = pairUp(calls, *o, repl);
    if (!p.error.empty()) return failure = p.error, true;
    Shape t(*o);
    if (k == "keeps") {
      if (p.common != inum(a[1]) || !p.inOrder)
        failure = std::to_string(p.common) + " calls in both" + (p.inOrder ? "" : ", not in the same order");
    } else if (k == "unpaired") {
      long n = std::count(p.usedThere.begin(), p.usedThere.end(), false);
      if (n != inum(a[1])) failure = std::to_string(n) + " calls there have none here";
    } else {
      long n[3] = {}, inRange = 0, inside = 0, onNotes = 0;
      std::vector<std::pair<float, float>> ranges;
      for (size_t i = 2; i < a.size(); ++i) ranges.push_back(rangeOf(a[i]));
      for (size_t i = 0; i < calls.size(); ++i) {
        if (p.partner[i] >= 0) continue;
        const Call& c = calls[i];
        ++n[c.kind == 'N' ? 0 : c.kind == 'B' ? 1 : 2];
        if (c.kind != 'N') continue;
        inRange +=
            std::any_of(ranges.begin(), ranges.end(), [&](auto r) { return c.beat >= r.first && c.beat <= r.second; });
        inside += insideAny(s, c);
        onNotes += t.notesAt.count(c.beat) > 0;
      }
      long got = k == "extrasin" ? inRange : k == "extrasinside" ? inside : onNotes;
      if (k == "extras") {
        if (!need(4)) return true;
        if (n[0] != inum(a[1]) || n[1] != inum(a[2]) || n[2] != inum(a[3]))
          failure =
              std::to_string(n[0]) + " taps, " + std::to_string(n[1]) + " heads, " + std::to_string(n[2]) + " ends";
      } else if (got != inum(a[1])) {
        failure = std::to_string(got) + " such taps";
      }
    }
  } else if (k == "measureclasses" || k == "measuresof" || k == "measurelanes") {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    // Each measure with calls in either set: the same calls ("same"), the same kinds and beats in the same
    // order with some lane changed ("lanes"), every call of the other set and more ("adds"), or else "other".
    std::map<int, std::vector<const Call*>> here, there;
    for (const auto& c : calls) here[measureOf(c.beat)].push_back(&c);
    for (const auto& c : *o) there[measureOf(c.beat)].push_back(&c);
    std::set<int> all;
    for (auto& [m, v] : here) all.insert(m);
    for (auto& [m, v] : there) all.insert(m);
    std::map<int, std::string> cls;
    std::map<std::string, long> moves;
    for (int m : all) {
      const auto& x = here[m];
      const auto& y = there[m];
      bool shape = x.size() == y.size(), lanes = shape;
      for (size_t i = 0; shape && i < x.size(); ++i) {
        shape = x[i]->kind == y[i]->kind && x[i]->beat == y[i]->beat;
        lanes = lanes && x[i]->lane == y[i]->lane;
      }
      if (shape && lanes) {
        cls[m] = "same";
      } else if (shape) {
        cls[m] = "lanes";
      } else {
        std::multiset<std::tuple<char, int, float>> mine;
        for (const Call* c : x) mine.insert({c->kind, c->lane, c->beat});
        bool all2 = x.size() > y.size();
        for (const Call* c : y) {
          auto it = mine.find({c->kind, c->lane, c->beat});
          if (it == mine.end()) {
            all2 = false;
            break;
          }
          mine.erase(it);
        }
        cls[m] = all2 ? "adds" : "other";
      }
      if (shape)
        for (size_t i = 0; i < x.size(); ++i)
          if (x[i]->lane != y[i]->lane) ++moves[std::to_string(y[i]->lane) + std::to_string(x[i]->lane)];
    }
    if (k == "measureclasses") {
      std::map<std::string, long> got, want;
      for (auto& [m, c] : cls) ++got[c];
      for (size_t i = 1; i < a.size(); ++i)
        want[a[i].substr(0, a[i].find(':'))] = inum(a[i].substr(a[i].find(':') + 1));
      for (auto& [c, n] : want)
        if (got[c] != n) failure += (failure.empty() ? "" : ", ") + std::to_string(got[c]) + " measures " + c;
    } else if (k == "measuresof") {
      if (!need(3)) return true;
      auto list = measuresOf(a, 2);
      std::set<int> want(list.begin(), list.end()), got;
      for (auto& [m, c] : cls)
        if (c == a[1]) got.insert(m);
      if (want != got) {
        failure = "these measures are so:";
        for (int m : got) failure += " " + std::to_string(m);
      }
    } else {
      std::map<std::string, long> want;
      for (size_t i = 1; i < a.size(); ++i)
        want[a[i].substr(0, a[i].find(':'))] = inum(a[i].substr(a[i].find(':') + 1));
      if (want != moves) {
        failure = "the lanes move";
        for (auto& [mv, n] : moves) failure += " " + mv + ":" + std::to_string(n);
      }
    }
  } else if (k == "notebeatsin" || k == "morenotes") {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    if (k == "notebeatsin") {
      if (!need(3)) return true;
      auto list = measuresOf(a, 2);
      std::set<int> in(list.begin(), list.end());
      long n = 0;
      for (const auto& c : calls) n += c.kind != 'E' && in.count(measureOf(c.beat)) && t.notesAt.count(c.beat);
      if (n != inum(a[1])) failure = std::to_string(n) + " such notes";
    } else {
      for (int m : measuresOf(a, 1)) {
        long x = 0, y = 0;
        for (const auto& c : calls) x += c.kind != 'E' && measureOf(c.beat) == m;
        for (const auto& c : *o) y += c.kind != 'E' && measureOf(c.beat) == m;
        if (x <= y) failure += (failure.empty() ? "not so in measure" : ",") + (" " + std::to_string(m));
      }
    }
  } else if (k == "sharednotes" || k == "lostnotes" || k == "addednotes" || k == "sharedheads") {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    std::set<std::pair<int, float>> mine, theirs;
    for (const auto& c : calls)
      if (c.kind != 'E' && (k != "sharedheads" || c.kind == 'B')) mine.insert({c.lane, c.beat});
    for (const auto& c : *o)
      if (c.kind != 'E' && (k != "sharedheads" || c.kind == 'B')) theirs.insert({c.lane, c.beat});
    long shared = 0, lost = 0, unused = 0, moved = 0, added = 0;
    for (auto& p : mine) shared += theirs.count(p), added += !theirs.count(p);
    for (auto& p : theirs)
      if (!mine.count(p)) ++lost, (s.notesAt.count(p.second) ? moved : unused)++;
    if (k == "sharednotes" || k == "sharedheads") {
      if (shared != inum(a[1])) failure = std::to_string(shared) + " notes on the same lane and beat";
    } else if (k == "addednotes") {
      if (added != inum(a[1])) failure = std::to_string(added) + " notes added";
    } else {
      if (!need(4)) return true;
      if (lost != inum(a[1]) || unused != inum(a[2]) || moved != inum(a[3]))
        failure = std::to_string(lost) + " lost, " + std::to_string(unused) + " at beats left unused, " +
                  std::to_string(moved) + " on another lane";
    }
  } else if (k == "laneholdsin") {
    if (!need(3)) return true;
    auto list = measuresOf(a, 2);
    std::set<int> in(list.begin(), list.end());
    long n = std::count_if(s.holds.begin(), s.holds.end(),
                           [&](const Hold& h) { return h.lane == inum(a[0]) && in.count(measureOf(h.from)); });
    if (n != inum(a[1])) failure = std::to_string(n) + " such holds";
  } else if (k == "chordsof") {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    Shape t(*o);
    std::set<float> want, got;
    for (auto& [b, idx] : t.notesAt)
      if (idx.size() >= 2) want.insert(b);
    for (size_t i = 1; i < a.size(); ++i) want.insert(num(a[i]));
    for (auto& [b, idx] : s.notesAt)
      if (idx.size() >= 2) got.insert(b);
    if (want != got) {
      failure = "the chords lie at";
      for (float b : got) failure += " " + str(b);
    }
  } else if (k == "sameas") {
    if (!need(1)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    bool same = o->size() == calls.size() && std::equal(calls.begin(), calls.end(), o->begin(),
                                                        [](const Call& x, const Call& y) { return sameCall(x, y); });
    if (!same) failure = "the calls differ";
  } else if (k == "samepos" || k == "samecalls") {
    if (!need(2)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    long n = 0;
    if (k == "samepos") {
      for (size_t i = 0; i < std::min(calls.size(), o->size()); ++i) n += sameCall(calls[i], (*o)[i]);
    } else {
      std::set<std::tuple<char, int, float>> there;
      for (const auto& c : *o) there.insert({c.kind, c.lane, c.beat});
      for (const auto& c : calls) n += there.count({c.kind, c.lane, c.beat}) > 0;
    }
    if (n != inum(a[1])) failure = std::to_string(n) + " such calls";
  } else if (k == "neartime" || k == "shiftmax") {
    if (!need(4)) return true;
    const auto* o = other(a[0]);
    if (!o) return true;
    auto cls = a[0].substr(0, a[0].find('/'));
    auto song = ctx.otherSongs.find(cls);
    const ChartChecker::Song& os = a[0].find('/') == std::string::npos ? ctx.song
                                   : song == ctx.otherSongs.end()      ? ctx.song
                                                                       : song->second;
    if (a[0].find('/') != std::string::npos && song == ctx.otherSongs.end())
      return failure = "no timing for " + cls, true;
    std::vector<std::pair<float, int>> mine, theirs;
    for (const auto& c : calls)
      if (c.kind != 'E') mine.push_back({secondsAt(ctx.song, c.beat), c.lane});
    for (const auto& c : *o)
      if (c.kind != 'E') theirs.push_back({secondsAt(os, c.beat), c.lane});
    std::sort(theirs.begin(), theirs.end());
    float tol = num(a[1]);
    if (k == "neartime") {
      if (!need(4)) return true;
      long n = 0, lane = 0;
      for (auto [t, l] : mine) {
        bool near = false, same = false;
        for (auto it = std::lower_bound(theirs.begin(), theirs.end(), std::make_pair(t - tol, 0));
             it != theirs.end() && it->first <= t + tol; ++it)
          near = true, same = same || it->second == l;
        n += near;
        lane += same;
      }
      if (n != inum(a[2]) || lane != inum(a[3]))
        failure = std::to_string(n) + " notes, " + std::to_string(lane) + " of them on the same lane";
    } else {
      // For every note here the shifts that bring it near one there, joined; then the shift most of them share.
      float range = num(a[2]);
      std::vector<std::pair<double, int>> events;
      for (auto [t, l] : mine) {
        std::vector<std::pair<double, double>> iv;
        for (auto [u, m] : theirs) {
          double lo = u - t - tol, hi = u - t + tol;
          if (hi < -range || lo > range) continue;
          iv.push_back({std::max<double>(lo, -range), std::min<double>(hi, range)});
        }
        std::sort(iv.begin(), iv.end());
        for (size_t i = 0; i < iv.size();) {
          double lo = iv[i].first, hi = iv[i].second;
          size_t j = i + 1;
          while (j < iv.size() && iv[j].first <= hi) hi = std::max(hi, iv[j++].second);
          events.push_back({lo, 1});
          events.push_back({hi, -1});
          i = j;
        }
      }
      std::sort(events.begin(), events.end(),
                [](auto x, auto y) { return x.first < y.first || (x.first == y.first && x.second > y.second); });
      long cur = 0, most = 0;
      double at = 0;
      for (auto [x, d] : events) {
        cur += d;
        if (cur > most) most = cur, at = x;
      }
      if (most > inum(a[3])) failure = std::to_string(most) + " notes come near at a shift of " + str(at) + " s";
    }
  } else {
    return false;
  }
  return true;
}
