#include "core/AssetLoaders.h"

#include "engine/sys/Log.h"

ResourceAsset::ResourceAsset(std::string path, LoadedCallback callback)
    : Callback(std::move(callback)), Path(std::move(path)) {
  Request = eng::Resources::loadAsync(Path);
  // The completion holds what it needs itself; nothing here has to outlive the call.
  Request->completed = [cb = Callback, path = Path](eng::ResourceRequest& r) {
    if (cb) cb(path, LoadedAsset{r.asset, nullptr});
  };
}

BundleAsset::BundleAsset(const std::shared_ptr<eng::AssetBundle>& bundle, std::string path, LoadedCallback callback)
    : Callback(std::move(callback)), Path(std::move(path)) {
  // Without a pack the load still completes on a later frame, with nothing.
  static const std::shared_ptr<eng::AssetBundle> kEmpty = eng::AssetBundle::parse(eng::AssetBundle::encode(0, {}));
  Request = (bundle ? bundle : kEmpty)->loadAssetAsync(Path);
  Request->completed = [cb = Callback, path = Path](eng::AssetBundle::Request& r) {
    if (cb) cb(path, LoadedAsset{nullptr, r.asset});
  };
}

void BatchLoader::LoadAsset(const std::string& path, AssetCallback callback) {
  ++Total;
  Paths.push_back(path);
  Callbacks.push_back(std::move(callback));
  auto self = shared_from_this();
  ResourceAsset(path, [self](std::string p, LoadedAsset a) { self->loaded(p, a); });
}

void BatchLoader::LoadAsset(const std::shared_ptr<eng::AssetBundle>& bundle, const std::string& path,
                            AssetCallback callback) {
  ++Total;
  Paths.push_back(path);
  Callbacks.push_back(std::move(callback));
  auto self = shared_from_this();
  BundleAsset(bundle, path, [self](std::string p, LoadedAsset a) { self->loaded(p, a); });
}

void BatchLoader::WaitForCompletion(CompletionCallback callback) {
  CCallback = std::move(callback);
  if (Total == Loaded && CCallback) CCallback(true);
}

void BatchLoader::loaded(const std::string& path, const LoadedAsset& asset) {
  ++Loaded;
  if (!asset) {
    // The game's own paths always exist; a missing one is reported, and the batch still completes.
    eng::Log::write("Asset not found: " + path);
    eng::LookupLog::record("no asset " + path);
  }
  for (size_t i = 0; i < Paths.size(); ++i) {
    if (Paths[i] != path) continue;
    eng::Ref<eng::Object> copy;
    if (asset.tmpl) copy = eng::Resources::instantiate(*asset.tmpl);
    if (Callbacks[i]) Callbacks[i](copy);
  }
  if (Loaded == Total && CCallback) CCallback(true);
}
