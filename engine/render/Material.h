#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Registry.h"
#include "engine/sys/Vec.h"

namespace eng {

// The look of a renderer: a main texture, a colour, and float, colour and texture-offset properties by
// name. A material is shared by every renderer that holds it, so a change shows on all of them. The float
// "_Additive" above 0 makes the stage's backends add the renderer's light to what lies behind it.
class Material {
 public:
  explicit Material(std::string name = "Material") : name(std::move(name)) {}

  std::string name;
  std::string mainTexture;  // sprite path ("Sprites/lane"), or "" for a plain colour

  bool hasFloat(std::string_view prop) const { return floats_.count(std::string(prop)) > 0; }
  float getFloat(std::string_view prop) const;  // 0 when unset
  void setFloat(std::string_view prop, float v) { floats_[std::string(prop)] = v; }
  bool hasColor(std::string_view prop) const { return colors_.count(std::string(prop)) > 0; }
  Color getColor(std::string_view prop) const;  // white when unset
  void setColor(std::string_view prop, Color c) { colors_[std::string(prop)] = c; }
  Vec2 getTextureOffset(std::string_view prop) const;  // (0, 0) when unset
  void setTextureOffset(std::string_view prop, Vec2 o) { offsets_[std::string(prop)] = o; }

  // The main colour ("_Color") and the main texture's offset ("_MainTex").
  Color color() const { return getColor("_Color"); }
  void setColor(Color c) { setColor("_Color", c); }
  Vec2 mainTextureOffset() const { return getTextureOffset("_MainTex"); }

  // A copy under a new name: what a renderer's own material starts from.
  std::shared_ptr<Material> clone() const;

  // The scene material `name`: read once from the template "Materials/<name>" when there is one
  // ({ "color": [r,g,b,a], "texture": "Sprites/x", "floats": {..}, "colors": {..}, "offsets": {..} }),
  // else a new white material. The same object for every caller until the engine resets.
  static std::shared_ptr<Material> shared(const std::string& name);
  // Reads a material description (the form above); unknown keys are ignored.
  static std::shared_ptr<Material> fromJson(const std::string& name, const Json& j);

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vec2, std::less<>> offsets_;
};

// A material field in a template: a name (the shared scene material) or an inline description.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static void read(const Json& j, std::shared_ptr<Material>& out, Instantiation& ctx);
};

}  // namespace eng
