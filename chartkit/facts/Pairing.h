#pragma once
#include <string>
#include <utility>
#include <vector>

#include "chartkit/FactKinds.h"

namespace facts {

// The calls of a set made from another call for call: the other's calls, less the dropped ones, pair with this
// set's calls (less its extra ones) in list order; on a run of calls that shares one beat in both sets (a chord,
// whose lanes must rise) they pair by kind, the same lane first.
struct Pairing {
  std::vector<std::pair<size_t, size_t>> pairs;  // (index here, index in the other set)
  std::string error;                             // why the sets do not pair
  const FactLine* errorFact = nullptr;           // the dropped or extra fact that failed, if that was it
};

Pairing pairCalls(const Calls& mine, const Calls& other, const std::vector<const FactLine*>& dropped,
                  const std::vector<const FactLine*>& extras);
// The scope's set against the set of that name, less the calls its facts state dropped or extra for it.
Pairing pairWith(const Scope& scope, const std::string& name, const Calls& other);

}  // namespace facts
