/*
 * Fetches one pack over HTTP and reports on it through the log alone. Start issues the request and
 * Update polls it, with uwr and Loaded as the state between them. The finished body is parsed in
 * memory, and its test asset ends up as a clip on a child object.
 */
#include "core/BundleLoader.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/Http.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

namespace {
std::string yesNo(bool b) { return b ? "True" : "False"; }
}  // namespace

void BundleLoader::Start() {
  eng::Log::write("Start");
  Loaded = false;
  uwr = eng::Http::get(TestBucketUrl + kPackPath);
}

void BundleLoader::Update() {
  if (Loaded || !uwr) return;
  float progress = uwr->downloadProgress();
  eng::Log::write("op.progress = " + eng::num::formatGeneral(progress));
  eng::Log::write("op.isDone   = " + yesNo(uwr->isDone()));
  eng::Log::write("uwr.isDone   = " + yesNo(uwr->isDone()));
  eng::Log::write("uwr.downloadProgress = " + eng::num::formatGeneral(progress));
  if (!uwr->isDone()) return;
  // Set before the result is examined, so a failed request or an unreadable pack also ends the
  // polling and is not tried again.
  Loaded = true;
  const eng::HttpResponse& r = uwr->response();
  std::shared_ptr<eng::AssetBundle> pack = r.failed() ? nullptr : eng::AssetBundle::parse(r.body);
  if (!pack) {
    eng::Log::write("Loading error");
    return;
  }
  eng::Log::write("Loaded OK");
  for (const auto& name : pack->getAllAssetNames()) eng::Log::write(name);
  auto asset = pack->find(kTestAsset);
  // A pack without the asset and an asset that does not decode both end in the same log line.
  std::shared_ptr<eng::AudioClip> clip = asset ? eng::AudioClip::decodeWav(asset->bytes) : nullptr;
  if (!clip) {
    eng::Log::write(std::string("no test asset ") + kTestAsset);
    return;
  }
  auto copy = eng::Object::create("testAsset", &gameObject());
  copy->addComponent<eng::AudioSource>()->clip = clip;
}

namespace {
eng::Class<BundleLoader> reg("BundleLoader");
}  // namespace
