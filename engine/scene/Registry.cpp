/*
 * Stores the registered component classes and answers lookups by name, by C++ type and by member.
 * Handler and field lookups start from a component's run-time type and go on through its
 * registered bases, so a derived class's entry hides a base's of the same name.
 * Instantiation::resolve turns "@" references into objects when the deferred work of a build runs.
 */
#include "engine/scene/Registry.h"

namespace eng {
namespace {
// byName owns each ClassInfo on the heap and byType points at the same one, so the pointer kept by
// Class<T> stays valid as the maps grow.
struct Tables {
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName;
  std::map<std::type_index, ClassInfo*> byType;
};
Tables& tables() {
  // Built on first use, so static Class objects can register at start-up in any order.
  static Tables t;
  return t;
}

// Goes depth first, in the order the bases were registered. An unregistered type ends its branch
// with an empty result.
template <class F>
auto walk(std::type_index t, F&& f) -> decltype(f(std::declval<const ClassInfo&>())) {
  const ClassInfo* info = Registry::byType(t);
  if (!info) return {};
  if (auto r = f(*info)) return r;
  for (const auto& b : info->bases)
    if (auto r = walk(b, f)) return r;
  return {};
}
}  // namespace

Object* Instantiation::resolve(const std::string& ref) const {
  if (ref.empty() || ref[0] != '@') {
    LookupLog::record(templatePath + ": reference \"" + ref + "\" does not start with @");
    return nullptr;
  }
  if (ref == "@") return root;
  Ref<Object> r = root->find(std::string_view(ref).substr(1));
  return r.get();
}

ClassInfo& Registry::add(const std::string& name, std::type_index type) {
  Tables& t = tables();
  auto& slot = t.byName[name];
  if (!slot) slot = std::make_unique<ClassInfo>();
  slot->name = name;
  slot->type = type;
  t.byType[type] = slot.get();
  return *slot;
}

const ClassInfo* Registry::byName(std::string_view name) {
  auto it = tables().byName.find(name);
  return it == tables().byName.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::byType(std::type_index t) {
  auto it = tables().byType.find(t);
  return it == tables().byType.end() ? nullptr : it->second;
}

std::function<void(Component&)> Registry::handler(const Component& c, std::string_view name) {
  return walk(typeid(c), [&](const ClassInfo& info) -> std::function<void(Component&)> {
    auto it = info.handlers.find(name);
    return it == info.handlers.end() ? nullptr : it->second;
  });
}

bool Registry::setField(Component& c, std::string_view name, const Json& value, Instantiation& ctx) {
  auto setter =
      walk(typeid(c), [&](const ClassInfo& info) -> std::function<void(Component&, const Json&, Instantiation&)> {
        auto it = info.fields.find(name);
        return it == info.fields.end() ? nullptr : it->second;
      });
  if (!setter) return false;
  setter(c, value, ctx);
  return true;
}

std::vector<std::string> Registry::classNames() {
  std::vector<std::string> out;
  for (const auto& [n, _] : tables().byName) out.push_back(n);
  return out;
}

Color FieldCodec<Color>::hex(const std::string& s) {
  auto digits = [&](size_t at) {
    std::size_t used = 0;
    int v = std::stoi(s.substr(at, 2), &used, 16);
    // stoi stops at the first character that is not a hex digit: "1G" reads as 1 with one
    // character used, and is refused here.
    if (used != 2) throw std::invalid_argument("bad colour " + s);
    return static_cast<float>(v) / 255.0f;
  };
  if (s.size() != 7 && s.size() != 9) throw std::invalid_argument("bad colour " + s);
  if (s[0] != '#') throw std::invalid_argument("bad colour " + s);
  // "#FF8000" gives 1, 128/255 (about 0.502), 0 and an alpha of 1.
  return {digits(1), digits(3), digits(5), s.size() == 9 ? digits(7) : 1.0f};
}

}  // namespace eng
