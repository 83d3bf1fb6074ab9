#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class HttpRequest;
class AssetBundle;
}  // namespace eng

// Downloads the nine music packs from the pack storage, one at a time, in the order asked for, and stores
// each finished pack in the registry (Game::MusicBundle1 to 9). A pack counts as downloaded only when its
// SHA-256 is the one the build recorded and it parses as a pack of its number; anything else is a failed
// download, retried after a back-off (1 s, doubling up to 60 s); a download that was cut goes on from where
// it stopped. A verified pack is kept in the user's data folder under a name made from its number and is
// taken from there on later runs.
class BackgroundLoader {
 public:
  static constexpr float kFirstRetry = 1, kMaxRetry = 60;
  // The pack storage's base address (a build constant; tests point it at their local storage).
  static inline std::string StorageUrl = RD_PACK_STORAGE_URL;
  // Where the build records the packs' hashes: the resource "MusicPacks/hashes" ({ "1": "<hex>", ... }).
  static constexpr const char* kHashesResource = "MusicPacks/hashes";

  bool BundleLoaded = false;
  std::shared_ptr<eng::HttpRequest> uwr;
  int curBundlePathLoad_id = 0;
  std::array<std::string, 9> bundle_paths;
  bool Done = true;
  std::vector<int> AllBundlesToLoad;

  BackgroundLoader();
  void loadBundle(int LocId);
  void pulse();
  // The current pack again, or the pack a screen waits for; neither skips a back-off or restarts a download
  // that is still running.
  void tryAgain();
  void tryAgain(int n);
  bool isLoaded(int ind) const;
  bool isDoneLoading(int ind) const;
  bool isDoneLoadingAll() const { return Done; }
  float getProgress() const;

  // Seconds until the failed download is tried again; 0 while none waits.
  float retryIn() const { return retryIn_; }
  // The cache file of pack `n` in the user's data folder.
  static std::string cacheFile(int n);
  // Where pack `n` is downloaded to, beside its cache file, until it is verified and renamed.
  static std::string partFile(int n);

 private:
  void start(int index);
  void finish(const std::string& body, bool failed);
  bool verified(const std::string& body, std::string* why) const;
  std::string cached_;  // the bytes of a pack taken from the cache, handled by the next pulse
  bool fromCache_ = false;
  float retryIn_ = 0;
  float backoff_ = kFirstRetry;
};
