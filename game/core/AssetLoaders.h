#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/AssetBundle.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"

// What an asset load hands back: a template of the resource store, or an asset of a music pack.
struct LoadedAsset {
  std::shared_ptr<const eng::Template> tmpl;
  std::shared_ptr<const eng::AssetBundle::Asset> data;
  explicit operator bool() const { return tmpl || data; }
};

// One asynchronous load by path from the resource store.
class ResourceAsset {
 public:
  using LoadedCallback = std::function<void(std::string path, LoadedAsset asset)>;
  LoadedCallback Callback;
  std::shared_ptr<eng::ResourceRequest> Request;
  std::string Path;

  ResourceAsset(std::string path, LoadedCallback callback);
};

// One asynchronous load by name from a music pack.
class BundleAsset {
 public:
  using LoadedCallback = std::function<void(std::string path, LoadedAsset asset)>;
  LoadedCallback Callback;
  std::shared_ptr<eng::AssetBundle::Request> Request;
  std::string Path;

  BundleAsset(const std::shared_ptr<eng::AssetBundle>& bundle, std::string path, LoadedCallback callback);
};

// Several loads gathered: each caller gets a fresh copy of its asset as a scene object (a template's tree, or
// for a pack's audio an object whose AudioSource plays the decoded clip; nothing when the asset did not
// arrive), and the completion reports once every load is in: true when all arrived, false when one is
// missing or does not decode. Only its pending loads hold it.
class BatchLoader : public std::enable_shared_from_this<BatchLoader> {
 public:
  using CompletionCallback = std::function<void(bool success)>;
  using AssetCallback = std::function<void(eng::Ref<eng::Object> obj)>;

  CompletionCallback CCallback;
  int Total = 0;
  int Loaded = 0;
  int Missing = 0;
  std::vector<std::string> Paths;
  std::vector<AssetCallback> Callbacks;

  static std::shared_ptr<BatchLoader> create() { return std::make_shared<BatchLoader>(); }
  void LoadAsset(const std::string& path, AssetCallback callback);
  void LoadAsset(const std::shared_ptr<eng::AssetBundle>& bundle, const std::string& path, AssetCallback callback);
  void WaitForCompletion(CompletionCallback callback);

 private:
  void loaded(const std::string& path, const LoadedAsset& asset, bool fromPack);
};

// Loads at once, in this frame: a copy of a template of the resource store, or an object that plays a pack's
// audio; empty (and logged) when the asset is not there or does not decode.
eng::Ref<eng::Object> instantiateNow(const std::string& path);
eng::Ref<eng::Object> instantiateNow(const std::shared_ptr<eng::AssetBundle>& bundle, const std::string& name);
