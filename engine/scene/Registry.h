#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

namespace eng {

using Json = nlohmann::json;

// What a template instantiation knows while it sets fields: the root of the new tree, for "@path" references.
struct Instantiation {
  Object* root = nullptr;
  std::string templatePath;
  // Work left for after the whole tree exists (references, button bindings).
  std::vector<std::function<void()>> deferred;
  Object* resolve(const std::string& ref) const;  // "@" is the root, "@a/b" a path below it
};

// Reading a field value from a template. Specialise FieldCodec for a new field type.
template <class T, class = void>
struct FieldCodec;

// A registered component class: its name, how to make one, its fields and its named button handlers.
struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::shared_ptr<Component>()> make;
  std::map<std::string, std::function<void(Component&, const Json&, Instantiation&)>, std::less<>> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> handlers;
  std::vector<std::type_index> bases;
};

class Registry {
 public:
  static ClassInfo& add(const std::string& name, std::type_index type);
  static const ClassInfo* byName(std::string_view name);
  static const ClassInfo* byType(std::type_index t);
  // The handler `name` of the component's class or of one of its bases.
  static std::function<void(Component&)> handler(const Component& c, std::string_view name);
  // Sets one field of the component's class or of a base; false when no class has it.
  static bool setField(Component& c, std::string_view name, const Json& value, Instantiation& ctx);
  static std::vector<std::string> classNames();
};

// Registration of a component class at start-up:
//   static eng::Class<uiMain> reg("uiMain", [](auto& c) { c.field("txt_FPS", &uiMain::txt_FPS); });
template <class T>
class Class {
 public:
  Class(const char* name, std::function<void(Class<T>&)> describe = nullptr) : info_(&Registry::add(name, typeid(T))) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info_->make = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    if (describe) describe(*this);
  }
  template <class M, class Owner>
  Class& field(const char* name, M Owner::*member) {
    info_->fields[name] = [member](Component& c, const Json& j, Instantiation& ctx) {
      FieldCodec<M>::read(j, dynamic_cast<Owner&>(c).*member, ctx);
    };
    return *this;
  }
  template <class Owner>
  Class& handler(const char* name, void (Owner::*fn)()) {
    info_->handlers[name] = [fn](Component& c) { (dynamic_cast<Owner&>(c).*fn)(); };
    return *this;
  }
  // A field with its own reading rule.
  Class& custom(const char* name, std::function<void(Component&, const Json&, Instantiation&)> read) {
    info_->fields[name] = std::move(read);
    return *this;
  }
  template <class B>
  Class& base() {
    info_->bases.push_back(typeid(B));
    return *this;
  }

 private:
  ClassInfo* info_;
};

// ---- field codecs for the common types ----

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
  static void read(const Json& j, T& out, Instantiation&) {
    if constexpr (std::is_same_v<T, bool>) {
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
      out = static_cast<T>(j.get<int>());
    } else {
      out = j.get<T>();
    }
  }
};
template <>
struct FieldCodec<std::string> {
  static void read(const Json& j, std::string& out, Instantiation&) { out = j.get<std::string>(); }
};
template <>
struct FieldCodec<Vec2> {
  static void read(const Json& j, Vec2& out, Instantiation&) { out = {j.at(0).get<float>(), j.at(1).get<float>()}; }
};
template <>
struct FieldCodec<Vec3> {
  static void read(const Json& j, Vec3& out, Instantiation&) {
    out = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
  }
};
// A colour as [r, g, b(, a)] in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void read(const Json& j, Color& out, Instantiation&) {
    if (j.is_string()) {
      out = hex(j.get<std::string>());
      return;
    }
    out = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
           j.size() > 3 ? j.at(3).get<float>() : 1.0f};
  }
  static Color hex(const std::string& s);
};
// A reference to an object ("@path") of the same template, resolved once the whole tree exists.
template <>
struct FieldCodec<Ref<Object>> {
  static void read(const Json& j, Ref<Object>& out, Instantiation& ctx) {
    std::string path = j.get<std::string>();
    ctx.deferred.push_back([&out, path, &ctx] {
      if (Object* o = ctx.resolve(path)) out = o->ref();
    });
  }
};
// A reference to a component on an object of the template ("@path").
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(const Json& j, Ref<T>& out, Instantiation& ctx) {
    std::string path = j.get<std::string>();
    ctx.deferred.push_back([&out, path, &ctx] {
      if (Object* o = ctx.resolve(path)) {
        out = o->getComponent<T>();
        if (!out) LookupLog::record(ctx.templatePath + ": " + path + " has no " + typeid(T).name());
      }
    });
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& out, Instantiation& ctx) {
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(j[i], out[i], ctx);
  }
};

}  // namespace eng
