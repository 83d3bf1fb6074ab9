#include "chartkit/ChartCompose.h"

#include <algorithm>

#include "chartkit/ChartChecker.h"
#include "chartkit/compose/Composer.h"

namespace chartcompose {

// The result: the calls in the order the list gives them, and the checker's word on them.
void Composer::emit(std::vector<DerivedCall>& out) const {
  struct C {
    char kind;
    int lane;
    float beat;
  };
  std::vector<C> calls;
  for (const auto& n : notes_) {
    calls.push_back({n.kind, n.lane, n.beat});
    if (n.kind == 'B') calls.push_back({'E', n.lane, n.end});
  }
  // Rising lanes on one beat; on one lane an end before a new note.
  std::stable_sort(calls.begin(), calls.end(), [](const C& x, const C& y) {
    if (x.beat != y.beat) return x.beat < y.beat;
    if (x.lane != y.lane) return x.lane < y.lane;
    return x.kind == 'E' && y.kind != 'E';
  });
  out.clear();
  for (const auto& c : calls) out.push_back({c.kind, c.lane, c.beat});
}

bool Composer::verify(const std::vector<DerivedCall>& out, std::string& why) const {
  auto toCalls = [](const std::vector<DerivedCall>& v) {
    std::vector<ChartChecker::Call> calls;
    int line = 2;  // after the heading comment
    for (const auto& c : v) calls.push_back({c.kind, c.lane, c.beat, text(c.beat), line++});
    return calls;
  };
  std::map<std::string, std::vector<ChartChecker::Call>> sets;
  for (const auto& [name, v] : built_) sets[name] = toCalls(v);
  sets[fs_.name] = toCalls(out);
  ChartChecker::Song song{sheet_.bpm, sheet_.offset, sheet_.length};
  auto rules = ChartChecker::checkRules(sets[fs_.name], &song);
  if (!rules.empty()) return why = rules.front(), false;
  // A draft keeps to the rules alone, for chartcheck to list every fact it misses.
  if (fs_.planned("draft")) return true;
  // This set's facts, but those about a set not built yet; and the facts of the sets built before that are
  // about this one, which it can still break.
  auto about = [&](const FactLine& f) -> std::string {
    std::vector<std::string> args = f.args;
    std::string key = f.key;
    while ((key == "in" && args.size() > 2) || (key == "nolane4" && !args.empty())) {
      size_t skip = key == "in" ? 2 : 0;
      key = args[skip];
      args.erase(args.begin(), args.begin() + static_cast<long>(skip) + 1);
    }
    return !args.empty() && sheet_.find(args[0]) ? args[0] : "";
  };
  FactSheet one = sheet_;
  one.sets.clear();
  FactSet mine{fs_.name, {}, {}};
  for (const auto& f : fs_.facts)
    if (std::string other = about(f); other.empty() || sets.count(other)) mine.facts.push_back(f);
  one.sets.push_back(mine);
  for (const auto& earlier : sheet_.sets) {
    if (earlier.name == fs_.name || !built_.count(earlier.name)) continue;
    FactSet back{earlier.name, {}, {}};
    for (const auto& f : earlier.facts)
      if (about(f) == fs_.name) back.facts.push_back(f);
    if (!back.facts.empty()) one.sets.push_back(back);
  }
  auto facts = ChartChecker::checkFacts(one, sets);
  if (!facts.empty()) return why = facts.front(), false;
  return true;
}

}  // namespace chartcompose

bool composeSet(const FactSheet& sheet, const FactSet& fs, const std::map<std::string, std::vector<DerivedCall>>& built,
                uint64_t seed, std::vector<DerivedCall>& out, std::string& why) {
  return chartcompose::Composer(sheet, fs, built, seed).run(out, why);
}
