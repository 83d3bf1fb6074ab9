#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Registry.h"

namespace eng {

// A tree of objects with their components and fields, read from "<assets>/<path>.json".
//   { "name": "...", "active": true, "layer": 5, "position": [x,y,z], "euler": [x,y,z], "scale": [x,y,z],
//     "rect": { "anchored": [x,y], "size": [w,h], "anchorMin": [..], "anchorMax": [..], "pivot": [..] },
//     "components": [ { "type": "ClassName", "enabled": true, "fields": { "Field": value } } ],
//     "children": [ ... ], "template": "other/path" }
// A node with "template" starts from that template's root and overrides the keys it gives: its components
// change the fields they name on the template's component of the same type (others are added), its rect
// keys replace those they name, its children come after the template's.
class Template {
 public:
  std::string path;
  Json root;
};

class ResourceRequest {
 public:
  bool isDone = false;
  float progress = 0;
  std::shared_ptr<const Template> asset;  // empty when the path has no template
  std::function<void(ResourceRequest&)> completed;

  // Engine side.
  int framesLeft = 0;
  std::string path;
};

class Resources {
 public:
  // The template at `path`, or nothing when there is none. Templates are read once and kept.
  static std::shared_ptr<const Template> load(std::string_view path);
  static bool exists(std::string_view path);
  // Loads in a later frame; `completed` (if set) runs on the main thread when it is done.
  static std::shared_ptr<ResourceRequest> loadAsync(std::string_view path);
  // How many frames an asynchronous load takes (default 1).
  static void setAsyncFrames(int frames);
  // Makes a new object tree from the template under `parent` (a root of the active scene when null):
  // fields are set and references resolved before any hook runs; then the tree wakes if it is active.
  static Ref<Object> instantiate(const Template& t, Object* parent = nullptr);
  static Ref<Object> instantiate(const Json& node, const std::string& where, Object* parent = nullptr);
  // The tree of a template node, references resolved, not yet in any scene (nothing has woken).
  static std::shared_ptr<Object> buildDetached(const Json& node, const std::string& where);
  // The file a resource path reads (assets first, then the generated assets), or "" when none exists.
  static std::string fileFor(std::string_view path, std::string_view ext);
  static void clearCache();
};

}  // namespace eng
