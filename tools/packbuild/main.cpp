// Builds the nine music packs from the songs' audio and records their SHA-256 where the game reads them.
//
//   packbuild <generated dir>
//
// Each song of pack n (its AssetBundleId, 1 to 9) adds its audio under the name the song engine asks the pack
// for ("assets/resources/Songs/<name>.prefab"), read from the clip that the song's template plays; a song
// without audio gets a short silent placeholder. The
// packs go to "<generated>/packs/" under the storage's file names, the hashes to
// "<generated>/MusicPacks/hashes.json", read by the downloader as the resource "MusicPacks/hashes".
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "gameplay/SongManager.h"

namespace fs = std::filesystem;

namespace {
const char* const kFiles[9] = {"musicpack_1_android",   "musicpack_2_android",   "musicpack_3_android",
                               "musicpack_4_2_android", "musicpack_5_android",   "musicpack_6_android",
                               "musicpack_7_2_android", "musicpack_8_2_android", "musicpack_9_android"};

std::string readFile(const std::string& path) { return eng::readFile(path).value_or(""); }

bool writeFile(const fs::path& p, const std::string& bytes) { return eng::writeFileAtomic(p.string(), bytes); }

// The audio file the song's template plays, or "".
std::string audioFileOf(const std::string& songPath) {
  auto t = eng::Resources::load(songPath);
  if (!t || !t->root.contains("components")) return "";
  for (const auto& c : t->root["components"]) {
    if (c.value("type", "") != "AudioSource" || !c.contains("fields") || !c["fields"].contains("clip")) continue;
    std::string clip = c["fields"]["clip"].get<std::string>();
    for (const char* ext : {".wav", ".ogg"})
      if (std::string f = eng::Resources::fileFor(clip, ext); !f.empty()) return f;
  }
  return "";
}

std::string silence(float seconds) {
  const int rate = 22050;
  auto frames = static_cast<size_t>(seconds * rate);
  std::string b = eng::wav::header16(1, rate, frames);
  b.resize(b.size() + frames * 2, '\0');
  return b;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: packbuild <generated dir>\n";
    return 2;
  }
  eng::Log::setSink([](std::string_view) {});
  eng::Paths::setGeneratedDir(argv[1]);
  GameSongs::init();
  std::map<int, std::vector<eng::AssetBundle::Asset>> packs;
  for (const auto& s : GameSongs::getAllSongs()) {
    if (s->AssetBundleId < 1 || s->AssetBundleId > 9) continue;
    std::string file = audioFileOf(s->MusicFileEmplacement);
    std::string bytes = file.empty() ? silence(0.5f) : readFile(file);
    if (file.empty()) std::cerr << "packbuild: no audio for " << s->MusicFileEmplacement << ", a placeholder\n";
    packs[s->AssetBundleId].push_back({SongManager::packAssetName(*s), std::move(bytes)});
  }
  nlohmann::json hashes = nlohmann::json::object();
  for (int n = 1; n <= 9; ++n) {
    std::string bytes = eng::AssetBundle::encode(n, packs[n]);
    if (!eng::AssetBundle::parse(bytes)) {
      std::cerr << "packbuild: pack " << n << " does not read back\n";
      return 1;
    }
    if (!writeFile(fs::path(argv[1]) / "packs" / kFiles[n - 1], bytes)) return 1;
    hashes[std::to_string(n)] = eng::AssetBundle::sha256Hex(bytes);
  }
  return writeFile(fs::path(argv[1]) / "MusicPacks" / "hashes.json", hashes.dump(2)) ? 0 : 1;
}
