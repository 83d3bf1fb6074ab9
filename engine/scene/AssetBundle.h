#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A downloadable asset pack (a music pack). The format carries audio data and a manifest, nothing else:
//   "RDPACK1\n", a 4-byte little-endian manifest length, the manifest as JSON
//   { "pack": <number>, "assets": [ { "name": "...", "kind": "audio", "size": <bytes> }, ... ] },
//   then the assets' bytes in manifest order, each a WAV ("RIFF....WAVE") or Ogg ("OggS") stream.
// Anything else in a pack (another key, another kind, bytes that are not audio, a size that does not add up)
// makes the whole pack invalid. Asset names are keys only; nothing ever uses them as file names.
class AssetBundle {
 public:
  struct Asset {
    std::string name;
    std::string bytes;
  };

  class Request {
   public:
    bool isDone = false;
    float progress = 0;
    std::shared_ptr<const Asset> asset;  // empty when the pack has no asset of that name
    std::function<void(Request&)> completed;

    // Engine side.
    std::string name;
    std::shared_ptr<const AssetBundle> bundle;
  };

  // The pack in `bytes`, fully checked; empty with `error` set when it is not a valid pack.
  static std::shared_ptr<AssetBundle> parse(std::string_view bytes, std::string* error = nullptr);
  static std::string encode(int pack, const std::vector<Asset>& assets);
  // Lower-case hex SHA-256 of the bytes.
  static std::string sha256Hex(std::string_view bytes);

  int pack() const { return pack_; }
  std::vector<std::string> getAllAssetNames() const;
  std::shared_ptr<const Asset> find(std::string_view name) const;
  // Loads an asset in a later frame; `completed` (if set) runs on the main thread when it is done.
  std::shared_ptr<Request> loadAssetAsync(std::string_view name) const;

 private:
  int pack_ = 0;
  std::vector<std::shared_ptr<const Asset>> assets_;
  std::weak_ptr<const AssetBundle> self_;
};

}  // namespace eng
