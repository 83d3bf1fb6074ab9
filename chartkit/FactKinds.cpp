/*
 * Joins the families' tables of fact kinds into one registry and leads a fact from its key to the
 * function that checks it. The name index is built at the first lookup and kept; the other queries
 * walk the tables anew.
 */
#include "chartkit/FactKinds.h"

#include <unordered_map>

#include "chartkit/facts/Families.h"

namespace facts {
namespace {

std::vector<std::span<const Kind>> families() {
  return {countKinds(), holdKinds(),        measureKinds(), callRelationKinds(), setRelationKinds(), stretchKinds(),
          rowKinds(),   rowRelationKinds(), traitKinds(),   patternKinds(),      shapeKinds()};
}

const std::unordered_map<std::string_view, const Kind*>& byName() {
  static const auto map = [] {
    std::unordered_map<std::string_view, const Kind*> m;
    // The first kind of a name wins; a later duplicate shows in all() but is not found by name.
    for (auto family : families())
      for (const Kind& k : family) m.emplace(k.name, &k);
    return m;
  }();
  return map;
}

}  // namespace

const Kind* find(std::string_view name) {
  auto it = byName().find(name);
  return it == byName().end() ? nullptr : it->second;
}

std::vector<const Kind*> all() {
  std::vector<const Kind*> out;
  for (auto family : families())
    for (const Kind& k : family) out.push_back(&k);
  return out;
}

std::vector<std::string> twice() {
  std::unordered_map<std::string_view, int> seen;
  std::vector<std::string> out;
  // Equality with 2 lists a name once, however often it recurs.
  for (const Kind* k : all())
    if (++seen[k->name] == 2) out.push_back(k->name);
  return out;
}

void check(const FactLine& f, Scope& scope, std::string& failure) {
  if (const Kind* k = find(f.key))
    k->check(f, scope, failure);
  else
    failure = "unknown fact";
}

}  // namespace facts
