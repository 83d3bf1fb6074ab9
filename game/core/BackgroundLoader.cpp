#include "core/BackgroundLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Game.h"
#include "engine/net/Http.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "engine/sys/Time.h"

namespace {
const char* const kPaths[9] = {
    "/android/musicpack_1_android",   "/android/musicpack_2_android",   "/android/musicpack_3_android",
    "/android/musicpack_4_2_android", "/android/musicpack_5_android",   "/android/musicpack_6_android",
    "/android/musicpack_7_2_android", "/android/musicpack_8_2_android", "/android/musicpack_9_android",
};

std::shared_ptr<eng::AssetBundle>* slot(int n) {
  switch (n) {
    case 1:
      return &Game::MusicBundle1;
    case 2:
      return &Game::MusicBundle2;
    case 3:
      return &Game::MusicBundle3;
    case 4:
      return &Game::MusicBundle4;
    case 5:
      return &Game::MusicBundle5;
    case 6:
      return &Game::MusicBundle6;
    case 7:
      return &Game::MusicBundle7;
    case 8:
      return &Game::MusicBundle8;
    case 9:
      return &Game::MusicBundle9;
    default:
      return nullptr;
  }
}

std::string recordedHash(int n) {
  auto t = eng::Resources::load(BackgroundLoader::kHashesResource);
  if (!t || !t->root.is_object()) return "";
  auto it = t->root.find(std::to_string(n));
  return it != t->root.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

BackgroundLoader::BackgroundLoader() {
  for (int i = 0; i < 9; ++i) bundle_paths[i] = StorageUrl + kPaths[i];
}

std::string BackgroundLoader::cacheFile(int n) {
  return (std::filesystem::path(eng::Paths::userDataDir()) / "packs" / ("musicpack_" + std::to_string(n) + ".rdpk"))
      .string();
}

std::string BackgroundLoader::partFile(int n) { return cacheFile(n) + ".part"; }

void BackgroundLoader::loadBundle(int LocId) {
  eng::Log::write("loadBundle loc Id: " + std::to_string(LocId));
  if (!slot(LocId)) return;  // only packs 1 to 9 exist
  if (isLoaded(LocId)) return;
  if (Done) {
    curBundlePathLoad_id = LocId - 1;
    Done = false;
    start(curBundlePathLoad_id);
    eng::Log::write("loadBundle doLoad");
  } else {
    AllBundlesToLoad.push_back(LocId);
    eng::Log::write("AllBundlesToLoad.count " + std::to_string(AllBundlesToLoad.size()));
  }
}

void BackgroundLoader::start(int index) {
  retryIn_ = 0;
  fromCache_ = false;
  cached_.clear();
  int n = index + 1;
  std::string file = cacheFile(n);
  std::string bytes;
  if (auto read = eng::readFile(file)) {
    bytes = std::move(*read);
    if (verified(bytes, nullptr)) {
      cached_ = std::move(bytes);
      fromCache_ = true;
      uwr.reset();
      return;
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);  // stale or damaged: fetch it again
  }
  // Into the file beside the cache: a download that was cut goes on from where it stopped.
  uwr = eng::Http::download(bundle_paths[index], partFile(n));
}

void BackgroundLoader::pulse() {
  if (Done) return;
  if (retryIn_ > 0) {
    retryIn_ -= eng::Time::unscaledDeltaTime();
    if (retryIn_ <= 0) start(curBundlePathLoad_id);
    return;
  }
  if (fromCache_) {
    std::string bytes = std::move(cached_);
    finish(bytes, false);
    return;
  }
  if (!uwr || !uwr->isDone()) return;
  if (uwr->response().failed()) {
    finish("", true);
    return;
  }
  std::optional<std::string> bytes = eng::readFile(partFile(curBundlePathLoad_id + 1));
  finish(bytes ? *bytes : "", !bytes);
}

bool BackgroundLoader::verified(const std::string& body, std::string* why) const {
  int n = curBundlePathLoad_id + 1;
  std::string want = recordedHash(n);
  if (want.empty()) {
    if (why) *why = "no recorded hash";
    return false;
  }
  if (eng::AssetBundle::sha256Hex(body) != want) {
    if (why) *why = "checksum mismatch";
    return false;
  }
  std::string err;
  int pack = 0;
  if (!eng::AssetBundle::check(body, &pack, &err)) {
    if (why) *why = err;
    return false;
  }
  if (pack != n) {
    if (why) *why = "pack number " + std::to_string(pack);
    return false;
  }
  return true;
}

void BackgroundLoader::finish(const std::string& body, bool failed) {
  int n = curBundlePathLoad_id + 1;
  bool cached = fromCache_;
  fromCache_ = false;
  std::string why = failed && uwr ? uwr->response().error : "";
  if (!failed && verified(body, &why)) {
    // Written aside and renamed, so a crash never leaves half a pack under the real name. The pack is then read
    // from that file as its assets are needed, so nine packs do not sit in memory; a pack that could not be
    // stored is kept in memory instead.
    std::error_code ec;
    if (!cached) std::filesystem::rename(partFile(n), cacheFile(n), ec);
    bool stored = cached || !ec;
    std::shared_ptr<eng::AssetBundle> b = stored ? eng::AssetBundle::open(cacheFile(n)) : nullptr;
    *slot(n) = b ? b : eng::AssetBundle::parse(body);
    backoff_ = kFirstRetry;
    Done = true;
    // Numbers whose pack is already stored are dropped, and the next missing one starts at once.
    while (Done && !AllBundlesToLoad.empty()) {
      int next = AllBundlesToLoad.front();
      eng::Log::write("AllBundlesToLoad[0] locId - > " + std::to_string(next));
      AllBundlesToLoad.erase(AllBundlesToLoad.begin());
      loadBundle(next);
    }
    return;
  }
  // A whole download that is not the pack: nothing of it is worth going on from.
  if (!failed) {
    std::error_code ec;
    std::filesystem::remove(partFile(n), ec);
  }
  eng::Log::write("Loading error");
  if (!why.empty()) eng::Log::write("Music pack " + std::to_string(n) + ": " + why);
  retryIn_ = backoff_;
  backoff_ = std::min(backoff_ * 2, kMaxRetry);
}

// Asked for by a screen that waits for pack `n`: a download of that pack in flight, or waiting out its
// back-off, goes on as it is; otherwise that pack is the next one fetched.
void BackgroundLoader::tryAgain(int n) {
  if (!slot(n) || isLoaded(n)) return;
  if (Done) {
    loadBundle(n);
    return;
  }
  if (curBundlePathLoad_id == n - 1) return;
  AllBundlesToLoad.erase(std::remove(AllBundlesToLoad.begin(), AllBundlesToLoad.end(), n), AllBundlesToLoad.end());
  AllBundlesToLoad.insert(AllBundlesToLoad.begin(), n);
}

void BackgroundLoader::tryAgain() { tryAgain(curBundlePathLoad_id + 1); }

bool BackgroundLoader::isLoaded(int ind) const { return Game::getMusicBundle(ind) != nullptr; }

bool BackgroundLoader::isDoneLoading(int ind) const { return slot(ind) ? isLoaded(ind) : Done; }

float BackgroundLoader::getProgress() const {
  if (fromCache_) return 1;
  if (retryIn_ > 0 || !uwr) return 0;
  return uwr->downloadProgress();
}
