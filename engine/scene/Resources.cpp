/*
 * Turns JSON templates into trees of objects. load finds and caches a template, build makes
 * objects and components from its nodes, merging in any template a node names, and instantiate
 * attaches the finished tree to a parent or a scene. The tree stays outside any scene until then,
 * so Awake cannot run before the fields and references have been set. Async loads wait in a shared
 * list that a frame step counts down, and go through the same load and cache.
 */
#include "engine/scene/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"

namespace eng {
namespace {
struct State {
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache;
  std::vector<std::shared_ptr<ResourceRequest>> pending;
  int asyncFrames = 1;
  bool hooked = false;
};
State& st() {
  static State s;
  return s;
}

void pumpAsync() {
  auto pending = st().pending;  // completions may start new loads
  st().pending.clear();
  for (auto& r : pending) {
    if (--r->framesLeft > 0) {
      // With asyncFrames at 3, a request shows 1 - 2/4 = 0.5, then 1 - 1/4 = 0.75, and the third
      // pass loads it.
      r->progress = 1.0f - static_cast<float>(r->framesLeft) / static_cast<float>(st().asyncFrames + 1);
      st().pending.push_back(r);
      continue;
    }
    // The file is read here, within this frame. A missing template leaves asset empty, and the
    // request still ends as done.
    r->asset = Resources::load(r->path);
    r->progress = 1;
    r->isDone = true;
    if (r->completed) r->completed(*r);
  }
}

void hook() {
  if (st().hooked) return;
  st().hooked = true;
  Engine::addFrameStep(Engine::BeforeHooks, 20, pumpAsync, "resources.async");
  Engine::onReset(
      [] {
        st().pending.clear();
        st().asyncFrames = 1;
        // Cleared with the rest, so the next loadAsync or setAsyncFrames registers the step again.
        // This callback leaves the template cache alone.
        st().hooked = false;
      },
      "resources");
}

// at() throws on a short array or a value that is not one. From here that ends the whole build,
// whereas a bad component field is only logged.
Vec2 v2(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }
Vec3 v3(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

// A node's components over its template's: one of a type the template has changes the fields it names on
// the template's (in order, for a type that appears twice); another type is added.
void mergeComponents(Json& base, const Json& over) {
  // Marks entries already matched: with two of one type in both lists, the second override reaches
  // the second entry and not the first again.
  std::vector<bool> used(base.size(), false);
  for (const auto& c : over) {
    std::string type = c.value("type", std::string());
    size_t i = 0;
    while (i < base.size() && (used[i] || base[i].value("type", std::string()) != type)) ++i;
    if (i == base.size()) {
      base.push_back(c);
      used.push_back(true);
      continue;
    }
    used[i] = true;
    for (auto f = c.begin(); f != c.end(); ++f) {
      if (f.key() == "fields" && base[i].contains("fields"))
        base[i]["fields"].update(f.value());
      else
        base[i][f.key()] = f.value();
    }
  }
}

Json expand(const Json& node, const std::string& where, int depth) {
  if (!node.contains("template")) return node;
  // Stops a template whose root leads back to itself, which would otherwise recurse without end.
  if (depth > 16) throw std::runtime_error(where + ": templates nest too deep");
  auto base = Resources::load(node["template"].get<std::string>());
  if (!base) throw std::runtime_error(where + ": no template " + node["template"].get<std::string>());
  Json merged = expand(base->root, base->path, depth + 1);
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (it.key() == "template") continue;
    if (it.key() == "children") {
      // Appended after the template's own children and not expanded yet; build does that when it
      // reaches each child.
      for (const auto& c : it.value()) merged["children"].push_back(c);
    } else if (it.key() == "components" && merged.contains("components")) {
      mergeComponents(merged["components"], it.value());
    } else if (it.key() == "rect" && merged.contains("rect") && it.value().is_object()) {
      // Merged key by key: a rect that gives only a size keeps the template's pivot and anchors.
      merged["rect"].update(it.value());
    } else {
      merged[it.key()] = it.value();
    }
  }
  return merged;
}

std::shared_ptr<Object> build(const Json& raw, Instantiation& ctx, int depth) {
  // Only a node that names a template needs a merged copy; copying every node would copy each subtree once
  // per level above it.
  Json expanded;
  const Json& node = raw.contains("template") ? (expanded = expand(raw, ctx.templatePath, depth)) : raw;
  auto o = std::make_shared<Object>(node.value("name", std::string("Object")));
  // Only the outermost node sets this, so "@" inside a nested template also means the root of the
  // whole tree.
  if (!ctx.root) ctx.root = o.get();
  o->setActive(node.value("active", true));
  o->layer = node.value("layer", 0);
  Transform& t = o->transform;
  if (node.contains("position")) t.localPosition = v3(node["position"]);
  if (node.contains("euler")) t.localEulerAngles = v3(node["euler"]);
  if (node.contains("scale")) t.localScale = v3(node["scale"]);
  if (node.contains("rect")) {
    const Json& r = node["rect"];
    t.isRect = true;
    if (r.contains("anchored")) t.anchoredPosition = v2(r["anchored"]);
    if (r.contains("size")) t.sizeDelta = v2(r["size"]);
    if (r.contains("anchorMin")) t.anchorMin = v2(r["anchorMin"]);
    if (r.contains("anchorMax")) t.anchorMax = v2(r["anchorMax"]);
    if (r.contains("pivot")) t.pivot = v2(r["pivot"]);
  }
  if (node.contains("components")) {
    for (const auto& cj : node["components"]) {
      std::string type = cj.value("type", std::string());
      const ClassInfo* info = Registry::byName(type);
      // An abstract class, or one without a default constructor, is registered with no make and is
      // skipped here too.
      if (!info || !info->make) {
        LookupLog::record(ctx.templatePath + ": unknown component class \"" + type + "\"");
        continue;
      }
      std::shared_ptr<Component> c = info->make();
      o->addComponentShared(c);  // no scene yet: nothing wakes
      c->setEnabled(cj.value("enabled", true));
      if (cj.contains("fields")) {
        for (auto f = cj["fields"].begin(); f != cj["fields"].end(); ++f) {
          try {
            if (!Registry::setField(*c, f.key(), f.value(), ctx))
              LookupLog::record(ctx.templatePath + ": " + type + " has no field \"" + f.key() + "\"");
          } catch (const std::exception& e) {
            LookupLog::record(ctx.templatePath + ": " + type + "." + f.key() + ": " + e.what());
          }
        }
      }
    }
  }
  if (node.contains("children")) {
    for (const auto& ch : node["children"]) build(ch, ctx, depth)->setParent(o.get());
  }
  return o;
}
}  // namespace

std::string Resources::fileFor(std::string_view path, std::string_view ext) {
  namespace fs = std::filesystem;
  // The assets directory comes first, so its file hides a generated one of the same path.
  for (const std::string& dir : {Paths::assetsDir(), Paths::generatedDir()}) {
    fs::path p = fs::path(dir) / (std::string(path) + std::string(ext));
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

std::shared_ptr<const Template> Resources::load(std::string_view path) {
  auto it = st().cache.find(path);
  if (it != st().cache.end()) return it->second;
  std::string file = fileFor(path, ".json");
  std::shared_ptr<const Template> result;
  if (!file.empty()) {
    std::ifstream in(file);
    auto t = std::make_shared<Template>();
    t->path = std::string(path);
    try {
      t->root = Json::parse(in);
      result = t;
    } catch (const std::exception& e) {
      Log::write("Template " + std::string(path) + " is not valid JSON: " + e.what());
    }
  }
  // A failure is cached too, as null, so a file added later is not seen until clearCache.
  st().cache.emplace(std::string(path), result);
  return result;
}

bool Resources::exists(std::string_view path) { return load(path) != nullptr; }

std::shared_ptr<ResourceRequest> Resources::loadAsync(std::string_view path) {
  hook();
  auto r = std::make_shared<ResourceRequest>();
  r->path = std::string(path);
  r->framesLeft = st().asyncFrames;
  st().pending.push_back(r);
  // Nothing completes until the frame step next runs, so the caller can still set completed on the
  // returned request.
  return r;
}

void Resources::setAsyncFrames(int frames) {
  hook();
  st().asyncFrames = frames < 1 ? 1 : frames;
}

void Resources::clearCache() { st().cache.clear(); }

}  // namespace eng

namespace eng {

std::shared_ptr<Object> Resources::buildDetached(const Json& node, const std::string& where) {
  Instantiation ctx;
  ctx.templatePath = where;
  std::shared_ptr<Object> root;
  try {
    root = build(node, ctx, 0);
  } catch (const std::exception& e) {
    Log::write("Cannot instantiate " + where + ": " + e.what());
    return nullptr;
  }
  ctx.root = root.get();
  // Runs once all nodes exist, because a reference may name a node built later. The closures refer
  // to ctx and to fields inside the components, so they must run while both ctx and the tree are
  // alive.
  for (auto& d : ctx.deferred) d();
  return root;
}

Ref<Object> Resources::instantiate(const Json& node, const std::string& where, Object* parent) {
  // This pointer is what keeps the tree alive until setParent stores it in a list; the Ref
  // returned is weak.
  std::shared_ptr<Object> root = buildDetached(node, where);
  if (!root) return {};
  root->setParent(parent);  // joins the scene and wakes
  return root->ref();
}

Ref<Object> Resources::instantiate(const Template& t, Object* parent) { return instantiate(t.root, t.path, parent); }

}  // namespace eng
