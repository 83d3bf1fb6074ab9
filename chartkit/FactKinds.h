#pragma once
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "chartkit/ChartChecker.h"
#include "chartkit/FactSheet.h"

// Every kind of fact a sheet may state of a set, registered once: its name, its arguments, a line of help and
// the function that checks it. Each family of kinds lives in a file of its own (chartkit/facts/); the checker
// looks a fact's kind up here, and `chartcheck --facts` prints the list.
namespace facts {

using Call = ChartChecker::Call;
using Calls = std::vector<Call>;
using Sets = std::map<std::string, Calls>;
using Song = ChartChecker::Song;

// What the facts of one set are checked against, and what they share while they are checked.
class Scope {
 public:
  Scope(const FactSet& factSet, const Calls& calls, const Sets& sets, const Song& song,
        const std::map<std::string, Song>& otherSongs)
      : factSet(factSet), calls(calls), sets(sets), song(song), otherSongs(otherSongs) {}

  const FactSet& factSet;  // the set's facts; a fact over a stretch sees only itself
  const Calls& calls;
  const Sets& sets;  // every set of the class by name, and the sets of other classes the sheet names
  const Song& song;
  const std::map<std::string, Song>& otherSongs;  // the timing of those other classes
  // Calls named by single-call facts, in sheet order: calls on one beat stand in that order.
  std::vector<std::pair<const FactLine*, size_t>> named;

  // A set seen one way (a View made from its calls), worked out once for all the facts of the scope.
  template <class View>
  const View& view(const Calls& of) {
    auto& slot = views_[{std::type_index(typeid(View)), &of}];
    if (!slot) slot = std::make_shared<const View>(of);
    return *static_cast<const View*>(slot.get());
  }
  // The set of that name, or null.
  const Calls* set(const std::string& name) const {
    auto it = sets.find(name);
    return it == sets.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::pair<std::type_index, const Calls*>, std::shared_ptr<const void>> views_;
};

// Checks one fact; leaves `failure` empty when the fact holds.
using Check = void (*)(const FactLine& fact, Scope& scope, std::string& failure);

struct Kind {
  const char* name;
  const char* args;  // as a sheet writes them: "<kind> <lane> <beat>"
  const char* help;
  Check check;
};

// The kind of that name, or null.
const Kind* find(std::string_view name);
// Every kind, family by family, in the order of their files.
std::vector<const Kind*> all();
// Names registered more than once (none in a sound build).
std::vector<std::string> twice();
// The calls of a stretch of beats, from..to included; a hold goes with its head.
Calls cut(const Calls& calls, float from, float to);
// The calls off lane 4, as level 1 builds a set.
Calls withoutLane4(const Calls& calls);

// Checks one fact in its scope; a kind that is not registered fails as "unknown fact".
void check(const FactLine& f, Scope& scope, std::string& failure);

}  // namespace facts
