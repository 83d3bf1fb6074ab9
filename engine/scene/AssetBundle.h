#pragma once
#include <cstdint>
#include <cstdio>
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
  // The pack stored in the file at `path`, checked as parse checks it. Its assets stay in the file and are read
  // when asked for, so a pack costs memory only while one of its assets is in use. The file is held open: a
  // newer file renamed over it later does not change this pack.
  static std::shared_ptr<AssetBundle> open(const std::string& path, std::string* error = nullptr);
  // Whether `bytes` are a valid pack, checked as parse checks them, and its number; nothing is copied.
  static bool check(std::string_view bytes, int* pack, std::string* error = nullptr);
  static std::string encode(int pack, const std::vector<Asset>& assets);
  // Lower-case hex SHA-256 of the bytes.
  static std::string sha256Hex(std::string_view bytes);

  int pack() const { return pack_; }
  std::vector<std::string> getAllAssetNames() const;
  // The asset of that name; empty when there is none (or, for a pack in a file, when it cannot be read).
  std::shared_ptr<const Asset> find(std::string_view name) const;
  // Loads an asset in a later frame; `completed` (if set) runs on the main thread when it is done.
  std::shared_ptr<Request> loadAssetAsync(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    uint64_t offset = 0, size = 0;
    std::shared_ptr<const Asset> held;         // a pack parsed from memory holds its assets
    mutable std::weak_ptr<const Asset> inUse;  // a pack in a file shares an asset read while someone uses it
  };
  using ReadAt = std::function<bool(uint64_t offset, uint64_t size, std::string& out)>;
  static bool readLayout(const ReadAt& read, uint64_t total, int& pack, std::vector<Entry>& entries,
                         std::string* error);

  int pack_ = 0;
  std::vector<Entry> assets_;
  std::shared_ptr<std::FILE> file_;
  std::weak_ptr<const AssetBundle> self_;
};

}  // namespace eng
