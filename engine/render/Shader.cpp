#include "engine/render/Shader.h"

#include <map>
#include <vector>

namespace eng {
namespace {
// Ids outlive engine resets on purpose: code keeps them in statics, as property ids usually are kept.
struct Ids {
  std::map<std::string, int, std::less<>> byName;
  std::vector<std::string> names;
};
Ids& ids() {
  static Ids i;
  return i;
}
}  // namespace

int Shader::propertyToID(std::string_view name) {
  Ids& i = ids();
  if (auto it = i.byName.find(name); it != i.byName.end()) return it->second;
  int id = static_cast<int>(i.names.size());
  i.names.emplace_back(name);
  i.byName.emplace(std::string(name), id);
  return id;
}

std::string Shader::propertyName(int id) {
  const Ids& i = ids();
  return id >= 0 && id < static_cast<int>(i.names.size()) ? i.names[static_cast<size_t>(id)] : std::string();
}

}  // namespace eng
