/*
 * Turns asset paths into scene objects, either over later frames through requests or at once.
 * ResourceAsset and BundleAsset each start one request and pass its result to a callback.
 * BatchLoader starts them for several paths, and its loaded step counts arrivals, decodes pack
 * audio and hands out the copies. WaitForCompletion belongs after the last LoadAsset, because it
 * compares the counts as soon as it is called. The instantiateNow functions go around requests and
 * batches.
 */
#include "core/AssetLoaders.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/sys/Log.h"

namespace {
// The scene object of a pack's audio: an AudioSource that plays the clip, as a sound template would make it.
eng::Ref<eng::Object> audioObject(const std::string& path, const std::shared_ptr<eng::AudioClip>& clip) {
  eng::Ref<eng::Object> o = eng::Object::create(path);
  auto src = o->addComponent<eng::AudioSource>();
  src->clip = clip;
  return o;
}
}  // namespace

ResourceAsset::ResourceAsset(std::string path, LoadedCallback callback)
    : Callback(std::move(callback)), Path(std::move(path)) {
  // Reads the member, because the parameter has already been moved into it.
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
  // Needs a batch owned by a shared_ptr, as create makes it. The temporary ResourceAsset is gone
  // after the next statement, so the batch lives on through this copy in the request's completion.
  auto self = shared_from_this();
  ResourceAsset(path, [self](std::string p, LoadedAsset a) { self->loaded(p, a, false); });
}

void BatchLoader::LoadAsset(const std::shared_ptr<eng::AssetBundle>& bundle, const std::string& path,
                            AssetCallback callback) {
  ++Total;
  Paths.push_back(path);
  Callbacks.push_back(std::move(callback));
  auto self = shared_from_this();
  BundleAsset(bundle, path, [self](std::string p, LoadedAsset a) { self->loaded(p, a, true); });
}

void BatchLoader::WaitForCompletion(CompletionCallback callback) {
  CCallback = std::move(callback);
  // With nothing pending the answer comes at once; a batch without loads reports true.
  if (Total == Loaded && CCallback) CCallback(Missing == 0);
}

// Takes in one finished load. The completion check comes after the callbacks, so the last asset is
// handed over before the batch reports: with three loads of which one fails, the third arrival
// gives Loaded 3 and Missing 1, and the result is false.
void BatchLoader::loaded(const std::string& path, const LoadedAsset& asset, bool fromPack) {
  ++Loaded;
  std::shared_ptr<eng::AudioClip> clip;
  if (asset.data) {
    std::string why;
    clip = eng::AudioClip::decode(asset.data->bytes, &why);
    if (clip)
      clip->name = path;
    else
      eng::Log::write("Asset does not decode: " + path + ": " + why);
  }
  if (!asset.tmpl && !clip) {
    ++Missing;
    eng::Log::write("Asset not found: " + path);
    // The game's own paths always exist; a pack may not have arrived, which is no fault of the game.
    if (!fromPack) eng::LookupLog::record("no asset " + path);
  }
  // Audio objects made here share the one decoded clip, while a template is instantiated anew for
  // each matching entry. A missing asset passes an empty reference.
  for (size_t i = 0; i < Paths.size(); ++i) {
    if (Paths[i] != path) continue;
    eng::Ref<eng::Object> copy;
    if (asset.tmpl)
      copy = eng::Resources::instantiate(*asset.tmpl);
    else if (clip)
      copy = audioObject(path, clip);
    if (Callbacks[i]) Callbacks[i](copy);
  }
  if (Loaded == Total && CCallback) CCallback(Missing == 0);
}

eng::Ref<eng::Object> instantiateNow(const std::string& path) {
  auto tmpl = eng::Resources::load(path);
  if (!tmpl) {
    eng::Log::write("Asset not found: " + path);
    eng::LookupLog::record("no asset " + path);
    return {};
  }
  return eng::Resources::instantiate(*tmpl);
}

// A null pack counts as one that lacks the asset. A miss is logged but, unlike in the overload
// above, not recorded in LookupLog.
eng::Ref<eng::Object> instantiateNow(const std::shared_ptr<eng::AssetBundle>& bundle, const std::string& name) {
  auto asset = bundle ? bundle->find(name) : nullptr;
  if (!asset) {
    eng::Log::write("Asset not found: " + name);
    return {};
  }
  std::string why;
  auto clip = eng::AudioClip::decode(asset->bytes, &why);
  if (!clip) {
    eng::Log::write("Asset does not decode: " + name + ": " + why);
    return {};
  }
  clip->name = name;
  return audioObject(name, clip);
}
