#include "gameplay/SongManager.h"

#include <algorithm>
#include <array>

#include "core/AssetLoaders.h"
#include "core/Game.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Log.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "stage/uiLoad.h"

namespace {
constexpr std::array<int, 5> kBuiltInSongs = {4, 5, 8, 10, 12};
constexpr const char* kCountIn = "Sounds/DrumStick";
constexpr const char* kBeatBands[] = {"Prefabs/StageBeatBand1", "Prefabs/StageBeatBand2", "Prefabs/StageBeatBand3",
                                      "Prefabs/StageBeatBand4"};

eng::Ref<eng::AudioSource> audioOf(const eng::Ref<eng::Object>& o) {
  return o ? o->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>{};
}
}  // namespace

std::shared_ptr<SongManager> SongManager::create() {
  auto s = std::make_shared<SongManager>();
  Game::songManager = s;
  return s;
}

bool SongManager::isBuiltInSong(int _songId) {
  return std::find(kBuiltInSongs.begin(), kBuiltInSongs.end(), _songId) != kBuiltInSongs.end();
}

void SongManager::init(std::shared_ptr<MusicData> _song, bool _isPractice, std::shared_ptr<OpponentAi> _opponent) {
  uiLoad::activate();
  Data = std::move(_song);
  IsPractice = _isPractice;
  Opponent = std::move(_opponent);
  dropLastSongObjects();
  int batch = ++batch_;
  if (!Data) {
    eng::Log::write("SongManager.init: no song");
    uiLoad::hide();
    return;
  }
  Data->init();

  // Only what the store or the song's pack holds is asked for: the stage's own pieces are not all made yet,
  // and a song of a pack that has not arrived has no audio to load.
  auto loader = BatchLoader::create();
  // Held weakly: a reset of the registry may drop the engine while a load is still on its way.
  std::weak_ptr<SongManager> weak = weak_from_this();
  auto current = [weak, batch] {
    auto s = weak.lock();
    return s && s->batch_ == batch ? s : nullptr;
  };
  if (eng::Resources::exists(kCountIn))
    loader->LoadAsset(kCountIn, [current](eng::Ref<eng::Object> o) {
      if (auto s = current())
        s->DrumStick = audioOf(o);
      else if (o)
        eng::destroy(o);
    });
  for (const char* band : kBeatBands)
    if (eng::Resources::exists(band)) loader->LoadAsset(band, [](eng::Ref<eng::Object>) {});
  auto keepSong = [current](eng::Ref<eng::Object> o) {
    auto s = current();
    if (!s) {
      if (o) eng::destroy(o);
      return;
    }
    s->AudioPrefab = o;
    s->Source = audioOf(o);
  };
  if (isBuiltInSong(Data->Id)) {
    eng::Log::write("Load local");
    if (eng::Resources::exists(Data->MusicFileEmplacement)) loader->LoadAsset(Data->MusicFileEmplacement, keepSong);
  } else {
    std::string name = "assets/resources/" + Data->MusicFileEmplacement + ".prefab";
    auto pack = Game::getMusicBundle(Data->AssetBundleId);
    if (pack && pack->find(name)) loader->LoadAsset(pack, name, keepSong);
  }
  loader->WaitForCompletion([current](bool success) {
    if (auto s = current()) s->OnAllAssetsLoaded(success);
  });
}

void SongManager::OnAllAssetsLoaded(bool success) {
  if (!success) return;
  uiLoad::hide();
}

// The copies an earlier start made; nothing plays them, so they go before the next set is made.
void SongManager::dropLastSongObjects() {
  if (DrumStick) eng::destroy(&DrumStick->gameObject());
  if (AudioPrefab) eng::destroy(AudioPrefab);
  DrumStick = {};
  AudioPrefab = {};
  Source = {};
}

void SongManager::pulse() {
  if (!Active) return;
}
