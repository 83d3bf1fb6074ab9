/*
 * Stores material properties by name and builds materials from JSON, either shared by name or
 * inline. Shared ones live in a library that fills on first request and empties on an engine
 * reset; inline ones are new objects each time they are read.
 */
#include "engine/render/Material.h"

#include <fstream>

#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"

namespace eng {
namespace {
std::map<std::string, std::shared_ptr<Material>, std::less<>>& library() {
  static std::map<std::string, std::shared_ptr<Material>, std::less<>> m;
  return m;
}
struct ResetHook {
  ResetHook() {
    // Clearing drops only the library's own references: a material held elsewhere lives on, while
    // the next request for its name builds a new object.
    Engine::onReset([] { library().clear(); }, "render.materials");
  }
} resetHook;

// Alpha defaults to 1 when only three numbers are given. Fewer than three, or a value that is not
// a number, throws.
Color readColor(const Json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}
}  // namespace

float Material::getFloat(std::string_view prop) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::getColor(std::string_view prop) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? Color{} : it->second;
}

Vec2 Material::getTextureOffset(std::string_view prop) const {
  auto it = offsets_.find(prop);
  return it == offsets_.end() ? Vec2{} : it->second;
}

// Copies the property maps too, so later changes to the copy leave the source alone. "lane"
// becomes "lane (Instance)".
std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

std::shared_ptr<Material> Material::fromJson(const std::string& name, const Json& j) {
  // Parse into a fresh material and hand it out only when the whole description read cleanly.
  auto m = std::make_shared<Material>(name);
  // Anything but an object yields a material with no properties set, not an error.
  if (!j.is_object()) return m;
  if (j.contains("texture")) m->mainTexture = j.at("texture").get<std::string>();
  if (j.contains("color")) m->setColor("_Color", readColor(j.at("color")));
  if (j.contains("floats"))
    for (const auto& [k, v] : j.at("floats").items()) m->setFloat(k, v.get<float>());
  // Read after "color", so a "_Color" entry in here replaces the colour set above.
  if (j.contains("colors"))
    for (const auto& [k, v] : j.at("colors").items()) m->setColor(k, readColor(v));
  if (j.contains("offsets"))
    for (const auto& [k, v] : j.at("offsets").items())
      m->setTextureOffset(k, {v.at(0).get<float>(), v.at(1).get<float>()});
  return m;
}

std::shared_ptr<Material> Material::shared(const std::string& name) {
  auto& lib = library();
  if (auto it = lib.find(name); it != lib.end()) return it->second;
  std::shared_ptr<Material> m;
  std::string path = "Materials/" + name;
  if (auto t = Resources::load(path)) {
    try {
      m = fromJson(name, t->root);
    } catch (const std::exception& e) {
      Log::write("material " + name + " unreadable: " + e.what());
    }
  }
  // A missing or unreadable template falls back to a plain material, which is stored as well. The
  // template is therefore tried once per name until the reset.
  if (!m) m = std::make_shared<Material>(name);
  lib[name] = m;
  return m;
}

// A string gives the object that others share, so changing it affects them; an inline description
// gives this field its own. Errors in an inline description reach the caller, unlike those in
// shared().
void FieldCodec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& out, Instantiation& ctx) {
  if (j.is_string()) {
    out = Material::shared(j.get<std::string>());
  } else {
    out = Material::fromJson(j.value("name", ctx.templatePath), j);
  }
}

}  // namespace eng
