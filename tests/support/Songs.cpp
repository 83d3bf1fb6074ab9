/*
 * Builds songs and music packs for tests: a TestSong turns its chart into notes, silence is made
 * as WAV bytes, and packs, encoded here or read from the generated folder, are parsed and handed
 * to Game.
 */
#include "tests/support/Songs.h"

#include "core/BackgroundLoader.h"
#include "core/Game.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/AssetBundle.h"
#include "engine/sys/Files.h"
#include "engine/sys/Paths.h"
#include "gameplay/SongManager.h"

namespace rdtest {

void TestSong::init() {
  clearNotes();
  for (const Note& n : chart) {
    if (n.hold > 0) {
      beginHold(n.lane, n.at);
      endHold(n.lane, n.at + n.hold);
    } else {
      addNote(n.lane, n.at);
    }
  }
}

std::string silentWav(float seconds, int rate) {
  auto frames = static_cast<size_t>(seconds * static_cast<float>(rate));
  std::string wav = eng::wav::header16(1, rate, frames);
  // Two zero bytes a frame: 0.5 s at 8000 frames a second is 4000 frames, so 8000 bytes follow the
  // header.
  wav.resize(wav.size() + frames * 2, '\0');
  return wav;
}

void storeSilentPack(int n, const std::vector<const MusicData*>& songs, float seconds) {
  std::string wav = silentWav(seconds);
  std::vector<eng::AssetBundle::Asset> files;
  for (const MusicData* s : songs) files.push_back({SongManager::packAssetName(*s), wav});
  Game::setMusicBundle(n, eng::AssetBundle::parse(eng::AssetBundle::encode(n, files)));
}

std::shared_ptr<TestSong> silentSong(int id, float seconds, std::vector<TestSong::Note> chart, int difficulty) {
  auto s = std::make_shared<TestSong>(id, seconds);
  s->MusicFileEmplacement = "Songs/test-song-" + std::to_string(id);
  s->AssetBundleId = 9;
  s->DifficultyLevel = difficulty;
  s->chart = std::move(chart);
  storeSilentPack(9, {s.get()}, seconds + 1);
  return s;
}

bool storeBuiltPack(int n) {
  BackgroundLoader names;
  // Packs count from 1, the paths from 0: pack 1 is bundle_paths[0].
  std::string url = names.bundle_paths[static_cast<size_t>(n - 1)];
  // Keeps what follows the last slash; with no slash, npos + 1 wraps to 0 and the whole string is
  // the file name.
  auto bytes = eng::readFile(eng::Paths::generatedDir() + "/packs/" + url.substr(url.rfind('/') + 1));
  if (!bytes) return false;
  Game::setMusicBundle(n, eng::AssetBundle::parse(*bytes));
  return true;
}

}  // namespace rdtest
