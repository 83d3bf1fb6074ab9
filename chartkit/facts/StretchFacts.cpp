// A fact over part of a set and of every set it names: a stretch of beats (a hold going with its head), or the
// calls off lane 4, as level 1 builds a set.
#include "chartkit/facts/FactTools.h"
#include "chartkit/facts/Families.h"

namespace facts {
namespace {

// The fact named after the stretch, checked on every set cut to it (the fact alone, without the set's others).
template <bool Stretch>
void over(const FactLine& f, Scope& s, std::string& why) {
  const auto& a = f.args;
  size_t skip = Stretch ? 2 : 0;
  if (a.size() <= skip) {
    why = "names no fact";
    return;
  }
  FactLine inner = f;
  inner.key = a[skip];
  inner.args.assign(a.begin() + static_cast<long>(skip) + 1, a.end());
  Sets part;
  for (const auto& [name, cs] : s.sets) part[name] = Stretch ? cut(cs, beatOf(a[0]), beatOf(a[1])) : withoutLane4(cs);
  FactSet alone{s.factSet.name, {inner}, {}};
  Scope within(alone, part.at(s.factSet.name), part, s.song, s.otherSongs);
  check(alone.facts.front(), within, why);
}

const Kind kKinds[] = {
    {"in", "<from> <to> <fact>", "a fact over a stretch of beats (every set cut to it, a hold going with its head)",
     over<true>},
    {"nolane4", "<fact>", "a fact over the calls off lane 4", over<false>},
};

}  // namespace

Calls cut(const Calls& calls, float from, float to) {
  Calls out;
  std::map<int, bool> headIn;
  for (const auto& c : calls) {
    bool in = c.beat >= from && c.beat <= to;
    if (c.kind == 'B') headIn[c.lane] = in;
    if (c.kind == 'E') {
      auto h = headIn.find(c.lane);
      in = h != headIn.end() && h->second;
      if (h != headIn.end()) headIn.erase(h);
    }
    if (in) out.push_back(c);
  }
  return out;
}

Calls withoutLane4(const Calls& calls) {
  Calls out;
  for (const auto& c : calls)
    if (c.lane != 4) out.push_back(c);
  return out;
}

std::span<const Kind> stretchKinds() { return kKinds; }

}  // namespace facts
