#pragma once
#include <string>

#include "chartkit/ChartMatch.h"
#include "chartkit/FactKinds.h"

// Small readers that the fact families share.
namespace facts {

using chartmatch::beatOf;
using chartmatch::intOf;
inline std::string str(double v) { return chartmatch::text(v); }

// A call kind as a fact names it: N, B, E, "note" (N or B) or "-" (any).
inline bool kindMatches(const std::string& want, char got) {
  if (want == "-") return true;
  if (want == "note") return got != 'E';
  return want.size() == 1 && want[0] == got;
}
// The same without "note", for the facts that name only N, B, E or "-".
inline bool kindIs(const std::string& want, char got) { return want == "-" || (want.size() == 1 && want[0] == got); }
inline bool laneMatches(const std::string& want, int got) { return want == "-" || intOf(want) == got; }
inline std::string describe(const Call& c) {
  return std::string(1, c.kind) + " " + std::to_string(c.lane) + " " + str(c.beat);
}
// The hit time of a beat, in single precision as the game computes it.
inline float secondsAt(const Song& s, float beat) {
  float tpb = 60.0f / s.bpm;
  float prod = tpb * beat;
  return s.offset + prod;
}

// Argument counts: exactly n, or at least n ("needs n arguments" otherwise).
inline bool needExactly(const FactLine& f, size_t n, std::string& why) {
  if (f.args.size() == n) return true;
  why = "needs " + std::to_string(n) + " arguments";
  return false;
}
inline bool needAtLeast(const FactLine& f, size_t n, std::string& why) {
  if (f.args.size() >= n) return true;
  why = "needs " + std::to_string(n) + " arguments";
  return false;
}
// The i-th argument as a count (-1 when missing or unreadable).
inline int intArg(const FactLine& f, size_t i) { return i < f.args.size() ? intOf(f.args[i]) : -1; }

}  // namespace facts
