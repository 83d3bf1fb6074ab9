#include "engine/scene/AssetBundle.h"

#include <openssl/evp.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/scene/World.h"

namespace eng {
namespace {
constexpr std::string_view kMagic = "RDPACK1\n";
constexpr size_t kMaxManifest = 1 << 20;

bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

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
  auto now = std::move(pending().list);
  pending().list.clear();
  for (auto& r : now) {
    r->asset = r->bundle ? r->bundle->find(r->name) : nullptr;
    r->progress = 1;
    r->isDone = true;
    if (r->completed) r->completed(*r);
  }
}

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

std::shared_ptr<AssetBundle> AssetBundle::parse(std::string_view b, std::string* error) {
  auto bad = [&](std::string what) -> std::shared_ptr<AssetBundle> {
    fail(error, std::move(what));
    return nullptr;
  };
  if (b.size() < kMagic.size() + 4 || b.substr(0, kMagic.size()) != kMagic) return bad("not a pack");
  size_t at = kMagic.size();
  uint32_t len = 0;
  for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  at += 4;
  if (len > kMaxManifest || len > b.size() - at) return bad("manifest length out of range");
  nlohmann::json m;
  try {
    m = nlohmann::json::parse(b.substr(at, len));
  } catch (const std::exception&) {
    return bad("manifest is not JSON");
  }
  at += len;
  if (!m.is_object() || m.size() != 2 || !m.contains("pack") || !m.contains("assets") ||
      !m["pack"].is_number_integer() || !m["assets"].is_array())
    return bad("manifest must hold exactly \"pack\" and \"assets\"");
  auto out = std::make_shared<AssetBundle>();
  out->pack_ = m["pack"].get<int>();
  std::set<std::string> names;
  for (const auto& a : m["assets"]) {
    if (!a.is_object() || a.size() != 3 || !a.contains("name") || !a.contains("kind") || !a.contains("size") ||
        !a["name"].is_string() || !a["size"].is_number_unsigned() || a["kind"] != "audio")
      return bad("asset entries must be { name, kind: audio, size }");
    std::string name = a["name"].get<std::string>();
    uint64_t size = a["size"].get<uint64_t>();
    if (name.empty() || !names.insert(name).second) return bad("empty or repeated asset name");
    if (size > b.size() - at) return bad("asset " + name + " runs past the end");
    std::string_view data = b.substr(at, size);
    if (!isAudio(data)) return bad("asset " + name + " is not audio data");
    out->assets_.push_back(std::make_shared<const Asset>(Asset{name, std::string(data)}));
    at += size;
  }
  if (at != b.size()) return bad("bytes after the last asset");
  out->self_ = out;
  return out;
}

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
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

std::vector<std::string> AssetBundle::getAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& a : assets_) out.push_back(a->name);
  return out;
}

std::shared_ptr<const AssetBundle::Asset> AssetBundle::find(std::string_view name) const {
  for (const auto& a : assets_)
    if (a->name == name) return a;
  return nullptr;
}

std::shared_ptr<AssetBundle::Request> AssetBundle::loadAssetAsync(std::string_view name) const {
  hook();
  auto r = std::make_shared<Request>();
  r->name = std::string(name);
  r->bundle = self_.lock();
  pending().list.push_back(r);
  return r;
}

}  // namespace eng
