/*
 * Reads and writes packs of audio assets: a magic string, a four-byte length, a JSON manifest,
 * then the assets' bytes back to back in manifest order. One layout check serves both memory and
 * files through a reader callback. A parsed bundle copies its assets into memory, while an opened
 * one keeps the file and reads an asset when it is asked for. Asynchronous loads queue up and are
 * finished by a frame step, which uses the same lookup as a direct call.
 */
#include "engine/scene/AssetBundle.h"

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/scene/World.h"
#include "engine/sys/Log.h"

namespace eng {
namespace {
constexpr std::string_view kMagic = "RDPACK1\n";
// Bounds the memory a length field can ask for before the manifest is read.
constexpr size_t kMaxManifest = 1 << 20;

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// message.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// The length test must come first, as substr throws when its start lies past the end. Twelve bytes
// are enough to decide.
bool isAudio(std::string_view b) {
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE") return true;
  return b.size() >= 4 && b.substr(0, 4) == "OggS";
}

struct Pending {
  std::vector<std::shared_ptr<AssetBundle::Request>> list;
  bool hooked = false;
};
Pending& pending() {
  static Pending p;
  return p;
}

void pump() {
  // Taking the list out first lets a callback queue another load without disturbing this loop;
  // that load waits for the next run.
  auto now = std::move(pending().list);
  pending().list.clear();
  for (auto& r : now) {
    r->asset = r->bundle ? r->bundle->find(r->name) : nullptr;
    r->progress = 1;
    r->isDone = true;
    // Called last, so the callback sees the request in its finished state.
    if (r->completed) r->completed(*r);
  }
}

// Adds the frame step on the first load after start or reset. Requests still waiting at a reset
// are dropped without being completed.
void hook() {
  if (pending().hooked) return;
  pending().hooked = true;
  Engine::addFrameStep(Engine::BeforeHooks, 21, pump, "bundles.async");
  Engine::onReset(
      [] {
        pending().list.clear();
        pending().hooked = false;
        Engine::removeFrameStep("bundles.async");
      },
      "bundles");
}
}  // namespace

// Offsets are not stored in the pack but summed from the sizes. On failure `entries` may be partly
// filled, and the callers here discard it.
bool AssetBundle::readLayout(const ReadAt& read, uint64_t total, int& pack, std::vector<Entry>& entries,
                             std::string* error) {
  std::string head;
  if (total < kMagic.size() + 4 || !read(0, kMagic.size() + 4, head) || head.substr(0, kMagic.size()) != kMagic)
    return fail(error, "not a pack");
  uint64_t at = kMagic.size();
  uint32_t len = 0;
  // The length is little-endian: bytes 10 01 00 00 in hex make 272. The cast to unsigned char
  // stops a byte above 127 from spreading its sign over the higher bits.
  for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(static_cast<unsigned char>(head[at + i])) << (8 * i);
  at += 4;
  // Subtracting from total avoids an overflowing sum; the first check ensured that total is at
  // least `at`.
  if (len > kMaxManifest || len > total - at) return fail(error, "manifest length out of range");
  std::string text;
  if (!read(at, len, text)) return fail(error, "manifest cannot be read");
  nlohmann::json m;
  try {
    m = nlohmann::json::parse(text);
  } catch (const std::exception&) {
    return fail(error, "manifest is not JSON");
  }
  at += len;
  if (!m.is_object() || m.size() != 2 || !m.contains("pack") || !m.contains("assets") ||
      !m["pack"].is_number_integer() || !m["assets"].is_array())
    return fail(error, "manifest must hold exactly \"pack\" and \"assets\"");
  pack = m["pack"].get<int>();
  std::set<std::string> names;
  for (const auto& a : m["assets"]) {
    if (!a.is_object() || a.size() != 3 || !a.contains("name") || !a.contains("kind") || !a.contains("size") ||
        !a["name"].is_string() || !a["size"].is_number_unsigned() || a["kind"] != "audio")
      return fail(error, "asset entries must be { name, kind: audio, size }");
    std::string name = a["name"].get<std::string>();
    uint64_t size = a["size"].get<uint64_t>();
    // Names must be unique because find stops at the first match.
    if (name.empty() || !names.insert(name).second) return fail(error, "empty or repeated asset name");
    // `at` never exceeds total, so the subtraction cannot wrap even when the manifest claims an
    // enormous size.
    if (size > total - at) return fail(error, "asset " + name + " runs past the end");
    std::string start;
    if (!read(at, std::min<uint64_t>(size, 12), start) || !isAudio(start))
      return fail(error, "asset " + name + " is not audio data");
    entries.push_back(Entry{name, at, size, nullptr, {}});
    // With a 100-byte manifest the first asset starts at 8 + 4 + 100 = 112; if it holds 50 bytes,
    // the next starts at 162.
    at += size;
  }
  if (at != total) return fail(error, "bytes after the last asset");
  return true;
}

namespace {
// Reads out of a pack held in memory.
auto memoryReader(std::string_view b) {
  return [b](uint64_t offset, uint64_t size, std::string& out) {
    if (offset > b.size() || size > b.size() - offset) return false;
    out.assign(b.substr(offset, size));
    return true;
  };
}
}  // namespace

bool AssetBundle::check(std::string_view bytes, int* pack, std::string* error) {
  int n = 0;
  std::vector<Entry> entries;
  if (!readLayout(memoryReader(bytes), bytes.size(), n, entries, error)) return false;
  if (pack) *pack = n;
  return true;
}

std::shared_ptr<AssetBundle> AssetBundle::parse(std::string_view b, std::string* error) {
  auto out = std::make_shared<AssetBundle>();
  if (!readLayout(memoryReader(b), b.size(), out->pack_, out->assets_, error)) return nullptr;
  // Copies the bytes out, so the bundle does not depend on the caller's buffer.
  for (auto& e : out->assets_)
    e.held = std::make_shared<const Asset>(Asset{e.name, std::string(b.substr(e.offset, e.size))});
  out->self_ = out;
  return out;
}

namespace {
// pread may return fewer bytes than asked, hence the loop; reaching the end of the file early
// counts as failure. It takes its own offset, so reads do not depend on a shared file position.
bool readFileAt(std::FILE* f, uint64_t offset, uint64_t size, std::string& out) {
  out.resize(size);
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fileno(f), out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}
}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::open(const std::string& path, std::string* error) {
  // A shared_ptr given a custom deleter calls it even for a null pointer, so the deleter tests for
  // a failed fopen.
  std::shared_ptr<std::FILE> f(std::fopen(path.c_str(), "rb"), [](std::FILE* p) {
    if (p) std::fclose(p);
  });
  struct stat st {};
  // Only a regular file has an st_size that can serve as the pack's length; opening a directory
  // may succeed too.
  if (!f || ::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    fail(error, "cannot open " + path);
    return nullptr;
  }
  auto out = std::make_shared<AssetBundle>();
  auto reader = [raw = f.get()](uint64_t offset, uint64_t size, std::string& o) {
    return readFileAt(raw, offset, size, o);
  };
  if (!readLayout(reader, static_cast<uint64_t>(st.st_size), out->pack_, out->assets_, error)) return nullptr;
  // Handed over after the layout is read, since the reader borrows the raw pointer from `f`.
  out->file_ = std::move(f);
  out->self_ = out;
  return out;
}

// The inverse of readLayout, without its checks: a repeated name, bytes that are not audio or an
// oversized manifest are refused when the pack is read.
std::string AssetBundle::encode(int pack, const std::vector<Asset>& assets) {
  nlohmann::json m = {{"pack", pack}, {"assets", nlohmann::json::array()}};
  for (const auto& a : assets) m["assets"].push_back({{"name", a.name}, {"kind", "audio"}, {"size", a.bytes.size()}});
  std::string manifest = m.dump();
  std::string out(kMagic);
  uint32_t len = static_cast<uint32_t>(manifest.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((len >> (8 * i)) & 0xff));
  out += manifest;
  for (const auto& a : assets) out += a.bytes;
  return out;
}

std::string AssetBundle::sha256Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    // High half first: byte 0xAF gives "af", so the 32-byte digest becomes 64 characters.
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

std::vector<std::string> AssetBundle::getAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& a : assets_) out.push_back(a.name);
  return out;
}

std::shared_ptr<const AssetBundle::Asset> AssetBundle::find(std::string_view name) const {
  for (const auto& e : assets_) {
    if (e.name != name) continue;
    if (e.held) return e.held;
    // A file-backed asset still used elsewhere is shared instead of read again; once its last user
    // lets go, its memory is freed and the next call reads the disk.
    if (auto a = e.inUse.lock()) return a;
    std::string bytes;
    // Checked again as it is read: the file is ours, but a disk can fail under it.
    if (!file_ || !readFileAt(file_.get(), e.offset, e.size, bytes) || !isAudio(bytes)) {
      Log::write("Pack " + std::to_string(pack_) + ": asset " + e.name + " cannot be read");
      return nullptr;
    }
    auto a = std::make_shared<const Asset>(Asset{e.name, std::move(bytes)});
    e.inUse = a;
    return a;
  }
  return nullptr;
}

std::shared_ptr<AssetBundle::Request> AssetBundle::loadAssetAsync(std::string_view name) const {
  hook();
  auto r = std::make_shared<Request>();
  r->name = std::string(name);
  // The request shares ownership of the bundle, so the bundle lives until the load is done even if
  // the caller drops it.
  r->bundle = self_.lock();
  // Completion comes with a later frame step, which leaves the caller time to set `completed` on
  // the returned request.
  pending().list.push_back(r);
  return r;
}

}  // namespace eng
